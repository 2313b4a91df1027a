#include "ShadowWindow.h"

#include <cairo.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "HostWindowClass.h"

namespace qlnhost {

namespace {

constexpr wchar_t kThisProperty[] = L"QlnHost_this";
constexpr UINT_PTR kSubclassId = 0x5AD0;

int ClampMargin(int margin) { return std::clamp(margin, 0, kMaxShadowMargin); }

}  // namespace

bool ShadowWindow::RegisterWindowClass(HINSTANCE instance) {
    return RegisterHostWindowClass(instance, kShadowWindowClass, WindowProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

ShadowWindow::~ShadowWindow() { DestroyWindow(); }

bool ShadowWindow::Create(HWND owner, std::unique_ptr<HostSkin> skin) {
    DestroyWindow();
    m_skin = std::move(skin);
    m_owner = owner;
    if (!m_skin || !IsWindow(owner)) return false;
    const SkinMetrics metrics = m_skin->GetMetrics();
    m_left = ClampMargin(metrics.contentLeft);
    m_right = ClampMargin(metrics.contentRight);
    m_top = ClampMargin(metrics.contentTop);
    m_bottom = ClampMargin(metrics.contentBottom);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClass(instance);
    const RECT rect = ShadowRect();
    CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kShadowWindowClass, L"", WS_POPUP, rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, this);
    if (!m_window) return false;
    Show();  // shown first: Wine raises a window it shows
    return true;
}

void ShadowWindow::Show() {
    if (!m_window) return;
    ShowWindow(m_window, SW_SHOWNA);
    m_raiseOwner = true;
    Reposition();
}

void ShadowWindow::Hide() {
    if (m_window) ShowWindow(m_window, SW_HIDE);
}

void ShadowWindow::DestroyWindow() {
    if (m_window) ::DestroyWindow(m_window);  // WM_DESTROY clears m_window
}

RECT ShadowWindow::ShadowRect() const {
    RECT rect = {};
    GetWindowRect(m_owner, &rect);
    return {rect.left - m_left, rect.top - m_top, rect.right + m_right, rect.bottom + m_bottom};
}

LRESULT CALLBACK ShadowWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* shadow = static_cast<ShadowWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetPropW(window, kThisProperty, shadow);
        shadow->m_window = window;
        SetWindowSubclass(shadow->m_owner, OwnerProc, kSubclassId, reinterpret_cast<DWORD_PTR>(shadow));
        return 0;
    }
    auto* shadow = static_cast<ShadowWindow*>(GetPropW(window, kThisProperty));
    if (!shadow || shadow->m_window != window) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_DESTROY) {
        RemovePropW(window, kThisProperty);
        RemoveWindowSubclass(shadow->m_owner, OwnerProc, kSubclassId);
        shadow->m_window = nullptr;
        shadow->m_context.Drop();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ShadowWindow::OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data) {
    auto* shadow = reinterpret_cast<ShadowWindow*>(data);
    switch (message) {
        case WM_DESTROY:
            shadow->DestroyWindow();
            break;
        case WM_MOVE: {
            if (!shadow->m_window || shadow->m_restacking) break;
            // Signed: monitors left of or above the primary have negative coordinates.
            const int x = GET_X_LPARAM(lParam) - shadow->m_left, y = GET_Y_LPARAM(lParam) - shadow->m_top;
            SetWindowPos(shadow->m_window, window, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
            shadow->LeaveTopmostBand(x, y, 0, 0, SWP_NOSIZE);
            break;
        }
        case WM_SIZE:
        case WM_WINDOWPOSCHANGED:
        case WM_EXITSIZEMOVE:
            if (shadow->m_window && !shadow->m_restacking) shadow->Reposition();
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void ShadowWindow::Reposition() {
    const RECT rect = ShadowRect();
    SetWindowPos(m_window, m_owner, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE);
    LeaveTopmostBand(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
    Redraw();
}

void ShadowWindow::LeaveTopmostBand(int x, int y, int width, int height, UINT flags) {
    // Behind a topmost owner the shadow became topmost itself. Only then: Wine (unlike
    // Windows) also raises a window that is not topmost to the top of the others.
    if (GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_TOPMOST)
        SetWindowPos(m_window, HWND_NOTOPMOST, x, y, width, height, SWP_NOACTIVATE | flags);
}

void ShadowWindow::Redraw() {
    if (!m_window || !m_skin) return;
    const RECT rect = ShadowRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    PaintBuffer& buffer = m_context.Buffer();
    if (buffer.IsReady() && m_context.Cairo() && buffer.Width() == width && buffer.Height() == height) {
        buffer.Clear();
        cairo_surface_mark_dirty(cairo_get_target(m_context.Cairo()));
    } else if (!m_context.BeginOnSize(width, height) || !m_context.Cairo()) {
        m_context.Drop();
        return;  // no buffer: nothing is pushed
    }
    const RECT all = {0, 0, width, height};
    m_skin->Draw(m_context, all, &all);
    cairo_surface_flush(cairo_get_target(m_context.Cairo()));
    m_desktop.UpdateLayered(m_window, POINT{rect.left, rect.top}, SIZE{width, height}, buffer.Dc(), 255);
    if (m_raiseOwner) RaiseOwner();
}

void ShadowWindow::RaiseOwner() {
    // Wine puts a layered window on the X screen at its first update after being shown,
    // above everything there, and afterwards restacks only the window that becomes first
    // in the z-order: so the shadow is raised first, then the owner over it, which leaves
    // the screen in the order Windows keeps anyway.
    m_raiseOwner = false;
    const HWND top = GetWindowLongPtrW(m_owner, GWL_EXSTYLE) & WS_EX_TOPMOST ? HWND_TOPMOST : HWND_TOP;
    const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER;
    m_restacking = true;  // the owner's own position messages must not redraw again
    SetWindowPos(m_window, top, 0, 0, 0, 0, flags);
    SetWindowPos(m_owner, top, 0, 0, 0, 0, flags);
    SetWindowPos(m_window, m_owner, 0, 0, 0, 0, flags);
    LeaveTopmostBand(0, 0, 0, 0, flags);
    m_restacking = false;
}

}  // namespace qlnhost
