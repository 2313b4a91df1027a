#include "Standin.h"

std::wstring StandinDir() {
    wchar_t unixPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"QLN_STANDIN_DIR", unixPath, MAX_PATH);
    // An unset variable, or one needing MAX_PATH characters or more, gives an empty string.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring path = L"Z:";
    for (const wchar_t* at = unixPath; *at; ++at) path += *at == L'/' ? L'\\' : *at;
    return path;
}

int StandinPort(const wchar_t* server) {
    return GetPrivateProfileIntW(L"ports", server, 0, (StandinDir() + L"\\ports.ini").c_str());
}

std::wstring StandinUrl(const wchar_t* server, const std::wstring& path, const wchar_t* host) {
    const wchar_t* scheme = wcsncmp(server, L"https", 5) == 0 ? L"https" : L"http";
    return std::wstring(scheme) + L"://" + host + L":" + std::to_wstring(StandinPort(server)) + path;
}
