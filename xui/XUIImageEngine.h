// The engine of the programs whose dialogs draw their named pictures straight from the
// program's "XUILIB" resources (the skins installer and the components manager).
#pragma once

#include <windows.h>

#include "XUIEngine.h"

class CVmDIB;

namespace xui {

constexpr wchar_t kImageResourceType[] = L"XUILIB";

// Frame frameIndex of a strip of frameCount equal frames (side by side when horizontal,
// else stacked), top-down. Frame count 0 is the whole image. Empty when the frame does
// not exist or would have no pixels.
RECT ImageFrame(int imageWidth, int imageHeight, int frameCount, int frameIndex, bool horizontal);

}  // namespace xui

class CMyXUIEngine : public CXUIEngine {
public:
    explicit CMyXUIEngine(HINSTANCE module) : CXUIEngine(module) {}
    ~CMyXUIEngine() override;

    // A missing or undecodable picture draws nothing.
    void DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) override;
    // One frame of a strip, drawn like DrawImage; no frames, or an index past the last
    // frame, draws nothing.
    void DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                     int frameIndex, BOOL horizontal) override;

    // The named "XUILIB" resource of the module; false when it is missing or not a picture.
    bool LoadImage(const wchar_t* imageName, CVmDIB* image) const;
};
