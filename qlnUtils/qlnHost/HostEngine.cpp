#include "HostEngine.h"

#include "VmDIB.h"
#include "VmSkinDIB.h"
#include "XUIText.h"

namespace qlnhost {

IconChoice ClearIconForWidth(int cx) {
    if (cx >= 32) return {kClearIconImage, 24};
    if (cx >= 28) return {kClearIconImage20, 20};
    return {kClearIconImage16, 16};
}

RECT ImageFrame(int imageWidth, int imageHeight, int frameCount, int frameIndex, bool horizontal) {
    const RECT none = {0, 0, 0, 0};
    if (imageWidth <= 0 || imageHeight <= 0) return none;
    if (frameCount == 0) return {0, 0, imageWidth, imageHeight};
    if (frameCount < 0 || frameIndex < 0 || frameIndex >= frameCount) return none;
    const int length = (horizontal ? imageWidth : imageHeight) / frameCount;
    if (length <= 0) return none;
    const int start = frameIndex * length;
    return horizontal ? RECT{start, 0, start + length, imageHeight} : RECT{0, start, imageWidth, start + length};
}

int FrameMargin(const wchar_t* imageName) { return xui::EqualsNoCase(imageName, kClearButtonBackground) ? 3 : 0; }

CQlnHostEngine::CQlnHostEngine(HINSTANCE module) : CXUIEngine(module) {}

CQlnHostEngine::~CQlnHostEngine() = default;

bool CQlnHostEngine::LoadImage(const wchar_t* imageName, CVmDIB* image) const {
    if (!imageName || !*imageName) return false;
    HRSRC resource = FindResourceW(GetModule(), imageName, kImageResourceType);
    return resource && image->LoadFromResource(resource, GetModule());
}

void CQlnHostEngine::DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) {
    if (!xui::EqualsNoCase(imageName, kClearIconImage)) {
        CVmDIB image;
        if (LoadImage(imageName, &image)) image.Draw(dc, x, y, cx, cy);
        return;
    }
    // The icon comes in sizes drawn for 24, 20 and 16 pixels; the one that fits the
    // button is drawn square in its middle.
    const IconChoice choice = ClearIconForWidth(cx);
    CVmDIB image;
    if (!LoadImage(choice.resource, &image)) return;
    if ((image.GetWidth() != choice.size || image.GetHeight() != choice.size) &&
        !image.Resize(choice.size, choice.size))
        return;
    image.Draw(dc, x + cx / 2 - choice.size / 2, y + cy / 2 - choice.size / 2, choice.size, choice.size);
}

void CQlnHostEngine::DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                                 int frameIndex, BOOL horizontal) {
    CVmDIB image;
    if (!LoadImage(imageName, &image)) return;
    const RECT frame = ImageFrame(image.GetWidth(), image.GetHeight(), frameCount, frameIndex, horizontal != FALSE);
    if (IsRectEmpty(&frame)) return;
    if (frameCount != 0 && !image.Crop(frame.left, frame.top, frame.right, frame.bottom)) return;
    const int margin = FrameMargin(imageName);
    CVmSkinDIB slices;
    if (!slices.Slice(&image, {margin, margin, margin, margin}, false, false)) return;
    slices.Draw(dc, RECT{x, y, x + cx, y + cy});
}

}  // namespace qlnhost
