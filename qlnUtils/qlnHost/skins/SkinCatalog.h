// Installed toolbar-host skins: folders under the all-users skins folder beside the
// program and the user's skins folder in the profile, each with a catalogue entry
// "qlnhost-skin.ini". A toolbar names its skin by a reference whose prefix stands for
// the place, so it stays valid when the program folder or the profile moves.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qlnhost {

constexpr wchar_t kSkinEntryName[] = L"qlnhost-skin.ini";
constexpr wchar_t kAllUsersSkinPrefix[] = L"{all users}\\";
constexpr wchar_t kUserSkinPrefix[] = L"{user}\\";

struct SkinCatalog {
    wchar_t name[256];
    wchar_t reference[MAX_PATH];
    wchar_t authorName[256];
    wchar_t authorUrl[256];
    wchar_t authorEmail[256];
};

// The two skins folders, each with a trailing backslash (empty when unknown).
struct SkinFolders {
    std::wstring allUsers;
    std::wstring user;
};

// "qlnhost-skins\" beside the program, "skins\qlnhost\" in the profile folder.
SkinFolders SkinFoldersOf(const std::wstring& programFolder, const std::wstring& profileFolder);

// Appends one record per folder directly under `folder` (ending in a backslash) whose
// entry names the skin, in the order the file system lists them. A folder whose entry
// or reference would not fit a path is left out.
void ScanSkins(const std::wstring& folder, std::vector<SkinCatalog>* catalog, const wchar_t* prefix);

// Both places, all users first.
std::vector<SkinCatalog> ScanInstalledSkins(const SkinFolders& folders);

// The path of a reference for the skin loader: a known prefix (any case) is replaced by
// its folder, anything else is taken as a path. Empty when the result would not fit a
// path or the prefix's folder is unknown.
std::wstring ResolveSkinReference(const wchar_t* reference, const SkinFolders& folders);

}  // namespace qlnhost
