/*
 * Tests the helpers that turn skin names into folder names and free paths. SanitiseName and
 * SkinFolderName make a name one plain, bounded path component. MakeUniquePath and CUniquePaths
 * add " (n)" before any extension until a taken-rule, the disk by default, reports the path free.
 * CUniquePaths also remembers the names it has handed out. CTArray is checked to keep its count
 * when its reallocator fails.
 */
#include "SkinNames.h"

#include "FileNames.h"
#include "TArray.h"
#include "qlntest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SkinNames, SanitiseReplacesSeparatorsAndWildcards) {
    wchar_t text[] = L"My:Skin\\a/b*c?d\"e<f>g|h";
    // Each of the nine separator and wildcard characters becomes '_' one for one, so the returned
    // 23 is also the original length.
    EXPECT_EQ(23, SanitiseName(text));
    EXPECT_STREQ(L"My_Skin_a_b_c_d_e_f_g_h", text);
}

TEST(SkinNames, FolderNamesAreAlwaysPlainAndBounded) {
    struct Case {
        std::wstring name;
        std::wstring folder;
    } cases[] = {
        {L"Blue", L"Blue"},
        {L"My:Skin", L"My_Skin"},
        {L".", L"_"},
        {L"..", L"__"},
        {L"", L"_"},
        {L"a. ", L"a__"},
        {L"CON", L"_CON"},
        {L"nul.txt", L"_nul.txt"},
        {L"com1", L"_com1"},
        {L"~QLNSKIN-staging-1-2-3", L"_~QLNSKIN-staging-1-2-3"},  // never taken for a staging folder
        {L"../../evil", L".._.._evil"},
        {L"tab\there", L"tab_here"},
        {std::wstring(255, L'x'), std::wstring(64, L'x')},
        {std::wstring(63, L'x') + L"\U0001F600", std::wstring(63, L'x')},  // a pair is never cut in two
        {std::wstring(63, L'x') + L". y", std::wstring(63, L'x') + L"_"},  // cut, then the dot
        {L"\u041f\u0440\u0438\u0432\u0435\u0442", L"\u041f\u0440\u0438\u0432\u0435\u0442"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        // The bound of 64 counts UTF-16 units, so 255 'x' become 64. A surrogate pair that would
        // end at unit 65 is dropped whole rather than split.
        const std::wstring folder = SkinFolderName(c.name, 64);
        EXPECT_EQ(c.folder, folder);
        // Whatever goes in, the result must pass qln::IsPlainFileName: no separators, no reserved
        // device name, no trailing dot or space, never empty.
        EXPECT_TRUE(qln::IsPlainFileName(folder));
    }
}

TEST(SkinNames, UniquePathCountsUpPastWhatIsTaken) {
    qlntest::TempDir dir(L"unique");
    std::wstring path = dir.File(L"My_Skin");
    EXPECT_TRUE(MakeUniquePath(&path));
    // A path the disk does not hold is returned unchanged. Once it exists, " (1)" is added.
    EXPECT_EQ(dir.File(L"My_Skin"), path);  // free: unchanged
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    ASSERT_TRUE(MakeUniquePath(&path));
    EXPECT_EQ(dir.File(L"My_Skin (1)"), path);
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    path = dir.File(L"My_Skin");
    ASSERT_TRUE(MakeUniquePath(&path));
    // Starting over from the bare name skips the taken "My_Skin (1)" and lands on "(2)".
    EXPECT_EQ(dir.File(L"My_Skin (2)"), path);

    // The extension stays last; a custom rule counts too.
    std::wstring file = L"C:\\x\\skin.v2";
    // The rule returns true for a taken path. Here "(1)" and "(2)" are taken and "(3)" is free,
    // and the counter goes before ".v2".
    ASSERT_TRUE(MakeUniquePath(&file, [](const std::wstring& p) { return p != L"C:\\x\\skin (3).v2"; }));
    EXPECT_EQ(L"C:\\x\\skin (3).v2", file);
    std::wstring full = L"C:\\" + std::wstring(MAX_PATH - 6, L'n');
    // The path is MAX_PATH - 3 units long and every name counts as taken. Any " (n)" would push it
    // to MAX_PATH + 1 or more, so the call returns false instead of counting on.
    EXPECT_FALSE(MakeUniquePath(&full, [](const std::wstring&) { return true; }));
}

std::wstring Lower(std::wstring text) {
    // Lowers the copy in place so that lookups in the lower-case set ignore case, as the file
    // system does.
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Alike names are handed out as MakeUniquePath names them against the disk and the names
// given before, each probing the disk about once rather than once per earlier alike name.
TEST(SkinNames, UniquePathsGoOnFromTheLastSuffixGiven) {
    const std::set<std::wstring> disk = {L"c:\\s\\blue", L"c:\\s\\blue (2)", L"c:\\s\\a.b"};
    int probes = 0;
    CUniquePaths names([&](const std::wstring& path) {
        ++probes;
        return disk.count(Lower(path)) != 0;
    });
    // Worked through: Blue is on disk, giving "(1)". The next Blue finds "(1)" given and "(2)" on
    // disk, so it gets "(3)". BLUE matches case-insensitively and gets "(4)". A name already
    // given, such as "Blue (1)" or the second Red, is counted on like a taken one.
    const std::pair<const wchar_t*, const wchar_t*> claims[] = {
        {L"Blue", L"Blue (1)"},         {L"Blue", L"Blue (3)"}, {L"BLUE", L"BLUE (4)"},
        {L"Blue (1)", L"Blue (1) (1)"}, {L"Red", L"Red"},       {L"a.b", L"a (1).b"},
        {L"a.b", L"a (2).b"},           {L"Red", L"Red (1)"},
    };
    for (const auto& claim : claims) {
        std::wstring path = std::wstring(L"C:\\s\\") + claim.first;
        ASSERT_TRUE(names.Claim(&path));
        EXPECT_EQ(std::wstring(L"C:\\s\\") + claim.second, path);
    }

    const int kAlike = 2000;
    probes = 0;
    for (int i = 0; i < kAlike; ++i) {
        std::wstring path = L"C:\\s\\Twin";
        ASSERT_TRUE(names.Claim(&path));
        ASSERT_EQ(i ? L"C:\\s\\Twin (" + std::to_wstring(i) + L")" : std::wstring(L"C:\\s\\Twin"), path);
    }
    // At most two probes per claim on average. Rescanning from "(1)" every time would take about
    // two million probes for 2000 names.
    EXPECT_LE(probes, 2 * kAlike);
}

// Fails every allocation, so the array's first growth cannot succeed.
void* FailingRealloc(void*, size_t) { return nullptr; }

TEST(SkinArray, AFailedGrowthKeepsTheElements) {
    CTArray<int> grows;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(grows.Add(i * 10));
    EXPECT_EQ(5, grows.GetCount());
    EXPECT_EQ(40, grows[4]);
    grows.Clear();
    EXPECT_EQ(0, grows.GetCount());

    CTArray<int> full(FailingRealloc);
    EXPECT_FALSE(full.Add(1));
    // A failed Add returns false and leaves the count where it was.
    EXPECT_EQ(0, full.GetCount());
}

}  // namespace
