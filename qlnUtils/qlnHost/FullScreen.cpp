#include "FullScreen.h"

#include "OsLevel.h"

namespace qlnhost {

namespace {

struct Walk {
    HMONITOR monitor;
    RECT monitorRect;
    int osLevel;
    HWND shell;
    DWORD shellThread;
    bool fullScreen;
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
    TopLevelWindowFacts facts;
    facts.visible = IsWindowVisible(window) != FALSE;
    if (!facts.visible) return TRUE;  // the common case, decided without more calls
    facts.monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    facts.hasParent = GetParent(window) != nullptr;
    facts.toolWindow = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    facts.shellDesktop = IsShellDesktop(window, walk);
    facts.coreWindow = walk.osLevel == kOsLevel100 && HasClass(window, L"Windows.UI.Core.CoreWindow");
    GetWindowRect(window, &facts.rect);
    const FullScreenVerdict verdict = JudgeWindow(facts, walk.monitor, walk.monitorRect, walk.osLevel);
    if (verdict == FullScreenVerdict::kSkip) return TRUE;
    walk.fullScreen = verdict == FullScreenVerdict::kFullScreen;
    return FALSE;
}

}  // namespace

FullScreenVerdict JudgeWindow(const TopLevelWindowFacts& window, HMONITOR monitor, const RECT& monitorRect, int osLevel) {
    if (window.monitor != monitor || !window.visible || window.hasParent || window.toolWindow || window.shellDesktop)
        return FullScreenVerdict::kSkip;
    if (osLevel == kOsLevel100 && window.coreWindow) return FullScreenVerdict::kSkip;
    return EqualRect(&window.rect, &monitorRect) ? FullScreenVerdict::kFullScreen : FullScreenVerdict::kNotFullScreen;
}

bool IsMonitorFullScreen(HMONITOR monitor, int osLevel) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    Walk walk = {monitor, info.rcMonitor, osLevel, GetShellWindow(), 0, false};
    if (walk.shell) walk.shellThread = GetWindowThreadProcessId(walk.shell, nullptr);
    EnumWindows(JudgeNext, reinterpret_cast<LPARAM>(&walk));
    return walk.fullScreen;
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
