/*
 * Runs the auto-hide tag as a layered pop-up. Create passes `this` through CREATESTRUCT;
 * WindowProc stores it as a window property and sends every later message to HandleMessage. Each
 * placement is recomputed by Rect from m_edge, the owner's current window rectangle and the
 * monitor nearest the edge. Redraw paints into a fresh PaintContext and pushes the picture through
 * Desktop::UpdateLayered at the settings' transparency. A drag goes through m_pressed, m_moved,
 * m_press and m_pressOffset. WM_LBUTTONUP and WM_CAPTURECHANGED end it, and while it lasts Hide
 * does nothing.
 */
#include "TagWindow.h"

#include <cairo.h>
#include <windowsx.h>

#include <cwchar>

#include "AutoHide.h"
#include "HostWindowClass.h"
#include "ToolbarSettings.h"

namespace qlnhost {

namespace {

constexpr wchar_t kThisProperty[] = L"QlnHost_this";

bool Horizontal(UINT side) { return side == kDockTop || side == kDockBottom; }

}  // namespace

TagWindow::TagWindow(Desktop& desktop) : m_desktop(desktop) {
    // The class is registered again with each construction, with the hand cursor the tag shows.
    RegisterHostWindowClass(GetModuleHandleW(nullptr), kTagWindowClass, WindowProc, CS_HREDRAW | CS_VREDRAW, IDC_HAND);
}

TagWindow::~TagWindow() { DestroyWindow(); }

RECT TagWindow::MonitorRect() const {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // The full monitor rectangle, not the work area, sets the largest thickness TagRect allows.
    GetMonitorInfoW(MonitorFromRect(&m_edge, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

RECT TagWindow::Rect() const {
    // Without an owner the edge itself serves as the owner rectangle, so a set length is kept
    // within the edge.
    RECT owner = m_edge;
    if (m_owner) GetWindowRect(m_owner, &owner);
    return TagRect(m_side, m_edge, m_settings, owner, MonitorRect());
}

LONG TagWindow::Size() const {
    if (!m_window) return 0;
    const RECT r = Rect();
    return Horizontal(m_side) ? r.bottom - r.top : r.right - r.left;
}

bool TagWindow::Create(HWND owner, UINT side, const RECT& edge) {
    // Any earlier window is destroyed first, so calling Create again replaces the tag.
    DestroyWindow();
    m_owner = owner;
    m_side = side;
    m_edge = edge;
    const RECT r = Rect();
    // WS_VISIBLE is not set, so the tag starts hidden. m_window is set in WM_CREATE while this
    // call runs, which is why the check below reads it rather than the return value.
    CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kTagWindowClass, nullptr,
                    WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
    if (!m_window) return false;
    // The first picture is pushed before the tag is ever shown.
    Redraw();
    return true;
}

bool TagWindow::SetSettings(const TagSettings& settings) {
    // The comparison ignores case, so a path that differs only in case does not reload the image.
    // The image is cleared even when the new file fails to load. SetSettings neither moves nor
    // repaints the window.
    const bool changed = _wcsicmp(settings.imagePath, m_settings.imagePath) != 0;
    if (changed) {
        m_image.Clear();
        if (settings.imagePath[0]) m_image.LoadFromFile(settings.imagePath);
    }
    m_settings = settings;
    return changed;
}

void TagWindow::Move(const RECT& edge) {
    m_edge = edge;
    if (!m_window) return;
    const RECT r = Rect();
    // Only the position follows the new edge; the window keeps its current size.
    SetWindowPos(m_window, nullptr, r.left, r.top, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void TagWindow::Show() {
    if (m_window && !IsWindowVisible(m_window)) ShowWindow(m_window, SW_SHOWNA);
}

void TagWindow::Hide() {
    // Hiding is refused during a press, so a drag in progress keeps its window and capture.
    if (!m_window || m_pressed || !IsWindowVisible(m_window)) return;
    ShowWindow(m_window, SW_HIDE);
    Track(false);
}

bool TagWindow::IsVisible() const { return m_window && IsWindowVisible(m_window); }

void TagWindow::DestroyWindow() {
    if (m_window) ::DestroyWindow(m_window);
}

void TagWindow::Redraw() {
    const RECT r = Rect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    PaintContext context;
    if (!context.BeginOnSize(w, h) || !context.Cairo()) return;
    cairo_t* cr = context.Cairo();
    if (!m_image.IsEmpty()) {
        context.DrawImage(m_image, 0, 0, w, h);
    } else {
        // The border is 1 pixel or absent: kNoTagBorder turns it off.
        const double b = m_settings.border != kNoTagBorder ? 1 : 0;
        const double radius = TagRadius(m_settings.radius, w, h);
        // The bar runs past the screen edge by radius + border: only the inner corners
        // are round and no border shows along the edge.
        double x = 0, y = 0, bw = w, bh = h;
        // Example: a top tag 8 high with radius 4 and a border gives past = 5. The path starts at
        // y = -5 with height 13, so its top corners lie outside the window and only the bottom
        // ones show rounded.
        const double past = radius + b;
        switch (m_side) {
            case kDockTop: y = -past; bh += past; break;
            case kDockBottom: bh += past; break;
            case kDockLeft: x = -past; bw += past; break;
            default: bw += past; break;
        }
        if (radius >= 1) {
            context.RoundRectPath(x, y, bw, bh, radius, b);
        } else {
            cairo_new_path(cr);
            // The square path is inset by half the border so the 1-pixel stroke falls inside the
            // window.
            cairo_rectangle(cr, x + b / 2, y + b / 2, bw - b, bh - b);
        }
        context.SetSourceColorRef(m_settings.background);
        if (b > 0) {
            // The path is filled with `true` when it is to be stroked afterwards with the border
            // colour.
            context.Fill(true);
            cairo_set_line_width(cr, 1);
            context.SetSourceColorRef(m_settings.border);
            cairo_stroke(cr);
        } else {
            context.Fill(false);
        }
    }
    cairo_surface_flush(cairo_get_target(cr));
    m_desktop.UpdateLayered(m_window, POINT{r.left, r.top}, SIZE{w, h}, context.Buffer().Dc(),
                            m_settings.transparency);
}

void TagWindow::Track(bool on) {
    // Nothing happens when the wanted state is already set. A failed TrackMouseEvent leaves
    // m_tracking unchanged, so the next mouse move tries again.
    if (on == m_tracking || !m_window) return;
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE | (on ? 0 : TME_CANCEL);
    track.hwndTrack = m_window;
    // A hover time of zero or less falls back to the system default.
    track.dwHoverTime = DWORD(m_settings.hoverTime > 0 ? m_settings.hoverTime : HOVER_DEFAULT);
    if (!TrackMouseEvent(&track)) return;
    m_tracking = on;
}

void TagWindow::EndDrag() {
    const bool moved = m_moved;
    m_pressed = m_moved = false;
    // The owner is asked to save only when the tag was actually moved, not after a plain click.
    if (moved && m_owner) PostMessageW(m_owner, kTagSavedMessage, 0, 0);
}

LRESULT CALLBACK TagWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* tag = static_cast<TagWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetPropW(window, kThisProperty, tag);
        tag->m_window = window;
        return 0;
    }
    auto* tag = static_cast<TagWindow*>(GetPropW(window, kThisProperty));
    if (!tag || tag->m_window != window) return DefWindowProcW(window, message, wParam, lParam);
    return tag->HandleMessage(message, wParam, lParam);
}

LRESULT TagWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONDOWN: {
            // A whole-edge tag never becomes pressed, so its button-up goes straight to the show
            // request.
            if (m_settings.length <= 0) return 0;  // a whole-edge tag is not dragged
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_window, &point);
            const RECT r = Rect();
            m_press = point;
            // The offset of the press inside the tag, along the edge, keeps the tag from jumping
            // under the pointer during the drag.
            m_pressOffset = Horizontal(m_side) ? point.x - r.left : point.y - r.top;
            m_pressed = true;
            m_moved = false;
            // Capture keeps mouse moves coming while the pointer leaves the small tag. Hover
            // tracking is cancelled so a rest during the press does not ask the toolbar to show.
            SetCapture(m_window);
            Track(false);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!m_pressed) {
                Track(true);
                return 0;
            }
            POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(m_window, &point);
            // A dead zone of half the system drag size on each axis keeps a slightly shaky click
            // from counting as a drag. With SM_CXDRAG 4, moves of up to 2 pixels are ignored.
            if (!m_moved && abs(point.x - m_press.x) <= GetSystemMetrics(SM_CXDRAG) / 2 &&
                abs(point.y - m_press.y) <= GetSystemMetrics(SM_CYDRAG) / 2)
                return 0;
            m_moved = true;
            if (Horizontal(m_side))
                m_settings.shift = point.x - m_pressOffset - m_edge.left;
            else
                m_settings.shift = point.y - m_pressOffset - m_edge.top;
            // The shift is read back from the clamped rectangle, so the stored value matches where
            // the tag sits. Example: owner 0..1000, length 200, pointer 950, offset 20 gives shift
            // 930. Rect moves it to 800, and 800 is stored.
            const RECT r = Rect();  // clamped to the toolbar's extent
            if (Horizontal(m_side)) m_settings.shift = r.left - m_edge.left;
            else m_settings.shift = r.top - m_edge.top;
            SetWindowPos(m_window, nullptr, r.left, r.top, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
            return 0;
        }
        case WM_LBUTTONUP: {
            // The moved flag is copied first because ReleaseCapture sends WM_CAPTURECHANGED. That
            // message runs EndDrag while m_pressed is still set, and EndDrag clears m_moved.
            const bool moved = m_moved;
            ReleaseCapture();  // WM_CAPTURECHANGED ends a drag
            // A click shows the toolbar, on a whole-edge tag too: that one only never drags.
            if (moved)
                Redraw();
            else if (m_owner && IsWindow(m_owner))
                PostMessageW(m_owner, kShowToolbarMessage, 0, 0);
            m_pressed = m_moved = false;
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Capture taken away mid-drag ends the drag too, so the tag can hide again.
            if (m_pressed) EndDrag();
            return 0;
        case WM_MOUSEHOVER:
            // A hover asks for the toolbar only with the hover setting on and no press. The event
            // fires once, so tracking is marked off and the next mouse move arms it again.
            if (!m_pressed && m_settings.hover && m_owner) PostMessageW(m_owner, kShowToolbarMessage, 0, 0);
            m_tracking = false;
            return 0;
        case WM_MOUSELEAVE:
            m_tracking = false;
            return 0;
        case WM_DESTROY:
            // The property is removed and all state is reset, so a later Create starts clean and
            // stray messages fall through to DefWindowProcW.
            RemovePropW(m_window, kThisProperty);
            m_window = nullptr;
            m_tracking = false;
            m_pressed = m_moved = false;
            return 0;
        default:
            return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

}  // namespace qlnhost
