// Where the build put the programs the tests start, as Windows paths of the Wine prefix.
#pragma once

#include <windows.h>

#include <string>

#include "qlntest.h"

inline std::wstring BuildPath(const char* unixPath) { return qlntest::FromUnixPath(unixPath); }

#ifdef QLN_STANDIN_DLL
inline std::wstring StandinDllPath() { return BuildPath(QLN_STANDIN_DLL); }
inline std::wstring HostExePath() { return BuildPath(QLN_HOST_EXE); }

// Registers the stand-in band class and the launch bar's server key (idempotent).
inline bool RegisterStandin() {
    HMODULE dll = LoadLibraryW(StandinDllPath().c_str());
    if (!dll) return false;
    using Register = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<Register>(GetProcAddress(dll, "DllRegisterServer"));
    const bool ok = registerServer && SUCCEEDED(registerServer());
    FreeLibrary(dll);
    return ok;
}

// The host and the stand-in launch bar in a portable folder without a store.
inline bool MakePortableHost(const std::wstring& folder) {
    return CopyFileW(HostExePath().c_str(), (folder + L"\\qlnHost.exe").c_str(), FALSE) &&
           CopyFileW(StandinDllPath().c_str(), (folder + L"\\qln.dll").c_str(), FALSE) &&
           qlntest::WriteFileBytes(folder + L"\\portable", "");
}
inline bool MakePortableHost(const qlntest::TempDir& folder) { return MakePortableHost(folder.Path()); }
#endif
