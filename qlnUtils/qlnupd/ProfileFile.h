// Changing values of a profile (ini) file with one write of the whole file. The profile
// functions rewrite the file in place for every value they set, so a run ended in the
// middle, or a failed write, can leave it empty or with only some of the values.
#pragma once

#include <string>
#include <vector>

struct ProfileValue {
    const wchar_t* section;
    std::wstring key;
    std::wstring value;
};

// Sets the values as WritePrivateProfileString would, in order (a later value of the same
// key wins), and writes the file whole through the replacing write, which leaves either
// the old file or the new one. The file stays as the profile functions read and write it:
// its encoding (ANSI, or UTF-8 or UTF-16 with their byte order marks) and every line but
// the changed ones are kept; a missing file is made as an ANSI one. False, the file then
// unchanged, when it exists but cannot be read (another program holds it) or the write
// fails. Without values nothing is read or written.
bool WriteProfileValues(const std::wstring& path, const std::vector<ProfileValue>& values);
