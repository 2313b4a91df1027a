// The host follows the launch bar's language (shared in LaunchBarLanguage.h) with its own
// language file.
#pragma once

#include <windows.h>

#include "LaunchBarLanguage.h"
#include "XUILanguage.h"

class CXUIEngine;

namespace qlnhost {

constexpr wchar_t kHostLanguageFile[] = L"qlnhost.xml";
// Broadcast by the launch bar with wParam the new language number.
constexpr wchar_t kLanguageChangedMessage[] = L"QLN_LANG_CHANGED";

using qln::kLaunchBarServerKey;
using qln::kOptionsFileName;
using qln::kServerPathBytes;
using qln::LanguageFilePath;
using qln::ReadLanguageNumber;
using qln::ReadLaunchBarServerPath;

inline int LoadLanguage(CXUIEngine& engine, unsigned lcid, const wchar_t* fileName = kHostLanguageFile,
                        HKEY registryRoot = HKEY_CLASSES_ROOT) {
    return LoadLaunchBarLanguage(engine, lcid, fileName, registryRoot);
}

}  // namespace qlnhost
