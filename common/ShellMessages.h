// Messages the shell sends to the programs' windows, and letting them through to the
// windows of an elevated program.
#pragma once

#include <windows.h>

namespace qln {

// "TaskbarCreated": sent to every top-level window when the shell (and its taskbar and
// notification area) starts again, so notification icons and appbars come back.
UINT TaskbarCreatedMessage();

// Windows drops messages that a process of lower integrity (the shell) sends to the
// windows of an elevated process unless the window lets them through. Asks for the
// message on the window (ChangeWindowMessageFilterEx with MSGFLT_ALLOW). False for no
// window or message, or when refused.
bool AllowShellMessage(HWND window, UINT message);

// The call AllowShellMessage makes, in the form of ChangeWindowMessageFilterEx (the change
// record is never asked for). Tests replace it; null restores the system's. Returns the one before.
using WindowMessageFilter = BOOL(WINAPI*)(HWND window, UINT message, DWORD action, void* changeInfo);
WindowMessageFilter SetWindowMessageFilter(WindowMessageFilter filter);

}  // namespace qln
