#include "FullScreen.h"

#include <algorithm>

#include "AutoHide.h"
#include "OsLevel.h"

namespace qlnhost {

namespace {

class SystemQueries : public IWindowQueries {
public:
    void TopLevelWindows(std::vector<HWND>& windows) override {
        windows.clear();
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    }
    HWND Foreground() override { return GetForegroundWindow(); }
    LONG_PTR Style(HWND window, int index) override { return GetWindowLongPtrW(window, index); }
    bool Rect(HWND window, RECT* rect) override { return GetWindowRect(window, rect) != FALSE; }
    HMONITOR Monitor(HWND window) override { return MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST); }
    bool HasParent(HWND window) override { return GetParent(window) != nullptr; }
    DWORD Thread(HWND window) override { return GetWindowThreadProcessId(window, nullptr); }
    bool HasClass(HWND window, const wchar_t* name) override {
        wchar_t className[64] = {};
        return GetClassNameW(window, className, 64) > 0 && lstrcmpW(className, name) == 0;
    }
    HWND ShellWindow() override { return GetShellWindow(); }
    bool MonitorRect(HMONITOR monitor, RECT* rect) override {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(monitor, &info)) return false;
        *rect = info.rcMonitor;
        return true;
    }

private:
    static BOOL CALLBACK Collect(HWND window, LPARAM param) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
    }
};

}  // namespace

IWindowQueries& SystemWindowQueries() {
    static SystemQueries queries;
    return queries;
}

FullScreenVerdict JudgeWindow(const TopLevelWindowFacts& window, HMONITOR monitor, const RECT& monitorRect, int osLevel) {
    if (window.monitor != monitor || !window.visible || window.hasParent || window.toolWindow || window.shellDesktop)
        return FullScreenVerdict::kSkip;
    if (osLevel == kOsLevel100 && window.coreWindow) return FullScreenVerdict::kSkip;
    return EqualRect(&window.rect, &monitorRect) ? FullScreenVerdict::kFullScreen : FullScreenVerdict::kNotFullScreen;
}

std::vector<bool> FullScreenCheck::Check(const std::vector<HMONITOR>& monitors, int osLevel) {
    m_foreground = m_queries.Foreground();
    if (!Unchanged(monitors, osLevel)) Walk(monitors, osLevel);
    std::vector<bool> answers;
    for (const MonitorVerdict& verdict : m_verdicts) {
        auto first = std::find_if(m_verdicts.begin(), m_verdicts.end(),
                                  [&](const MonitorVerdict& m) { return m.monitor == verdict.monitor; });
        answers.push_back(first->fullScreen);
    }
    return answers;
}

bool FullScreenCheck::Unchanged(const std::vector<HMONITOR>& monitors, int osLevel) {
    if (osLevel != m_osLevel || monitors != m_asked || m_foreground != m_walkedForeground) return false;
    if (++m_checksSinceWalk >= kWalkEvery) return false;
    for (const MonitorVerdict& verdict : m_verdicts) {
        if (!verdict.decider) continue;
        RECT rect = {};
        if (m_queries.Style(verdict.decider, GWL_STYLE) != verdict.deciderStyle) return false;
        if (!m_queries.Rect(verdict.decider, &rect) || !EqualRect(&rect, &verdict.deciderRect)) return false;
    }
    return true;
}

void FullScreenCheck::Walk(const std::vector<HMONITOR>& monitors, int osLevel) {
    m_asked = monitors;
    m_osLevel = osLevel;
    m_checksSinceWalk = 0;
    m_walkedForeground = m_foreground;
    m_verdicts.clear();
    size_t undecided = 0;
    for (HMONITOR monitor : monitors) {
        // An unknown monitor, or one asked twice, is answered without the walk.
        RECT rect = {};
        const bool known = monitor && m_queries.MonitorRect(monitor, &rect);
        const bool repeated = std::any_of(m_verdicts.begin(), m_verdicts.end(),
                                          [&](const MonitorVerdict& m) { return m.monitor == monitor; });
        m_verdicts.push_back({monitor, rect, !known || repeated, false, nullptr, 0, {}});
        if (known && !repeated) ++undecided;
    }
    if (undecided == 0) return;
    const HWND shell = m_queries.ShellWindow();
    const DWORD shellThread = shell ? m_queries.Thread(shell) : 0;
    m_queries.TopLevelWindows(m_windows);
    for (HWND window : m_windows) {
        Judge(window, shell, shellThread, osLevel, &undecided);
        if (undecided == 0) break;
    }
}

void FullScreenCheck::Judge(HWND window, HWND shell, DWORD shellThread, int osLevel, size_t* undecided) {
    // The windows that never count are passed with as few queries as possible.
    if (window == shell) return;
    TopLevelWindowFacts facts;
    // A top-level window's parent is the desktop, which is always visible, so its own
    // style says it: one query where IsWindowVisible asks about the parents too.
    const LONG_PTR style = m_queries.Style(window, GWL_STYLE);
    facts.visible = (style & WS_VISIBLE) != 0;
    if (!facts.visible) return;  // the common case
    facts.toolWindow = (m_queries.Style(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    if (facts.toolWindow) return;  // toolbars among them
    facts.monitor = m_queries.Monitor(window);
    auto target = std::find_if(m_verdicts.begin(), m_verdicts.end(),
                               [&](const MonitorVerdict& m) { return m.monitor == facts.monitor && !m.decided; });
    if (target == m_verdicts.end()) return;  // a monitor nobody asks about, or answered
    facts.hasParent = m_queries.HasParent(window);
    // The desktop is the shell window; behind it (or above it, while the wallpaper
    // changes) its thread keeps "WorkerW" windows of the same size.
    facts.shellDesktop = shell && m_queries.Thread(window) == shellThread && m_queries.HasClass(window, L"WorkerW");
    facts.coreWindow = osLevel == kOsLevel100 && m_queries.HasClass(window, L"Windows.UI.Core.CoreWindow");
    m_queries.Rect(window, &facts.rect);
    const FullScreenVerdict verdict = JudgeWindow(facts, target->monitor, target->rect, osLevel);
    if (verdict == FullScreenVerdict::kSkip) return;
    target->decided = true;
    target->fullScreen = verdict == FullScreenVerdict::kFullScreen;
    target->decider = window;
    target->deciderStyle = style;
    target->deciderRect = facts.rect;
    --*undecided;
}

bool IsMonitorFullScreen(HMONITOR monitor, int osLevel) { return AreMonitorsFullScreen({monitor}, osLevel)[0]; }

std::vector<bool> AreMonitorsFullScreen(const std::vector<HMONITOR>& monitors, int osLevel) {
    return FullScreenCheck(SystemWindowQueries()).Check(monitors, osLevel);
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
    const std::vector<bool> answers = m_check.Check(monitors, HostOsLevel());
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
