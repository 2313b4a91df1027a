/*
 * Draws the named images of the host's dialogs. DrawImage handles the clear icon itself, choosing
 * its size by the width it gets and drawing it centred, and passes every other name to the base
 * engine. DrawImageEx loads any named picture, cuts one frame out of it and stretches that frame
 * as nine slices. The size and margin choices live in the two free functions.
 */
#include "HostEngine.h"

#include "VmDIB.h"
#include "VmSkinDIB.h"
#include "XUIText.h"

namespace qlnhost {

IconChoice ClearIconForWidth(int cx) {
    // Widths go by threshold: a cx of 40 gives the 24-pixel icon, 30 gives 20 pixels, and 27 or
    // less gives 16.
    if (cx >= 32) return {kClearIconImage, 24};
    if (cx >= 28) return {kClearIconImage20, 20};
    return {kClearIconImage16, 16};
}

int FrameMargin(const wchar_t* imageName) { return xui::EqualsNoCase(imageName, kClearButtonBackground) ? 3 : 0; }

CQlnHostEngine::CQlnHostEngine(HINSTANCE module) : CMyXUIEngine(module) {}

CQlnHostEngine::~CQlnHostEngine() = default;

void CQlnHostEngine::DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) {
    if (!xui::EqualsNoCase(imageName, kClearIconImage)) {
        CMyXUIEngine::DrawImage(dc, x, y, cx, cy, imageName);
        return;
    }
    // The icon comes in sizes drawn for 24, 20 and 16 pixels; the one that fits the
    // button is drawn square in its middle.
    const IconChoice choice = ClearIconForWidth(cx);
    CVmDIB image;
    if (!LoadImage(choice.resource, &image)) return;
    // The picture is resized only when its loaded size differs from the chosen one; a resize that
    // fails draws nothing.
    if ((image.GetWidth() != choice.size || image.GetHeight() != choice.size) &&
        !image.Resize(choice.size, choice.size))
        return;
    // For example, cx 30 and size 20 put the icon at x + 15 - 10 = x + 5.
    image.Draw(dc, x + cx / 2 - choice.size / 2, y + cy / 2 - choice.size / 2, choice.size, choice.size);
}

void CQlnHostEngine::DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                                 int frameIndex, BOOL horizontal) {
    CVmDIB image;
    if (!LoadImage(imageName, &image)) return;
    const RECT frame = ImageFrame(image.GetWidth(), image.GetHeight(), frameCount, frameIndex, horizontal != FALSE);
    if (IsRectEmpty(&frame)) return;
    // With a frameCount of 0 nothing is cropped and the whole picture is sliced.
    if (frameCount != 0 && !image.Crop(frame.left, frame.top, frame.right, frame.bottom)) return;
    const int margin = FrameMargin(imageName);
    CVmSkinDIB slices;
    // Other images get margin 0, so the whole frame is stretched over the rectangle.
    if (!slices.Slice(&image, {margin, margin, margin, margin}, false, false)) return;
    slices.Draw(dc, RECT{x, y, x + cx, y + cy});
}

}  // namespace qlnhost
