// Removes a batch of components on a worker thread: each through its own uninstaller or
// the system's msiexec, or, portable, by deleting its folder and its entry in
// "common\installed.xml". Reports event 11 per component and 10 at the end through the
// callback on the worker thread.
#pragma once

#include <string>

#include "Updater.h"
#include "WorkerThread.h"

// Event 11's block: which component of the batch is being removed.
struct UninstallStep {
    int index = 0;
    int last = 0;  // index of the batch's last component
};

class CUninstaller {
public:
    // callback may be null.
    CUninstaller(IUpdaterCallBack* callback, const UpdaterPlace& place);
    ~CUninstaller();
    CUninstaller(const CUninstaller&) = delete;
    CUninstaller& operator=(const CUninstaller&) = delete;

    // Copies the batch and runs it on a new worker thread, after joining the previous one.
    bool Start(const ComponentArray& batch);
    void Join();
    // The run on the calling thread.
    void Run(const ComponentArray& batch);

    // Read after the worker has been joined. Each record's result tells how its removal
    // ended; a refused portable folder is kFailed.
    const ComponentArray& Batch() const { return m_batch; }
    bool RestartNeeded() const { return m_restart; }
    // Milliseconds waited after each uninstaller, so its last files can go.
    DWORD settleMilliseconds = 500;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void RunBatch();
    bool RemoveByCommand(const ComponentInfo& record);
    bool RemovePortable(const ComponentInfo& record);

    IUpdaterCallBack* m_callback;
    UpdaterPlace m_place;
    bool m_restart = false;
    ComponentArray m_batch;
    CWorkerThread m_worker;
};

// How a component's own uninstaller is run: its program (first argument of the stored
// command, unquoted), the command line with " /S _?=" and the program's folder, and
// whether the program may be deleted afterwards (an absolute path outside the Windows
// folder). False for a command without a program.
struct UninstallCommand {
    std::wstring program;
    std::wstring commandLine;
    bool deletable = false;
};
bool UninstallCommandFor(const std::wstring& command, const std::wstring& windowsFolder, UninstallCommand* result);

// The folder a portable component may be removed with: a strict subfolder of the program
// folder whose first part is none of "updates", "common", "profile" and "bin". False for
// "/", "", "..", absolute paths and the like, which delete nothing.
bool PortableRemovalFolder(const std::wstring& programFolder, const std::wstring& folder, std::wstring* full);
