/*
 * Downloads each non-group component of a batch over HTTPS into a folder of its own, then installs
 * the downloaded ones in batch order. A setup is run directly, or through msiexec for ".msi"
 * files; in a portable place a zip is instead staged, moved below the program folder and recorded
 * in the installed-components XML list. CInstaller runs the batch either on its worker thread
 * (Start, with COM initialised there) or on the caller's thread (Run). Byte counts from the reader
 * feed m_progress, and each step is reported through the callback. A named event, reset before
 * installing and set by RunSetup when a package asks for a restart, decides RestartNeeded.
 */
#include "Installer.h"

#include <objbase.h>
#include <shlwapi.h>

#include <ctime>

#include "DownloadServer.h"
#include "FileNames.h"
#include "Handles.h"
#include "ProgramPaths.h"
#include "StagedPackage.h"
#include "Unzipper.h"
#include "UpdaterSettings.h"
#include "XMLProps.h"

namespace {

// The exit code with which msiexec reports success that still needs a restart; only packages are
// checked for it.
constexpr DWORD kRestartRequired = 3010;

int64_t Now() { return static_cast<int64_t>(time(nullptr)); }

bool IsHttpsUrl(const std::wstring& url) { return StrCmpNIW(url.c_str(), L"https://", 8) == 0; }

}  // namespace

// Speed is the average since the start. For example, 3,000,000 bytes after 10 s gives 300,000 B/s,
// and a total of 6,000,000 then leaves 10 seconds. Zero elapsed seconds gives speed 0 and so -1
// (unknown) seconds left; received past the total gives 0.
void UpdateEstimate(InstallProgress* progress, int64_t elapsedSeconds) {
    progress->speed = elapsedSeconds > 0 ? static_cast<uint32_t>(progress->received / elapsedSeconds) : 0;
    if (progress->received > progress->total)
        progress->secondsLeft = 0;
    else if (progress->speed == 0)
        progress->secondsLeft = -1;
    else
        progress->secondsLeft = static_cast<int32_t>((progress->total - progress->received) / progress->speed);
}

SetupCommand SetupCommandFor(const std::wstring& systemFolder, const std::wstring& file, bool allowSilent) {
    SetupCommand command;
    if (_wcsicmp(PathFindExtensionW(file.c_str()), L".msi") == 0) {
        command.package = true;
        command.program = systemFolder + L"\\msiexec.exe";
        command.commandLine = L"\"" + command.program + L"\" /i \"" + file + L"\"";
        if (allowSilent) command.commandLine += L" /quiet /norestart";
    } else {
        // Any other file runs as itself, quoted only when its path holds a space; /S is its quiet
        // switch.
        command.program = file;
        command.commandLine = file.find(L' ') != std::wstring::npos ? L"\"" + file + L"\"" : file;
        if (allowSilent) command.commandLine += L" /S";
    }
    return command;
}

bool RunSetup(const std::wstring& file, bool allowSilent) {
    const std::wstring system = SystemFolder();
    // Without the system folder there is no msiexec path to name, so no setup is run at all.
    if (system.empty()) return false;
    const SetupCommand command = SetupCommandFor(system, file, allowSilent);
    // Starts non-zero, so a code left unset counts as a failure.
    DWORD code = 1;
    // The program is named in full, so nothing is looked for beside this program.
    if (!RunAndWait(command.program.c_str(), command.commandLine, 0, &code)) return false;
    // A package that succeeded but needs a restart counts as success and sets the event RunBatch
    // created before its install loop. When no one holds that event, opening it fails and only the
    // result is returned.
    if (command.package && code == kRestartRequired) {
        qln::UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, kInstallEventName));
        if (event) SetEvent(event.get());
        return true;
    }
    return code == 0;
}

// The reader's data callback adds to m_progress through OnBytes, on whatever thread runs the
// fetch.
CInstaller::CInstaller(IUpdaterCallBack* callback, const UpdaterPlace& place)
    : m_callback(callback), m_place(place), m_server(DownloadServerAddress(place.programFolder)),
      m_reader(CHttpReader::Create<CFileDownload>()) {
    m_reader->onData = [this](size_t bytes) { OnBytes(bytes); };
}

