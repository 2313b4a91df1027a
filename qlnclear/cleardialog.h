// The settings cleaner's dialog: the rules to apply, the folder (or all fixed drives),
// Start/Stop, the counters and the result list, filled by one worker thread at a time.
#pragma once

#include <windows.h>

#include "clearrules.h"
#include "fixeddrives.h"
#include "folderscanner.h"
#include "progresspacer.h"
#include "simpledialog.h"
#include "WorkerThread.h"

class CClearDialog : public CSimpleDialog, private IScanObserver {
public:
    static constexpr DWORD kProgressIntervalMs = 50;

    CClearDialog();
    ~CClearDialog() override;

    // Where an all-drives scan looks; the machine's fixed drives unless replaced.
    void SetDriveSource(IDriveSource* drives) { m_drives = drives ? drives : &m_fixedDrives; }

    void OnCommand(WPARAM wParam) override;
    BOOL OnCancel(UINT commandId) override;
    BOOL OnOK(UINT commandId) override;
    void OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    // Sent by the worker: show the counters and the folder as they are now.
    static constexpr UINT kShowProgressMessage = WM_APP + 1;

    void ChooseFolder();
    void StartOrStop();
    bool ScanRunning() const;
    void RequestStop() { InterlockedExchange(&m_stopFlag, 1); }
    void ReadOptions();
    void EnableOptions(HWND dialog, bool enable);

    static unsigned __stdcall WorkerMain(void* parameter);
    void RunWorker();

    // Called on the worker thread. The counters and folder are shown by the dialog's
    // thread on one message, at most every kProgressIntervalMs while scanning and once
    // more at the end: a message per file, or per control, would cost more than the file.
    void OnFolderEntered(const char* folder) override;
    void OnCountersChanged(const ScanCounters& counters) override;
    void SendProgress();
    // On the dialog's thread, while the worker waits in SendProgress.
    void ShowProgress();
    void OnFileHandled(const char* fileName, const char* folder, ClearAction action) override;

    volatile LONG m_stopFlag = 0;
    // Set by the worker as its last act: it touches nothing of the dialog afterwards.
    volatile LONG m_workerFinished = 1;
    char m_folder[MAX_PATH] = "";  // empty: all fixed drives
    ClearOptions m_options;
    ScanCounters m_counters;
    CFixedDrives m_fixedDrives;
    IDriveSource* m_drives = &m_fixedDrives;
    HWND m_scanWindow = nullptr;  // the dialog, as the worker sees it
    // The worker's: the folder being scanned, shown with the counters.
    char m_currentFolder[MAX_PATH] = "";
    bool m_folderChanged = false;
    CProgressPacer m_progressPacer{kProgressIntervalMs};
    // Last, so that it is joined before anything above is freed.
    CWorkerThread m_worker;
};
