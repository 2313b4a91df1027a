/*
 * Cuts and draws pictures kept as "XUILIB" resources of the engine's module. LoadImage finds the
 * named resource and decodes it into a CVmDIB. DrawImage draws the whole picture; DrawImageEx asks
 * ImageFrame for one frame's rectangle, crops that part and draws it into the target rectangle.
 */
#include "XUIImageEngine.h"

#include "VmDIB.h"

namespace xui {

RECT ImageFrame(int imageWidth, int imageHeight, int frameCount, int frameIndex, bool horizontal) {
    const RECT none = {0, 0, 0, 0};
    if (imageWidth <= 0 || imageHeight <= 0) return none;
    if (frameCount == 0) return {0, 0, imageWidth, imageHeight};
    if (frameCount < 0 || frameIndex < 0 || frameIndex >= frameCount) return none;
    // For a 102-pixel-wide strip of 4 frames, length is 25; frame 2 covers 50 to 75, and the last
    // 2 columns belong to no frame.
    const int length = (horizontal ? imageWidth : imageHeight) / frameCount;
    // More frames than pixels gives a length of 0, so no frame exists.
    if (length <= 0) return none;
    const int start = frameIndex * length;
    return horizontal ? RECT{start, 0, start + length, imageHeight} : RECT{0, start, imageWidth, start + length};
}

}  // namespace xui

CMyXUIEngine::~CMyXUIEngine() = default;

bool CMyXUIEngine::LoadImage(const wchar_t* imageName, CVmDIB* image) const {
    // A null or empty name fails before any resource lookup.
    if (!imageName || !*imageName) return false;
    HRSRC resource = FindResourceW(GetModule(), imageName, xui::kImageResourceType);
    return resource && image->LoadFromResource(resource, GetModule());
}

void CMyXUIEngine::DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) {
    CVmDIB image;
    if (LoadImage(imageName, &image)) image.Draw(dc, x, y, cx, cy);
}

void CMyXUIEngine::DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                               int frameIndex, BOOL horizontal) {
    // A strip of no frames has no frame to cut (the division would be by zero).
    if (frameCount <= 0) return;
    CVmDIB image;
    if (!LoadImage(imageName, &image)) return;
    const RECT frame =
        xui::ImageFrame(image.GetWidth(), image.GetHeight(), frameCount, frameIndex, horizontal != FALSE);
    if (IsRectEmpty(&frame)) return;
    CVmDIB cut;
    if (!image.Crop(frame.left, frame.top, frame.right, frame.bottom, &cut)) return;
    cut.Draw(dc, x, y, cx, cy);
}