CInstaller::~CInstaller() {
    // Cancel comes first so a running download ends; Join then waits for the worker, which uses
    // this object until it returns.
    Cancel();
    m_worker.Join();
}

bool CInstaller::Start(const ComponentArray& batch) {
    // The previous worker reads m_batch and m_cancel, so it is joined before either is replaced.
    m_worker.Join();
    m_cancel = false;
    m_batch = batch;
    return m_worker.Start(&CInstaller::ThreadMain, this);
}

void CInstaller::Join() { m_worker.Join(); }

void CInstaller::Cancel() {
    // May be called from another thread: m_cancel is atomic and read between components, and the
    // reader's Cancel ends the fetch in progress.
    m_cancel = true;
    m_reader->Cancel();
}

void CInstaller::Run(const ComponentArray& batch) {
    m_batch = batch;
    RunBatch();
}

unsigned __stdcall CInstaller::ThreadMain(void* self) {
    // SUCCEEDED also accepts S_FALSE, so COM is released whenever this call took a reference.
    const HRESULT com = CoInitialize(nullptr);
    static_cast<CInstaller*>(self)->RunBatch();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void CInstaller::Report(unsigned type, void* block, const wchar_t* text) {
    if (m_callback) m_callback->OnUpdateEvent(type, 0, block, text);
}

void CInstaller::OnBytes(size_t bytes) {
    // Each chunk updates the estimate with whole seconds since startTime and reports the block.
    m_progress.received += static_cast<uint32_t>(bytes);
    UpdateEstimate(&m_progress, Now() - m_progress.startTime);
    Report(kEventProgress, &m_progress, nullptr);
}

void CInstaller::RunBatch() {
    UpdaterSettings settings;
    // Proxy settings are read again for each batch, so a change made on the settings page applies
    // to the next run.
    settings.Load(m_place);
    m_reader->SetProxy(settings.ReaderProxyMode(), settings.server.c_str(), settings.port, settings.login.c_str(),
                       settings.password.c_str());
    m_restart = false;
    m_unreadableList.clear();
    m_tooLarge.clear();
    m_progress = InstallProgress();
    // The total is the sum of every record's size, and each record starts undownloaded with no
    // result.
    for (ComponentInfo& record : m_batch) {
        m_progress.total += record.size;
        record.result = InstallResult::kNotDone;
        record.downloaded = 0;
        record.localFile.clear();
    }
    m_progress.startTime = Now();
    Report(kEventProgress, &m_progress, nullptr);

    bool cancelled = false;
    for (size_t index = 0; index < m_batch.size() && !cancelled; ++index) {
        if (m_batch[index].isGroup) continue;
        // The name is reported before the cancel check; a cancel then stops the loop before that
        // record is downloaded.
        Report(kEventDownloadingComponent, nullptr, m_batch[index].name.c_str());
        if (m_cancel) {
            cancelled = true;
            break;
        }
        Download(index);
        cancelled = m_cancel;
    }

    // Only a batch whose downloads were not cancelled reaches the install phase. Records never
    // tried keep kNotDone.
    if (!cancelled) {
        // Manual-reset, so a setup's SetEvent stays visible until it is polled after the loop.
        qln::UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, kInstallEventName));
        // An event left signalled by an earlier batch must not ask for this one's restart.
        if (event) ResetEvent(event.get());
        for (ComponentInfo& record : m_batch) {
            if (record.isGroup) continue;
            Report(kEventInstallingComponent, nullptr, record.name.c_str());
            // A record whose download failed is still reported but keeps the kFailed that Download
            // gave it.
            if (!record.downloaded) continue;
            const bool installed =
                m_place.portable ? InstallPortable(record) : RunSetup(record.localFile, record.allowSilent != 0);
            record.result = installed ? InstallResult::kInstalled : InstallResult::kFailed;
        }
        // Polled with zero timeout: if it is signalled, some setup of this batch asked for a
        // restart.
        m_restart = event && WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
    }
    // Reported on every path; the dialog tells a cancelled batch by whether any installing event
    // came before this one.
    Report(kEventInstallDone, nullptr, nullptr);
}

