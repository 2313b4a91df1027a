// Starts a program and prints the milliseconds from its start until its first visible
// top-level window has been painted (the window and its visible child windows have no
// area left to paint), then the milliseconds until that window became visible; then it
// closes the program's visible windows and waits for it to end.
//   bench_launch [--hold MS] PROGRAM [ARGUMENT]
// Every program is started alike, whoever runs the launcher and wherever its own output
// goes: in the program's folder, with the launcher's environment, without a console, with
// its standard handles on the null device. The launcher's own use of the desktop is set
// up before the clock starts, so that neither program pays for it.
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

BOOL CALLBACK FindUnpaintedChild(HWND child, LPARAM parameter) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(parameter) = true;
        return FALSE;
    }
    return TRUE;
}

// True when nothing of the window or of its visible children waits to be painted. The
// system marks a window for painting in the same step that shows it, so a visible window
// without such area has been painted.
bool IsPainted(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    bool unpainted = false;
    EnumChildWindows(window, FindUnpaintedChild, reinterpret_cast<LPARAM>(&unpainted));
    return !unpainted;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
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
    const std::wstring folder = FolderOf(argv[1]);

    // The desktop and the display driver are up before the clock starts: the first window
    // call of a process brings them, and they must not start beside the program.
    VisibleWindowsOf(GetCurrentProcessId());

    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "bench_launch: cannot open the null device (%lu)\n", GetLastError());
        return 1;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER started, shown = {}, painted = {};
    QueryPerformanceCounter(&started);
    const BOOL created = CreateProcessW(argv[1], &commandLine[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    const DWORD createError = GetLastError();
    CloseHandle(null);
    if (!created) {
        fprintf(stderr, "bench_launch: cannot start the program (%lu)\n", createError);
        return 1;
    }
    HWND first = nullptr;
    bool done = false;
    const DWORD deadline = GetTickCount() + 60000;
    while (GetTickCount() < deadline) {
        if (!first) {
            const std::vector<HWND> visible = VisibleWindowsOf(process.dwProcessId);
            if (!visible.empty()) {
                QueryPerformanceCounter(&shown);
                first = visible.front();
            }
        }
        if (first && IsWindowVisible(first) && IsPainted(first)) {
            QueryPerformanceCounter(&painted);
            done = true;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (done) printf("%.1f %.1f\n", Milliseconds(started, painted), Milliseconds(started, shown));
    else fprintf(stderr, "bench_launch: %s\n", first ? "the window was never painted" : "no window appeared");
    fflush(stdout);

    // Let the program finish its start (or be measured), then end it as a user closing
    // its windows would.
    Sleep(holdMs);
    for (HWND window : VisibleWindowsOf(process.dwProcessId)) PostMessageW(window, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process.hProcess, 15000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return done && ended ? 0 : 1;
}
