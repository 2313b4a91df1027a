// Starts a program and prints the milliseconds from its start to its first visible
// top-level window, then closes its visible windows and waits for it to end.
//   bench_launch [--hold MS] PROGRAM [ARGUMENT]
// --hold keeps the program running that long after its window came (default 500 ms),
// for a caller that measures it meanwhile.
// Exit code 0 when the window came and the program ended, else 1.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace {

struct Search {
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window)) search->windows.push_back(window);
    return TRUE;
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
    Search search = {processId, {}};
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD holdMs = 500;
    if (argc > 2 && wcscmp(argv[1], L"--hold") == 0) {
        holdMs = wcstoul(argv[2], nullptr, 10);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: bench_launch [--hold MS] PROGRAM [ARGUMENT]\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    if (argc > 2) commandLine += L" " + std::wstring(argv[2]);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER started, shown;
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fprintf(stderr, "bench_launch: cannot start the program (%lu)\n", GetLastError());
        return 1;
    }
    bool appeared = false;
    const DWORD deadline = GetTickCount() + 60000;
    while (GetTickCount() < deadline) {
        if (!VisibleWindowsOf(process.dwProcessId).empty()) {
            QueryPerformanceCounter(&shown);
            appeared = true;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (appeared) printf("%.1f\n", Milliseconds(started, shown));
    else fprintf(stderr, "bench_launch: no window appeared\n");
    fflush(stdout);

    // Let the program finish its start (or be measured), then end it as a user closing
    // its windows would.
    Sleep(holdMs);
    for (HWND window : VisibleWindowsOf(process.dwProcessId)) PostMessageW(window, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process.hProcess, 15000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return appeared && ended ? 0 : 1;
}