void CInstaller::Download(size_t index) {
    ComponentInfo& record = m_batch[index];
    // The record stays kFailed unless every check below passes.
    record.result = InstallResult::kFailed;
    std::wstring url = m_server;
    if (record.setup.empty() || record.setup[0] != L'/') url += L'/';
    url += record.setup;
    // Setups run as administrator: only what came over HTTPS, under a name of its own.
    if (!IsHttpsUrl(url)) return;
    const std::wstring fileName = PathFindFileNameW(record.setup.c_str());
    if (!qln::IsPlainFileName(fileName)) return;
    // The folder is named by the batch index, so two setups with the same file name land apart,
    // e.g. bin\3\setup.exe.
    const std::wstring folder = m_place.BinFolder() + std::to_wstring(index) + L"\\";
    const std::wstring path = folder + fileName;
    if (path.size() >= MAX_PATH || !qln::CreateFolderTree(folder)) return;

    CHttpReader::Limits limits;
    // A known size allows the margin: a size of 1,000,000 allows 1,065,536 bytes. Size 0 (unknown)
    // allows up to unknownSizeBytes.
    limits.maxBytes = record.size ? record.size + bounds.sizeMargin : bounds.unknownSizeBytes;
    limits.maxMilliseconds = bounds.setupMilliseconds;
    if (m_reader->Fetch(url, path, limits, nullptr) != 0) return;
    // A known size must match exactly; a file of any other size is deleted.
    if (record.size && FileSizeOf(path) != static_cast<long long>(record.size)) {
        DeleteFileW(path.c_str());
        return;
    }
    if (FileSizeOf(path) < 0) return;  // an empty body wrote nothing to run
    record.downloaded = 1;
    record.localFile = path;
    // kNotDone with downloaded set lets the install loop decide the result.
    record.result = InstallResult::kNotDone;
}

bool CInstaller::InstallPortable(const ComponentInfo& record) {
    std::wstring target;
    // The destination must resolve to a target folder, or nothing is touched.
    if (!PortableTargetFolder(m_place.programFolder, record.destination, &target)) return false;
    CXMLProps installed;
    const std::wstring installedFile = m_place.InstalledFile();
    // Load returns 1 on success; a list that does not exist yet is created empty instead.
    if (installed.Load(installedFile.c_str(), L"qlncomponents") != 1) {
        // A list that exists but does not load holds every portable component's record:
        // an empty one saved over it would lose them all.
        if (GetFileAttributesW(installedFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            m_unreadableList = installedFile;
            return false;
        }
        if (installed.CreateDocument(installedFile.c_str(), L"qlncomponents") != 1) return false;
    }
    CUnzipper zip;
    if (!zip.OpenW(record.localFile.c_str())) return false;
    zip.SetLimits(bounds.unpack);
    // The whole package is checked and unpacked before any of it goes in: one refused or
    // broken halfway would leave a component half old, half new.
    CStagedPackage package(m_place.programFolder, target);
    if (!package.Unpack(&zip)) {
        // Only the too-large case is named to the user; other unpack failures just fail this
        // record.
        if (zip.LastError() == UnzipError::TooLarge) m_tooLarge.push_back(record.name);
        return false;
    }
    zip.Close();
    if (!package.MoveIn()) return false;
    // Selects the existing record for this guid, or creates a new one; the attributes below go on
    // whichever was selected.
    const std::wstring query = L"component[@id=\"" + record.guid + L"\"]";
    if (!installed.SelectChild(query.c_str(), 0) && !installed.CreateChild(L"component", nullptr)) return false;
    installed.SetStringAttr(L"id", record.guid.c_str());
    installed.SetStringAttr(L"icon", record.picture.c_str());
    installed.SetStringAttr(L"name", record.name.c_str());
    installed.SetStringAttr(L"folder", record.destination.c_str());
    installed.SetStringAttr(L"version", FormatVersion(record.availableVersion).c_str());
    // The record and the files change together: when it cannot be saved, the package's
    // destructor puts the old files back.
    if (!qln::CreateFolderTree(m_place.programFolder + L"common\\") || installed.Save(nullptr) != 1) return false;
    package.Keep();
    // Keep is reached only after the save, so the moved-in files stay only together with their
    // record.
    return true;
}
