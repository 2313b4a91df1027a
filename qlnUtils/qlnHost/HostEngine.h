// The host's XUI engine: one per toolbar. It draws the named images of the host's dialogs
// from the program's "XUILIB" resources and holds the string table that translates the
// toolbar's menu and dialogs.
#pragma once

#include <windows.h>

#include "XUIImageEngine.h"

namespace qlnhost {

using xui::ImageFrame;
using xui::kImageResourceType;
// The clear button of the hot key field: its icon (24 pixels, with 20 and 16 pixel
// variants) and its three-state background strip.
constexpr wchar_t kClearIconImage[] = L"delhkicon.png";
constexpr wchar_t kClearIconImage20[] = L"delhkicon20.png";
constexpr wchar_t kClearIconImage16[] = L"delhkicon16.png";
constexpr wchar_t kClearButtonBackground[] = L"delhkbg.png";

// Which clear icon a rectangle of width cx shows, and at what square size.
struct IconChoice {
    const wchar_t* resource;
    int size;
};
IconChoice ClearIconForWidth(int cx);

// Nine-slice margin of a named frame: the clear button's background keeps 3-pixel corners.
int FrameMargin(const wchar_t* imageName);

// Besides the plain pictures: the clear icon in the size that fits, and strips drawn as
// nine slices (a strip of no frames is the whole picture).
class CQlnHostEngine : public CMyXUIEngine {
public:
    explicit CQlnHostEngine(HINSTANCE module);
    ~CQlnHostEngine() override;

    void DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) override;
    void DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                     int frameIndex, BOOL horizontal) override;
};

}  // namespace qlnhost
