// Which files the settings cleaner removes: the launch bar's settings and plug-in files,
// chosen by name and, for "setup.ini", by content.
#pragma once

#include <windows.h>

// The user's choices, in the order the dialog keeps them.
struct ClearOptions {
    bool virtualFolders = true;   // "namespace.fld"
    bool plugins = false;         // "*.qlnplugin"
    bool settings22 = true;       // "qlndata"
    bool settings30 = true;       // "qlndata.xml"
    bool toolbarSettings = true;  // "setup.ini" of a toolbar
    bool listOnly = false;        // list the files, delete nothing
};

// True when the file (its bare name and its full path, for reading "setup.ini") is one
// that a ticked rule selects. Names are compared without case, ASCII letters only.
bool IsClearTarget(const wchar_t* fileName, const wchar_t* fullPath, const ClearOptions& options);

// True when an ini file belongs to a toolbar: [namespace] link is set, or else
// [settings] LockToolbar is.
bool IsToolbarSetupFile(const wchar_t* fullPath);

// Reads one value as GetPrivateProfileStringW does. The scan hands it "\\?\" paths, which
// Windows opens as written; Wine drops a folder's last dot or blank even there, so tests
// stand in for it. Null puts GetPrivateProfileStringW back.
using ProfileReader = DWORD(WINAPI*)(const wchar_t* section, const wchar_t* key, const wchar_t* fallback,
                                wchar_t* value, DWORD size, const wchar_t* path);
void SetProfileReader(ProfileReader reader);
