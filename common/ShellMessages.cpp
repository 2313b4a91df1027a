/*
 * Keeps the message filter in a function pointer that can be replaced and starts as
 * ChangeWindowMessageFilterEx. AllowShellMessage calls it after refusing a null window or a zero
 * message.
 */
#include "ShellMessages.h"

namespace qln {

namespace {

BOOL WINAPI SystemMessageFilter(HWND window, UINT message, DWORD action, void* changeInfo) {
    return ChangeWindowMessageFilterEx(window, message, action, static_cast<PCHANGEFILTERSTRUCT>(changeInfo));
}

WindowMessageFilter g_filter = SystemMessageFilter;

}  // namespace

UINT TaskbarCreatedMessage() { return RegisterWindowMessageW(L"TaskbarCreated"); }

bool AllowShellMessage(HWND window, UINT message) {
    if (!window || !message) return false;
    return g_filter(window, message, MSGFLT_ALLOW, nullptr) != FALSE;
}

WindowMessageFilter SetWindowMessageFilter(WindowMessageFilter filter) {
    const WindowMessageFilter before = g_filter;
    // A null filter is never stored, so AllowShellMessage always has a function to call.
    g_filter = filter ? filter : SystemMessageFilter;
    return before;
}

}  // namespace qln
