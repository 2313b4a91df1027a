// Drives a skins installer (qlnthemer.exe, this build's or another's) from outside, as a
// user would, through its windows only, and times it:
//   bench_skins_wizard list <exe> <package> <rows>
//     scans the package and waits for its list to hold <rows> rows; prints
//     "<longest block ms> <ms until the list is full>", the block being the longest time
//     the wizard's window took to answer a message while the list filled;
//   bench_skins_wizard install <exe> <package> <rows>
//     the same, then installs every listed skin; prints "<install ms> <longest block ms>";
//   bench_skins_wizard close <exe> <package> <after ms>
//     scans, starts the install, and <after ms> later clicks Close with the mouse; prints
//     "<ms from the click until the wizard's window is gone>".
// Every run ends the program; a run that goes wrong prints a reason to stderr and exits 1.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchTiming.h"

namespace {

using bench::Now;

struct Windows {
    DWORD process = 0;
    HWND dialog = nullptr;
    HWND fileName = nullptr;
    HWND back = nullptr;
    HWND next = nullptr;
    HWND close = nullptr;
    HWND list = nullptr;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Windows*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->process && IsWindowVisible(window)) found->dialog = window;
    return TRUE;
}

BOOL CALLBACK FindControls(HWND child, LPARAM data) {
    auto* found = reinterpret_cast<Windows*>(data);
    wchar_t kind[64] = {}, text[64] = {};
    GetClassNameW(child, kind, 64);
    GetWindowTextW(child, text, 64);
    if (!_wcsicmp(kind, L"Edit") && !found->fileName) found->fileName = child;
    if (!_wcsicmp(kind, WC_LISTVIEWW)) found->list = child;
    if (!_wcsicmp(kind, L"Button")) {
        if (!wcscmp(text, L"< &Back")) found->back = child;
        if (!wcscmp(text, L"&Next >")) found->next = child;
        if (!wcscmp(text, L"Close")) found->close = child;
    }
    return TRUE;
}

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "bench_skins_wizard: %s\n", what);
    exit(1);
}

// Waits for the condition, polling; false at the time-out.
template <class Pred>
bool WaitFor(Pred pred, double timeoutMs) {
    const double end = Now() + timeoutMs;
    while (!pred()) {
        if (Now() > end) return false;
        Sleep(2);
    }
    return true;
}

// Sends a message that does nothing to the window, over and over, and keeps the longest
// wait for an answer: how long the window's thread was busy at a time.
class Probe {
public:
    explicit Probe(HWND window) : m_window(window) {
        m_thread = CreateThread(nullptr, 0, &Probe::Run, this, 0, nullptr);
    }
    ~Probe() { Stop(); }
    double Stop() {
        if (m_thread) {
            InterlockedExchange(&m_stop, 1);
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
            m_thread = nullptr;
        }
        return m_longest;
    }

private:
    static DWORD WINAPI Run(void* parameter) {
        auto* self = static_cast<Probe*>(parameter);
        while (!self->m_stop) {
            const double start = Now();
            DWORD_PTR answer = 0;
            if (!SendMessageTimeoutW(self->m_window, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &answer)) break;
            const double took = Now() - start;
            if (took > self->m_longest) self->m_longest = took;
            Sleep(1);
        }
        return 0;
    }

    HWND m_window;
    HANDLE m_thread = nullptr;
    volatile LONG m_stop = 0;
    double m_longest = 0;
};

void ClickWithMouse(HWND control) {
    RECT bounds;
    GetWindowRect(control, &bounds);
    const int x = (bounds.left + bounds.right) / 2, y = (bounds.top + bounds.bottom) / 2;
    SetForegroundWindow(GetAncestor(control, GA_ROOT));
    SetCursorPos(x, y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) Fail("usage: list|install|close <exe> <package> <rows|after ms>");
    const std::string mode = argv[1];
    const int number = atoi(argv[4]);
    std::wstring command = L"\"";
    for (const char* c = argv[2]; *c; ++c) command += static_cast<wchar_t>(*c);
    command += L"\"";
    std::wstring package;
    for (const char* c = argv[3]; *c; ++c) package += static_cast<wchar_t>(*c);

    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        Fail("the program did not start");
    CloseHandle(started.hThread);
    Windows w;
    w.process = started.dwProcessId;
    if (!WaitFor([&] { return EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&w)), w.dialog != nullptr; }, 60000))
        Fail("the wizard showed no window");
    EnumChildWindows(w.dialog, &FindControls, reinterpret_cast<LPARAM>(&w));
    if (!w.fileName || !w.back || !w.next || !w.close || !w.list) Fail("a control of the wizard is missing");

    SendMessageW(w.fileName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(package.c_str()));
    if (!WaitFor([&] { return IsWindowEnabled(w.next) != FALSE; }, 10000)) Fail("Next stays disabled");
    const int rows = mode == "close" ? 1 : number;
    double start = Now();
    auto probe = std::make_unique<Probe>(w.dialog);
    PostMessageW(w.next, BM_CLICK, 0, 0);
    // Listed: every row there and Next enabled again (the rows are ticked).
    if (!WaitFor([&] { return Rows(w.list) == rows && IsWindowEnabled(w.next); }, 600000))
        Fail("the list never filled");
    const double filled = Now() - start;
    const double listBlock = probe->Stop();

    double printed[2] = {listBlock, filled};
    if (mode == "install" || mode == "close") {
        // The install's page disables Back until the install ends.
        start = Now();
        probe = std::make_unique<Probe>(w.dialog);
        PostMessageW(w.next, BM_CLICK, 0, 0);
        if (!WaitFor([&] { return !IsWindowEnabled(w.back); }, 10000)) Fail("the install did not start");
        if (mode == "close") {
            probe->Stop();
            Sleep(static_cast<DWORD>(number));
            const double click = Now();
            ClickWithMouse(w.close);
            if (!WaitFor([&] { return !IsWindow(w.dialog) || !IsWindowVisible(w.dialog); }, 120000))
                Fail("the wizard stayed open");
            printf("%.1f\n", Now() - click);
            WaitForSingleObject(started.hProcess, 30000);
            CloseHandle(started.hProcess);
            return 0;
        }
        if (!WaitFor([&] { return IsWindowEnabled(w.back) != FALSE; }, 1200000)) Fail("the install never ended");
        printed[0] = Now() - start;
        printed[1] = probe->Stop();
    }
    printf("%.1f %.1f\n", printed[0], printed[1]);
    fflush(stdout);
    PostMessageW(w.close, BM_CLICK, 0, 0);
    if (WaitForSingleObject(started.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hProcess);
    return 0;
}
