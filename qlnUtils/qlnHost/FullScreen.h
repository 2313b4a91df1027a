// Whether a full-screen window covers a monitor, and where a toolbar goes in the z-order
// because of it.
#pragma once

#include <windows.h>

#include <vector>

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

// Walks the top-level windows from the top and asks JudgeWindow until one counts.
bool IsMonitorFullScreen(HMONITOR monitor, int osLevel);

// The same for several monitors in one walk, which ends once each has its answer:
// one per monitor, in their order.
std::vector<bool> AreMonitorsFullScreen(const std::vector<HMONITOR>& monitors, int osLevel);

// A toolbar that follows whether a full-screen window covers its monitor.
class IFullScreenClient {
public:
    virtual HMONITOR FullScreenMonitor() const = 0;
    // Every check, with the monitor's answer; the client acts when it has changed.
    virtual void OnFullScreenChecked(bool fullScreen) = 0;

protected:
    ~IFullScreenClient() = default;
};

// The full-screen check of the whole thread: one timer and one walk of the top-level
// windows per tick for all its toolbars, however many there are, instead of one per
// toolbar. The timer runs only while a toolbar follows it.
class FullScreenWatch {
public:
    // The watch of the calling thread, whose toolbars all share it.
    static FullScreenWatch& ForThisThread();

    void Add(IFullScreenClient* client);
    void Remove(IFullScreenClient* client);
    // One check for every client now, as a tick does.
    void CheckNow();
    bool Running() const { return m_timer != 0; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);

    std::vector<IFullScreenClient*> m_clients;
    UINT_PTR m_timer = 0;
};

// onFullScreen: always topmost; else not over a full-screen window; else AlwaysOnTop.
bool WantsTopmost(bool onFullScreen, bool fullScreen, bool alwaysOnTop);

// HWND_TOPMOST when the toolbar wants it, else HWND_BOTTOM with the bottom flag, else
// HWND_NOTOPMOST.
HWND ZOrderPlace(bool wantsTopmost, bool bottom);
void SetToolbarZOrder(HWND window, bool wantsTopmost, bool bottom);

}  // namespace qlnhost
