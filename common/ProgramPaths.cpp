/*
 * Works out the program's folder, whether it runs portable, and the profile folder that follows
 * from both. It also makes folders and resolves the final path of a file. Folders come back with a
 * trailing backslash, so callers can add a name directly, as IsPortableInstall and ProfileFolder
 * do. An empty string means failure throughout.
 */
#include "ProgramPaths.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "Handles.h"

namespace qln {

std::wstring ModuleFolder(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A length of MAX_PATH means the name was cut, so it counts as a failure, like zero.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    // The separator is kept: C:\Apps\qln.exe gives C:\Apps\.
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

bool IsPortableInstall(const std::wstring& programFolder) {
    // An unknown program folder would make the test look in the current folder.
    if (programFolder.empty()) return false;
    const std::wstring marker = programFolder + L"portable";
    return marker.size() < MAX_PATH && PathFileExistsW(marker.c_str());
}

std::wstring ProfileFolder(bool portable, const std::wstring& programFolder) {
    std::wstring folder;
    if (portable) {
        if (programFolder.empty()) return std::wstring();
        folder = programFolder + L"profile\\";
    } else {
        wchar_t appData[MAX_PATH];
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return std::wstring();
        folder = appData;
        // The roaming folder usually comes without a trailing backslash, so one is added before
        // the subfolder.
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        folder += L"Velmor\\Quillon\\";
    }
    // The length is checked after the subfolder is added, so a long application data folder gives
    // an empty result instead of a path longer than MAX_PATH.
    return folder.size() < MAX_PATH ? folder : std::wstring();
}

bool CreateFolderTree(const std::wstring& folder) {
    std::wstring path = folder;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    // Trailing backslashes are removed first, and a folder name that was empty or only backslashes
    // is refused.
    if (path.empty()) return false;
    const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

std::wstring CreateNewFolder(const std::function<std::wstring(int attempt)>& nameOf) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::wstring folder = nameOf(attempt);
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
    }
    return std::wstring();
}

std::wstring FinalPathOf(HANDLE file) {
    std::vector<wchar_t> buffer(MAX_PATH + 8);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), (DWORD)buffer.size(),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return L"";
        // A length below the buffer size is the number of characters written. Any other length is
        // the size needed, so the buffer grows and the call runs again; a 300-character path asks
        // for 301.
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);  // the size asked for includes the terminator
    }
}

std::wstring FinalPathOf(const wchar_t* path) {
    // Attributes only: opens files that others hold, and folders (backup semantics).
    UniqueFile file(CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file ? FinalPathOf(file.get()) : L"";
}

}  // namespace qln
