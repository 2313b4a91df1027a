// What the components manager deletes and walks below the program folder of a portable
// copy. That folder is the user's to write while the manager runs elevated: a link placed
// in it must never carry a deletion or a write elsewhere, so links are removed or refused,
// never followed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>


// What the folder holds, "." and ".." left out, read whole before the caller changes any
// of it. False when the folder cannot be listed.
bool ListFolder(const std::wstring& folder, std::vector<WIN32_FIND_DATAW>* entries);

// True when no folder that exists on the way from below `base` down to `path` (`path`
// included) is a link (junction or symbolic link). `path` lies below `base`.
bool IsFreeOfLinks(const std::wstring& base, const std::wstring& path);

// Deletes what the folder holds, except the folders named in `kept` (full paths without a
// trailing '\') and the folders on the way to them, then the folder itself when nothing of
// `kept` lies in it. A folder that is itself in `kept` is left whole. Read-only files go
// too; a link is removed as a link. True when everything that was to go is gone.
bool DeleteFolderAround(const std::wstring& folder, const std::vector<std::wstring>& kept);
