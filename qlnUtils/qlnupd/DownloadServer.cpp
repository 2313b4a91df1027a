/*
 * Picks the address the components manager downloads from: the built-in server unless the program
 * folder's ini file names an acceptable one. DownloadServerAddress reads the file and
 * ChooseDownloadServer checks it. An address passes only with an https scheme, or an http scheme
 * and a loopback host, plus a non-empty host, no user name and an optional all-digit port.
 */
#include "DownloadServer.h"

#include <windows.h>
#include <shlwapi.h>

const wchar_t kDefaultDownloadServer[] = L"https://download.halvorn.com";
const wchar_t kDownloadServerFile[] = L"qlnupd-server.ini";

namespace {

bool IsLoopbackHost(const std::wstring& host) {
    return host == L"127.0.0.1" || host == L"[::1]";
}

// "host[:port][/path]" after the scheme: a host, digits after a colon, no user name.
bool SplitAuthority(const std::wstring& rest, std::wstring* host) {
    // The authority ends at the first '/', '?' or '#': "host:8443/x" gives "host:8443".
    const std::wstring authority = rest.substr(0, rest.find_first_of(L"/?#"));
    if (authority.find(L'@') != std::wstring::npos) return false;
    // In "[::1]:8080" the last colon follows ']', giving host "[::1]" and port "8080"; in "[::1]"
    // it precedes ']', so there is no port.
    size_t colon = authority.rfind(L':');
    // The colons of an IPv6 address sit inside its brackets.
    if (colon != std::wstring::npos && authority.find(L']') != std::wstring::npos && colon < authority.find(L']'))
        colon = std::wstring::npos;
    *host = authority.substr(0, colon);
    if (host->empty()) return false;
    if (colon == std::wstring::npos) return true;
    const std::wstring port = authority.substr(colon + 1);
    return !port.empty() && port.size() <= 5 && port.find_first_not_of(L"0123456789") == std::wstring::npos;
}

}  // namespace

std::wstring ChooseDownloadServer(const wchar_t* overrideAddress) {
    if (!overrideAddress) return kDefaultDownloadServer;
    std::wstring address = overrideAddress;
    while (!address.empty() && address.back() == L'/') address.pop_back();
    const bool secure = StrCmpNIW(address.c_str(), L"https://", 8) == 0;
    const bool plain = StrCmpNIW(address.c_str(), L"http://", 7) == 0;
    std::wstring host;
    if (!(secure || plain) || !SplitAuthority(address.substr(secure ? 8 : 7), &host)) return kDefaultDownloadServer;
    if (plain && !IsLoopbackHost(host)) return kDefaultDownloadServer;
    return address;
}

std::wstring DownloadServerAddress(const std::wstring& programFolder) {
    // An empty folder reads no file.
    if (programFolder.empty()) return kDefaultDownloadServer;
    const std::wstring file = programFolder + kDownloadServerFile;
    wchar_t value[512] = {};
    const DWORD length = GetPrivateProfileStringW(L"Server", L"Address", L"", value, ARRAYSIZE(value), file.c_str());
    // ARRAYSIZE - 1: cut to the buffer, so not used.
    return ChooseDownloadServer(length > 0 && length < ARRAYSIZE(value) - 1 ? value : nullptr);
}
