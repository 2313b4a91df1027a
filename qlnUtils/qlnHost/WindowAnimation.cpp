/*
 * Runs a show or hide animation synchronously on the calling thread. run takes or borrows a
 * snapshot of the window, then for each frame lets the subclass's step compose part of it into a
 * cleared frame buffer and pushes that buffer to a layered target. When hiding, the window itself
 * is made layered for the run and CleanUp restores its old extended style. When showing, a
 * top-most carrier shows the frames and the real window is shown underneath at the end. The
 * carrier lingers on a short timer, or goes sooner when the animated window is destroyed or
 * hidden. blend and slide supply init and step.
 */
#include "WindowAnimation.h"

#include <commctrl.h>

#include <algorithm>

#include "HostWindowClass.h"

namespace wndanim {

namespace {

// The window property on the carrier that holds the animated window's handle, so CarrierProc can
// find the subclass to remove.
constexpr wchar_t kWindowProperty[] = L"qln_wnd";
// Pairs SetWindowSubclass with RemoveWindowSubclass for AnimatedWindowProc.
constexpr UINT_PTR kCarrierSubclass = 0xA41;
constexpr UINT_PTR kCarrierTimer = 1;
// How long the carrier stays on screen after a run before its timer destroys it.
constexpr UINT kCarrierLifeMs = 150;

// Returns the next window in z-order only when its class name is exactly SysShadow, otherwise
// null.
HWND SystemShadowBehind(HWND window) {
    HWND next = GetWindow(window, GW_HWNDNEXT);
    wchar_t name[16] = {};
    if (next && GetClassNameW(next, name, 16) && wcscmp(name, L"SysShadow") == 0) return next;
    return nullptr;
}

// The animated window tells its carrier when it goes or hides.
LRESULT CALLBACK AnimatedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR carrier) {
    // Destruction or hiding of the animated window ends the carrier at once rather than at its
    // timer, so frames never linger over a window that went away; the carrier handle arrives as
    // the subclass reference data.
    if (message == WM_DESTROY || (message == WM_SHOWWINDOW && !wParam))
        SendMessageW(reinterpret_cast<HWND>(carrier), kDestroyCarrierMessage, 0, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK CarrierProc(HWND carrier, UINT message, WPARAM wParam, LPARAM lParam) {
    // The life timer set by CleanUp and the early end message take the same path: unhook the
    // animated window's subclass, drop the property and destroy the carrier.
    if (message == WM_TIMER || message == kDestroyCarrierMessage) {
        if (HWND window = static_cast<HWND>(GetPropW(carrier, kWindowProperty)))
            RemoveWindowSubclass(window, AnimatedWindowProc, kCarrierSubclass);
        RemovePropW(carrier, kWindowProperty);
        DestroyWindow(carrier);
        return 0;
    }
    // Clicks on the carrier never activate it, so focus stays where it was.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(carrier, message, wParam, lParam);
}

}  // namespace

// Example: 150 ms gives 150 / 20 + 1 = 8 frames, 0 ms gives 1 frame, and 5000 ms is clamped to
// 1000 and gives 51.
int FrameCount(int durationMs) { return std::clamp(durationMs, 0, kMaxDurationMs) / kFrameMs + 1; }

// A caller's snapshot is used only when it reports ready; otherwise m_snapshot is null and run
// takes its own. The window rectangle is read once here, and every push and the final SetWindowPos
// reuse it.
animation::animation(HWND window, qlnhost::PaintBuffer* snapshot, int durationMs, qlnhost::Desktop& desktop)
    : m_desktop(desktop), m_duration(std::clamp(durationMs, 0, kMaxDurationMs)), m_window(window),
      m_snapshot(snapshot && snapshot->IsReady() ? snapshot : nullptr) {
    GetWindowRect(window, &m_rect);
}

animation::~animation() { CleanUp(); }

// Renders the window with WM_PRINT into a buffer of the stored rectangle's size. If the buffer
// cannot be made, run gives up before changing any window. Only a run that takes its own snapshot
// also prepares the target here.
bool animation::TakeSnapshot() {
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    auto buffer = std::make_unique<qlnhost::PaintBuffer>();
    if (!buffer->Create(width, height)) return false;
    SendMessageW(m_window, WM_PRINT, WPARAM(buffer->Dc()), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    buffer->OpaqueGdiPixels();
    m_ownSnapshot = std::move(buffer);
    m_snapshot = m_ownSnapshot.get();
    // A hiding window becomes layered itself, and its old style is saved for CleanUp. A showing
    // window gets a carrier instead.
    if (m_hiding) {
        m_savedExStyle = GetWindowLongPtrW(m_window, GWL_EXSTYLE);
        SetWindowLongPtrW(m_window, GWL_EXSTYLE, m_savedExStyle | WS_EX_LAYERED);
        m_layeredSet = true;
    } else {
        MakeCarrier();
    }
    return true;
}

// Creates a top-most, layered, unowned popup over the stored rectangle. If creation fails,
// m_carrier stays null and run pushes frames to the window itself.
void animation::MakeCarrier() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    qlnhost::RegisterHostWindowClass(instance, kCarrierClass, CarrierProc, CS_SAVEBITS, IDC_ARROW);
    m_carrier = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCarrierClass, L"", WS_POPUP,
                                m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                                nullptr, nullptr, instance, nullptr);
    if (!m_carrier) return;
    SetPropW(m_carrier, kWindowProperty, m_window);
    // The carrier rides as the subclass reference data so AnimatedWindowProc can signal it, while
    // the property lets CarrierProc find the window to unhook.
    SetWindowSubclass(m_window, AnimatedWindowProc, kCarrierSubclass, reinterpret_cast<DWORD_PTR>(m_carrier));
}

// Every push uses the stored rectangle's origin and size, whatever size the source buffer has.
void animation::Push(HWND target, HDC source) {
    m_desktop.UpdateLayered(target, POINT{m_rect.left, m_rect.top},
                            SIZE{m_rect.right - m_rect.left, m_rect.bottom - m_rect.top}, source, 255);
}

void animation::run(bool blur) {
    // Visibility at the start decides the direction: a visible window hides, a hidden one shows.
    m_hiding = IsWindowVisible(m_window) != FALSE;
    if (!m_snapshot && !TakeSnapshot()) return;
    const int width = m_snapshot->Width(), height = m_snapshot->Height();
    qlnhost::PaintBuffer frame;
    if (!frame.Create(width, height)) return;
    const HWND target = m_carrier ? m_carrier : m_window;
    // With a carrier the shadow is left alone here. Without one, a shadow directly below the
    // window is hidden for the run and restored at the end.
    HWND systemShadow = m_carrier ? nullptr : SystemShadowBehind(m_window);
    if (systemShadow) ShowWindow(systemShadow, SW_HIDE);
    // A hiding blurred window first gets the full snapshot pushed, so it already shows that image
    // when blur behind is turned off.
    if (m_hiding && blur) {
        Push(target, m_snapshot->Dc());
        m_desktop.EnableBlurBehind(m_window, false);
    }
    const int frames = FrameCount(m_duration);
    init(frames, *m_snapshot);
    for (int index = 0; index < frames; ++index) {
        const DWORD start = m_desktop.Now();
        frame.Clear();
        step(frame, *m_snapshot, width, height, index, frames);
        GdiFlush();
        Push(target, frame.Dc());
        // A showing target appears only after its first frame has been pushed, so it never flashes
        // empty. Showing it can bring up a system shadow, which is hidden and remembered for
        // restoring.
        if (!m_hiding && index == 0) {
            ShowWindow(target, SW_SHOWNA);
            if (HWND shadow = SystemShadowBehind(m_window)) {
                ShowWindow(shadow, SW_HIDE);
                systemShadow = shadow;
            }
        }
        // Sleeps out the rest of the frame slot; e.g. a frame that took 6 ms of 20 sleeps 14. The
        // now >= start test skips the sleep when the tick count wrapped.
        const DWORD now = m_desktop.Now();
        const DWORD spent = now - start;
        if (now >= start && spent < DWORD(frame_time())) m_desktop.Sleep(frame_time() - spent);
    }
    // A shown window ends on the exact snapshot rather than the last computed frame.
    if (!m_hiding) Push(target, m_snapshot->Dc());
    finish();
    // Inserting the shadow after the window in z-order puts it directly behind the window again.
    if (systemShadow)
        SetWindowPos(systemShadow, m_window, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // The real window returns to the stored rectangle and is hidden or shown without activation.
    // Blur comes back only after a shown window is in place.
    const UINT show = m_hiding ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
    SetWindowPos(m_window, nullptr, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                 show | SWP_NOACTIVATE | SWP_NOZORDER);
    if (!m_hiding && blur) m_desktop.EnableBlurBehind(m_window, true);
    CleanUp();
}

// Runs at the end of run and again from the destructor. Each step clears its flag or pointer, so
// the second call does nothing.
void animation::CleanUp() {
    if (m_layeredSet) {
        // The window's own snapshot is painted straight into its DC before the layered style is
        // removed, so the old image stays until UpdateWindow repaints.
        if (m_ownSnapshot) {
            HDC dc = GetDC(m_window);
            BitBlt(dc, 0, 0, m_ownSnapshot->Width(), m_ownSnapshot->Height(), m_ownSnapshot->Dc(), 0, 0, SRCCOPY);
            ReleaseDC(m_window, dc);
        }
        SetWindowLongPtrW(m_window, GWL_EXSTYLE, m_savedExStyle);
        UpdateWindow(m_window);
        m_layeredSet = false;
    }
    // Only a snapshot this run took is released; the caller's buffer stays its own.
    m_ownSnapshot.reset();
    // The carrier is not destroyed here: its timer ends it kCarrierLifeMs later, keeping the last
    // frame up while the real window paints. The member is cleared at once, so this object never
    // touches that carrier again.
    if (m_carrier) {
        if (IsWindow(m_carrier)) SetTimer(m_carrier, kCarrierTimer, kCarrierLifeMs, nullptr);
        m_carrier = nullptr;
    }
}

void animation::Compose(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int destX, int destY,
                        int srcX, int srcY, int width, int height, BYTE alpha) {
    // Copies a width by height block of the snapshot from (srcX, srcY) to (destX, destY), using
    // per-pixel alpha scaled by the given constant alpha.
    if (width <= 0 || height <= 0 || alpha == 0) return;
    const BLENDFUNCTION function = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    AlphaBlend(frame.Dc(), destX, destY, width, height, snapshot.Dc(), srcX, srcY, width, height, function);
}

void blend::init(int frameCount, const qlnhost::PaintBuffer&) {
    // Example: 8 frames give a step of 31.875. A showing fade starts at 0 and adds a step before
    // its first frame, so frame 0 shows at 31 and frame 7 at 255.
    m_alphaStep = 255.0 / frameCount;
    m_alpha = m_hiding ? 255 : 0;
}

void blend::step(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int width, int height, int index,
                 int frameCount) {
    m_alpha += m_hiding ? -m_alphaStep : m_alphaStep;
    // The last frame lands exactly on the end, whatever the rounding on the way.
    if (index == frameCount - 1) m_alpha = m_hiding ? 0 : 255;
    m_alpha = std::clamp(m_alpha, 0.0, 255.0);
    // The alpha is truncated, not rounded, before blending.
    Compose(frame, snapshot, 0, 0, 0, 0, width, height, BYTE(int(m_alpha)));
}

// A hiding slide starts fully shown at the origin. A showing one starts with nothing visible. For
// bottom and right, the destination starts at the far edge and moves back. For top and left, the
// destination stays put and the source offset shrinks.
void slide::init(int frameCount, const qlnhost::PaintBuffer& snapshot) {
    const double width = snapshot.Width(), height = snapshot.Height();
    m_stepX = width / frameCount;
    m_stepY = height / frameCount;
    m_destX = m_destY = 0;
    m_visibleWidth = width;
    m_visibleHeight = height;
    if (m_hiding) return;
    switch (m_direction) {
        case kTop: m_visibleHeight = 0; break;
        case kBottom: m_destY = height; m_visibleHeight = 0; break;
        case kRight: m_destX = width; m_visibleWidth = 0; break;
        default: m_visibleWidth = 0; break;
    }
}

void slide::step(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int width, int height, int,
                 int) {
    // Example: a showing bottom slide of height 40 over 8 frames has a step of 5. Each frame
    // raises the destination by 5 and shows 5 more rows from the snapshot's top. After frame 7 the
    // destination is 0 and all 40 rows show.
    const double sign = m_hiding ? -1 : 1;
    int srcX = 0, srcY = 0;
    switch (m_direction) {
        case kTop:
            m_visibleHeight += sign * m_stepY;
            srcY = int(height - std::clamp(m_visibleHeight, 0.0, double(height)));
            break;
        case kBottom:
            m_visibleHeight += sign * m_stepY;
            m_destY -= sign * m_stepY;
            break;
        case kRight:
            m_visibleWidth += sign * m_stepX;
            m_destX -= sign * m_stepX;
            break;
        // Any direction value other than top, bottom and right, kLeft included, slides in from the
        // left edge.
        default:
            m_visibleWidth += sign * m_stepX;
            srcX = int(width - std::clamp(m_visibleWidth, 0.0, double(width)));
            break;
    }
    // Clamping keeps accumulated steps from drawing more than the buffer holds; the destination
    // offsets are not clamped.
    m_visibleWidth = std::clamp(m_visibleWidth, 0.0, double(width));
    m_visibleHeight = std::clamp(m_visibleHeight, 0.0, double(height));
    Compose(frame, snapshot, int(m_destX), int(m_destY), srcX, srcY, int(m_visibleWidth), int(m_visibleHeight), 255);
}

}  // namespace wndanim
