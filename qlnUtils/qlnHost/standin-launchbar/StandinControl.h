// How tests steer the stand-in launch bar and read what it saw. The band answers
// IOleCommandTarget::Exec on this command group; QLN_STANDIN_FLAGS in the environment
// (a number) sets the behaviour flags of every band the process creates.
#pragma once

#include <windows.h>

namespace standin {

// {5A0C7E51-3F2B-4B8E-9C1D-2E6F7A8B9C0D}
constexpr GUID kTestGroup = {0x5A0C7E51, 0x3F2B, 0x4B8E, {0x9C, 0x1D, 0x2E, 0x6F, 0x7A, 0x8B, 0x9C, 0x0D}};

enum Command : DWORD {
    kSetFlags = 1,    // in: VT_I4 flags
    kGetCallLog = 2,  // out: VT_BSTR, the host's calls separated by ","
    kGetModule = 3,   // out: VT_BSTR, the full path of the DLL the band came from
    kGetState = 4,    // out: VT_BSTR, the state text the band would save
    kClickButton = 5, // in: VT_I4 button index; as a user's click
};

enum Flags : LONG {
    kVetoAutoHide = 0x1,  // reports command 7 of the status group with flags set
    kNeverDirty = 0x2,    // IsDirty always S_FALSE
    kFailSave = 0x4,      // IPersistStream::Save fails
};

constexpr wchar_t kFlagsVariable[] = L"QLN_STANDIN_FLAGS";

}  // namespace standin
