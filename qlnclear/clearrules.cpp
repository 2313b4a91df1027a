#include "clearrules.h"

#include <windows.h>
#include <string.h>

namespace {

// The rules' names are ASCII, so only ASCII letters fold: no locale, and no bytes
// that a locale-aware comparison would ignore or fold into a match.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
    for (; *a && AsciiLower(*a) == AsciiLower(*b); ++a, ++b) {
    }
    return AsciiLower(*a) == AsciiLower(*b);
}

// The extension is what follows the last dot, as the shell sees it.
bool HasExtension(const char* fileName, const char* extension) {
    const char* dot = strrchr(fileName, '.');
    return dot && SameName(dot, extension);
}

bool HasProfileValue(const char* fullPath, const char* section, const char* key) {
    char value[MAX_PATH] = "";
    return GetPrivateProfileStringA(section, key, "", value, MAX_PATH, fullPath) > 0;
}

}  // namespace

bool IsToolbarSetupFile(const char* fullPath) {
    return HasProfileValue(fullPath, "namespace", "link") ||
           HasProfileValue(fullPath, "settings", "LockToolbar");
}

bool IsClearTarget(const char* fileName, const char* fullPath, const ClearOptions& options) {
    if (options.plugins && HasExtension(fileName, ".qlnplugin")) return true;
    if (options.virtualFolders && SameName(fileName, "namespace.fld")) return true;
    if (options.settings22 && SameName(fileName, "qlndata")) return true;
    if (options.settings30 && SameName(fileName, "qlndata.xml")) return true;
    if (options.toolbarSettings && SameName(fileName, "setup.ini")) return IsToolbarSetupFile(fullPath);
    return false;
}
