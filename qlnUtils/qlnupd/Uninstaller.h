// Removes a batch of components on a worker thread: each through its own uninstaller or
// the system's msiexec, or, portable, by deleting its folder and its entry in
// "common\installed.xml". Reports event 11 per component and 10 at the end through the
// callback on the worker thread.
#pragma once

#include <string>
#include <vector>

#include "Updater.h"
#include "WorkerThread.h"

// How one removal ended. All but kRemoved and kFolderShared leave the component listed;
// all but kRemoved give the result kFailed.
enum class RemovalEnd {
    kRemoved,
    kFolderRefused,      // portable: a recorded folder that may not be deleted ("/", "..", absolute ...)
    kFolderInUse,        // portable: the folder could not be deleted
    kFolderShared,       // portable: another component is recorded with the same folder, which was kept;
                         // only the entry went
    kEntryKept,          // portable: its entry in "common\installed.xml" could not be removed
    kUninstallerNotRun,  // no uninstaller to run, or it did not start
    kStillInstalled,     // its uninstaller ended and the component is still recorded: cancelled or failed
};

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
    // How each record's removal ended, in the batch's order.
    const std::vector<RemovalEnd>& Ends() const { return m_ends; }
    bool RestartNeeded() const { return m_restart; }
    // Milliseconds waited after each uninstaller, so its last files can go.
    DWORD settleMilliseconds = 500;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void RunBatch();
    RemovalEnd RemoveByCommand(const ComponentInfo& record);
    RemovalEnd RemovePortable(const ComponentInfo& record);
    // The folders of the other components in "common\installed.xml" that lie inside the
    // folder (full, without a trailing '\'), which a removal leaves whole; shared when one is
    // the folder itself.
    std::vector<std::wstring> OtherComponentFolders(const std::wstring& guid, const std::wstring& folder,
                                                    bool* shared) const;

    IUpdaterCallBack* m_callback;
    UpdaterPlace m_place;
    bool m_restart = false;
    ComponentArray m_batch;
    std::vector<RemovalEnd> m_ends;
    CWorkerThread m_worker;
};

// How a component's own uninstaller is run: its program (first argument of the stored
// command, unquoted), the command line with " /S _?=" and the program's folder, and whether
// the program may be deleted afterwards (an absolute path outside the Windows folder). False
// for a command without a program.
// An unquoted path with blanks ends at the blank that gives the longest path that exists.
// CreateProcess, given the line as it is, would take the shortest that exists, so a file
// planted in front of the real one ("C:\Program.exe" before "C:\Program Files\...") would
// run in its place, elevated. The line built here quotes the program, so CreateProcess runs
// the one chosen, and "_?=" and the deletion afterwards name that one too.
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
