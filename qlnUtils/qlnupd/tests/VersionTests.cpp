#include "Version.h"

#include <gtest/gtest.h>

#include "qlntest.h"

namespace {

VersionNumber Make(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    VersionNumber version;
    version.high = a << 16 | b;
    version.low = c << 16 | d;
    return version;
}

std::wstring BesideTestProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

TEST(Version, ParsesText) {
    struct Case {
        const wchar_t* text;
        VersionNumber expected;
    } cases[] = {
        {L"1.2.3.4", Make(1, 2, 3, 4)},
        {L"2.10.0.0", Make(2, 10, 0, 0)},
        {L"1.2.3", Make(1, 2, 3, 0)},  // missing parts are 0
        {L"5", Make(5, 0, 0, 0)},
        {L"", Make(0, 0, 0, 0)},
        {L"1,2-3 4", Make(1, 2, 3, 4)},          // any one character separates
        {L"1..3.4", Make(1, 0, 3, 4)},           // an empty part is 0
        {L"65536.65537.70000.1", Make(0, 1, 4464, 1)},  // low 16 bits only
        {L"1.2.3.4.5", Make(1, 2, 3, 4)},       // a fifth part is ignored
        // Runs of any length keep the low 16 bits of their number.
        {L"4294967297.123456789012345678901234567890.1.1", Make(1, 2770, 1, 1)},
        {L"1.2.3.4 beta", Make(1, 2, 3, 4)},
        {L"v1.2", Make(0, 1, 2, 0)},             // "v" is a separator after an empty part
    };
    for (const Case& c : cases) {
        const VersionNumber parsed = ParseVersion(c.text);
        EXPECT_EQ(c.expected.high, parsed.high) << c.text;
        EXPECT_EQ(c.expected.low, parsed.low) << c.text;
    }
    EXPECT_EQ(Make(0, 0, 0, 0), ParseVersion(nullptr));
    EXPECT_EQ(0x00010002u, ParseVersion(L"1.2.3.4").high);
    EXPECT_EQ(0x00030004u, ParseVersion(L"1.2.3.4").low);
}

TEST(Version, FormatsUpToLastNonZeroPartWithAtLeastTwo) {
    struct Case {
        VersionNumber version;
        const wchar_t* expected;
    } cases[] = {
        {Make(5, 0, 0, 0), L"5.0"},
        {Make(1, 2, 3, 0), L"1.2.3"},
        {Make(1, 2, 3, 4), L"1.2.3.4"},
        {Make(0, 0, 0, 0), L"0.0.0.0"},
        {Make(2, 10, 0, 0), L"2.10"},
        {Make(0, 0, 0, 1), L"0.0.0.1"},
        {Make(0, 1, 0, 0), L"0.1"},
        {Make(65535, 65535, 65535, 65535), L"65535.65535.65535.65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, FormatVersion(c.version));
}

TEST(Version, EveryFormattedFormParsesBack) {
    // Each part zero or not, in every combination, with small and largest values.
    for (uint32_t value : {1u, 7u, 65535u}) {
        for (int mask = 0; mask < 16; ++mask) {
            const VersionNumber version = Make(mask & 8 ? value : 0, mask & 4 ? value : 0,
                                               mask & 2 ? value : 0, mask & 1 ? value : 0);
            const std::wstring text = FormatVersion(version);
            EXPECT_EQ(version, ParseVersion(text.c_str())) << text;
        }
    }
}

TEST(Version, ComparesHighThenLowWordsUnsigned) {
    struct Case {
        const wchar_t* older;
        const wchar_t* newer;
    } cases[] = {
        {L"1.9.0.0", L"1.10.0.0"},
        {L"2.0.0.0", L"10.0.0.0"},
        {L"1.0.0.0", L"65535.0.0.0"},      // top bit of the high word set
        {L"1.0.1.0", L"1.0.65535.0"},      // top bit of the low word set
        {L"1.2.65535.65535", L"1.3.0.0"},  // the high word decides first
        {L"1.2.3.4", L"1.2.3.5"},
    };
    for (const Case& c : cases) {
        const VersionNumber older = ParseVersion(c.older), newer = ParseVersion(c.newer);
        EXPECT_LT(CompareVersions(older, newer), 0) << c.older << L" < " << c.newer;
        EXPECT_GT(CompareVersions(newer, older), 0) << c.newer << L" > " << c.older;
    }
    EXPECT_EQ(0, CompareVersions(ParseVersion(L"1.2"), ParseVersion(L"1.2.0.0")));
}

TEST(Version, ReadsFileVersionOfVersionResource) {
    // The DLL's product version is 9.8.7.6: only the file version may come back.
    EXPECT_EQ(L"2.10.0.65535", FormatVersion(FileVersion(BesideTestProgram(VERSIONED_DLL_NAME).c_str())));

    qlntest::TempDir dir(L"qlnupd-version");
    ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"plain.txt"), "not a program"));
    for (const std::wstring& path : {BesideTestProgram(UNVERSIONED_DLL_NAME), dir.File(L"plain.txt"),
                                     dir.File(L"missing.dll")}) {
        const VersionNumber version = FileVersion(path.c_str());
        EXPECT_EQ(0u, version.high) << path;
        EXPECT_EQ(0u, version.low) << path;
    }
}

}  // namespace
