// Times one walk of a folder tree and prints "<milliseconds> <files> <folders> <found>".
//   bench_clear_scan bare ROOT     FindFirstFileW and recursion alone: the baseline
//   bench_clear_scan core ROOT     the cleaner's scan, listing only, no dialog
//   bench_clear_scan dialog ROOT   the cleaner's dialog, listing only, with ROOT as its
//                                  only drive: from Start until it shows the end
#include <windows.h>
#include <process.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cleardialog.h"
#include "folderscanner.h"
#include "resource.h"

namespace {

double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void BareWalk(const wchar_t* folder, ScanCounters& counters) {
    ++counters.folders;
    wchar_t path[MAX_PATH];
    // _snwprintf answers -1 when the text does not fit.
    const int patternLength = _snwprintf(path, MAX_PATH, L"%ls\\*.*", folder);
    if (patternLength < 0 || patternLength >= MAX_PATH) return;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(path, &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const wchar_t* name = entry.cFileName;
        if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const int length = _snwprintf(path, MAX_PATH, L"%ls\\%ls", folder, name);
            if (length >= 0 && length < MAX_PATH) BareWalk(path, counters);
        } else {
            ++counters.files;
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

class CQuietObserver : public IScanObserver {
public:
    void OnFolderEntered(const wchar_t*) override {}
    void OnCountersChanged(const ScanCounters&) override {}
    void OnFileHandled(const wchar_t*, const wchar_t*, ClearAction) override {}
};

class COneDrive : public IDriveSource {
public:
    explicit COneDrive(const char* root) : m_root(root) {}
    std::vector<std::string> FixedDriveRoots() override { return {m_root}; }

private:
    std::string m_root;
};

std::string ItemText(HWND dialog, int id) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

DWORD ItemNumber(HWND dialog, int id) { return strtoul(ItemText(dialog, id).c_str(), nullptr, 10); }

// Drives the dialog from a second thread as a user would, through its controls.
struct DialogRun {
    CClearDialog* dialog;
    double ms = -1;
    ScanCounters counters;
};

unsigned __stdcall DriveDialog(void* parameter) {
    auto* run = static_cast<DialogRun*>(parameter);
    HWND dialog = nullptr;
    const DWORD deadline = GetTickCount() + 60000;
    while (!(dialog = run->dialog->GetHwnd()) || !IsWindowVisible(dialog)) {
        if (GetTickCount() > deadline) return 1;
        Sleep(1);
    }
    SendDlgItemMessageA(dialog, IDC_LIST_ONLY, BM_SETCHECK, BST_CHECKED, 0);
    const double start = NowMs();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_START, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDC_START));
    // The click returns with the worker started; the dialog is done when Start is back.
    // Each look is a message to the dialog's thread: not so often that it slows the scan.
    while (ItemText(dialog, IDC_START) != "Start") Sleep(20);
    run->ms = NowMs() - start;
    run->counters.files = ItemNumber(dialog, IDC_TOTAL_FILES);
    run->counters.folders = ItemNumber(dialog, IDC_TOTAL_FOLDERS);
    run->counters.found = ItemNumber(dialog, IDC_FOUND);
    // The worker sets the button back a moment before it has ended, and the dialog refuses
    // to close while its worker runs: ask until it closes.
    while (IsWindow(dialog)) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        Sleep(20);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_clear_scan bare|core|dialog ROOT\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char* root = argv[2];
    ScanCounters counters;
    double ms = -1;
    if (mode == "bare") {
        const double start = NowMs();
        wchar_t wideRoot[MAX_PATH] = L"";
        MultiByteToWideChar(CP_ACP, 0, root, -1, wideRoot, MAX_PATH);
        BareWalk(wideRoot, counters);
        ms = NowMs() - start;
    } else if (mode == "core") {
        ClearOptions options;
        options.listOnly = true;
        volatile LONG stop = 0;
        CQuietObserver observer;
        COneDrive drive(root);
        CFolderScanner scanner(options, counters, stop, observer);
        const double start = NowMs();
        scanner.Run(L"", drive);
        ms = NowMs() - start;
    } else if (mode == "dialog") {
        COneDrive drive(root);
        CClearDialog dialog;
        dialog.SetDriveSource(&drive);
        DialogRun run = {&dialog};
        HANDLE driver = (HANDLE)_beginthreadex(nullptr, 0, DriveDialog, &run, 0, nullptr);
        dialog.DoModal(nullptr, GetModuleHandleA(nullptr));
        WaitForSingleObject(driver, INFINITE);
        CloseHandle(driver);
        ms = run.ms;
        counters = run.counters;
    } else {
        fprintf(stderr, "bench_clear_scan: unknown mode %s\n", mode.c_str());
        return 2;
    }
    printf("%.1f %u %u %u\n", ms, (unsigned)counters.files, (unsigned)counters.folders, (unsigned)counters.found);
    return ms < 0 ? 1 : 0;
}
