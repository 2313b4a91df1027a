// Starts the portable host of a folder on stores of several sizes and times, for each:
// its first toolbar shown, how long after that it first answers a message, and its exit
// after "QLNHOST_EXIT" (posted a second after it answered, as the components manager
// would). Prints one line per store, medians of the repetitions:
//   "<toolbars> <side records> <shown ms> <answers ms> <exit ms>"
//   bench_large_store FOLDER REPS TOOLBARS:SIDES...
// The first toolbar of each store holds SIDES side records of monitors that do not exist.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "BenchTiming.h"

namespace {

using bench::Median;
using bench::Now;

bool WriteStore(const std::wstring& path, int toolbars, int sides) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"1\"><toolbars>";
    for (int id = 1; id <= toolbars; ++id) {
        xml += "<toolbar id=\"" + std::to_string(id) +
               "\" dockState=\"1\" autohide=\"0\" taskbarmode=\"1\" AlwaysOnTop=\"1\" alpha=\"255\">"
               "<guid>{F1447D00-6982-43AF-A009-67051ACA4E3B}</guid><data>standin;buttons=4;clicks=0</data>";
        for (int side = 0; id == 1 && side < sides; ++side)
            xml += "<side side=\"2\" monitor=\"\\\\.\\GONE" + std::to_string(side) +
                   "\" left=\"0\" top=\"0\" right=\"300\" bottom=\"30\"/>";
        xml += "</toolbar>";
    }
    xml += "</toolbars></qlnhost>\r\n";
    return bench::WriteFileBytes(path, xml);
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindShownToolbar(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    if (owner != search->processId || !IsWindowVisible(window) || !GetClassNameW(window, name, 16) ||
        wcscmp(name, L"QLNHOST") != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

struct Run {
    double shown, answers, exit;
};

// One start of the host; false when it showed no toolbar or did not end in time.
bool RunHost(const std::wstring& folder, Run* run) {
    const std::wstring exe = folder + L"qlnHost.exe";
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const double started = Now();
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        folder.c_str(), &startup, &process))
        return false;
    Search search = {process.dwProcessId, nullptr};
    bool ok = false;
    while (Now() - started < 300000 && WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
        EnumWindows(FindShownToolbar, reinterpret_cast<LPARAM>(&search));
        if (search.found) break;
    }
    if (search.found) {
        const double shown = Now();
        DWORD_PTR result = 0;
        while (!SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 20, &result) &&
               Now() - shown < 300000) {
        }
        const double answered = Now();
        Sleep(1000);
        const double exiting = Now();
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
        ok = WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0;
        *run = {shown - started, answered - shown, Now() - exiting};
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bench_large_store FOLDER REPS TOOLBARS:SIDES...\n");
        return 2;
    }
    std::wstring folder = argv[1];
    if (folder.back() != L'\\') folder += L'\\';
    const int reps = _wtoi(argv[2]) > 0 ? _wtoi(argv[2]) : 1;
    for (int i = 3; i < argc; ++i) {
        int toolbars = 0, sides = 0;
        if (swscanf(argv[i], L"%d:%d", &toolbars, &sides) != 2) return 2;
        std::vector<double> shown, answers, exits;
        for (int rep = 0; rep < reps; ++rep) {
            Run run;
            if (!WriteStore(folder + L"profile\\standalone.xml", toolbars, sides) || !RunHost(folder, &run)) {
                fprintf(stderr, "bench_large_store: the host of %d toolbars failed\n", toolbars);
                return 1;
            }
            shown.push_back(run.shown);
            answers.push_back(run.answers);
            exits.push_back(run.exit);
        }
        printf("%d %d %.1f %.1f %.1f\n", toolbars, sides, Median(shown), Median(answers), Median(exits));
        fflush(stdout);
    }
    return 0;
}
