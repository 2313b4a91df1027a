#include "ShellMessages.h"

namespace qln {

namespace {

// Both looked up, so the programs still start on systems that lack them.
BOOL WINAPI SystemMessageFilter(HWND window, UINT message, DWORD action, void* changeInfo) {
    using PerWindow = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    using PerProcess = BOOL(WINAPI*)(UINT, DWORD);
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (!user) return FALSE;
    if (auto perWindow = reinterpret_cast<PerWindow>(
            reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilterEx"))))
        return perWindow(window, message, action, changeInfo);
    // MSGFLT_ADD of the process-wide call is 1, as MSGFLT_ALLOW is.
    if (auto perProcess =
            reinterpret_cast<PerProcess>(reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilter"))))
        return perProcess(message, action);
    return TRUE;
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
    g_filter = filter ? filter : SystemMessageFilter;
    return before;
}

}  // namespace qln
