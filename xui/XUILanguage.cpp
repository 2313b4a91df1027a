/*
 * Empties the table first and then resolves the language file's path from the launch bar's server
 * path, so a failed lookup leaves no earlier texts behind.
 */
#include "XUILanguage.h"

#include <string>

#include "LaunchBarLanguage.h"
#include "XUIEngine.h"

int LoadLaunchBarLanguage(CXUIEngine& engine, unsigned lcid, const wchar_t* fileName, HKEY registryRoot) {
    engine.ClearStrings();
    std::wstring serverPath;
    std::wstring languageFile;
    if (!qln::ReadLaunchBarServerPath(&serverPath, registryRoot)) return 0;
    if (!qln::LanguageFilePath(serverPath, lcid, fileName, &languageFile)) return 0;
    return engine.LoadStrings(languageFile.c_str());
}
