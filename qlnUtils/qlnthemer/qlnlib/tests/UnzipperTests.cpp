#include "Unzipper.h"

#include "ZipBuilder.h"
#include "qlntest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qlntest::ZipEntry;
using Tree = std::map<std::wstring, std::string>;

std::string Narrow(const std::wstring& text) {
    char buffer[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Contents(const std::wstring& path) {
    std::string bytes;
    return qlntest::ReadFileBytes(path, &bytes) ? bytes : "<missing>";
}

class UnzipperTest : public ::testing::Test {
protected:
    // Opens an archive of the entries written to <dir>\<file>.
    void OpenZip(const std::vector<ZipEntry>& entries, const std::wstring& file = L"package.zip") {
        zipPath = dir.File(file);
        ASSERT_TRUE(qlntest::WriteZip(zipPath, entries));
        ASSERT_TRUE(zip.OpenW(zipPath.c_str()));
    }
    std::string CurrentName() {
        UnzipFileInfo info;
        return zip.GetFileInfo(&info) ? info.name : "<none>";
    }

    qlntest::TempDir dir{L"unzip"};
    std::wstring zipPath;
    CUnzipper zip;
};

TEST_F(UnzipperTest, DescribesEntries) {
    ZipEntry ini{"skins/blue/qlnskin.ini", "[general]\r\nSkinName=Blue\r\n"};
    ini.comment = "the ini";
    ini.dosDateTime = 0x5A8C6123;
    ZipEntry stored{"skins/blue/bg.png", std::string(1000, 'p')};
    stored.deflate = false;
    ZipEntry folder{"skins/", ""};
    ZipEntry utf8{"\xC3\xBC.txt", "u"};  // u-umlaut
    utf8.utf8Name = true;
    OpenZip({ini, stored, folder, utf8, {"x/" + std::string(300, 'n') + ".txt", "long"}});
    EXPECT_EQ(5, zip.GetFileCount());

    UnzipFileInfo info;
    ASSERT_TRUE(zip.GetFileInfoAt(0, &info));
    EXPECT_STREQ("skins\\blue\\qlnskin.ini", info.name);
    EXPECT_STREQ("the ini", info.comment);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(8u, info.compressionMethod);
    EXPECT_EQ(0x5A8C6123u, info.dosDateTime);
    EXPECT_EQ(ini.data.size(), info.uncompressedSize);
    EXPECT_NE(0u, info.crc32);

    ASSERT_TRUE(zip.GetFileInfoAt(1, &info));
    EXPECT_EQ(0u, info.compressionMethod);
    EXPECT_EQ(1000u, info.compressedSize);

    ASSERT_TRUE(zip.GetFileInfoAt(2, &info));
    EXPECT_STREQ("skins\\", info.name);
    EXPECT_TRUE(info.isFolder);

    ASSERT_TRUE(zip.GetFileInfoAt(3, &info));
    EXPECT_EQ(Narrow(L"\u00fc.txt"), info.name);
    std::wstring wide;
    ASSERT_TRUE(zip.GetFileNameW(&wide));
    EXPECT_EQ(L"\u00fc.txt", wide);

    // A name the record cannot hold is not described by a cut version of it.
    ASSERT_TRUE(zip.GotoFile(4));
    EXPECT_FALSE(zip.GetFileInfo(&info));
    EXPECT_STREQ("", info.name);
    EXPECT_FALSE(zip.GetFileNameW(&wide));
}

TEST_F(UnzipperTest, WalksByExtension) {
    OpenZip({{"readme", "r"}, {"dir.ini/file", "f"}, {"a/b.ini", "1"}, {"c.txt", "t"}, {"D.INI", "2"}, {"e.ini/", ""}});
    struct Case {
        const char* extension;
        std::vector<std::string> expected;
    } cases[] = {
        {"INI", {"a\\b.ini", "D.INI"}},
        {"txt", {"c.txt"}},
        {"png", {}},
        {nullptr, {"readme", "dir.ini\\file", "a\\b.ini", "c.txt", "D.INI", "e.ini\\"}},
        {"", {"readme", "dir.ini\\file", "a\\b.ini", "c.txt", "D.INI", "e.ini\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension ? c.extension : "(null)");
        std::vector<std::string> seen;
        for (bool more = zip.GotoFirstFile(c.extension); more; more = zip.GotoNextFile(c.extension))
            seen.push_back(CurrentName());
        EXPECT_EQ(c.expected, seen);
    }
}

TEST_F(UnzipperTest, GoesToAnyIndexInAnyOrder) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back({"f" + std::to_string(i) + ".txt", std::to_string(i)});
    OpenZip(entries);
    for (int index : {3, 0, 7, 7, 1, 2, 6, 5}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(zip.GotoFile(index));
        EXPECT_EQ("f" + std::to_string(index) + ".txt", CurrentName());
    }
    // Out of range fails and stays where it was.
    EXPECT_FALSE(zip.GotoFile(8));
    EXPECT_FALSE(zip.GotoFile(-1));
    EXPECT_EQ("f5.txt", CurrentName());
    // Walking and indexes mix.
    ASSERT_TRUE(zip.GotoNextFile());
    ASSERT_TRUE(zip.GotoFile(2));
    ASSERT_TRUE(zip.GotoNextFile());
    EXPECT_EQ("f3.txt", CurrentName());
    ASSERT_TRUE(zip.GotoFile(7));
    EXPECT_FALSE(zip.GotoNextFile());
    ASSERT_TRUE(zip.GotoFile(6));
    EXPECT_EQ("f6.txt", CurrentName());

    CUnzipper none;
    EXPECT_FALSE(none.GotoFile(0));
    EXPECT_FALSE(none.GotoFirstFile());
    EXPECT_EQ(0, none.GetFileCount());
    EXPECT_FALSE(none.Close());
}

TEST_F(UnzipperTest, ExtractsWithOrWithoutPathAndKeepsTheTimeStamp) {
    ZipEntry bg{"skins/blue/bg.png", "png bytes"};
    bg.dosDateTime = 0x5A8C6123;  // 2025-04-12 12:09:06
    OpenZip({{"skins/", ""}, bg, {"top.txt", "top"}});
    const std::wstring out = dir.File(L"out\\deep");
    ASSERT_TRUE(zip.UnzipFileW(0, out.c_str()));  // folder entry: nothing written
    EXPECT_EQ(0u, qlntest::ReadTree(out).size());
    ASSERT_TRUE(zip.UnzipFileW(1, out.c_str()));
    ASSERT_TRUE(zip.UnzipFile(1, Narrow(out).c_str(), true));
    ASSERT_TRUE(zip.UnzipFileW(2, out.c_str(), true));
    const std::map<std::wstring, std::string> expected = {
        {L"skins\\", ""}, {L"skins\\blue\\", ""}, {L"skins\\blue\\bg.png", "png bytes"},
        {L"bg.png", "png bytes"}, {L"top.txt", "top"}};
    EXPECT_EQ(expected, qlntest::ReadTree(out));

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW((out + L"\\bg.png").c_str(), GetFileExInfoStandard, &data));
    FILETIME local;
    WORD date = 0, time = 0;
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    EXPECT_EQ(0x5A8C6123u, MAKELONG(time, date));

    // A file of its own gets a time stamp too; a missing one does not.
    EXPECT_TRUE(CUnzipper::SetFileModTimeW((out + L"\\top.txt").c_str(), 0x5A8C6123));
    EXPECT_FALSE(CUnzipper::SetFileModTimeW((out + L"\\none.txt").c_str(), 0x5A8C6123));
}

TEST_F(UnzipperTest, DefaultFolderIsThePackagePathCutAtTheLastDotOfItsName) {
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"pkg.v2").c_str(), nullptr));
    struct Case {
        const wchar_t* file;
        const wchar_t* folder;
    } cases[] = {{L"skin.blue.zip", L"skin.blue"}, {L"pkg.v2\\skin", L"pkg.v2\\skin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        OpenZip({{"a/b.txt", "b"}}, c.file);
        EXPECT_EQ(dir.File(c.folder), zip.DefaultFolder());
    }
    // Extraction without a folder goes there.
    OpenZip({{"a/b.txt", "b"}}, L"skin.blue.zip");
    ASSERT_TRUE(zip.UnzipFile(0));
    EXPECT_EQ("b", Contents(dir.File(L"skin.blue\\a\\b.txt")));
    // A failed open keeps nothing open and the folder as it was.
    EXPECT_FALSE(zip.Open(Narrow(dir.File(L"missing.zip")).c_str()));
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(dir.File(L"skin.blue"), zip.DefaultFolder());
    EXPECT_FALSE(zip.UnzipCurrentFile());
}

