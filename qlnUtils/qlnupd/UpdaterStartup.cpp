#include "UpdaterStartup.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cwctype>
#include <vector>

#include "Handles.h"
#include "LaunchBarLanguage.h"
#include "ProgramPaths.h"
#include "XUILanguage.h"

namespace {

// The arguments as the program's own C runtime would split them. CommandLineToArgvW takes
// an empty line as a request for the program path, so that is answered here.
std::vector<std::wstring> SplitArguments(const wchar_t* commandLine) {
    std::vector<std::wstring> arguments;
    if (!commandLine) return arguments;
    const wchar_t* start = commandLine;
    while (*start == L' ' || *start == L'\t') ++start;
    if (!*start) return arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(start, &count);
    if (!list) return arguments;
    for (int index = 0; index < count; ++index) arguments.emplace_back(list[index]);
    LocalFree(list);
    return arguments;
}

bool HasSwitch(const std::vector<std::wstring>& arguments, const wchar_t* name) {
    for (const std::wstring& argument : arguments) {
        if (lstrcmpiW(argument.c_str(), name) == 0) return true;
    }
    return false;
}

RestartFunction g_restart = RestartWindows;

}  // namespace

StartMode ReadStartMode(const wchar_t* commandLine, bool portable) {
    const std::vector<std::wstring> arguments = SplitArguments(commandLine);
    if (HasSwitch(arguments, L"/CHECK")) return kModeCheck;
    if (HasSwitch(arguments, L"/S")) return kModeSilent;
    if (HasSwitch(arguments, L"/UNINSTALL")) return portable ? kModeDialog : kModeUninstall;
    return kModeDialog;
}

UpdaterInstance::UpdaterInstance(const std::wstring& programFolder) {
    // Object names may not hold a backslash; case does not tell folders apart.
    std::wstring name = L"Local\\QLNUpdate.";
    for (wchar_t c : programFolder) name += c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c));
    if (name.size() >= MAX_PATH) name.resize(MAX_PATH - 1);
    m_mutex.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    const DWORD error = GetLastError();
    m_first = m_mutex && error != ERROR_ALREADY_EXISTS;
    if (!m_first) m_mutex.reset();
}

void PrepareWorkingFolders(const UpdaterPlace& place) {
    // Without the program folder "updates" would be made in the current folder.
    if (place.programFolder.empty()) return;
    const std::wstring updates = place.UpdatesFolder();
    CreateDirectoryW(updates.c_str(), nullptr);
    ShellDelete(updates + L"bin\\*.*");
}

int LoadUpdaterLanguage(CXUIEngine& engine, const UpdaterPlace& place) {
    const std::wstring profile = qln::ProfileFolder(place.portable, place.programFolder);
    if (!place.portable && !profile.empty()) qln::CreateFolderTree(profile);
    return LoadLaunchBarLanguage(engine, qln::ReadLanguageNumber(profile), L"qlnupd.xml", place.classesRoot);
}

void RestartWindows() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        qln::UniqueKernelHandle owned(token);
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    ExitWindowsEx(EWX_REBOOT, 0);
}

RestartFunction SetRestartFunction(RestartFunction restart) {
    const RestartFunction before = g_restart;
    g_restart = restart ? restart : RestartWindows;
    return before;
}

void RequestRestart() { g_restart(); }
