// Address of the maker's download server.
//
// The built-in address is kDefaultDownloadServer. The file "qlnupd-server.ini" beside the
// program (section [Server], value Address) points the components manager at another
// server: any "https://" address (a mirror), or a plain "http://" one on this machine's
// loopback address only ("http://127.0.0.1:8080", the tests' stand-in). The setups it
// downloads run as administrator, so the address comes only from the program's own folder,
// which is exactly as trusted as the program (whoever may write there may replace the
// program), never from the environment or the user's registry, which any process of the
// user can set; a plain address elsewhere, one carrying a user name or anything else is
// ignored.
#pragma once

#include <string>

extern const wchar_t kDefaultDownloadServer[];

// The override file's name in the program folder.
extern const wchar_t kDownloadServerFile[];

// Scheme, host and optional port, without a trailing '/', for the program in programFolder
// (with a trailing backslash).
std::wstring DownloadServerAddress(const std::wstring& programFolder);

// The rule behind DownloadServerAddress, for a given override (may be null or empty).
std::wstring ChooseDownloadServer(const wchar_t* overrideAddress);
