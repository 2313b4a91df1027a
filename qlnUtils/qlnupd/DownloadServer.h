// Address of the maker's download server.
//
// The built-in address is kDefaultDownloadServer. The environment variable QLNUPD_SERVER
// points the components manager at another server, e.g. "http://127.0.0.1:8080" for a
// local mirror or the tests' stand-in; it must start with "http://" or "https://",
// otherwise it is ignored.
#pragma once

#include <string>

extern const wchar_t kDefaultDownloadServer[];

// Scheme, host and optional port, without a trailing '/'.
std::wstring DownloadServerAddress();

// The URL of a path on the download server ("/install/update.xml").
std::wstring DownloadServerUrl(const std::wstring& path);

// The rule behind DownloadServerAddress, for a given override (may be null or empty).
std::wstring ChooseDownloadServer(const wchar_t* overrideAddress);
