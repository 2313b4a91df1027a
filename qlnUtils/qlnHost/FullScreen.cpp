#include "FullScreen.h"

#include <algorithm>
#include <utility>

#include "AutoHide.h"
#include "OsLevel.h"

namespace qlnhost {

namespace {

POINT Centre(const RECT& rect) {
    return {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
}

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
    HWND WindowAt(POINT point) override { return WindowFromPoint(point); }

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
    if (m_desktopChanged || osLevel != m_osLevel || monitors != m_asked || m_foreground != m_walkedForeground)
        return false;
    if (++m_checksSinceWalk >= kWalkEvery) return false;
    for (const MonitorVerdict& verdict : m_verdicts) {
        if (!verdict.known) continue;
        if (verdict.decider) {
            RECT rect = {};
            if (m_queries.Style(verdict.decider, GWL_STYLE) != verdict.deciderStyle) return false;
            if (!m_queries.Rect(verdict.decider, &rect) || !EqualRect(&rect, &verdict.deciderRect)) return false;
        }
        // Every other check: each look is a round trip to the window manager.
        if (m_checksSinceWalk % 2 == 1 && m_queries.WindowAt(Centre(verdict.rect)) != verdict.centre) return false;
    }
    return true;
}

void FullScreenCheck::Walk(const std::vector<HMONITOR>& monitors, int osLevel) {
    m_asked = monitors;
    m_osLevel = osLevel;
    m_checksSinceWalk = 0;
    m_desktopChanged = false;
    m_walkedForeground = m_foreground;
    m_verdicts.clear();
    size_t undecided = 0;
    for (HMONITOR monitor : monitors) {
        // An unknown monitor, or one asked twice, is answered without the walk.
        const bool repeated = std::any_of(m_verdicts.begin(), m_verdicts.end(),
                                          [&](const MonitorVerdict& m) { return m.monitor == monitor; });
        RECT rect = {};
        const bool known = !repeated && monitor && m_queries.MonitorRect(monitor, &rect);
        // Before the listing: a window shown in between is then seen by the checks after.
        const HWND centre = known ? m_queries.WindowAt(Centre(rect)) : nullptr;
        m_verdicts.push_back({monitor, rect, known, !known, false, nullptr, 0, {}, centre});
        if (known) ++undecided;
    }
    if (undecided == 0) return;
    ShellDesktop shell;
    m_queries.TopLevelWindows(m_windows);
    for (HWND window : m_windows) {
        Judge(window, &shell, osLevel, &undecided);
        if (undecided == 0) break;
    }
}

void FullScreenCheck::Judge(HWND window, ShellDesktop* shell, int osLevel, size_t* undecided) {
    // The windows that never count are passed with as few queries as possible.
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
    // The shell is asked only once a window may count: many walks meet none.
    if (!shell->asked) {
        shell->asked = true;
        shell->window = m_queries.ShellWindow();
        shell->thread = shell->window ? m_queries.Thread(shell->window) : 0;
    }
    if (window == shell->window) return;
    facts.hasParent = m_queries.HasParent(window);
    // The desktop is the shell window; behind it (or above it, while the wallpaper
    // changes) its thread keeps "WorkerW" windows of the same size.
    facts.shellDesktop =
        shell->window && m_queries.Thread(window) == shell->thread && m_queries.HasClass(window, L"WorkerW");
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

bool IsTopLevelWindowEvent(HWND window, LONG object, LONG child) {
    if (!window || object != OBJID_WINDOW || child != CHILDID_SELF) return false;
    return GetAncestor(window, GA_ROOT) == window;
}

namespace {

const wchar_t kWatchWindowClass[] = L"qlnHostFullScreenWatch";
const UINT kAnswersMessage = WM_APP + 1;

// The window events that may change an answer, as ranges of one hook each.
const DWORD kWatchedEvents[][2] = {
    {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
    {EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE},  // destroyed, shown, hidden
    {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
};

// The watch of each hook. The system names only the hook when it calls back.
SRWLOCK g_hooksLock = SRWLOCK_INIT;
std::vector<std::pair<HWINEVENTHOOK, FullScreenWatch*>> g_hooks;

class SrwGuard {
public:
    explicit SrwGuard(SRWLOCK* lock) : m_lock(lock) { AcquireSRWLockExclusive(m_lock); }
    ~SrwGuard() { ReleaseSRWLockExclusive(m_lock); }
    SrwGuard(const SrwGuard&) = delete;
    SrwGuard& operator=(const SrwGuard&) = delete;

private:
    SRWLOCK* m_lock;
};

}  // namespace

FullScreenWatch::~FullScreenWatch() { End(); }

void FullScreenWatch::Add(IFullScreenClient* client) {
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) return;
    m_clients.push_back(client);
    if (m_window) {
        MonitorsChanged();
    } else {
        Start();
    }
}

void FullScreenWatch::Remove(IFullScreenClient* client) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
    if (m_clients.empty())
        End();
    else
        MonitorsChanged();
}

void FullScreenWatch::MonitorsChanged() {
    if (!m_window) return;
    std::vector<HMONITOR> monitors = ClientMonitors();
    if (monitors == m_handedOver) return;
    m_handedOver = monitors;
    SrwGuard lock(&m_lock);
    m_asked.swap(monitors);
}

std::vector<HMONITOR> FullScreenWatch::ClientMonitors() const {
    std::vector<HMONITOR> monitors;
    for (IFullScreenClient* client : m_clients) monitors.push_back(client->FullScreenMonitor());
    return monitors;
}

void FullScreenWatch::Start() {
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWatchWindowClass;
        return RegisterClassExW(&windowClass);
    }();
    if (!registered) return;
    m_window = CreateWindowExW(0, kWatchWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), this);
    if (!m_window) return;
    m_osLevel = HostOsLevel();
    m_handedOver = ClientMonitors();
    {
        SrwGuard lock(&m_lock);
        m_asked = m_handedOver;
        m_answered.clear();
        m_answers.clear();
        m_desktopChanged = false;
        m_stop = false;
    }
    if (!m_worker.Start(RunChecks, this)) {
        End();
        return;
    }
    HookWindowEvents();
}

void FullScreenWatch::End() {
    UnhookWindowEvents();
    {
        SrwGuard lock(&m_lock);
        m_stop = true;
    }
    WakeConditionVariable(&m_wake);
    // The worker only posts, so waiting for it (one settling pause at most) cannot deadlock.
    m_worker.Join();
    if (m_window) DestroyWindow(m_window);  // with any news still queued
    m_window = nullptr;
    m_handedOver.clear();
}

void FullScreenWatch::HookWindowEvents() {
    // Out of context: the system queues the events to this thread, whose message loop
    // calls back. Our own windows count too (a dialog of ours may cover a monitor).
    for (const auto& range : kWatchedEvents) {
        HWINEVENTHOOK hook =
            SetWinEventHook(range[0], range[1], nullptr, OnWindowEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
        if (!hook) continue;  // the poll still sees it, later
        m_hooks.push_back(hook);
        SrwGuard lock(&g_hooksLock);
        g_hooks.emplace_back(hook, this);
    }
}

void FullScreenWatch::UnhookWindowEvents() {
    for (HWINEVENTHOOK hook : m_hooks) {
        UnhookWinEvent(hook);
        SrwGuard lock(&g_hooksLock);
        g_hooks.erase(std::remove(g_hooks.begin(), g_hooks.end(), std::make_pair(hook, this)), g_hooks.end());
    }
    m_hooks.clear();
}

void CALLBACK FullScreenWatch::OnWindowEvent(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG child, DWORD,
                                             DWORD) {
    if (!IsTopLevelWindowEvent(window, object, child)) return;
    FullScreenWatch* watch = nullptr;
    {
        SrwGuard lock(&g_hooksLock);
        for (const auto& entry : g_hooks)
            if (entry.first == hook) watch = entry.second;
    }
    // An event still queued when its hook went finds no watch.
    if (!watch) return;
    {
        SrwGuard lock(&watch->m_lock);
        watch->m_desktopChanged = true;
    }
    WakeConditionVariable(&watch->m_wake);
}

unsigned __stdcall FullScreenWatch::RunChecks(void* parameter) {
    static_cast<FullScreenWatch*>(parameter)->CheckUntilStopped();
    return 0;
}

void FullScreenWatch::CheckUntilStopped() {
    FullScreenCheck check(SystemWindowQueries());
    std::vector<HMONITOR> monitors, told;
    std::vector<bool> toldAnswers;
    AcquireSRWLockExclusive(&m_lock);
    for (;;) {
        // Not an alertable or message wait: under Wine those go through the window manager.
        if (!m_stop && !m_desktopChanged) SleepConditionVariableSRW(&m_wake, &m_lock, kFullScreenTimerMs, 0);
        if (m_stop) break;
        if (m_desktopChanged) {
            // A window shown is often moved and brought forward at once: one walk for all.
            ReleaseSRWLockExclusive(&m_lock);
            Sleep(kSettleMs);
            AcquireSRWLockExclusive(&m_lock);
            if (m_stop) break;
            m_desktopChanged = false;
            check.DesktopChanged();
        }
        if (m_asked != monitors) monitors = m_asked;
        ReleaseSRWLockExclusive(&m_lock);
        const std::vector<bool> answers = check.Check(monitors, m_osLevel);
        AcquireSRWLockExclusive(&m_lock);
        if (monitors == told && answers == toldAnswers) continue;
        told = monitors;
        toldAnswers = answers;
        m_answered = told;
        m_answers = toldAnswers;
        // A full queue keeps the news for the next check.
        if (!PostMessageW(m_window, kAnswersMessage, 0, 0)) told.clear();
    }
    ReleaseSRWLockExclusive(&m_lock);
}

LRESULT CALLBACK FullScreenWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kAnswersMessage) {
        auto* watch = reinterpret_cast<FullScreenWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (watch) watch->OnAnswers();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void FullScreenWatch::OnAnswers() {
    std::vector<HMONITOR> monitors;
    std::vector<bool> answers;
    {
        SrwGuard lock(&m_lock);
        monitors = m_answered;
        answers = m_answers;
    }
    Answer(monitors, answers);
}

void FullScreenWatch::Answer(const std::vector<HMONITOR>& monitors, const std::vector<bool>& answers) {
    // A client may leave while it acts on its answer (its window destroyed): work on a copy
    // and skip those gone. One whose monitor was not checked yet hears with the next answer.
    const std::vector<IFullScreenClient*> clients = m_clients;
    for (IFullScreenClient* client : clients) {
        if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end()) continue;
        auto asked = std::find(monitors.begin(), monitors.end(), client->FullScreenMonitor());
        if (asked != monitors.end()) client->OnFullScreenChecked(answers[asked - monitors.begin()]);
    }
}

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
