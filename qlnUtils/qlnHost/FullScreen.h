// Whether a full-screen window covers a monitor, and where a toolbar goes in the z-order
// because of it.
#pragma once

#include <windows.h>

#include <vector>

#include "WorkerThread.h"

namespace qlnhost {

// What the full-screen test needs of one top-level window.
struct TopLevelWindowFacts {
    HMONITOR monitor = nullptr;  // MonitorFromWindow, nearest
    RECT rect = {};
    bool visible = false;
    bool hasParent = false;
    bool toolWindow = false;     // WS_EX_TOOLWINDOW; toolbars are tool windows
    bool shellDesktop = false;   // the shell's desktop window or its wallpaper workers
    bool coreWindow = false;     // class "Windows.UI.Core.CoreWindow"
};

enum class FullScreenVerdict {
    kSkip,           // does not count; look at the next window down
    kFullScreen,     // the first counting window covers the monitor exactly
    kNotFullScreen,  // the first counting window does not
};

// Judges one window of the z-order walk. The desktop spans the monitor but is no
// application, so it never counts; at level 5 neither do the system's core windows.
FullScreenVerdict JudgeWindow(const TopLevelWindowFacts& window, HMONITOR monitor, const RECT& monitorRect, int osLevel);

// The window queries of the full-screen check. Each one about another program's window
// is a round trip to the window manager, which is what a check costs.
class IWindowQueries {
public:
    // The top-level windows in z-order, the top first.
    virtual void TopLevelWindows(std::vector<HWND>& windows) = 0;
    virtual HWND Foreground() = 0;
    virtual LONG_PTR Style(HWND window, int index) = 0;  // GWL_STYLE or GWL_EXSTYLE
    virtual bool Rect(HWND window, RECT* rect) = 0;
    virtual HMONITOR Monitor(HWND window) = 0;  // nearest
    virtual bool HasParent(HWND window) = 0;
    virtual DWORD Thread(HWND window) = 0;
    virtual bool HasClass(HWND window, const wchar_t* name) = 0;
    virtual HWND ShellWindow() = 0;
    virtual bool MonitorRect(HMONITOR monitor, RECT* rect) = 0;
    // WindowFromPoint: the visible window a click there would reach, a child window too.
    virtual HWND WindowAt(POINT point) = 0;

protected:
    ~IWindowQueries() = default;
};

IWindowQueries& SystemWindowQueries();

// The full-screen check of a set of monitors, which remembers its last walk of the
// top-level windows. The walk goes from the top and asks JudgeWindow until each monitor
// has its answer; listing the windows alone costs a query per window of another program.
// So while the desktop stays as it was, a check only looks at the foreground window and
// at the style and rectangle of the window that decided each monitor, and every other
// check also at the window at each monitor's centre (WindowFromPoint; its handle only). A
// change of the foreground (a window shown, closed or brought forward as programs do), of
// the monitors asked, of a deciding window or of a centre window walks again at once, and
// so does the check after DesktopChanged (the system said a window moved or showed). A
// window covering a monitor covers its centre, so one shown without activation is seen
// within two checks unless a topmost window keeps the centre. Every kWalkEvery-th check
// walks anyway, for what the look leaves out when nobody says so: such a window under a
// topmost one, or a window shown, moved or restyled above the deciding one away from the
// centre.
class FullScreenCheck {
public:
    static constexpr int kWalkEvery = 10;

    explicit FullScreenCheck(IWindowQueries& queries) : m_queries(queries) {}
    // One answer per monitor, in their order; an unknown monitor is not full-screen.
    std::vector<bool> Check(const std::vector<HMONITOR>& monitors, int osLevel);
    // The next check walks.
    void DesktopChanged() { m_desktopChanged = true; }

private:
    struct MonitorVerdict {
        HMONITOR monitor;
        RECT rect;
        bool known;  // a real monitor, first asked here; the others go without walk or look
        bool decided;
        bool fullScreen;
        HWND decider;  // the first counting window, whose look keeps the answer
        LONG_PTR deciderStyle;
        RECT deciderRect;
        HWND centre;  // the window at the monitor's centre before the walk
    };

    struct ShellDesktop {
        bool asked = false;
        HWND window = nullptr;
        DWORD thread = 0;
    };

    bool Unchanged(const std::vector<HMONITOR>& monitors, int osLevel);
    void Walk(const std::vector<HMONITOR>& monitors, int osLevel);
    void Judge(HWND window, ShellDesktop* shell, int osLevel, size_t* undecided);

