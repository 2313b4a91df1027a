// The kinds of skin the installer knows: the launch bar's, the toolbar host's and one per
// registered plug-in; each says how its skins are recognised in a package, where their
// names are read from and where they are installed, and which are installed already.
#pragma once

#include <windows.h>

#include <string>

#include "TArray.h"

struct SUPPORTED_SKINS {
    wchar_t name[255];  // shown as the skin's type
    wchar_t root[260];  // where skins of the type are installed, ending with '\'
    wchar_t iniFile[260];  // the file that marks a skin of this type in a package
    wchar_t section[255];  // where in that file the skin's name is
    wchar_t key[255];
    CTArray<wchar_t*>* installedNames;  // owned, with owned texts
};

constexpr wchar_t kPluginsKey[] = L"Software\\Halvorn\\Quillon\\plugins";

class CSkinTypes {
public:
    CSkinTypes() = default;
    ~CSkinTypes() { Clear(); }
    CSkinTypes(const CSkinTypes&) = delete;
    CSkinTypes& operator=(const CSkinTypes&) = delete;

    // Builds the table: the two fixed types below appData (the roaming application-data
    // folder with a trailing '\'), then the plug-ins of kPluginsKey under pluginsRoot whose
    // servers are registered under classesRoot. A plug-in with a missing or unusable value
    // is left out.
    void Load(const std::wstring& appData, HKEY pluginsRoot = HKEY_LOCAL_MACHINE,
              HKEY classesRoot = HKEY_CLASSES_ROOT);
    void Clear();

    int GetCount() const { return m_types.GetCount(); }
    const SUPPORTED_SKINS& operator[](int index) const { return m_types[index]; }
    // The first type whose ini file has this name (case ignored), or -1.
    int FindByIniFile(const wchar_t* fileName) const;
    // True when a skin of exactly this name (case kept) is installed for the type.
    bool IsInstalled(int type, const wchar_t* skinName) const;

private:
    void Add(const std::wstring& name, const std::wstring& root, const std::wstring& iniFile,
             const std::wstring& section, const std::wstring& key);

    CTArray<SUPPORTED_SKINS> m_types;
};

// The user's roaming application-data folder with a trailing '\'; empty when unknown.
std::wstring ApplicationDataFolder();