TEST_F(UnzipperTest, CreateFolderMakesParentsAndFailsOverAFile) {
    const std::wstring deep = dir.File(L"one\\two\\three");
    EXPECT_TRUE(CUnzipper::CreateFolderW(deep.c_str()));
    EXPECT_TRUE(CUnzipper::CreateFolder(Narrow(deep + L"\\").c_str()));
    EXPECT_TRUE(CUnzipper::CreateFilePathW((deep + L"\\four\\file.txt").c_str()));
    EXPECT_TRUE(Exists(deep + L"\\four"));
    ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"file"), "x"));
    EXPECT_FALSE(CUnzipper::CreateFolderW(dir.File(L"file").c_str()));
    EXPECT_FALSE(CUnzipper::CreateFolderW(dir.File(L"file\\sub").c_str()));
    EXPECT_FALSE(CUnzipper::CreateFolderW(L""));
    EXPECT_FALSE(CUnzipper::CreateFilePath("nofolder.txt"));

    // Extracting below a file fails.
    OpenZip({{"a.txt", "a"}});
    EXPECT_FALSE(zip.UnzipFileW(0, dir.File(L"file").c_str()));
    EXPECT_EQ("x", Contents(dir.File(L"file")));
}

// Hostile archives: nothing is written outside the target folder, a refused or broken
// entry leaves nothing behind, and a file it would replace stays as it was.
TEST_F(UnzipperTest, RefusesHostileEntriesAndLeavesTheTreeAroundAlone) {
    const std::wstring target = dir.File(L"sandbox\\target");
    ASSERT_TRUE(CUnzipper::CreateFolderW(target.c_str()));
    ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"sandbox\\keep.txt"), "keep"));
    ASSERT_TRUE(qlntest::WriteFileBytes(target + L"\\old.txt", "old contents"));

    ZipEntry corrupt{"old.txt", "new contents that fail their checksum"};
    corrupt.badCrc = true;
    ZipEntry corruptNew{"fresh.txt", "new file that fails its checksum"};
    corruptNew.badCrc = true;
    corruptNew.deflate = false;
    const std::vector<ZipEntry> hostile = {
        {"../../evil.txt", "evil"}, {"..\\evil.txt", "evil"}, {"a/../../evil.txt", "evil"},
        {"/abs.txt", "evil"}, {"\\abs.txt", "evil"}, {"C:/x.txt", "evil"}, {"C:x.txt", "evil"},
        {"//server/share/x.txt", "evil"}, {"a/C:s", "evil"}, {"keep.txt:stream", "evil"},
        {"a//b.txt", "evil"}, {"a/./b.txt", "evil"}, {"con.txt", "evil"}, {"trail. ", "evil"},
        {"x/" + std::string(300, 'n') + ".txt", "evil"}, {std::string("nul\0ok.txt", 10), "evil"},
        corrupt, corruptNew};
    OpenZip(hostile);
    const auto before = qlntest::ReadTree(dir.Path());
    ASSERT_EQ(static_cast<int>(hostile.size()), zip.GetFileCount());
    for (int i = 0; i < zip.GetFileCount(); ++i) {
        SCOPED_TRACE(hostile[i].name.substr(0, 40));
        EXPECT_FALSE(zip.UnzipFileW(i, target.c_str()));
    }
    EXPECT_EQ(before, qlntest::ReadTree(dir.Path()));
    EXPECT_FALSE(Exists(L"C:\\x.txt"));
    EXPECT_FALSE(Exists(L"C:\\abs.txt"));

    // The last name of an entry is still checked when the path is ignored.
    OpenZip({{"a/..", "evil"}, {"a/C:s", "evil"}, {"safe/../ok.txt", "fine"}}, L"ignore.zip");
    EXPECT_FALSE(zip.UnzipFileW(0, target.c_str(), true));
    EXPECT_FALSE(zip.UnzipFileW(1, target.c_str(), true));
    EXPECT_TRUE(zip.UnzipFileW(2, target.c_str(), true));
    EXPECT_EQ("fine", Contents(target + L"\\ok.txt"));
}

