// Where a program finds itself, its portable marker and the launch bar's profile folder.
#pragma once

#include <windows.h>
#include <functional>
#include <string>

namespace qln {

// Folder of the module's file, with a trailing backslash; empty on failure.
std::wstring ModuleFolder(HMODULE module);

// Portable mode: a file or folder named "portable" beside the program.
bool IsPortableInstall(const std::wstring& programFolder);

// The profile folder, with a trailing backslash: "profile\" beside the program in
// portable mode, else "Velmor\Quillon\" in the roaming application data. Empty when
// the result would not fit a Windows path.
std::wstring ProfileFolder(bool portable, const std::wstring& programFolder);

// The folder and any missing parents; an existing folder is no error.
bool CreateFolderTree(const std::wstring& folder);

// Makes a folder that did not exist: the first of nameOf(1), nameOf(2)... (at most 100)
// that can be made. Its name, or empty when one of them fails for another reason than
// being there already, or all are there.
std::wstring CreateNewFolder(const std::function<std::wstring(int attempt)>& nameOf);

// The path of a file or folder with every link followed ("\\?\C:\..."), the same for
// every spelling of it (another drive letter leading there, a short name); empty when it
// cannot be opened.
std::wstring FinalPathOf(const wchar_t* path);
// The same for a file or folder already open.
std::wstring FinalPathOf(HANDLE file);

}  // namespace qln
