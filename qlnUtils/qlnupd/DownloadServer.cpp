#include "DownloadServer.h"

#include <windows.h>
#include <shlwapi.h>

const wchar_t kDefaultDownloadServer[] = L"https://download.halvorn.com";

std::wstring ChooseDownloadServer(const wchar_t* overrideAddress) {
    std::wstring address;
    if (overrideAddress && (StrCmpNIW(overrideAddress, L"http://", 7) == 0 ||
                            StrCmpNIW(overrideAddress, L"https://", 8) == 0))
        address = overrideAddress;
    while (!address.empty() && address.back() == L'/') address.pop_back();
    // The scheme alone ("https://") names no host.
    const size_t hostStart = address.find(L"://");
    if (hostStart == std::wstring::npos || hostStart + 3 >= address.size()) return kDefaultDownloadServer;
    return address;
}

std::wstring DownloadServerAddress() {
    wchar_t value[512];
    const DWORD length = GetEnvironmentVariableW(L"QLNUPD_SERVER", value, ARRAYSIZE(value));
    // Zero: not set; ARRAYSIZE or more: too long for the buffer, so not used.
    return ChooseDownloadServer(length > 0 && length < ARRAYSIZE(value) ? value : nullptr);
}

std::wstring DownloadServerUrl(const std::wstring& path) {
    std::wstring url = DownloadServerAddress();
    if (path.empty() || path[0] != L'/') url += L'/';
    return url + path;
}
