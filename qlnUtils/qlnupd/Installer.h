// Downloads the setups of a batch of components into "updates\bin" and installs them one
// after the other on a worker thread: packages through the system's msiexec, other setups
// directly, zip archives (portable) unpacked below the program folder and recorded in
// "common\installed.xml". Reports events 16 to 19 through the callback on the worker thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "FileDownload.h"
#include "Unzipper.h"
#include "Updater.h"
#include "WorkerThread.h"

// Event 18's block.
struct InstallProgress {
    uint32_t total = 0;     // bytes of the whole batch
    uint32_t received = 0;  // bytes so far
    int32_t secondsLeft = -1;
    uint32_t speed = 0;  // bytes per second
    int64_t startTime = 0;
};

// The named event that a setup asking for a restart sets.
constexpr wchar_t kInstallEventName[] = L"qlnInstallEvent";

class CInstaller {
public:
    struct Bounds {
        // A setup of known size may run this much longer before it fails; one of unknown
        // size up to the second bound.
        uint64_t sizeMargin = 64 * 1024;
        uint64_t unknownSizeBytes = 512ull * 1024 * 1024;
        DWORD setupMilliseconds = 30 * 60 * 1000;
        // What one portable package may unpack.
        UnzipLimits unpack;
    };

    // callback may be null.
    CInstaller(IUpdaterCallBack* callback, const UpdaterPlace& place);
    ~CInstaller();
    CInstaller(const CInstaller&) = delete;
    CInstaller& operator=(const CInstaller&) = delete;

    // Copies the batch and runs it on a new worker thread, after joining the previous one.
    bool Start(const ComponentArray& batch);
    void Join();
    // Stops at the next step: the running download ends at once, nothing more is installed.
    void Cancel();
    // The run on the calling thread, over the batch given.
    void Run(const ComponentArray& batch);

    // Read after the worker has been joined.
    const ComponentArray& Batch() const { return m_batch; }
    bool RestartNeeded() const { return m_restart; }
    // "common\installed.xml" when it exists but could not be read: the batch's portable
    // installs failed and the file was left as it is. Empty otherwise.
    const std::wstring& UnreadableList() const { return m_unreadableList; }
    // The names of the batch's portable packages that would unpack past bounds.unpack: none
    // of their files was written.
    const std::vector<std::wstring>& TooLargePackages() const { return m_tooLarge; }

    void SetServer(const std::wstring& address) { m_server = address; }
    Bounds bounds;

private:
    static unsigned __stdcall ThreadMain(void* self);
    void RunBatch();
    void Report(unsigned type, void* block, const wchar_t* text);
    void Download(size_t index);
    void OnBytes(size_t bytes);
    bool InstallPortable(const ComponentInfo& record);

    IUpdaterCallBack* m_callback;
    UpdaterPlace m_place;
    std::wstring m_server;
    std::atomic<bool> m_cancel{false};
    bool m_restart = false;
    std::wstring m_unreadableList;
    std::vector<std::wstring> m_tooLarge;
    InstallProgress m_progress;
    ComponentArray m_batch;
    std::unique_ptr<CFileDownload> m_reader;
    CWorkerThread m_worker;
};

// The command line and program a setup runs with: a package (".msi") through msiexec
// from the system folder, anything else as itself; quiet switches when allowed.
struct SetupCommand {
    std::wstring program;
    std::wstring commandLine;
    bool package = false;
};
SetupCommand SetupCommandFor(const std::wstring& systemFolder, const std::wstring& file, bool allowSilent);

// Runs a downloaded setup and waits for it: true when it succeeded (0, or a package's
// 3010, which also sets the install event).
bool RunSetup(const std::wstring& file, bool allowSilent);

// Event 18's estimate: speed and seconds left after elapsed seconds.
void UpdateEstimate(InstallProgress* progress, int64_t elapsedSeconds);
