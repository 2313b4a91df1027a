/*
 * Builds and keeps the table of skin types the installer knows. Load clears the table, adds the
 * two fixed types below the application-data folder, then adds one type per plug-in key whose
 * values and in-process server path are usable. Add copies each value into its fixed-size field
 * and rejects the whole type if any value would not fit. It then lists the names of the skins
 * already installed in the type's root. Each type owns its list of names, which Clear frees before
 * dropping the table.
 */
#include "SkinTypes.h"

#include <shlobj.h>

#include <cwchar>

#include "FileNames.h"
#include "Handles.h"
#include "RegistryString.h"
#include "SkinStaging.h"

namespace {

// The registry holds these values in at most so many bytes, terminator included.
const DWORD kFileNameBytes = 520;
// 510 bytes are 255 two-byte wide characters, the size of the name, section and key fields; 520
// bytes are 260, the size of the path fields.
const DWORD kTextBytes = 510;
const DWORD kModulePathBytes = 520;

// Copies the text with its terminator only when it fits whole: for N = 255, a 254-character text
// is copied, while a 255-character text needs 256 slots and is refused.
template <size_t N>
bool CopyBounded(wchar_t (&field)[N], const std::wstring& text) {
    if (text.size() >= N) return false;  // a cut value would name something else
    wmemcpy(field, text.c_str(), text.size() + 1);
    return true;
}

bool SameName(const wchar_t* a, const wchar_t* b) {
    // The -1 lengths mean both texts end at their terminator, and TRUE makes the comparison ignore
    // case.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// Names of the installed skins: sub-folders of the root whose ini file names the skin.
void CollectInstalledNames(const SUPPORTED_SKINS& type, CTArray<wchar_t*>* names) {
    const std::wstring root = type.root;
    WIN32_FIND_DATAW found;
    // The root ends with '\', so root + "*" lists every entry directly inside it.
    HANDLE find = FindFirstFileW((root + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !wcscmp(found.cFileName, L".") ||
            !wcscmp(found.cFileName, L"..") || qln::IsSkinStagingFolder(found.cFileName))
            continue;
        const std::wstring ini = root + found.cFileName + L"\\" + type.iniFile;
        // Ini paths of MAX_PATH characters or more are skipped rather than passed to the profile
        // call.
        if (ini.size() >= MAX_PATH) continue;
        wchar_t name[256] = {};
        // The empty default makes a missing or empty name return 0, so a folder without a named
        // skin is not counted.
        if (GetPrivateProfileStringW(type.section, type.key, L"", name, 256, ini.c_str()) == 0) continue;
        wchar_t* owned = _wcsdup(name);
        // A copy the list could not take is freed here, so the list only ever holds pointers it
        // owns.
        if (owned && !names->Add(owned)) free(owned);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void FreeNames(CTArray<wchar_t*>* names) {
    if (!names) return;
    for (int i = 0; i < names->GetCount(); ++i) free((*names)[i]);
    delete names;
}

}  // namespace

std::wstring ApplicationDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) || !*folder)
        return std::wstring();
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    return path;
}

void CSkinTypes::Clear() {
    // The array's Clear frees only its block, so each type's owned list of names is freed first.
    for (int i = 0; i < m_types.GetCount(); ++i) FreeNames(m_types[i].installedNames);
    m_types.Clear();
}

void CSkinTypes::Add(const std::wstring& name, const std::wstring& root, const std::wstring& iniFile,
                     const std::wstring& section, const std::wstring& key) {
    SUPPORTED_SKINS type = {};
    if (!CopyBounded(type.name, name) || !CopyBounded(type.root, root) || !CopyBounded(type.iniFile, iniFile) ||
        !CopyBounded(type.section, section) || !CopyBounded(type.key, key))
        return;
    // The list is allocated only after every field has fit, so a refused type leaves nothing to
    // free.
    type.installedNames = new CTArray<wchar_t*>();
    CollectInstalledNames(type, type.installedNames);
    // Add copies the element bytewise; if it fails, the list pointer would otherwise be lost.
    if (!m_types.Add(type)) FreeNames(type.installedNames);
}

void CSkinTypes::Load(const std::wstring& appData, HKEY pluginsRoot, HKEY classesRoot) {
    Clear();
    if (!appData.empty()) {
        const std::wstring skins = appData + L"Velmor\\Quillon\\skins\\";
        Add(L"Quillon", skins + L"qln\\", L"qlnskin.ini", L"general", L"SkinName");
        Add(L"Standalone QLN Toolbar", skins + L"qlnhost\\", L"qlnhost-skin.ini", L"general", L"SkinName");
    }

    qln::UniqueKey plugins;
    if (RegOpenKeyExW(pluginsRoot, kPluginsKey, 0, KEY_ENUMERATE_SUB_KEYS, plugins.put()) != ERROR_SUCCESS) return;
    for (DWORD index = 0;; ++index) {
        wchar_t id[256];
        DWORD idLength = 256;
        const LSTATUS status = RegEnumKeyExW(plugins.get(), index, id, &idLength, nullptr, nullptr, nullptr, nullptr);
        // A plug-in id longer than the buffer is skipped, and the loop moves on to the next index.
        if (status == ERROR_MORE_DATA) continue;
        // ERROR_NO_MORE_ITEMS, or any other failure, ends the enumeration.
        if (status != ERROR_SUCCESS) break;

        qln::UniqueKey plugin;
        if (RegOpenKeyExW(plugins.get(), id, 0, KEY_QUERY_VALUE, plugin.put()) != ERROR_SUCCESS) continue;
        std::wstring iniFile, section, key, name;
        if (!qln::ReadRegistryString(plugin.get(), L"skinFile", kFileNameBytes, &iniFile) ||
            !qln::ReadRegistryString(plugin.get(), L"skinNameSection", kTextBytes, &section) ||
            !qln::ReadRegistryString(plugin.get(), L"skinNameValue", kTextBytes, &key) ||
            !qln::ReadRegistryString(plugin.get(), nullptr, kTextBytes, &name) || section.empty() || key.empty() ||
            name.empty())
            continue;
        // The ini file's name is matched against package entries and joined to folders.
        if (!qln::IsPlainFileName(iniFile)) continue;

        qln::UniqueKey server;
        std::wstring module;
        const std::wstring serverKey = std::wstring(L"CLSID\\") + id + L"\\InprocServer32";
        if (RegOpenKeyExW(classesRoot, serverKey.c_str(), 0, KEY_QUERY_VALUE, server.put()) != ERROR_SUCCESS ||
            !qln::ReadRegistryString(server.get(), nullptr, kModulePathBytes, &module) || !qln::IsFullPath(module))
            continue;
        // For example, a module at C:\Plug\p.dll has its last '\' at index 7, so the root becomes
        // C:\Plug\skins\.
        const size_t slash = module.find_last_of(L"\\/");
        Add(name, module.substr(0, slash + 1) + L"skins\\", iniFile, section, key);
    }
}

// The first match wins, so a later type whose ini file has the same name as an earlier one is
// never found.
int CSkinTypes::FindByIniFile(const wchar_t* fileName) const {
    for (int i = 0; i < m_types.GetCount(); ++i)
        if (SameName(m_types[i].iniFile, fileName)) return i;
    return -1;
}

// The type must be a valid index below GetCount(); it is not checked.
bool CSkinTypes::IsInstalled(int type, const wchar_t* skinName) const {
    const CTArray<wchar_t*>* names = m_types[type].installedNames;
    for (int i = 0; names && i < names->GetCount(); ++i)
        if (wcscmp((*names)[i], skinName) == 0) return true;
    return false;
}
