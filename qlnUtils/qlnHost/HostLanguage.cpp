#include "HostLanguage.h"

#include <cwctype>

#include "XMLProps.h"
#include "XUIEngine.h"

namespace qlnhost {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A drive path ("C:\...") or a share ("\\server\..."); "\dir" and "dir" would depend on
// the current drive or folder.
bool IsFullPath(const std::wstring& path) {
    // "C:\x" passes; "C:x" depends on the drive's current folder and fails.
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
    // "\\server\x" passes, while "\\\x" and "\dir" fail.
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

bool IsPlainFileName(const wchar_t* name) {
    if (!name || !*name) return false;
    const std::wstring text(name);
    // Separators and a colon are refused so that the name cannot leave the language folder, as
    // "..\a.xml" or "c:a.xml" would.
    if (text == L"." || text == L"..") return false;
    return text.find_first_of(L"\\/:") == std::wstring::npos;
}

}  // namespace

unsigned ReadLanguageNumber(const std::wstring& profileFolder) {
    if (profileFolder.empty()) return 0;
    const std::wstring path = profileFolder + kOptionsFileName;
    // A path this long could not be opened whole, so it counts as no language.
    if (path.size() >= MAX_PATH) return 0;
    CXMLProps options;
    // Only a load result of 1 counts. A missing child or attribute also gives 0.
    if (options.Load(path.c_str(), L"quillon") != 1) return 0;
    if (!options.SelectChild(L"qln", 0)) return 0;
    return options.GetUIntAttr(L"LCID", 0);
}

bool ReadLaunchBarServerPath(std::wstring* serverPath, HKEY root) {
    serverPath->clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kLaunchBarServerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    // One spare character so that a value of exactly 520 bytes without terminator still ends.
    wchar_t buffer[kServerPathBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    // The size passed is kServerPathBytes, not the whole buffer, so the spare character is never
    // written by the query.
    DWORD bytes = kServerPathBytes;
    const LSTATUS result = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The byte count is halved into characters; an odd count such as 7 puts the terminator at
    // index 3, dropping the half character.
    buffer[bytes / sizeof(wchar_t)] = L'\0';  // registry strings need not be terminated
    *serverPath = buffer;
    // An empty value counts as no server path.
    return !serverPath->empty();
}

bool LanguageFilePath(const std::wstring& serverPath, unsigned lcid, const wchar_t* fileName, std::wstring* path) {
    path->clear();
    if (!IsFullPath(serverPath) || !IsPlainFileName(fileName)) return false;
    // A full path holds a separator at index 2 at least, so one is always found.
    const size_t slash = serverPath.find_last_of(L"\\/");
    std::wstring folder = serverPath.substr(0, slash);
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    if (folder.empty()) return false;
    // For example, "C:\Prog\srv.dll", number 7 and "qlnhost.xml" give
    // "C:\Prog\langs\7\qlnhost.xml".
    std::wstring result = folder + L"\\langs\\" + std::to_wstring(lcid) + L'\\' + fileName;
    if (result.size() >= MAX_PATH) return false;  // a cut path would load some other file
    *path = std::move(result);
    return true;
}

int LoadLanguage(CXUIEngine& engine, unsigned lcid, const wchar_t* fileName, HKEY registryRoot) {
    engine.ClearStrings();
    std::wstring serverPath;
    std::wstring languageFile;
    if (!ReadLaunchBarServerPath(&serverPath, registryRoot)) return 0;
    if (!LanguageFilePath(serverPath, lcid, fileName, &languageFile)) return 0;
    return engine.LoadStrings(languageFile.c_str());
}

}  // namespace qlnhost
