// Loads pictures with CVmDIB::LoadFromFile, as the programs do, and reports each:
//   image_loader [--limit SECONDS] FILE... | @LISTFILE (one path a line)
// prints "start NAME" before and "loaded NAME WxH" or "refused NAME" after each load.
// A load that crashes prints "crash NAME" and exits with 2; one that takes longer than
// the limit (default 10 s) prints "hang NAME" and exits with 3. Not part of the tests:
// fuzz/replay-wine.sh drives it.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VmDIB.h"

namespace {

std::atomic<unsigned> g_loads{0};
std::atomic<const wchar_t*> g_current{nullptr};

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    const wchar_t* current = g_current.load();
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    wprintf(L"crash %ls 0x%08lx", current ? current : L"?", record.ExceptionCode);
    // Access violations say whether they read or wrote, and where.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
        wprintf(L" %ls 0x%08llx", record.ExceptionInformation[0] ? L"writing" : L"reading",
                static_cast<unsigned long long>(record.ExceptionInformation[1]));
    wprintf(L"\n");
    fflush(stdout);
    ExitProcess(2);
}

void Watch(unsigned limitSeconds) {
    unsigned seen = g_loads.load();
    DWORD since = GetTickCount();
    for (;;) {
        Sleep(200);
        const unsigned now = g_loads.load();
        if (now != seen) {
            seen = now;
            since = GetTickCount();
        } else if (g_current.load() && GetTickCount() - since > limitSeconds * 1000) {
            wprintf(L"hang %ls\n", g_current.load());
            fflush(stdout);
            ExitProcess(3);
        }
    }
}

std::vector<std::wstring> Inputs(int argc, wchar_t** argv, int first) {
    std::vector<std::wstring> inputs;
    for (int i = first; i < argc; ++i) {
        if (argv[i][0] != L'@') {
            inputs.push_back(argv[i]);
            continue;
        }
        std::wifstream list(argv[i] + 1);
        for (std::wstring line; std::getline(list, line);) {
            if (!line.empty() && line.back() == L'\r')
                line.pop_back();
            if (!line.empty())
                inputs.push_back(line);
        }
    }
    return inputs;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned limit = 10;
    int first = 1;
    if (argc > 2 && wcscmp(argv[1], L"--limit") == 0) {
        limit = unsigned(_wtoi(argv[2]));
        first = 3;
    }
    SetUnhandledExceptionFilter(ReportCrash);
    std::thread(Watch, limit).detach();
    for (const std::wstring& input : Inputs(argc, argv, first)) {
        wprintf(L"start %ls\n", input.c_str());
        fflush(stdout);
        g_current = input.c_str();
        CVmDIB image;
        const bool loaded = image.LoadFromFile(input.c_str());
        g_current = nullptr;
        ++g_loads;
        if (loaded)
            wprintf(L"loaded %ls %dx%d\n", input.c_str(), image.GetWidth(), image.GetHeight());
        else
            wprintf(L"refused %ls\n", input.c_str());
        fflush(stdout);
    }
    return 0;
}
