// Address of the maker's download server.
//
// The built-in address is kDefaultDownloadServer. The environment variable QLNUPD_SERVER
// points the components manager at another server: any "https://" address (a mirror), or
// a plain "http://" one on this machine's loopback address only ("http://127.0.0.1:8080",
// the tests' stand-in). The setups it downloads run as administrator, so a plain address
// elsewhere, an address carrying a user name or anything else is ignored.
#pragma once

#include <string>

extern const wchar_t kDefaultDownloadServer[];

// Scheme, host and optional port, without a trailing '/'.
std::wstring DownloadServerAddress();

// The URL of a path on the download server ("/install/update.xml").
std::wstring DownloadServerUrl(const std::wstring& path);

// The rule behind DownloadServerAddress, for a given override (may be null or empty).
std::wstring ChooseDownloadServer(const wchar_t* overrideAddress);
