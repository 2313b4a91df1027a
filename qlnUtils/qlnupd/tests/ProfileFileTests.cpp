// Profile files changed with one whole write: the settings file's and hidden.ini's form
// kept for the profile functions, and hidden.ini never left with fewer marks.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentLists.h"
#include "Handles.h"
#include "ProfileFile.h"
#include "ProgramPaths.h"
#include "UpdaterTestSupport.h"
#include "WholeFile.h"
#include "qlntest.h"

namespace {

// Builds UTF-16 little-endian bytes behind the FF FE byte-order mark, low byte first for each code
// unit; for example, L"[" (0x005B) becomes the two bytes 5B 00.
std::string Utf16(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::wstring ProfileString(const std::wstring& file, const wchar_t* section, const std::wstring& key) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, key.c_str(), L"<none>", text, ARRAYSIZE(text), file.c_str());
    return text;
}

// Only the names from ReadTree are kept, so callers can check that nothing besides the target file
// was left in the folder.
std::vector<std::wstring> FileNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : qlntest::ReadTree(folder)) names.push_back(entry.first);
    return names;
}

// Each case writes its values with one WriteProfileValues call and checks the exact bytes
// afterwards. It then checks that GetPrivateProfileStringW reads the same value the writer meant.
TEST(ProfileFileTest, ValuesLandWhereTheProfileFunctionsLookAndTheRestIsKept) {
    qlntest::TempDir dir(L"profile");
    const std::wstring path = dir.File(L"file.ini");
    const struct {
        const char* name;
        bool exists;
        std::string before;
        std::vector<ProfileValue> values;
        std::string after;
    } cases[] = {
        {"a missing file is made as an ANSI one", false, "", {{L"favorites", L"{A}", L"0"}},
         "[favorites]\r\n{A}=0\r\n"},
        {"keys and sections in any case, lines of other sections, comments and blank lines kept", true,
         "; note\n[other]\nx=1\n\n[Favorites]\n {a} = 1\nkeep=2\n\n[last]\ny=3",
         {{L"favorites", L"{A}", L"0"}, {L"favorites", L"new", L"1"}, {L"last", L"z", L"4"}},
         "; note\r\n[other]\r\nx=1\r\n\r\n[Favorites]\r\n{a}=0\r\nkeep=2\r\nnew=1\r\n\r\n[last]\r\ny=3\r\nz=4\r\n"},
        {"the first of two sections and of two keys is the one changed", true,
         "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n", {{L"s", L"k", L"9"}}, "[s]\r\nk=9\r\nk=2\r\n[s]\r\nk=3\r\n"},
        {"a later value of a key wins; a missing section goes at the end", true, "[a]\r\nx=1\r\n",
         {{L"b", L"k", L"1"}, {L"b", L"k", L"2"}}, "[a]\r\nx=1\r\n[b]\r\nk=2\r\n"},
        {"a line with a bracket inside is no section", true, "[s]\r\n=[t]\r\n", {{L"t", L"k", L"1"}},
         "[s]\r\n=[t]\r\n[t]\r\nk=1\r\n"},
        {"UTF-8 with its mark stays so", true, "\xEF\xBB\xBF[s]\r\nname=caf\xC3\xA9\r\n", {{L"s", L"k", L"\u00e9"}},
         "\xEF\xBB\xBF[s]\r\nname=caf\xC3\xA9\r\nk=\xC3\xA9\r\n"},
        {"UTF-16 with its mark stays so", true, Utf16(L"[s]\r\nname=\u0416\r\n"), {{L"s", L"k", L"\u0436"}},
         Utf16(L"[s]\r\nname=\u0416\r\nk=\u0436\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a before text must start from no file at all; otherwise the previous
        // case's file would carry over.
        DeleteFileW(path.c_str());
        if (c.exists) ASSERT_TRUE(qlntest::WriteFileBytes(path, c.before));
        // Values are given in order, so a later entry for the same section and key overwrites an
        // earlier one. The "later value wins" case shows this.
        ASSERT_TRUE(WriteProfileValues(path, c.values));
        std::string after;
        ASSERT_TRUE(qlntest::ReadFileBytes(path, &after));
        EXPECT_EQ(c.after, after);
        // The profile functions read back the last value given for each key.
        const ProfileValue& last = c.values.back();
        EXPECT_EQ(last.value, ProfileString(path, last.section, last.key));
        // Only file.ini may remain, so the one-write replacement must leave no temporary or backup
        // file beside it.
        EXPECT_EQ(std::vector<std::wstring>{L"file.ini"}, FileNames(dir.Path()));
    }
}

// hidden.ini of 300 marks, all hidden then, with some of the writes failing or the file
// held by another program: every mark is read as before or as after, never lost.
class HiddenMarksTest : public testing::Test {
protected:
    // The programFolder path ends in a backslash, like the others in this document. records is
    // filled in the same order as the file's keys, so index n of a TickArray refers to Guid(n).
    void SetUp() override {
        place.programFolder = dir.Path() + L"\\";
        ASSERT_TRUE(qln::CreateFolderTree(place.UpdatesFolder()));
        std::string before = "[favorites]\r\n";
        for (int n = 0; n < kMarks; ++n) {
            ComponentInfo record;
            record.guid = Guid(n);
            records.push_back(record);
            before += Narrow(record.guid) + "=1\r\n";
        }
        ASSERT_TRUE(qlntest::WriteFileBytes(place.HiddenFile(), before));
    }
    std::string Hidden() const {
        std::string bytes;
        qlntest::ReadFileBytes(place.HiddenFile(), &bytes);
        return bytes;
    }
    // How many of the marks the profile functions read with each value.
    std::vector<int> Marks() const {
        // Slot 0 counts marks that read 0, slot 1 counts marks that read 1, and slot 2 counts
        // anything else. Slot 2 includes the default of 2 that GetPrivateProfileIntW returns for a
        // missing key.
        std::vector<int> counts(3, 0);
        for (const ComponentInfo& record : records) {
            const UINT value = GetPrivateProfileIntW(L"favorites", record.guid.c_str(), 2, place.HiddenFile().c_str());
            // A lost mark would land in slot 2, so {300, 0, 0} means every mark was read and none
            // went missing.
            ++counts[value < 2 ? value : 2];
        }
        return counts;
    }

    static constexpr int kMarks = 300;
    qlntest::TempDir dir{L"hidden"};
    UpdaterPlace place;
    ComponentArray records;
};

TEST_F(HiddenMarksTest, AFailedWriteKeepsEveryMarkAsItWas) {
    const std::string before = Hidden();
    const TickArray all(kMarks, true);
    const qln::FileWriteFunction previous = qln::SetFileWriteFunction(qlntest::WriteToFillingDisk);
    // Every room here is smaller than the whole new file, so each write fails partway. The file
    // must still be byte-for-byte the same as before.
    for (size_t room : {size_t(0), size_t(1), before.size() / 2, before.size() - 1}) {
        SCOPED_TRACE(room);
        qlntest::FillDiskAfter(room);
        EXPECT_FALSE(MarkHidden(place, records, all));
        EXPECT_TRUE(Hidden() == before);
        EXPECT_EQ(std::vector<std::wstring>{L"hidden.ini"}, FileNames(place.UpdatesFolder()));
    }
    // Each "=1" becomes "=0", so the new file is exactly as long as the old one. That is why a
    // room of before.size() is just enough.
    qlntest::FillDiskAfter(before.size());
    EXPECT_TRUE(MarkHidden(place, records, all)) << "the new file just fits";
    qln::SetFileWriteFunction(previous);
    EXPECT_EQ((std::vector<int>{kMarks, 0, 0}), Marks());

    // Restored the same way: all or nothing.
    qln::SetFileWriteFunction(qlntest::WriteToFillingDisk);
    // 100 bytes is far short of the file, so MarkRestored fails and all 300 marks must still read
    // 0.
    qlntest::FillDiskAfter(100);
    EXPECT_FALSE(MarkRestored(place, records, all));
    // The normal write function comes back before the restore that is expected to succeed.
    qln::SetFileWriteFunction(previous);
    EXPECT_EQ((std::vector<int>{kMarks, 0, 0}), Marks());
    EXPECT_TRUE(MarkRestored(place, records, all));
    EXPECT_EQ((std::vector<int>{0, kMarks, 0}), Marks());
}

TEST_F(HiddenMarksTest, AFileHeldByAnotherProgramIsReportedAndKept) {
    const std::string before = Hidden();
    const TickArray all(kMarks, true);
    // A share mode of 0 blocks any other open, even for reading. FILE_SHARE_READ allows reading
    // but keeps the file from being replaced.
    const struct {
        const char* name;
        DWORD share;
    } holders[] = {
        {"held unshared: it cannot be read", 0},
        {"held for reading: it cannot be replaced", FILE_SHARE_READ},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        qln::UniqueFile held(
            CreateFileW(place.HiddenFile().c_str(), GENERIC_READ, holder.share, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(MarkHidden(place, records, all));
        EXPECT_FALSE(MarkRestored(place, records, all));
        // The holder's handle is closed before reading the file back, so that Hidden() can open it
        // even in the unshared case.
        held.reset();
        EXPECT_TRUE(Hidden() == before);
        EXPECT_EQ(std::vector<std::wstring>{L"hidden.ini"}, FileNames(place.UpdatesFolder()));
    }
}

}  // namespace
