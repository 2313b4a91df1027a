#include "clearrules.h"

#include <windows.h>
#include <wchar.h>

namespace {

// The rules' names are ASCII, so only ASCII letters fold: no locale, and no characters
// that a locale-aware comparison would ignore or fold into a match.
wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameName(const wchar_t* a, const wchar_t* b) {
    for (; *a && AsciiLower(*a) == AsciiLower(*b); ++a, ++b) {
    }
    return AsciiLower(*a) == AsciiLower(*b);
}

// The extension is what follows the last dot, as the shell sees it.
bool HasExtension(const wchar_t* fileName, const wchar_t* extension) {
    const wchar_t* dot = wcsrchr(fileName, L'.');
    return dot && SameName(dot, extension);
}

ProfileReader g_readProfile = GetPrivateProfileStringW;

bool HasProfileValue(const wchar_t* fullPath, const wchar_t* section, const wchar_t* key) {
    wchar_t value[MAX_PATH] = L"";
    return g_readProfile(section, key, L"", value, MAX_PATH, fullPath) > 0;
}

}  // namespace

void SetProfileReader(ProfileReader reader) { g_readProfile = reader ? reader : GetPrivateProfileStringW; }

bool IsToolbarSetupFile(const wchar_t* fullPath) {
    return HasProfileValue(fullPath, L"namespace", L"link") ||
           HasProfileValue(fullPath, L"settings", L"LockToolbar");
}

bool IsClearTarget(const wchar_t* fileName, const wchar_t* fullPath, const ClearOptions& options) {
    if (options.plugins && HasExtension(fileName, L".qlnplugin")) return true;
    if (options.virtualFolders && SameName(fileName, L"namespace.fld")) return true;
    if (options.settings22 && SameName(fileName, L"qlndata")) return true;
    if (options.settings30 && SameName(fileName, L"qlndata.xml")) return true;
    if (options.toolbarSettings && SameName(fileName, L"setup.ini")) return IsToolbarSetupFile(fullPath);
    return false;
}
