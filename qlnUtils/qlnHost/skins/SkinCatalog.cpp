/*
 * Finds installed skins and turns a toolbar's skin reference back into a path. SkinFoldersOf
 * derives the two skin folders; ScanInstalledSkins runs ScanSkins over each, and ScanSkins reads
 * every subfolder's catalogue entry through the profile-string API into a fixed-size SkinCatalog
 * record. Each record's reference is the same tail as the entry path with the folder swapped for
 * its prefix. ResolveSkinReference swaps the prefix back, so a scanned reference resolves to the
 * entry it came from. Paths that would reach MAX_PATH are dropped rather than cut short.
 */
#include "SkinCatalog.h"

#include <cwchar>

#include "Handles.h"
#include "SkinStaging.h"

namespace qlnhost {

namespace {

// Copies at most the buffer's characters less one; true when the whole text fitted.
template <size_t N>
bool CopyField(wchar_t (&field)[N], const std::wstring& text) {
    // Room is needed for the terminator too: with N of 256, 255 characters fit and 256 do not. On
    // failure the field keeps what it held, which in a zero-initialised record is empty text.
    if (text.size() >= N) return false;
    wmemcpy(field, text.c_str(), text.size() + 1);
    return true;
}

std::wstring EntryValue(const std::wstring& entry, const wchar_t* key) {
    wchar_t value[256] = {};
    // The section is always "general"; a missing key or file gives the empty default, and longer
    // values come back truncated to the 255 characters the buffer holds.
    GetPrivateProfileStringW(L"general", key, L"", value, 256, entry.c_str());
    return value;
}

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix) {
    // Only the prefix's length is compared, ignoring case, so "{USER}\Blue\..." matches
    // kUserSkinPrefix.
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

}  // namespace

SkinFolders SkinFoldersOf(const std::wstring& programFolder, const std::wstring& profileFolder) {
    SkinFolders folders;
    if (!programFolder.empty()) folders.allUsers = programFolder + L"qlnhost-skins\\";
    if (!profileFolder.empty()) folders.user = profileFolder + L"skins\\qlnhost\\";
    return folders;
}

void ScanSkins(const std::wstring& folder, std::vector<SkinCatalog>* catalog, const wchar_t* prefix) {
    if (!catalog || !prefix || folder.empty()) return;
    const std::wstring pattern = folder + L"*";
    if (pattern.size() >= MAX_PATH) return;
    WIN32_FIND_DATAW found = {};
    qln::UniqueFind find(FindFirstFileW(pattern.c_str(), &found));
    if (!find) return;
    do {
        // Only subfolders can be skins; loose files in the folder are skipped.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        // A skin the installer is still unpacking, or one whose install was cut short.
        if (qln::IsSkinStagingFolder(found.cFileName)) continue;
        // Sharing the tail makes entry and reference differ only in folder against prefix, which
        // is exactly what ResolveSkinReference reverses.
        const std::wstring tail = std::wstring(found.cFileName) + L"\\" + kSkinEntryName;
        const std::wstring entry = folder + tail;
        const std::wstring reference = prefix + tail;
        // Cut short, either would name another file.
        if (entry.size() >= MAX_PATH || reference.size() >= MAX_PATH) continue;
        const std::wstring name = EntryValue(entry, L"SkinName");
        // A folder whose entry has no SkinName, or has no entry at all, is not listed.
        if (name.empty()) continue;
        SkinCatalog record = {};
        // The results can be ignored here: the name is bounded by EntryValue's buffer and the
        // reference was length-checked above.
        CopyField(record.name, name);
        CopyField(record.reference, reference);
        CopyField(record.authorName, EntryValue(entry, L"AuthorName"));
        CopyField(record.authorUrl, EntryValue(entry, L"AuthorURL"));
        CopyField(record.authorEmail, EntryValue(entry, L"AuthorEmail"));
        catalog->push_back(record);
    } while (FindNextFileW(find.get(), &found));
}

std::vector<SkinCatalog> ScanInstalledSkins(const SkinFolders& folders) {
    std::vector<SkinCatalog> catalog;
    ScanSkins(folders.allUsers, &catalog, kAllUsersSkinPrefix);
    ScanSkins(folders.user, &catalog, kUserSkinPrefix);
    return catalog;
}

std::wstring ResolveSkinReference(const wchar_t* reference, const SkinFolders& folders) {
    if (!reference || !*reference) return std::wstring();
    std::wstring path;
    if (StartsWithNoCase(reference, kAllUsersSkinPrefix)) {
        if (folders.allUsers.empty()) return std::wstring();
        // Example: "{user}\Blue\qlnhost-skin.ini" with user folder "D:\Prof\skins\qlnhost\" gives
        // "D:\Prof\skins\qlnhost\Blue\qlnhost-skin.ini".
        path = folders.allUsers + (reference + wcslen(kAllUsersSkinPrefix));
    } else if (StartsWithNoCase(reference, kUserSkinPrefix)) {
        if (folders.user.empty()) return std::wstring();
        path = folders.user + (reference + wcslen(kUserSkinPrefix));
    } else {
        path = reference;
    }
    return path.size() < MAX_PATH ? path : std::wstring();
}

}  // namespace qlnhost
