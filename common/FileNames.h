// Checks for names that come from outside (archive entries, registry values, skin names)
// before they become part of a path.
#pragma once

#include <cstddef>
#include <string>

namespace qln {

// True for a name Windows opens as a device wherever it stands: CON, PRN, AUX, NUL,
// COM1-9, LPT1-9 (and their superscript forms), CONIN$, CONOUT$, also with an
// extension or trailing spaces ("nul.txt", "con ").
bool IsDeviceName(const wchar_t* name, size_t length);

// True for one plain path component that names the same file on every Windows file
// system: not empty, not "." or "..", no separator, drive or stream colon, wildcard,
// quote, pipe or control character, no trailing dot or space (Windows drops them, so
// "a." would open "a"), and no device name.
bool IsPlainFileName(const wchar_t* name, size_t length);
inline bool IsPlainFileName(const std::wstring& name) { return IsPlainFileName(name.c_str(), name.size()); }

// A drive path ("C:\...") or a share ("\\server\..."); "\dir" and "dir" would depend on
// the current drive or folder.
bool IsFullPath(const std::wstring& path);

// Whole names equal with letter case ignored, as the file system (and the profile
// functions) compare them.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b);

// True when a path lies strictly below a folder: the folder's components begin the path's,
// compared without case as the file system does, and at least one more follows. The folder
// itself, with or without a closing separator, is NOT below it. '\' and '/' both separate.
// Nothing is resolved: both must be written in the same form (a "\\?\" path is never below
// a folder written without it, nor the other way round), and either side with a "." or ".."
// component, another one of dots and blanks only, or a doubled separator gives false.
bool IsBelowFolder(const std::wstring& folder, const std::wstring& path);

// True when every '\'-separated component of a relative path is a plain name.
bool IsPlainRelativePath(const std::wstring& path);

}  // namespace qln
