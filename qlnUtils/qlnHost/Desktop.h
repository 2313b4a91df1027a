// What the host asks of the desktop for painting and animating that Wine does not do as
// Windows does: composition, the colorization colour, blur-behind glass, layered-window
// updates and the clock. The toolbar and its companions call it through this seam, so
// tests can answer for any Windows version and record what would reach the screen.
#pragma once

#include <windows.h>

namespace qlnhost {

// The window manager's colorization colour (0xAARRGGBB) and intensity.
struct Colorization {
    DWORD colour;
    DWORD intensity;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // uxtheme's IsCompositionActive.
    virtual bool CompositionActive() = 0;
    // The colorization through dwmapi's export 127; false when it is missing or fails.
    virtual bool ReadColorization(Colorization* out) = 0;
    // DwmEnableBlurBehindWindow with DWM_BB_ENABLE; false when missing or failing.
    virtual bool EnableBlurBehind(HWND window, bool enable) = 0;
    // UpdateLayeredWindow(window, no screen DC, position, size, source, (0, 0), no key,
    // {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA}, ULW_ALPHA).
    virtual bool UpdateLayered(HWND window, POINT position, SIZE size, HDC source, BYTE alpha) = 0;
    virtual DWORD Now() = 0;  // GetTickCount
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The real desktop; one per process.
Desktop& SystemDesktop();

// Reads the colorization through an export of the form HRESULT(void* record): the call
// gets a zeroed buffer larger than the record, and only a successful call counts.
using ColorizationExport = HRESULT(WINAPI*)(void* record);
bool CallColorization(ColorizationExport function, Colorization* out);

}  // namespace qlnhost
