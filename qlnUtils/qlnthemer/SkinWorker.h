// The thread that runs the scan or the install, and the receiver that carries what it
// reports to the user-interface thread by posting only.
#pragma once

#include <windows.h>

#include <string>

#include "SkinPackage.h"
#include "WorkerThread.h"

class CSkinJobWorker {
public:
    enum Mode { kScan = 0, kInstall = 1 };

    // The worker uses the types, the items and the receiver while a job runs: the owner
    // leaves them alone until the job has ended and frees them only after Join.
    CSkinJobWorker(const CSkinTypes& types, CTArray<IS_ITEM>* items, ISkinJobReceiver* receiver)
        : m_types(types), m_items(items), m_receiver(receiver) {}
    ~CSkinJobWorker() {
        Cancel();
        Join();
    }
    CSkinJobWorker(const CSkinJobWorker&) = delete;
    CSkinJobWorker& operator=(const CSkinJobWorker&) = delete;

    // Joins the previous job, then starts this one on the package. False when no thread started.
    bool Start(Mode mode, const std::wstring& package, const std::wstring& tempFolder = std::wstring(),
               const UnzipLimits& limits = UnzipLimits());
    bool IsRunning() const { return m_thread.IsRunning(); }
    // Asks a running job to stop; it ends soon with SkinJobEnd::Cancelled, having removed
    // what it wrote. Join to wait for that.
    void Cancel() { InterlockedExchange(&m_cancel, 1); }
    void Join() { m_thread.Join(); }

private:
    static unsigned __stdcall Run(void* parameter);

    const CSkinTypes& m_types;
    CTArray<IS_ITEM>* m_items;
    ISkinJobReceiver* m_receiver;
    Mode m_mode = kScan;
    std::wstring m_package;
    std::wstring m_tempFolder;
    SkinJobControl m_control;
    volatile LONG m_cancel = 0;
    CWorkerThread m_thread;
};

// Keeps the latest report of a job and posts `message` to the window when there is news,
// no earlier notice is still waiting and the last one was taken at least kNoticeSpacingMs
// ago; the end is posted at once. The window's thread reads it with Take(); once it says
// ended, the window joins the worker (which has nothing left to wait for) and only then
// shows the page of the end and enables the buttons again.
class CPostingJobReceiver : public ISkinJobReceiver {
public:
    struct State {
        int entryCount = 0;
        int entry = -1;
        std::wstring entryName;
        bool ended = false;
        SkinJobEnd end = SkinJobEnd::NoSkins;
    };

    // A thread handles posted messages before the user's input: a notice for every entry
    // would keep a click on Close waiting until the job ends.
    static const ULONGLONG kNoticeSpacingMs = 50;

    CPostingJobReceiver(HWND window, UINT message);
    ~CPostingJobReceiver();
    CPostingJobReceiver(const CPostingJobReceiver&) = delete;
    CPostingJobReceiver& operator=(const CPostingJobReceiver&) = delete;

    // Forgets the last job's report; call before starting a job.
    void Reset();
    // The latest report; after it a further report posts a new notice.
    State Take();

    void JobStarted(int entryCount) override;
    void JobEntry(int index, const wchar_t* entryName) override;
    void JobEnded(SkinJobEnd end) override;

private:
    void Notify(bool now = false);  // called with the lock held

    HWND m_window;
    UINT m_message;
    CRITICAL_SECTION m_lock;
    State m_state;
    bool m_noticeWaiting = false;
    ULONGLONG m_lastTaken = 0;  // GetTickCount64 when the window last took a notice
};
