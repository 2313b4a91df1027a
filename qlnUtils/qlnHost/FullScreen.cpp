#include "FullScreen.h"

#include <algorithm>

#include "AutoHide.h"
#include "OsLevel.h"

namespace qlnhost {

namespace {

struct MonitorVerdict {
    HMONITOR monitor;
    RECT rect;
    bool decided;
    bool fullScreen;
};

struct Walk {
    std::vector<MonitorVerdict> monitors;
    size_t undecided;
    int osLevel;
    HWND shell;
    DWORD shellThread;
};

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t className[64] = {};
    return GetClassNameW(window, className, 64) > 0 && lstrcmpW(className, name) == 0;
}

// The desktop is the shell window; behind it (or above it, while the wallpaper changes)
// its thread keeps "WorkerW" windows of the same size.
bool IsShellDesktop(HWND window, const Walk& walk) {
    if (!walk.shell) return false;
    if (window == walk.shell) return true;
    return GetWindowThreadProcessId(window, nullptr) == walk.shellThread && HasClass(window, L"WorkerW");
}

BOOL CALLBACK JudgeNext(HWND window, LPARAM param) {
    Walk& walk = *reinterpret_cast<Walk*>(param);
    // Each call on another program's window is a round trip to the window manager, ten
    // times a second: the windows that never count are passed with as few as possible.
    if (window == walk.shell) return TRUE;
    TopLevelWindowFacts facts;
    // A top-level window's parent is the desktop, which is always visible, so its own
    // style says it: one call where IsWindowVisible asks about the parents too.
    facts.visible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!facts.visible) return TRUE;  // the common case
    facts.toolWindow = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    if (facts.toolWindow) return TRUE;  // toolbars among them
    facts.monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    auto target = std::find_if(walk.monitors.begin(), walk.monitors.end(),
                               [&](const MonitorVerdict& m) { return m.monitor == facts.monitor && !m.decided; });
    if (target == walk.monitors.end()) return TRUE;  // a monitor nobody asks about, or answered
    facts.hasParent = GetParent(window) != nullptr;
    facts.shellDesktop = IsShellDesktop(window, walk);
    facts.coreWindow = walk.osLevel == kOsLevel100 && HasClass(window, L"Windows.UI.Core.CoreWindow");
    GetWindowRect(window, &facts.rect);
    const FullScreenVerdict verdict = JudgeWindow(facts, target->monitor, target->rect, walk.osLevel);
    if (verdict == FullScreenVerdict::kSkip) return TRUE;
    target->decided = true;
    target->fullScreen = verdict == FullScreenVerdict::kFullScreen;
    return --walk.undecided > 0 ? TRUE : FALSE;
}

}  // namespace

FullScreenVerdict JudgeWindow(const TopLevelWindowFacts& window, HMONITOR monitor, const RECT& monitorRect, int osLevel) {
    if (window.monitor != monitor || !window.visible || window.hasParent || window.toolWindow || window.shellDesktop)
        return FullScreenVerdict::kSkip;
    if (osLevel == kOsLevel100 && window.coreWindow) return FullScreenVerdict::kSkip;
    return EqualRect(&window.rect, &monitorRect) ? FullScreenVerdict::kFullScreen : FullScreenVerdict::kNotFullScreen;
}

bool IsMonitorFullScreen(HMONITOR monitor, int osLevel) { return AreMonitorsFullScreen({monitor}, osLevel)[0]; }

std::vector<bool> AreMonitorsFullScreen(const std::vector<HMONITOR>& monitors, int osLevel) {
    Walk walk = {{}, 0, osLevel, GetShellWindow(), 0};
    for (HMONITOR monitor : monitors) {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        // An unknown monitor, or one asked twice, is answered without the walk.
        const bool known = monitor && GetMonitorInfoW(monitor, &info);
        const bool repeated = std::any_of(walk.monitors.begin(), walk.monitors.end(),
                                          [&](const MonitorVerdict& m) { return m.monitor == monitor; });
        walk.monitors.push_back({monitor, info.rcMonitor, !known || repeated, false});
        if (known && !repeated) ++walk.undecided;
    }
    if (walk.undecided > 0) {
        if (walk.shell) walk.shellThread = GetWindowThreadProcessId(walk.shell, nullptr);
        EnumWindows(JudgeNext, reinterpret_cast<LPARAM>(&walk));
    }
    std::vector<bool> answers;
    for (const MonitorVerdict& verdict : walk.monitors) {
        auto first = std::find_if(walk.monitors.begin(), walk.monitors.end(),
                                  [&](const MonitorVerdict& m) { return m.monitor == verdict.monitor; });
        answers.push_back(first->fullScreen);
    }
    return answers;
}

FullScreenWatch& FullScreenWatch::ForThisThread() {
    // Toolbars live on the thread that created them, and so does a thread timer.
    static thread_local FullScreenWatch watch;
    return watch;
}

void FullScreenWatch::Add(IFullScreenClient* client) {
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) return;
    m_clients.push_back(client);
    if (!m_timer) m_timer = SetTimer(nullptr, 0, kFullScreenTimerMs, OnTimer);
}

void FullScreenWatch::Remove(IFullScreenClient* client) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
    if (m_clients.empty() && m_timer) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
}

void FullScreenWatch::CheckNow() {
    if (m_clients.empty()) return;
    // A client may leave while it acts on its answer (its window destroyed): work on a copy
    // and skip those gone.
    const std::vector<IFullScreenClient*> clients = m_clients;
    std::vector<HMONITOR> monitors;
    for (IFullScreenClient* client : clients) monitors.push_back(client->FullScreenMonitor());
    const std::vector<bool> answers = AreMonitorsFullScreen(monitors, HostOsLevel());
    for (size_t i = 0; i < clients.size(); ++i) {
        if (std::find(m_clients.begin(), m_clients.end(), clients[i]) != m_clients.end())
            clients[i]->OnFullScreenChecked(answers[i]);
    }
}

void CALLBACK FullScreenWatch::OnTimer(HWND, UINT, UINT_PTR, DWORD) { ForThisThread().CheckNow(); }

bool WantsTopmost(bool onFullScreen, bool fullScreen, bool alwaysOnTop) {
    if (onFullScreen) return true;
    if (fullScreen) return false;
    return alwaysOnTop;
}

HWND ZOrderPlace(bool wantsTopmost, bool bottom) {
    if (wantsTopmost) return HWND_TOPMOST;
    return bottom ? HWND_BOTTOM : HWND_NOTOPMOST;
}

void SetToolbarZOrder(HWND window, bool wantsTopmost, bool bottom) {
    SetWindowPos(window, ZOrderPlace(wantsTopmost, bottom), 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace qlnhost
