// A toolbar window's auto-hide, full-screen check and hot key: the window gathers what it
// sees, the phase machine decides, and these members carry the answer out.
#include "HostWindow.h"

#include "FullScreen.h"
#include "WindowAnimation.h"

using namespace qlnhost;

void CQlnHostWindow::StartAutoHideTimer() { SetTimer(m_window, kAutoHideTimer, kAutoHideTimerMs, nullptr); }

void CQlnHostWindow::StopAutoHideTimer() { KillTimer(m_window, kAutoHideTimer); }

void CQlnHostWindow::OnAutoHideTick() {
    AutoHideView view;
    // Without a pointer position (a secure desktop) the tick cannot judge anything.
    if (!GetCursorPos(&view.pointer)) return;
    view.now = GetTickCount();
    GetWindowRect(m_window, &view.window);
    view.visible = IsWindowVisible(m_window) != FALSE;
    view.foreground = GetForegroundWindow() == m_window;
    // Without auto-hide the answer is not needed: no band call twenty times a second.
    view.bandPermits = m_settings.autoHide ? BandPermitsAutoHide(m_band.Get()) : true;
    view.fullScreen = m_fullScreen;
    view.tagVisible = m_tag.IsVisible();
    view.tagSize = m_tag.Size();
    const AutoHideAction action = m_autoHide.Tick(m_settings, view);
    if (action == AutoHideAction::kNone) return;
    if (action == AutoHideAction::kHideTag) {
        m_tag.Hide();
        return;
    }
    // The animations run inside this handler: no tick may come in between.
    StopAutoHideTimer();
    if (action == AutoHideAction::kHide)
        HideToolbar();
    else if (action == AutoHideAction::kShowTag)
        m_tag.Show();
    else
        ShowToolbar();
    StartAutoHideTimer();
}

void CQlnHostWindow::OnFullScreenChecked(bool fullScreen) {
    if (fullScreen == m_fullScreen) return;
    m_fullScreen = fullScreen;
    SetZOrder(true);
    Relayout();  // does nothing while full-screen, so the placement comes back afterwards
}

void CQlnHostWindow::OnActivate(WPARAM state) {
    if (!m_settings.autoHide) return;
    if (LOWORD(state) != WA_INACTIVE) {
        StopAutoHideTimer();
        m_autoHide.OnActivate(true, GetTickCount());
        ShowWindow(m_window, SW_SHOW);
        Repaint(true);
        StartAutoHideTimer();
    } else {
        m_autoHide.OnActivate(false, GetTickCount());
    }
}

void CQlnHostWindow::OnHotKey(WPARAM id) {
    if (!m_hotKey.IsOurs(id)) return;
    StopAutoHideTimer();
    m_autoHide.OnHotKey();
    if (IsWindowVisible(m_window)) {
        HideToolbar();
        if (m_autoHide.MayHide(m_settings, BandPermitsAutoHide(m_band.Get()))) StartAutoHideTimer();
    } else {
        // The timer stays stopped: the toolbar stays until it is next activated or the
        // hot key hides it again.
        ShowToolbar();
    }
}

void CQlnHostWindow::HideToolbar() {
    if (m_shadow) m_shadow->Hide();
    if (UsesLayeredAnimation(m_osLevel, m_layered))
        RunLayeredAnimation(m_settings.timing[kHideStyle], m_settings.timing[kHideTime]);
    else
        AnimateHide(m_window, m_settings.dockState, m_settings.timing[kHideStyle], m_settings.timing[kHideTime]);
    if (m_settings.showOnClick) MakeTag();
}

void CQlnHostWindow::MakeTag() {
    RECT rect;
    GetWindowRect(m_window, &rect);
    m_tag.Create(m_window, m_settings.dockState, rect);
}

void CQlnHostWindow::ShowToolbar() {
    if (m_settings.showOnClick) m_tag.DestroyWindow();
    SetZOrder(false);
    if (UsesLayeredAnimation(m_osLevel, m_layered))
        RunLayeredAnimation(m_settings.timing[kShowStyle], m_settings.timing[kShowTime]);
    else
        AnimateShow(m_window, m_settings.dockState, m_settings.timing[kShowStyle], m_settings.timing[kShowTime]);
    if (m_shadow) m_shadow->Show();
}

void CQlnHostWindow::RunLayeredAnimation(int style, int duration) {
    // The toolbar's own picture is the snapshot: the run never releases it.
    PaintBuffer* snapshot = &m_painter.Context().Buffer();
    std::unique_ptr<wndanim::animation> animation;
    if (style == kHideStyleBlend)
        animation = std::make_unique<wndanim::blend>(m_window, snapshot, duration, m_painter.Desk());
    else
        animation = std::make_unique<wndanim::slide>(m_window, snapshot, duration,
                                                     LayeredSlideDirection(m_settings.dockState), m_painter.Desk());
    animation->run(m_blurBehind);
}

void CQlnHostWindow::SetZOrder(bool bottom) { SetToolbarZOrder(m_window, WantsTopmost(), bottom); }

bool CQlnHostWindow::WantsTopmost() const {
    return qlnhost::WantsTopmost(m_settings.onFullScreen != 0, m_fullScreen, m_settings.alwaysOnTop != 0);
}

void CQlnHostWindow::SetAutoHide(bool on) {
    if ((m_settings.autoHide != 0) == on) return;
    m_settings.autoHide = on ? 1 : 0;
    if (on) {
        SetPosition(nullptr);  // the reserved space is given up
        StartAutoHideTimer();  // it runs only while auto-hide is on
    } else {
        StopAutoHideTimer();
        RECT rect;
        GetWindowRect(m_window, &rect);
        QueryPosition(&rect);
        SetPosition(&rect);  // and reserved again
    }
}