std::string Noise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

TEST_F(UnzipperTest, ADamagedArchiveWritesNothing) {
    const std::string b = Noise(5000, 7);
    std::string whole = qlntest::MakeZip({{"a.txt", "aaa"}, {"b.txt", b}});
    const std::wstring target = dir.File(L"target");

    // Cut short: the archive does not open.
    const std::wstring cut = dir.File(L"cut.zip");
    ASSERT_TRUE(qlntest::WriteFileBytes(cut, whole.substr(0, whole.size() / 2)));
    EXPECT_FALSE(zip.OpenW(cut.c_str()));

    // Garbage inside the second entry's data: that entry fails and leaves no file.
    const size_t data = whole.find("b.txt") + 5;
    for (size_t i = 100; i < 140; ++i) whole[data + i] = '\xFF';
    const std::wstring damaged = dir.File(L"damaged.zip");
    ASSERT_TRUE(qlntest::WriteFileBytes(damaged, whole));
    ASSERT_TRUE(zip.OpenW(damaged.c_str()));
    EXPECT_TRUE(zip.UnzipFileW(0, target.c_str()));
    EXPECT_FALSE(zip.UnzipFileW(1, target.c_str()));
    const std::map<std::wstring, std::string> expected = {{L"a.txt", "aaa"}};
    EXPECT_EQ(expected, qlntest::ReadTree(target));
}

