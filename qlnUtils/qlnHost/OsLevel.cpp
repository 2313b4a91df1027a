/*
 * Reduces version tests to one OsLevel number. OsLevelFrom asks a VersionAtLeast callback, from
 * the newest known version down, and returns the first level it accepts. HostOsLevel does this
 * with VerifyVersionInfoW on the first call and keeps the result in a function-local static.
 */
#include "OsLevel.h"

namespace qlnhost {

namespace {

// VerifyVersionInfoW compares major, minor and service pack as one ordered triple when
// all three carry VER_GREATER_EQUAL, so 6.2 counts as "at least 6.1 SP0".
bool SystemVersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor, void*) {
    OSVERSIONINFOEXW wanted = {};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    wanted.wServicePackMajor = servicePackMajor;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) != FALSE;
}

}  // namespace

int OsLevelFrom(VersionAtLeast atLeast, void* context) {
    struct Step {
        DWORD major;
        DWORD minor;
        int level;
    };
    // The table is ordered newest first. On version 6.1 the 10.0 and 6.2 tests fail and 6.1
    // passes, giving kOsLevel61. The service pack asked for is 0 in every step.
    static const Step kSteps[] = {
        {10, 0, kOsLevel100}, {6, 2, kOsLevel62}, {6, 1, kOsLevel61}, {6, 0, kOsLevel60}, {5, 1, kOsLevel51},
    };
    for (const Step& step : kSteps) {
        if (atLeast(step.major, step.minor, 0, context)) return step.level;
    }
    return kOsLevelOlder;
}

int HostOsLevel() {
    static const int level = OsLevelFrom(SystemVersionAtLeast, nullptr);
    return level;
}

}  // namespace qlnhost