    IWindowQueries& m_queries;
    std::vector<HWND> m_windows;  // the walk's listing; its room is kept between walks
    HWND m_foreground = nullptr;  // this check's foreground window
    HWND m_walkedForeground = nullptr;  // the last walk's
    std::vector<HMONITOR> m_asked;
    std::vector<MonitorVerdict> m_verdicts;
    int m_osLevel = -1;
    int m_checksSinceWalk = 0;
    bool m_desktopChanged = false;
};

// One walk, without memory.
bool IsMonitorFullScreen(HMONITOR monitor, int osLevel);
std::vector<bool> AreMonitorsFullScreen(const std::vector<HMONITOR>& monitors, int osLevel);

// A toolbar that follows whether a full-screen window covers its monitor.
class IFullScreenClient {
public:
    virtual HMONITOR FullScreenMonitor() const = 0;
    // The monitor's answer, at least whenever it changed; the client acts when it differs
    // from its flag.
    virtual void OnFullScreenChecked(bool fullScreen) = 0;

protected:
    ~IFullScreenClient() = default;
};

// Whether a window event of the system (SetWinEventHook) may change a full-screen answer:
// only whole top-level windows (their root is themselves) count, not their parts or
// child windows, nor the cursor or caret that move all the time.
bool IsTopLevelWindowEvent(HWND window, LONG object, LONG child);

// The full-screen check of a set of toolbars that live on one thread: one check for all of
// them, however many there are, instead of one per toolbar. The check runs on a worker.
// The system tells the watch when a window shows, hides, moves or takes the foreground
// (window events, delivered to this thread through its message loop); the worker then
// walks the windows after a short pause that gathers a burst into one walk. Between
// events the worker looks every period as the check allows, for where the events do not
// come (Wine raises none of them); it sleeps on a condition variable, which under Wine
// waits without the window manager. The check reads other programs' windows only; the
// worker posts to this thread when an answer changed, and the clients are answered here,
// so a toolbar's full-screen flag still changes on its own thread. The worker runs only
// while a client follows the watch.
//
// The owner ends the watch on the thread that made the toolbars, before that thread ends
// (the destructor does, or End): joining the worker from a thread's own ending would wait
// for a lock the worker needs to end.
class FullScreenWatch {
public:
    // The pause after the first event of a burst before the walk.
    static constexpr DWORD kSettleMs = 20;

    FullScreenWatch() = default;
    ~FullScreenWatch();
    FullScreenWatch(const FullScreenWatch&) = delete;
    FullScreenWatch& operator=(const FullScreenWatch&) = delete;

    void Add(IFullScreenClient* client);
    void Remove(IFullScreenClient* client);
    // A client's monitor may have changed: the checks ask the clients' monitors of now.
    void MonitorsChanged();
    // Stops the worker and the events; the clients that still follow hear nothing more
    // until one is added again.
    void End();

private:
    static unsigned __stdcall RunChecks(void* parameter);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK OnWindowEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                       DWORD thread, DWORD time);
    std::vector<HMONITOR> ClientMonitors() const;
    void Start();
    void HookWindowEvents();
    void UnhookWindowEvents();
    void CheckUntilStopped();
    void OnAnswers();
    void Answer(const std::vector<HMONITOR>& monitors, const std::vector<bool>& answers);

    std::vector<IFullScreenClient*> m_clients;
    std::vector<HMONITOR> m_handedOver;  // the monitors last given to the worker
    HWND m_window = nullptr;  // message-only; receives the worker's news while it runs
    std::vector<HWINEVENTHOOK> m_hooks;  // set and removed on this thread
    int m_osLevel = 0;

    // Between this thread and the worker, under m_lock; m_wake wakes the worker.
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_wake = CONDITION_VARIABLE_INIT;
    std::vector<HMONITOR> m_asked;     // the monitors to check
    std::vector<HMONITOR> m_answered;  // the latest answers and their monitors
    std::vector<bool> m_answers;
    bool m_desktopChanged = false;     // a window event came since the last walk
    bool m_stop = false;
    CWorkerThread m_worker;
};

// onFullScreen: always topmost; else not over a full-screen window; else AlwaysOnTop.
bool WantsTopmost(bool onFullScreen, bool fullScreen, bool alwaysOnTop);

// HWND_TOPMOST when the toolbar wants it, else HWND_BOTTOM with the bottom flag, else
// HWND_NOTOPMOST.
HWND ZOrderPlace(bool wantsTopmost, bool bottom);
void SetToolbarZOrder(HWND window, bool wantsTopmost, bool bottom);

}  // namespace qlnhost
