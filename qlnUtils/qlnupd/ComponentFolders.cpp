/*
 * Lists folders and deletes folder trees without ever following a link. ListFolder reads a
 * folder's whole listing before anything in it changes. DeleteFolderAround walks that listing and
 * recurses only into real subfolders. It clears read-only before deleting a file, removes a link
 * as a link, and spares each path in kept along with the folders leading to it. IsFreeOfLinks
 * checks every existing step from base down to path for a reparse point.
 */
#include "ComponentFolders.h"

#include <windows.h>

#include "FileNames.h"
#include "Handles.h"

bool ListFolder(const std::wstring& folder, std::vector<WIN32_FIND_DATAW>* entries) {
    entries->clear();
    WIN32_FIND_DATAW found;
    // On failure the handle tests false, so an unlistable folder returns false.
    qln::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return false;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) entries->push_back(found);
    } while (FindNextFileW(find.get(), &found));
    return true;
}

bool IsFreeOfLinks(const std::wstring& base, const std::wstring& path) {
    size_t start = base.size();
    // Skips the separator after base. For base "C:\p" and path "C:\p\a\b", start is 5, so "C:\p\a"
    // and then "C:\p\a\b" are checked.
    if (start > 0 && base[start - 1] != L'\\') ++start;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        const DWORD attributes = GetFileAttributesW(path.substr(0, end).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // nothing further exists
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
        start = end + 1;
    }
    return true;
}

bool DeleteFolderAround(const std::wstring& folder, const std::vector<std::wstring>& kept) {
    bool keepsSome = false;
    for (const std::wstring& path : kept) {
        // A kept folder stays whole, so it counts as done.
        if (qln::SameIgnoringCase(path, folder)) return true;
        if (qln::IsBelowFolder(folder, path)) keepsSome = true;
    }
    std::vector<WIN32_FIND_DATAW> entries;
    if (!ListFolder(folder, &entries)) return false;

    bool done = true;
    for (const WIN32_FIND_DATAW& entry : entries) {
        const std::wstring path = folder + L"\\" + entry.cFileName;
        const DWORD attributes = entry.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (attributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            // The delete comes before "&& done", so every entry is still tried after an earlier
            // failure.
            done = DeleteFileW(path.c_str()) && done;
        } else if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            done = DeleteFolderAround(path, kept) && done;
        } else {
            // A kept folder reached through a link keeps the link.
            bool leadsToKept = false;
            for (const std::wstring& keptPath : kept)
                leadsToKept = leadsToKept || qln::SameIgnoringCase(keptPath, path) || qln::IsBelowFolder(path, keptPath);
            if (!leadsToKept) done = RemoveDirectoryW(path.c_str()) && done;
        }
    }
    // A folder that holds something kept must stay, so only its contents' result is returned.
    if (keepsSome) return done;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return RemoveDirectoryW(folder.c_str()) && done;
}
