// The Windows generation the host chooses glass, layered drawing, themes and animations
// by, as one small number found once per process.
#pragma once

#include <windows.h>

namespace qlnhost {

enum OsLevel : int {
    kOsLevelOlder = 0,  // older than 5.1
    kOsLevel51 = 1,
    kOsLevel60 = 2,
    kOsLevel61 = 3,
    kOsLevel62 = 4,
    kOsLevel100 = 5,
};

// Answers whether the running system is at least major.minor with that service pack.
using VersionAtLeast = bool (*)(DWORD major, DWORD minor, WORD servicePackMajor, void* context);

// The level from a version test: the highest known version the test accepts.
int OsLevelFrom(VersionAtLeast atLeast, void* context);

// The level of the running system through VerifyVersionInfoW. Found on the first call and
// kept, so every part of the host sees the same value.
int HostOsLevel();

}  // namespace qlnhost
