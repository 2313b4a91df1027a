// The launch bar's language, which every program follows: the number from the launch
// bar's "options.xml" and the language files in the "langs" folder beside the launch
// bar's registered server.
#pragma once

#include <windows.h>
#include <string>

namespace qln {

constexpr wchar_t kOptionsFileName[] = L"options.xml";
// The default value of this key names the launch bar's server file.
constexpr wchar_t kLaunchBarServerKey[] = L"CLSID\\{FC712CA0-A945-11D4-A594-956F6349FC18}\\InprocServer32";
// Longest server path the key may hold, terminator included.
constexpr DWORD kServerPathBytes = 520;

// "LCID" of "qln" in the profile folder's "options.xml"; 0 when the file, the element or
// the value is missing.
unsigned ReadLanguageNumber(const std::wstring& profileFolder);

// The launch bar's server file from the default value of the server key under root.
// False when the key or the value is missing, is not text, or is longer than the
// 520 bytes the key may hold (a cut path would name some other folder).
bool ReadLaunchBarServerPath(std::wstring* serverPath, HKEY root = HKEY_CLASSES_ROOT);

// <folder of serverPath>\langs\<lcid>\<fileName>. False when serverPath is not a full
// path with a folder, when fileName is not a plain file name, or when the result would not
// fit a Windows path; nothing is ever built relative to the current folder.
bool LanguageFilePath(const std::wstring& serverPath, unsigned lcid, const wchar_t* fileName, std::wstring* path);

}  // namespace qln
