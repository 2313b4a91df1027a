// Starting a program for the signed-in user from the components manager, which runs
// elevated: a program started plainly would inherit the administrator token, and so
// would every program a user starts from it. The user's own rights are those of the
// shell, whose process token is duplicated for the start when this process holds more.
#pragma once

#include <string>

// How elevated this process and the shell are. shellKnown is false when the shell's
// window, process or token could not be read.
struct ElevationFacts {
    bool selfElevated = false;
    bool shellKnown = false;
    bool shellElevated = false;
};

enum class UserStartWay {
    kPlain,       // this process's rights are the user's: CreateProcessW
    kShellToken,  // elevated above the shell: the shell's token
    kRefused,     // elevated, and the user's rights are unknown: not started
};

// Not elevated, or elevated as much as the shell (no split token, as with the prompt turned
// off or under Wine), a plain start gives the user's rights.
UserStartWay ChooseUserStartWay(const ElevationFacts& facts);

// The system's side, which tests replace (under Wine every process holds the same full
// administrator token, so the shell-token path cannot be told apart there).
class IUserStartSystem {
public:
    virtual ElevationFacts Facts() = 0;
    // Start the program detached, its folder current, and leave it running.
    virtual bool StartPlain(const std::wstring& program, const std::wstring& folder) = 0;
    virtual bool StartWithShellToken(const std::wstring& program, const std::wstring& folder) = 0;

protected:
    ~IUserStartSystem() = default;
};

IUserStartSystem& SystemUserStart();

// Starts the program with the signed-in user's rights, never with more; the way chosen goes
// into *way. False when it was refused or the start failed.
bool StartAsSignedInUser(const std::wstring& program, const std::wstring& folder, IUserStartSystem& system,
                         UserStartWay* way = nullptr);
