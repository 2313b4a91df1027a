/*
 * Brings a top-level window forward unless a window of this thread already holds the foreground.
 */
#include "Foreground.h"

void TakeForegroundBeforeShowing(HWND window) {
    if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) return;
    HWND foreground = GetForegroundWindow();
    if (foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId()) return;
    SetForegroundWindow(window);
}
