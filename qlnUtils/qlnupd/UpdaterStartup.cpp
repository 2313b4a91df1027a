#include "UpdaterStartup.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "Handles.h"
#include "LaunchBarLanguage.h"
#include "ProgramPaths.h"
#include "XUILanguage.h"

StartMode ReadStartMode(const wchar_t* commandLine, bool portable) {
    if (!commandLine) return kModeDialog;
    if (StrStrIW(commandLine, L"/CHECK")) return kModeCheck;
    if (StrStrIW(commandLine, L"/S")) return kModeSilent;
    if (StrStrIW(commandLine, L"/UNINSTALL")) return portable ? kModeDialog : kModeUninstall;
    return kModeDialog;
}

void PrepareWorkingFolders(const UpdaterPlace& place) {
    const std::wstring updates = place.UpdatesFolder();
    CreateDirectoryW(updates.c_str(), nullptr);
    const std::wstring pattern = updates + L"bin\\*.*";
    // The list of sources ends with two terminators.
    std::vector<wchar_t> source(pattern.begin(), pattern.end());
    source.push_back(L'\0');
    source.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.data();
    operation.pTo = L"\0";
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&operation);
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
