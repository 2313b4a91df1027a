// Skins are unpacked into a staging folder beside their final place and moved there only
// when complete, so an install cut short never leaves a half skin under a skin's name. A
// staging folder is no skin: every list of installed skins passes it over.
#pragma once

#include <windows.h>

#include <cwchar>

namespace qln {

// "<prefix><installer's process id>-<its start time>-<number>"; the skins installer makes a
// skin's folder name never start so.
constexpr wchar_t kSkinStagingPrefix[] = L"~qlnskin-staging-";

// Case ignored, as the file system compares names.
inline bool IsSkinStagingFolder(const wchar_t* name) {
    return name && _wcsnicmp(name, kSkinStagingPrefix, wcslen(kSkinStagingPrefix)) == 0;
}

}  // namespace qln
