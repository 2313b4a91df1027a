#include "clearrules.h"

#include <windows.h>
#include <string.h>

namespace {

bool SameName(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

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
