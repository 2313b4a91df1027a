#include "Desktop.h"

#include <uxtheme.h>

#include "Handles.h"

namespace qlnhost {

namespace {

// DWM_BLURBEHIND as dwmapi.h declares it.
struct BlurBehind {
    DWORD flags;
    BOOL enable;
    HRGN region;
    BOOL transitionOnMaximized;
};
constexpr DWORD kBlurBehindEnable = 1;  // DWM_BB_ENABLE

using EnableBlurFunction = HRESULT(WINAPI*)(HWND, const BlurBehind*);
using CompositionFunction = BOOL(WINAPI*)();

// The desktop window manager's library, loaded at its first use and kept from then on:
// every toolbar asks it for glass as it starts and the taskbar look for colours as it
// paints, and loading it for each question cost more than the question.
HMODULE DwmLibrary() {
    static const qln::UniqueModule library(LoadLibraryW(L"dwmapi.dll"));
    return library.get();
}

class SystemDesktopImpl : public Desktop {
public:
    bool CompositionActive() override {
        HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
        if (!uxtheme) return false;
        auto active = reinterpret_cast<CompositionFunction>(GetProcAddress(uxtheme, "IsCompositionActive"));
        const bool result = active && active();
        FreeLibrary(uxtheme);
        return result;
    }
    bool ReadColorization(Colorization* out) override {
        HMODULE dwm = DwmLibrary();
        if (!dwm) return false;
        return CallColorization(reinterpret_cast<ColorizationExport>(GetProcAddress(dwm, MAKEINTRESOURCEA(127))), out);
    }
    bool EnableBlurBehind(HWND window, bool enable) override {
        HMODULE dwm = DwmLibrary();
        if (!dwm) return false;
        auto function = reinterpret_cast<EnableBlurFunction>(GetProcAddress(dwm, "DwmEnableBlurBehindWindow"));
        BlurBehind blur = {kBlurBehindEnable, enable ? TRUE : FALSE, nullptr, FALSE};
        return function && SUCCEEDED(function(window, &blur));
    }
    bool UpdateLayered(HWND window, POINT position, SIZE size, HDC source, BYTE alpha) override {
        if (!source) return false;
        POINT origin = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        return UpdateLayeredWindow(window, nullptr, &position, &size, source, &origin, 0, &blend, ULW_ALPHA) != FALSE;
    }
    DWORD Now() override { return GetTickCount(); }
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

Desktop& SystemDesktop() {
    static SystemDesktopImpl desktop;
    return desktop;
}

bool CallColorization(ColorizationExport function, Colorization* out) {
    if (!function || !out) return false;
    // The record's layout is not documented and has grown between versions: room to spare.
    DWORD record[16] = {};
    record[2] = 100;  // the intensity when the record does not carry one
    if (FAILED(function(record))) return false;
    out->colour = record[0];
    out->intensity = record[2];
    return true;
}

}  // namespace qlnhost
