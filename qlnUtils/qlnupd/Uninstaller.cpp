#include "Uninstaller.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "ComponentFolders.h"
#include "ComponentLists.h"
#include "FileNames.h"
#include "Handles.h"
#include "Installer.h"
#include "XMLProps.h"

namespace {

constexpr DWORD kRestartRequired = 3010;

std::wstring Folder(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsAbsoluteLocalPath(const std::wstring& path) {
    return path.size() > 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\' &&
           path.find(L"\\..") == std::wstring::npos && path.find(L'/') == std::wstring::npos;
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Setups often store their uninstall command unquoted, blanks and all. As CreateProcess
// reads such a line, each blank may end the program's path and a name without an
// extension gets ".exe". CreateProcess would take the shortest path that exists; this
// takes the longest, so that a shorter one planted in front of it ("C:\Program.exe")
// never runs. When none exists the program ends at the first blank. Gives the end of the
// program's part of the line.
size_t UnquotedProgramEnd(const std::wstring& command, size_t start, std::wstring* program) {
    std::vector<size_t> ends;
    for (size_t blank = command.find_first_of(L" \t", start); blank != std::wstring::npos;
         blank = command.find_first_of(L" \t", blank + 1)) {
        if (!iswspace(command[blank - 1])) ends.push_back(blank);
    }
    if (!iswspace(command.back())) ends.push_back(command.size());
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        std::wstring candidate = command.substr(start, *end - start);
        if (!*PathFindExtensionW(candidate.c_str())) candidate += L".exe";
        if (candidate.size() < MAX_PATH && IsFile(candidate)) {
            *program = candidate;
            return *end;
        }
    }
    const size_t end = ends.empty() ? command.size() : ends.front();
    *program = command.substr(start, end - start);
    return end;
}

}  // namespace

bool UninstallCommandFor(const std::wstring& command, const std::wstring& windowsFolder, UninstallCommand* result) {
    *result = UninstallCommand();
    size_t start = command.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return false;
    // The program is the first argument: quoted up to the next quote, else up to a blank.
    std::wstring program;
    size_t end;
    if (command[start] == L'"') {
        end = command.find(L'"', start + 1);
        if (end == std::wstring::npos) return false;
        program = command.substr(start + 1, end - start - 1);
        ++end;
    } else {
        end = UnquotedProgramEnd(command, start, &program);
    }
    if (program.empty()) return false;
    const std::wstring arguments = command.substr(end);
    result->program = program;
    const std::wstring folder = Folder(program);
    result->commandLine = L"\"" + program + L"\"" + arguments + L" /S _?=" + folder;
    std::wstring windows = windowsFolder;
    if (!windows.empty() && windows.back() != L'\\') windows += L'\\';
    result->deletable = IsAbsoluteLocalPath(program) && !windows.empty() &&
                        StrCmpNIW(program.c_str(), windows.c_str(), static_cast<int>(windows.size())) != 0;
    return true;
}

bool PortableRemovalFolder(const std::wstring& programFolder, const std::wstring& folder, std::wstring* full) {
    full->clear();
    std::wstring relative = folder;
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    while (!relative.empty() && relative.back() == L'\\') relative.pop_back();
    // A leading separator would be the program folder's root, or a share.
    if (relative.empty() || relative[0] == L'\\') return false;
    std::wstring target;
    if (!PortableTargetFolder(programFolder, relative, &target)) return false;
    const std::wstring first = relative.substr(0, relative.find(L'\\'));
    for (const wchar_t* kept : {L"updates", L"common", L"profile", L"bin"}) {
        if (lstrcmpiW(first.c_str(), kept) == 0) return false;
    }
    if (!qln::IsBelowFolder(programFolder, target)) return false;
    *full = target;
    return true;
}

CUninstaller::CUninstaller(IUpdaterCallBack* callback, const UpdaterPlace& place)
    : m_callback(callback), m_place(place) {}

CUninstaller::~CUninstaller() { m_worker.Join(); }

bool CUninstaller::Start(const ComponentArray& batch) {
    m_worker.Join();
    m_batch = batch;
    return m_worker.Start(&CUninstaller::ThreadMain, this);
}

void CUninstaller::Join() { m_worker.Join(); }

void CUninstaller::Run(const ComponentArray& batch) {
    m_batch = batch;
    RunBatch();
}

unsigned __stdcall CUninstaller::ThreadMain(void* self) {
    const HRESULT com = CoInitialize(nullptr);
    static_cast<CUninstaller*>(self)->RunBatch();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void CUninstaller::RunBatch() {
    qln::UniqueKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, kInstallEventName));
    // An event left signalled by an earlier batch must not ask for this one's restart.
    if (event) ResetEvent(event.get());
    m_ends.assign(m_batch.size(), RemovalEnd::kStillInstalled);
    UninstallStep step;
    step.last = static_cast<int>(m_batch.size()) - 1;
    for (size_t index = 0; index < m_batch.size(); ++index) {
        ComponentInfo& record = m_batch[index];
        step.index = static_cast<int>(index);
        if (m_callback) m_callback->OnUpdateEvent(kEventUninstallingItem, step.index, &step, record.name.c_str());
        m_ends[index] = m_place.portable ? RemovePortable(record) : RemoveByCommand(record);
        record.result = m_ends[index] == RemovalEnd::kRemoved ? InstallResult::kInstalled : InstallResult::kFailed;
    }
    m_restart = event && WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
    if (m_callback) m_callback->OnUpdateEvent(kEventUninstallDone, m_restart ? 1 : 0, nullptr, L"");
}