TEST_F(UnzipperTest, ExtractsArchivesLargerThanItsReadBuffer) {
    // Stored and deflated entries around and across the 64 KiB read-ahead, small ones between.
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 6; ++i) {
        ZipEntry entry{"big" + std::to_string(i) + ".bin", Noise(40000 + 30000 * i, i)};
        entry.deflate = i % 2 == 0;
        entries.push_back(entry);
        entries.push_back({"small" + std::to_string(i) + ".txt", std::string(i + 1, 's')});
    }
    OpenZip(entries);
    const std::wstring target = dir.File(L"out");
    Tree expected;
    for (int i = zip.GetFileCount() - 1; i >= 0; --i) {  // backwards: every read seeks
        ASSERT_TRUE(zip.UnzipFileW(i, target.c_str()));
        expected[std::wstring(entries[i].name.begin(), entries[i].name.end())] = entries[i].data;
    }
    EXPECT_TRUE(expected == qlntest::ReadTree(target));
}

TEST_F(UnzipperTest, RefusesTargetsPastThePathLimit) {
    const std::string name = std::string(40, 'n') + ".txt";
    OpenZip({{name, "n"}});
    // A folder that leaves room for exactly this name within the path limit.
    std::wstring folder = dir.Path();
    while (folder.size() + 10 + name.size() + 2 < MAX_PATH) folder += L"\\dddddddd";
    folder += L"\\" + std::wstring(MAX_PATH - 1 - name.size() - 1 - folder.size() - 1, L'e');
    ASSERT_EQ(MAX_PATH - 1, folder.size() + 1 + name.size());
    EXPECT_TRUE(zip.CheckNames(folder.c_str()));
    EXPECT_TRUE(zip.UnzipFileW(0, folder.c_str()));
    folder += L"e";
    EXPECT_FALSE(zip.CheckNames(folder.c_str()));
    EXPECT_FALSE(zip.UnzipFileW(0, folder.c_str()));
}

// A caller that unpacks a whole archive learns of a refused name before writing any entry.
TEST_F(UnzipperTest, ChecksEveryNameWithoutWriting) {
    const std::wstring target = dir.File(L"target");
    int n = 0;
    for (const char* bad : {"../evil.txt", "a/../../evil.txt", "/abs.txt", "C:/x.txt", "a/C:s", "keep.txt:stream",
                            "con.txt", "trail. "}) {
        OpenZip({{"ok.txt", "ok"}, {bad, "evil"}, {"later.txt", "ok"}}, L"bad" + std::to_wstring(++n) + L".zip");
        EXPECT_FALSE(zip.CheckNames(target.c_str())) << bad;
        EXPECT_EQ(static_cast<int>(UnzipError::Failed), static_cast<int>(zip.LastError())) << bad;
    }
    // Folder entries write nothing, whatever they are called.
    OpenZip({{"sub/", ""}, {"../", ""}, {"sub/ok.txt", "ok"}}, L"good.zip");
    EXPECT_TRUE(zip.CheckNames(target.c_str()));
    EXPECT_EQ(static_cast<int>(UnzipError::None), static_cast<int>(zip.LastError()));
    EXPECT_FALSE(Exists(target));
}

