/*
 * Each method sends one ABM_ message through SHAppBarMessage, with an APPBARDATA built by Data.
 * The shell knows the appbar by its window handle, so Register has to come before the position
 * calls, and Unregister ends the registration.
 */
#include "AppBar.h"

#include <shellapi.h>

namespace qlnhost {

namespace {

// The structure starts zeroed with cbSize set. The edge defaults to left and the rectangle stays
// empty for the messages that do not use them.
APPBARDATA Data(HWND window, UINT edge = ABE_LEFT, const RECT* rect = nullptr) {
    APPBARDATA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uEdge = edge;
    if (rect) data.rc = *rect;
    return data;
}

}  // namespace

bool ShellAppBar::Register(HWND window, UINT callbackMessage) {
    APPBARDATA data = Data(window);
    data.uCallbackMessage = callbackMessage;
    return SHAppBarMessage(ABM_NEW, &data) != 0;
}

void ShellAppBar::Unregister(HWND window) {
    APPBARDATA data = Data(window);
    SHAppBarMessage(ABM_REMOVE, &data);
}

void ShellAppBar::QueryPosition(HWND window, UINT edge, RECT* rect) {
    APPBARDATA data = Data(window, edge, rect);
    // When the shell answers 0, *rect keeps the caller's proposal unchanged.
    if (SHAppBarMessage(ABM_QUERYPOS, &data)) *rect = data.rc;
}

void ShellAppBar::SetPosition(HWND window, UINT edge, RECT* rect) {
    APPBARDATA data = Data(window, edge, rect);
    if (SHAppBarMessage(ABM_SETPOS, &data)) *rect = data.rc;
}

void ShellAppBar::WindowPosChanged(HWND window) {
    APPBARDATA data = Data(window);
    SHAppBarMessage(ABM_WINDOWPOSCHANGED, &data);
}

}  // namespace qlnhost
