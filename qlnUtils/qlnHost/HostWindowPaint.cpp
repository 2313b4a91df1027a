// A toolbar window's look: the painter draws, these members tell it the toolbar's state
// and carry the look's consequences (styles, layout, layered drawing, glass) to the window.
#include "HostWindow.h"

#include "BandHost.h"
#include "OsLevel.h"
#include "ToolbarLook.h"

using namespace qlnhost;

// Packs the settings, OS level, cached layout and band position into one value for the painter.
// The Layout and Mode calls in this file each build a fresh copy, so a setting changed just before
// the call is already seen.
ToolbarLookState CQlnHostWindow::LookState() const {
    ToolbarLookState state;
    state.skin = m_skin.get();
    state.themeType = m_settings.themeType;
    state.dockState = m_settings.dockState;
    state.viewMode = m_settings.viewMode;
    state.locked = m_settings.locked != 0;
    state.fullRow = m_settings.fullRow != 0;
    state.osLevel = m_osLevel;
    state.layout = m_layout;
    state.band = m_bandPrivate.Get();
    state.bandRect = BandRectInClient();
    state.alpha = m_settings.alpha;
    state.opacity = m_opacity;
    return state;
}

// Returns the band window's screen rectangle in this window's client coordinates. The rectangle
// stays empty when the band or the host window is missing, or when its rectangle cannot be read.
RECT CQlnHostWindow::BandRectInClient() const {
    RECT rect = {};
    HWND band = BandWindow(m_band.Get());
    if (!band || !m_window || !GetWindowRect(band, &rect)) return rect;
    // The RECT is read as two POINTs, top-left and bottom-right, and MapWindowPoints converts both
    // in place.
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void CQlnHostWindow::RecomputeLayout() { m_layout = m_painter.Layout(LookState()); }

namespace {

// A skin or the taskbar look draws its own edges: no sizing frame.
bool WantsFrame(int drawingMode, UINT themeType) { return drawingMode != 1 && themeType != kLookTaskbar; }

// Only WS_THICKFRAME is added or removed; every other style bit is kept as it was.
LONG_PTR FramedStyle(LONG_PTR style, bool frame) {
    return frame ? (style | WS_THICKFRAME) : (style & ~LONG_PTR(WS_THICKFRAME));
}

LONG_PTR FramedExStyle(LONG_PTR exStyle, bool frame) {
    return frame ? (exStyle | WS_EX_WINDOWEDGE) : (exStyle & ~LONG_PTR(WS_EX_WINDOWEDGE));
}

}  // namespace

void CQlnHostWindow::ApplyThemeType(UINT themeType) {
    OpenLook(themeType);
    RefreshFrame();
}

// Switches the painter to the new theme type and reports whether the frame styles already match
// what the new look wants. The styles themselves are not written here.
bool CQlnHostWindow::OpenLook(UINT themeType) {
    m_settings.themeType = themeType;
    m_themeOpening = true;  // setting the window's theme sends WM_THEMECHANGED
    m_painter.OpenThemes(m_window, themeType, m_osLevel);
    // The flag is cleared right after OpenThemes, so it covers only theme changes raised during
    // that call.
    m_themeOpening = false;
    // The layout is recomputed before Mode is asked, so the frame decision sees the new look's
    // layout.
    RecomputeLayout();
    const bool frame = WantsFrame(m_painter.Mode(LookState()), themeType);
    const LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(m_window, GWL_EXSTYLE);
    return FramedStyle(style, frame) == style && FramedExStyle(exStyle, frame) == exStyle;
}

// Writes the frame styles of the current look and forces the system to recalculate and repaint the
// non-client area.
void CQlnHostWindow::RefreshFrame() {
    const bool frame = WantsFrame(m_painter.Mode(LookState()), m_settings.themeType);
    const LONG_PTR style = FramedStyle(GetWindowLongPtrW(m_window, GWL_STYLE), frame);
    const LONG_PTR exStyle = FramedExStyle(GetWindowLongPtrW(m_window, GWL_EXSTYLE), frame);
    SetWindowLongPtrW(m_window, GWL_STYLE, style);
    SetWindowLongPtrW(m_window, GWL_EXSTYLE, exStyle);
    RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    RECT rect;
    GetWindowRect(m_window, &rect);
    QueryPosition(&rect);
    // One pixel larger first, so that the window is laid out again at the exact size.
    SetWindowPos(m_window, nullptr, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetWindowPos(m_window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Repaint(true);
    // The band is placed last, once the window has been resized and repainted.
    PlaceBandWindow();
}

// An unchanged value returns early, so repeated calls cause no repaint. Without a window only
// m_layered records the request.
void CQlnHostWindow::SetLayered(bool layered) {
    if (layered == m_layered) return;
    m_layered = layered;
    if (m_window) {
        const LONG_PTR exStyle = GetWindowLongPtrW(m_window, GWL_EXSTYLE);
        SetWindowLongPtrW(m_window, GWL_EXSTYLE,
                          layered ? (exStyle | WS_EX_LAYERED) : (exStyle & ~LONG_PTR(WS_EX_LAYERED)));
    }
    Repaint(true);
}

void CQlnHostWindow::ApplyBlurBehind(bool callBack) {
    if (!m_window) return;
    Desktop& desktop = m_painter.Desk();
    // Composition is only queried below level 6.2. From 6.2 on it is passed as false.
    const bool composition = m_osLevel < kOsLevel62 && desktop.CompositionActive();
    const bool enable = WantsBlurBehind(m_settings.themeType, m_osLevel, composition, m_layered);
    // m_blurBehind is true only when blur was wanted and the desktop call succeeded.
    m_blurBehind = desktop.EnableBlurBehind(m_window, enable) && enable;
    // callBack lets a caller skip the transparency update. When allowed, it runs for a skin, or
    // for the taskbar look above level 6.1.
    if (callBack && ((m_settings.themeType == kLookTaskbar && m_osLevel > kOsLevel61) || m_skin))
        SetTransparency(TRUE, m_opacity);
}
