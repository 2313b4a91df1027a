// Component version numbers a.b.c.d, kept as the two 32-bit words of a Windows
// file-version record: high = a << 16 | b, low = c << 16 | d.
#pragma once

#include <cstdint>
#include <string>

struct VersionNumber {
    uint32_t high = 0;
    uint32_t low = 0;
};

// Reads up to four runs of decimal digits, each followed by one separator character of
// any kind. Parsing stops at the end of the text; missing parts are 0, so "1.2.3" is
// 1.2.3.0. Each part keeps only its low 16 bits. Null text gives 0.0.0.0.
VersionNumber ParseVersion(const wchar_t* text);

// The file version of a file's version resource; 0.0.0.0 when it has none.
VersionNumber FileVersion(const wchar_t* path);

// Writes the parts up to the last non-zero one, at least two of them; all zero gives
// "0.0.0.0". Every text written here parses back to the same version.
std::wstring FormatVersion(uint32_t high, uint32_t low);
inline std::wstring FormatVersion(VersionNumber version) { return FormatVersion(version.high, version.low); }

// High words first, then low words, both unsigned. Negative, zero or positive.
int CompareVersions(VersionNumber left, VersionNumber right);

inline bool operator==(VersionNumber left, VersionNumber right) { return CompareVersions(left, right) == 0; }
inline bool operator!=(VersionNumber left, VersionNumber right) { return CompareVersions(left, right) != 0; }
inline bool operator<(VersionNumber left, VersionNumber right) { return CompareVersions(left, right) < 0; }
inline bool operator>(VersionNumber left, VersionNumber right) { return CompareVersions(left, right) > 0; }
