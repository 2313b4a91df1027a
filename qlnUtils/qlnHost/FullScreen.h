// Whether a full-screen window covers a monitor, and where a toolbar goes in the z-order
// because of it.
#pragma once

#include <windows.h>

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

// onFullScreen: always topmost; else not over a full-screen window; else AlwaysOnTop.
bool WantsTopmost(bool onFullScreen, bool fullScreen, bool alwaysOnTop);

// HWND_TOPMOST when the toolbar wants it, else HWND_BOTTOM with the bottom flag, else
// HWND_NOTOPMOST.
HWND ZOrderPlace(bool wantsTopmost, bool bottom);
void SetToolbarZOrder(HWND window, bool wantsTopmost, bool bottom);

}  // namespace qlnhost
