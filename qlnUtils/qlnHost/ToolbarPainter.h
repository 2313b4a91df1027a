// A toolbar's picture: background, gripper and sizing edge in its look (plain, taskbar,
// rebar or a skin), the band's own background, and in layered mode the whole window
// composed in the paint buffer and pushed to the screen. The toolbar window owns one and
// hands it what it knows; the painter never asks the window.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include "BandInterfaces.h"
#include "Desktop.h"
#include "PaintContext.h"
#include "Placement.h"

namespace qlnhost {

class HostSkin;

// What a paint needs to know of the toolbar.
struct ToolbarLookState {
    const HostSkin* skin = nullptr;
    UINT themeType = 0;
    UINT dockState = 0;
    UINT viewMode = 0;
    bool locked = false;
    bool fullRow = false;
    int osLevel = 0;
    LayoutValues layout = {};
    IQLNBand* band = nullptr;     // the band's private interface, may be null
    RECT bandRect = {};           // the band window in client coordinates
    BYTE alpha = 255;             // the "alpha" setting, handed to the band
    BYTE opacity = 255;           // the current opacity
};

class ToolbarPainter {
public:
    explicit ToolbarPainter(Desktop& desktop = SystemDesktop()) : m_desktop(desktop) {}
    ~ToolbarPainter() { CloseThemes(); }
    ToolbarPainter(const ToolbarPainter&) = delete;
    ToolbarPainter& operator=(const ToolbarPainter&) = delete;

    // Opens the themes of a look (closing the previous ones); `window` gets "TASKBAR" as
    // its own theme where the look wants it. A fault inside the theme library leaves
    // them closed.
    void OpenThemes(HWND window, UINT themeType, int osLevel);
    void CloseThemes();
    bool ThemesOpen() const { return m_background && m_rebar; }
    int Mode(const ToolbarLookState& state) const;
    // The layout values of the look (a skin gives its own).
    LayoutValues Layout(const ToolbarLookState& state) const;

    // WM_ERASEBKGND and WM_PRINTCLIENT (flags; 0 for an erase): the look through the
    // paint buffer onto `dc`. `layered` draws as the layered window does.
    void PaintOnDC(HDC dc, const RECT& client, const ToolbarLookState& state, bool layered, bool print,
                   UINT printFlags);

    // The layered window's whole picture at `windowRect` (screen), pushed with
    // UpdateLayeredWindow. False (and nothing pushed) when the buffer cannot be made.
    bool RepaintLayered(HWND window, const RECT& windowRect, const ToolbarLookState& state);

    // The band draws into the kept buffer: false unless there is one with a cairo context.
    bool BeginBandPaint(BandPaintRecord* record, const RECT& bandRect);
    // Restores what Begin changed and pushes the buffer; false when nothing was pushed.
    bool EndBandPaint(HWND window, const RECT& windowRect);
    bool HasSurface() const { return m_context.Cairo() != nullptr; }
    // Forgets the kept buffer (an ordinary window paints anew each time).
    void Drop() { m_context.Drop(); }

    PaintContext& Context() { return m_context; }
    Desktop& Desk() { return m_desktop; }

private:
    void PaintBackground(PaintContext& context, const RECT& client, const ToolbarLookState& state);
    void PaintBandBackground(PaintContext& context, const RECT& client, const ToolbarLookState& state);
    void PaintGripper(PaintContext& context, const RECT& client, const ToolbarLookState& state);
    static void FillRecord(PaintContext& context, BandPaintRecord* record);
    static void FadeOpacity(PaintContext& context, BYTE opacity);
    static void FillRect(PaintContext& context, const RECT& rect, double r, double g, double b, double a);
    static void FillSysColour(PaintContext& context, const RECT& rect, int index);
    bool Push(HWND window, const RECT& windowRect);

    Desktop& m_desktop;
    PaintContext m_context;
    HTHEME m_background = nullptr;
    HTHEME m_rebar = nullptr;
    bool m_inBandPaint = false;
    POINT m_bandOrigin = {};
};

// Paints grey 128/255 at alpha 1/255 over the buffer, so no pixel is fully transparent
// and every pixel of a layered window takes mouse input.
void KeepClickable(PaintContext& context);

}  // namespace qlnhost
