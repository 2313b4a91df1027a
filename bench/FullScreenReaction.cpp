// Another program's full-screen window against the host's toolbars: shows a window covering
// the primary monitor without activating it (SW_SHOWNOACTIVATE) and prints the milliseconds
// until every toolbar there has left the topmost band, one line per round; then it closes
// the window and waits for the toolbars to come back before the next round. It waits for
// the host's toolbars first, and ends the host at the end as its exit message does.
//   bench_full_screen_reaction ROUNDS [--event]
// With --event the program also raises EVENT_OBJECT_SHOW (and EVENT_OBJECT_HIDE when it
// closes the window), as Windows does for every window it shows; Wine raises neither.
// Exit code 0 when every round's toolbars yielded and came back.
#include <windows.h>
#include <mmsystem.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "BenchTiming.h"

namespace {

const wchar_t kToolbarClass[] = L"QLNHOST";
const DWORD kRoundLimitMs = 5000;

BOOL CALLBACK CollectToolbar(HWND window, LPARAM list) {
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) && wcscmp(name, kToolbarClass) == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

bool Topmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// True when every toolbar is (or none is) in the topmost band.
bool AllTopmost(const std::vector<HWND>& toolbars, bool topmost) {
    for (HWND toolbar : toolbars)
        if (Topmost(toolbar) != topmost) return false;
    return true;
}

// Polls every millisecond; the milliseconds it took, or -1 past the limit.
double WaitFor(const std::vector<HWND>& toolbars, bool topmost, double since) {
    while (bench::Now() - since < kRoundLimitMs) {
        if (AllTopmost(toolbars, topmost)) return bench::Now() - since;
        Sleep(1);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? atoi(argv[1]) : 5;
    const bool raiseEvents = argc > 2 && strcmp(argv[2], "--event") == 0;
    timeBeginPeriod(1);  // millisecond sleeps on Windows too

    std::vector<HWND> toolbars;
    for (int wait = 0; wait < 200 && toolbars.empty(); ++wait) {
        Sleep(100);
        EnumWindows(CollectToolbar, reinterpret_cast<LPARAM>(&toolbars));
    }
    Sleep(1000);  // placement settles
    if (toolbars.empty() || WaitFor(toolbars, true, bench::Now()) < 0) {
        fprintf(stderr, "bench_full_screen_reaction: no topmost toolbar to cover\n");
        return 1;
    }
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);

    bool all = true;
    for (int round = 0; round < rounds; ++round) {
        // Rounds start at no fixed phase of the host's checks.
        Sleep(200 + rand() % 500);
        // A plain static window will do: the host looks only at its place and style.
        HWND cover = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (!cover) return 1;
        const double shown = bench::Now();
        ShowWindow(cover, SW_SHOWNOACTIVATE);
        if (raiseEvents) NotifyWinEvent(EVENT_OBJECT_SHOW, cover, OBJID_WINDOW, CHILDID_SELF);
        const double yielded = WaitFor(toolbars, false, shown);
        if (yielded >= 0) printf("%.1f\n", yielded);
        else fprintf(stderr, "bench_full_screen_reaction: round %d: the toolbars stayed on top\n", round);
        fflush(stdout);
        ShowWindow(cover, SW_HIDE);
        if (raiseEvents) NotifyWinEvent(EVENT_OBJECT_HIDE, cover, OBJID_WINDOW, CHILDID_SELF);
        DestroyWindow(cover);
        const bool back = WaitFor(toolbars, true, bench::Now()) >= 0;
        all = all && yielded >= 0 && back;
        if (!back) break;
    }
    timeEndPeriod(1);
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    return all ? 0 : 1;
}
