// The settings cleaner's dialog: the rules to apply, the folder (or all fixed drives),
// Start/Stop, the counters and the result list, filled by one worker thread at a time.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "clearrules.h"
#include "fixeddrives.h"
#include "folderscanner.h"
#include "progresspacer.h"
#include "simpledialog.h"
#include "WorkerThread.h"

// Lets a test hold a scan at a known point: called on the worker as it enters each folder,
// once the counters include that folder.
class IScanHold {
public:
    virtual void OnFolderEntered(const wchar_t* folder, const volatile LONG& stopFlag) = 0;

protected:
    ~IScanHold() = default;
};

class CClearDialog : public CSimpleDialog, private IScanObserver {
public:
    static constexpr DWORD kProgressIntervalMs = 50;
    // Posted by the worker: news waits in the report.
    static constexpr UINT kScanReportMessage = WM_APP + 1;

    CClearDialog();
    ~CClearDialog() override;

    // Where an all-drives scan looks; the machine's fixed drives unless replaced.
    void SetDriveSource(IDriveSource* drives) { m_drives = drives ? drives : &m_fixedDrives; }
    void SetScanHold(IScanHold* hold) { m_hold = hold; }

    void OnCommand(WPARAM wParam) override;
    BOOL OnCancel(UINT commandId) override;
    BOOL OnOK(UINT commandId) override;
    void OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    struct ResultRow {
        std::wstring fileName, folder;
        ClearAction action;
    };
    // What the worker has to show, handed over under m_reportLock.
    struct ScanReport {
        ScanCounters counters;
        std::wstring folder;
        bool folderChanged = false;
        std::vector<ResultRow> rows;
        bool finished = false;
    };

    void ChooseFolder();
    void StartOrStop();
    bool ScanRunning() const { return m_scanning; }
    void RequestStop() { InterlockedExchange(&m_stopFlag, 1); }
    void ReadOptions();
    void EnableOptions(HWND dialog, bool enable);

    static unsigned __stdcall WorkerMain(void* parameter);
    void RunWorker();

    // Called on the worker thread. They only fill the report and post, at most every
    // kProgressIntervalMs while scanning, and once more at the end.
    void OnFolderEntered(const wchar_t* folder) override;
    void OnCountersChanged(const ScanCounters& counters) override;
    void OnFileHandled(const wchar_t* fileName, const wchar_t* folder, ClearAction action) override;
    void PublishProgress();
    void MovePendingRows();  // m_reportLock held
    void PostReport();  // m_reportLock held

    // On the dialog's thread: shows what the report holds.
    void ShowReport();

    volatile LONG m_stopFlag = 0;
    bool m_scanning = false;  // the dialog's view: until the worker's last report is shown
    // Kept wide, as the scan walks: a narrow path may name another folder.
    wchar_t m_folder[MAX_PATH] = L"";  // empty: all fixed drives
    ClearOptions m_options;
    CFixedDrives m_fixedDrives;
    IDriveSource* m_drives = &m_fixedDrives;
    IScanHold* m_hold = nullptr;
    HWND m_scanWindow = nullptr;  // the dialog, as the worker posts to it
    // The worker's own: the running figures and the folder being scanned.
    ScanCounters m_counters;
    wchar_t m_currentFolder[MAX_PATH] = L"";
    bool m_folderChanged = false;
    std::vector<ResultRow> m_pendingRows;  // found since the last report
    CProgressPacer m_progressPacer{kProgressIntervalMs};
    std::mutex m_reportLock;
    ScanReport m_report;
    bool m_reportPosted = false;  // a report message is on its way
    // Last, so that it is joined before anything above is freed.
    CWorkerThread m_worker;
};