// A package may inflate to far more than it holds. Each entry and all of them together are
// bounded; an entry past a bound leaves no file, and the ones within still extract.
TEST_F(UnzipperTest, UnpacksNoMoreThanItsBounds) {
    const size_t k = 1024;
    // Holds far more than the bound of one entry but declares 1000 bytes: minizip inflates no
    // more than that, so what stops it is its checksum, taken over all it holds...
    ZipEntry liar{"liar.bin", std::string(200 * k, 'L')};
    liar.declaredSize = 1000;
    // ...and one whose checksum is of those 1000 bytes is written as them and no more.
    ZipEntry cutLiar{"cut.bin", std::string(200 * k, 'C')};
    cutLiar.declaredSize = 1000;
    cutLiar.crcOfDeclared = true;
    const std::vector<ZipEntry> entries = {
        {"a.bin", std::string(40 * k, 'a')}, {"b.bin", std::string(40 * k, 'b')},
        {"c.bin", std::string(100 * k, 'c')},  // past the bound of one entry
        {"d.bin", std::string(60 * k, 'd')},  // 140 KB so far
        {"e.bin", std::string(30 * k, 'e')},  // would make 170 KB
        {"f.bin", std::string(10 * k, 'f')},  // 150 KB
        liar,
        cutLiar,  // 1000 bytes more
    };
    const UnzipError expected[] = {UnzipError::None,     UnzipError::None, UnzipError::TooLarge, UnzipError::None,
                                   UnzipError::TooLarge, UnzipError::None, UnzipError::Failed,   UnzipError::None};
    OpenZip(entries);
    UnzipLimits limits;
    limits.maxEntryBytes = 64 * k;
    limits.maxTotalBytes = 160 * k;
    zip.SetLimits(limits);
    // By the sizes the directory gives, the archive does not fit as a whole.
    EXPECT_FALSE(zip.CheckLimits());
    EXPECT_EQ(static_cast<int>(UnzipError::TooLarge), static_cast<int>(zip.LastError()));
    const std::wstring target = dir.File(L"out");
    Tree written;
    for (int i = 0; i < zip.GetFileCount(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(expected[i] == UnzipError::None, zip.UnzipFileW(i, target.c_str()));
        EXPECT_EQ(static_cast<int>(expected[i]), static_cast<int>(zip.LastError()));
        if (expected[i] == UnzipError::None)
            written[std::wstring(entries[i].name.begin(), entries[i].name.end())] =
                entries[i].data.substr(0, entries[i].declaredSize >= 0 ? entries[i].declaredSize : std::string::npos);
    }
    EXPECT_TRUE(written == qlntest::ReadTree(target));

    // The total is counted per opening.
    ASSERT_TRUE(zip.OpenW(zipPath.c_str()));
    zip.SetLimits(limits);
    EXPECT_TRUE(zip.UnzipFileW(4, target.c_str()));

    // A set cancel flag stops an entry as well, and leaves nothing of it.
    volatile LONG cancel = 1;
    zip.SetCancelFlag(&cancel);
    EXPECT_FALSE(zip.UnzipFileW(0, dir.File(L"cancelled").c_str()));
    EXPECT_EQ(static_cast<int>(UnzipError::Cancelled), static_cast<int>(zip.LastError()));
    EXPECT_EQ(Tree(), qlntest::ReadTree(dir.File(L"cancelled")));
}

// An entry of 5 GiB of zeros in a 5 MB archive, its sizes in the zip64 extra field: refused
// by the bounds a package gets by default, without writing, and at once.
TEST_F(UnzipperTest, AGigabyteBombIsRefusedUnwritten) {
    zipPath = dir.File(L"bomb.zip");
    ASSERT_TRUE(qlntest::WriteZerosZip64(zipPath, "skin/zeros.bin", 5ull << 30));
    ASSERT_TRUE(zip.OpenW(zipPath.c_str()));
    UnzipFileInfo info;
    ASSERT_TRUE(zip.GetFileInfoAt(0, &info));
    EXPECT_EQ(MAXDWORD, info.uncompressedSize);
    const std::wstring target = dir.File(L"out");
    EXPECT_FALSE(zip.UnzipFileW(0, target.c_str()));
    EXPECT_EQ(static_cast<int>(UnzipError::TooLarge), static_cast<int>(zip.LastError()));
    EXPECT_EQ(Tree(), qlntest::ReadTree(target));
}

// The entry count comes from the end record alone. One the directory cannot hold (46 bytes
// a header at least) is refused when the archive opens, not found out entry by entry.
TEST_F(UnzipperTest, ACountTheDirectoryCannotHoldDoesNotOpen) {
    const std::vector<ZipEntry> two = {{"a.txt", "a"}, {"b.txt", "b"}};
    qlntest::ZipTail huge;  // a few hundred bytes that claim 2^31 - 1 entries
    huge.zip64 = true;
    huge.claimedEntries = 0x7FFFFFFF;
    qlntest::ZipTail many16;
    many16.claimedEntries = 60000;
    qlntest::ZipTail past32;
    past32.zip64 = true;
    past32.claimedEntries = 0x100000002ull;
    qlntest::ZipTail honest64;
    honest64.zip64 = true;
    struct Case {
        const char* what;
        qlntest::ZipTail tail;
        bool opens;
    } cases[] = {{"2^31 - 1", huge, false}, {"60000", many16, false}, {"2^32 + 2", past32, false}, {"zip64, 2", honest64, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = dir.File(L"count.zip");
        ASSERT_TRUE(qlntest::WriteZip(path, two, c.tail));
        EXPECT_EQ(c.opens, zip.OpenW(path.c_str()));
        EXPECT_EQ(c.opens ? 2 : 0, zip.GetFileCount());
    }
}

}  // namespace
