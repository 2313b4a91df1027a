// The real host as a child process of a test, and its toolbar windows.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "XUIDialog.h"
#include "XUIEngine.h"

struct ProcessToolbarSearch {
    DWORD processId;
    std::vector<HWND> windows;
};

inline BOOL CALLBACK CollectProcessToolbar(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ProcessToolbarSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    if (owner == search->processId && GetClassNameW(window, name, 16) && wcscmp(name, qlnhost::kToolbarWindowClass) == 0)
        search->windows.push_back(window);
    return TRUE;
}

// The toolbar windows of a process, shown or not, in z-order.
inline std::vector<HWND> ToolbarWindowsOf(DWORD processId) {
    ProcessToolbarSearch search = {processId, {}};
    EnumWindows(CollectProcessToolbar, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// How many toolbars of the process are shown.
inline int ToolbarsOf(DWORD processId) {
    int shown = 0;
    for (HWND window : ToolbarWindowsOf(processId)) shown += IsWindowVisible(window) ? 1 : 0;
    return shown;
}

inline BOOL CALLBACK FindAnyToolbar(HWND window, LPARAM process) {
    wchar_t name[16] = {};
    if (!IsWindowVisible(window) || !GetClassNameW(window, name, 16) || wcscmp(name, qlnhost::kToolbarWindowClass) != 0)
        return TRUE;
    GetWindowThreadProcessId(window, reinterpret_cast<DWORD*>(process));
    return FALSE;
}

// The process of a shown toolbar of any process (a host started by the code under test), or 0.
inline DWORD AnyToolbarProcess() {
    DWORD process = 0;
    EnumWindows(FindAnyToolbar, reinterpret_cast<LPARAM>(&process));
    return process;
}

struct ShownWindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

inline BOOL CALLBACK FindShownWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ShownWindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    if (owner != search->processId || !IsWindowVisible(window) || !GetClassNameW(window, name, 64) ||
        wcscmp(name, search->className) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// A shown top-level window of a process with that class, or null.
inline HWND ShownWindowOf(DWORD processId, const wchar_t* className) {
    ShownWindowSearch search = {processId, className, nullptr};
    EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The shown dialog of a process (its properties dialog), or null.
inline HWND DialogOf(DWORD processId) { return ShownWindowOf(processId, L"#32770"); }

struct ControlSearch {
    HWND dialog;
    int controlId;
    HWND found;
};

inline BOOL CALLBACK FindControlById(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ControlSearch*>(context);
    if (GetParent(window) != search->dialog || GetDlgCtrlID(window) != search->controlId) return TRUE;
    search->found = window;
    return FALSE;
}

// The window of an element of a host's properties dialog, found by the element's id:
// control ids follow the description's order, which the host program's own resources
// tell. A tab panel is a dialog of its own whose ids start again: elements inside one
// are not looked for. Null when the element has no window (yet).
inline HWND PropertiesControl(HWND dialog, const std::wstring& hostExe, const wchar_t* elementId) {
    HMODULE module = LoadLibraryExW(hostExe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return nullptr;
    int controlId = 0;
    {
        CXUIEngine engine(module);
        CXUIDialog description(nullptr, &engine, nullptr);
        CXUIElement* element = description.LoadFromURL(L"res:properties.xml", L"dialog", module)
                                   ? description.FindById(elementId)
                                   : nullptr;
        for (CXUIElement* up = element; up && up != &description; up = up->GetParent())
            if (up->QueryTag(L"tabpanel", nullptr)) element = nullptr;
        if (element) controlId = element->GetControlId();
    }
    FreeLibrary(module);
    ControlSearch search = {dialog, controlId, nullptr};
    if (controlId) EnumChildWindows(dialog, FindControlById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether a window sits in the middle of its monitor's work area (within a pixel).
inline bool CentredOnWorkArea(HWND window) {
    RECT rect;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(window, &rect) || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT& work = monitor.rcWork;
    return abs((rect.left + rect.right) / 2 - (work.left + work.right) / 2) <= 1 &&
           abs((rect.top + rect.bottom) / 2 - (work.top + work.bottom) / 2) <= 1;
}

// Waits for a new toolbar's properties dialog in the process and presses its OK.
inline bool AcceptNewToolbar(DWORD processId, DWORD milliseconds = 20000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        if (HWND dialog = DialogOf(processId)) return PostMessageW(dialog, WM_COMMAND, IDOK, 0) != FALSE;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(20);
    }
    return false;
}

// A host started without waiting; killed at the end should a test fail half way.
class HostProcess {
public:
    explicit HostProcess(const std::wstring& exe) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + exe + L"\"";
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info))
            m_info = {};
    }
    ~HostProcess() {
        if (!m_info.hProcess) return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_info.hProcess, 99);
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool Started() const { return m_info.hProcess != nullptr; }
    DWORD Id() const { return m_info.dwProcessId; }
    bool WaitExit(DWORD ms, DWORD* code) const {
        if (WaitForSingleObject(m_info.hProcess, ms) != WAIT_OBJECT_0) return false;
        return GetExitCodeProcess(m_info.hProcess, code) != FALSE;
    }

private:
    PROCESS_INFORMATION m_info = {};
};
