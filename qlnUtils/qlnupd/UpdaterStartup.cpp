#include "UpdaterStartup.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <openssl/evp.h>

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

std::wstring UpdaterInstanceName(const std::wstring& programFolder) {
    // Every spelling of the folder (another drive letter or a substituted drive leading to
    // it, a short name) opens the one folder, whose final path is one. A folder that cannot
    // be opened goes by the spelling given.
    std::wstring folder = qln::FinalPathOf(programFolder.c_str());
    if (folder.empty()) folder = programFolder;
    // Object names may not hold a backslash; case does not tell folders apart.
    const std::wstring prefix = L"Local\\QLNUpdate.";
    std::wstring name = prefix;
    for (wchar_t c : folder) name += c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c));
    if (name.size() < MAX_PATH) return name;
    // Names are limited to MAX_PATH characters: a longer one stands as the hash of the whole
    // path, never cut to a part that other folders share.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::wstring lowered = name.substr(prefix.size());
    if (!EVP_Digest(lowered.data(), lowered.size() * sizeof(wchar_t), digest, &length, EVP_sha256(), nullptr))
        return std::wstring();
    name = prefix + L'#';
    static const wchar_t kHex[] = L"0123456789abcdef";
    for (unsigned int index = 0; index < length; ++index) {
        name += kHex[digest[index] >> 4];
        name += kHex[digest[index] & 15];
    }
    return name;
}

UpdaterInstance::UpdaterInstance(const std::wstring& programFolder) {
    const std::wstring name = UpdaterInstanceName(programFolder);
    if (name.empty()) return;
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