RemovalEnd CUninstaller::RemoveByCommand(const ComponentInfo& record) {
    DWORD code = 1;
    if (record.uninstallCommand.empty()) {
        // The identifier goes into a command line: only the braced form.
        const std::wstring system = SystemFolder();
        if (!IsBracedGuid(record.guid) || system.empty()) return RemovalEnd::kUninstallerNotRun;
        const std::wstring msiexec = system + L"\\msiexec.exe";
        if (!RunAndWait(msiexec.c_str(), L"\"" + msiexec + L"\" /x " + record.guid + L" /quiet /norestart", 0, &code))
            return RemovalEnd::kUninstallerNotRun;
        if (code == kRestartRequired) {
            qln::UniqueKernelHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, kInstallEventName));
            if (event) SetEvent(event.get());
        }
        Sleep(settleMilliseconds);
        return code == 0 || code == kRestartRequired ? RemovalEnd::kRemoved : RemovalEnd::kStillInstalled;
    }
    UninstallCommand command;
    if (!UninstallCommandFor(record.uninstallCommand, WindowsFolder(), &command)) return RemovalEnd::kUninstallerNotRun;
    if (!RunAndWait(nullptr, command.commandLine, 0, &code)) return RemovalEnd::kUninstallerNotRun;
    Sleep(settleMilliseconds);
    qln::UniqueKey key;
    if (record.registryPath.empty() ||
        RegOpenKeyExW(m_place.machineRoot, record.registryPath.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS)
        return RemovalEnd::kStillInstalled;  // the user cancelled, or it failed
    if (command.deletable) {
        DeleteFileW(command.program.c_str());
        RemoveDirectoryW(Folder(command.program).c_str());
    }
    return RemovalEnd::kRemoved;
}

RemovalEnd CUninstaller::RemovePortable(const ComponentInfo& record) {
    // Everything that can refuse the removal is asked before anything is deleted: a folder
    // gone while its entry stays would leave a component listed that is no longer there.
    std::wstring folder;
    if (!PortableRemovalFolder(m_place.programFolder, record.folder, &folder)) return RemovalEnd::kFolderRefused;
    // A link on the way would carry the deletion out of the program folder.
    if (!IsFreeOfLinks(m_place.programFolder, folder)) return RemovalEnd::kFolderRefused;
    CXMLProps installed;
    if (installed.Load(m_place.InstalledFile().c_str(), L"qlncomponents") != 1) return RemovalEnd::kEntryKept;
    if (!IsBracedGuid(record.guid)) return RemovalEnd::kEntryKept;  // it goes into the query below
    bool shared = false;
    const std::vector<std::wstring> others = OtherComponentFolders(record.guid, folder, &shared);
    if (!shared && PathFileExistsW(folder.c_str()) && !DeleteFolderAround(folder, others))
        return RemovalEnd::kFolderInUse;  // its entry stays
    const std::wstring query = L"component[@id=\"" + record.guid + L"\"]";
    if (installed.SelectChild(query.c_str(), 0)) {
        installed.RemoveCurrent();
        if (installed.Save(nullptr) != 1) return RemovalEnd::kEntryKept;
    }
    return shared ? RemovalEnd::kFolderShared : RemovalEnd::kRemoved;
}

std::vector<std::wstring> CUninstaller::OtherComponentFolders(const std::wstring& guid, const std::wstring& folder,
                                                              bool* shared) const {
    *shared = false;
    std::vector<std::wstring> below;
    ComponentArray listed;
    BuildInstalledList(m_place, &listed);
    for (const ComponentInfo& other : listed) {
        if (other.guid == guid) continue;
        // Read as Windows opens it, so that "a/b", "\a\b\" and "x\..\a\b" all meet the
        // folder they name.
        std::wstring path = other.folder;
        for (wchar_t& c : path) {
            if (c == L'/') c = L'\\';
        }
        if (!qln::IsFullPath(path)) {
            // A leading separator means the program folder, as for the installer.
            path.erase(0, path.find_first_not_of(L'\\'));
            path.insert(0, m_place.programFolder);
        }
        wchar_t full[MAX_PATH];
        const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
        if (length == 0 || length >= MAX_PATH) continue;
        path.assign(full, length);
        while (!path.empty() && path.back() == L'\\') path.pop_back();
        if (qln::SameIgnoringCase(path, folder))
            *shared = true;
        else if (qln::IsBelowFolder(folder, path))
            below.push_back(path);
    }
    return below;
}
