/*
 * Finds the launch bar's language from two sources: the language number in the profile's options
 * file, and the server path in the registry. LanguageFilePath then joins that server path and
 * number into the path of one language file. Each function clears or zeroes its result first, so a
 * failure never leaves an earlier value behind.
 */
#include "LaunchBarLanguage.h"

#include "FileNames.h"
#include "Handles.h"
#include "RegistryString.h"
#include "XMLProps.h"

namespace qln {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

unsigned ReadLanguageNumber(const std::wstring& profileFolder) {
    if (profileFolder.empty()) return 0;
    const std::wstring path = profileFolder + kOptionsFileName;
    if (path.size() >= MAX_PATH) return 0;
    CXMLProps options;
    // Only a load result of exactly 1 goes on; every other result, like a missing element or
    // attribute, gives language 0.
    if (options.Load(path.c_str(), L"quillon") != 1) return 0;
    if (!options.SelectChild(L"qln", 0)) return 0;
    return options.GetUIntAttr(L"LCID", 0);
}

bool ReadLaunchBarServerPath(std::wstring* serverPath, HKEY root) {
    serverPath->clear();
    UniqueKey key;
    if (RegOpenKeyExW(root, kLaunchBarServerKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return false;
    return ReadRegistryString(key.get(), nullptr, kServerPathBytes, serverPath) && !serverPath->empty();
}

bool LanguageFilePath(const std::wstring& serverPath, unsigned lcid, const wchar_t* fileName, std::wstring* path) {
    path->clear();
    if (!IsFullPath(serverPath) || !fileName || !IsPlainFileName(fileName, wcslen(fileName))) return false;
    const size_t slash = serverPath.find_last_of(L"\\/");
    // For C:\Apps\qln.dll the folder is C:\Apps, and any separators left at its end are trimmed
    // before langs is added.
    std::wstring folder = serverPath.substr(0, slash);
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    // When the only separator is the first character, nothing is left of the folder, and the path
    // is refused instead of being built from the current folder.
    if (folder.empty()) return false;
    std::wstring result = folder + L"\\langs\\" + std::to_wstring(lcid) + L'\\' + fileName;
    if (result.size() >= MAX_PATH) return false;  // a cut path would load some other file
    *path = std::move(result);
    return true;
}

}  // namespace qln
