/*
 * Checks how installed skins are found and named. SkinFoldersOf derives the all-users and per-user
 * skin folders from a program path and a profile path. ScanInstalledSkins (and ScanSkins for one
 * folder) lists each subfolder whose entry file holds a non-empty SkinName, and gives it a
 * reference that starts with "{all users}" or "{user}". ResolveSkinReference turns such a
 * reference back into a full path. The fixture places both folders inside a temporary directory,
 * each test creates the trees it needs, and the last test loads a listed reference through
 * HostSkin.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostSkin.h"
#include "SkinCatalog.h"
#include "SkinTestSupport.h"
#include "HostPaths.h"
#include "ToolbarSettings.h"

using namespace qlnhost;

namespace {

// Truncates each wide character to char. It is used only for failure messages, so non-ASCII names
// just print garbled.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class SkinCatalogTest : public testing::Test {
protected:
    // dir is declared before folders, so it is constructed first and dir.Path() is valid in this
    // initializer. Swapping the two members would break this.
    SkinCatalogTest() : folders(SkinFoldersOf(dir.Path() + L"\\program\\", dir.Path() + L"\\profile\\")) {}

    // A skin folder under `parent` with a catalogue entry of these lines ("" for none).
    void AddSkin(const std::wstring& parent, const std::wstring& name, const std::string& entry) {
        // The "\\?\" prefix lets CreateDirectoryW take paths past MAX_PATH, which the
        // 250-character folder name needs.
        const std::wstring folder = L"\\\\?\\" + parent + name;  // long names too
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << Narrow(name);
        if (!entry.empty()) {
            // The entry lines are written under a [general] section header.
            ASSERT_TRUE(qlntest::WriteFileBytes(folder + L"\\" + kSkinEntryName, "[general]\r\n" + entry));
        }
    }

    qlntest::TempDir dir{L"skincatalog"};
    SkinFolders folders;
};

TEST_F(SkinCatalogTest, FoldersComeFromTheProgramAndTheProfile) {
    // The program path gains "qlnhost-skins\" and the profile path gains "skins\qlnhost\".
    EXPECT_EQ(dir.Path() + L"\\program\\qlnhost-skins\\", folders.allUsers);
    EXPECT_EQ(dir.Path() + L"\\profile\\skins\\qlnhost\\", folders.user);
    // Empty inputs give empty folders, not bare subfolder names.
    const SkinFolders none = SkinFoldersOf(L"", L"");
    EXPECT_TRUE(none.allUsers.empty());
    EXPECT_TRUE(none.user.empty());
}

TEST_F(SkinCatalogTest, ListsNamedSkinsOfBothPlacesAllUsersFirst) {
    ASSERT_TRUE(CreateFolderTree(folders.allUsers));
    ASSERT_TRUE(CreateFolderTree(folders.user));
    // Of everything created below, only Beta and Alpha may be listed. NoName and EmptyName lack a
    // non-empty SkinName. NoEntry has no entry file. The staging folder is skipped by its name.
    // The 250-character name makes the reference too long. stray.ini is a file, not a folder.
    // NoNameSlate is a full skin whose [general] section is empty.
    AddSkin(folders.user, L"Beta", "SkinName=Beta\r\nAuthorName=B. Author\r\nAuthorURL=https://b.invalid\r\n"
                                   "AuthorEmail=b@b.invalid\r\n");
    AddSkin(folders.user, L"NoName", "AuthorName=Someone\r\n");   // valid skin, no SkinName: not offered
    AddSkin(folders.user, L"EmptyName", "SkinName=\r\n");
    AddSkin(folders.user, L"NoEntry", "");
    // A skin the installer is unpacking, or one an install cut short left.
    AddSkin(folders.user, L"~QLNSKIN-staging-1a-0-1", "SkinName=Half\r\n");
    AddSkin(folders.user, std::wstring(250, L'n'), "SkinName=Too long a reference\r\n");
    ASSERT_TRUE(qlntest::WriteFileBytes(folders.user + L"stray.ini", "[general]\r\nSkinName=Stray\r\n"));
    ASSERT_TRUE(skintest::CopySampleSkin(folders.user + L"NoNameSlate"));
    ASSERT_TRUE(qlntest::WriteFileBytes(folders.user + L"NoNameSlate\\qlnhost-skin.ini", "[general]\r\n"));
    AddSkin(folders.allUsers, L"Alpha", "SkinName=Alpha\r\n");

    // Alpha was added last yet comes first, because the all-users folder is scanned before the
    // user folder.
    const std::vector<SkinCatalog> catalog = ScanInstalledSkins(folders);
    ASSERT_EQ(2u, catalog.size());
    EXPECT_STREQ(L"Alpha", catalog[0].name);
    EXPECT_STREQ(L"{all users}\\Alpha\\qlnhost-skin.ini", catalog[0].reference);
    // Author fields the entry leaves out come back as empty strings.
    EXPECT_STREQ(L"", catalog[0].authorName);
    EXPECT_STREQ(L"Beta", catalog[1].name);
    EXPECT_STREQ(L"{user}\\Beta\\qlnhost-skin.ini", catalog[1].reference);
    EXPECT_STREQ(L"B. Author", catalog[1].authorName);
    EXPECT_STREQ(L"https://b.invalid", catalog[1].authorUrl);
    EXPECT_STREQ(L"b@b.invalid", catalog[1].authorEmail);

    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(ScanInstalledSkins(SkinFoldersOf(dir.Path() + L"\\none\\", L"")).empty());
}

TEST_F(SkinCatalogTest, ASkinWhoseReferenceWouldNotFitIsLeftOut) {
    // Entries that are themselves readable, under a prefix that makes one reference too long.
    const std::wstring folder = dir.Path() + L"\\";
    const std::wstring prefix = L"{all users}\\" + std::wstring(60, L'p');
    const std::wstring fits(150, L'f'), tooLong(200, L'l');
    // The folder path plus the 17 characters of "\qlnhost-skin.ini" fits within MAX_PATH, so only
    // the reference length can exclude the long skin. The prefix has 12 + 60 = 72 characters, so
    // "Fits" needs 72 + 150 + 17 = 239 characters and "Too long" needs 72 + 200 + 17 = 289.
    ASSERT_LT(folder.size() + tooLong.size() + 17, size_t(MAX_PATH));
    AddSkin(folder, fits, "SkinName=Fits\r\n");
    AddSkin(folder, tooLong, "SkinName=Too long\r\n");
    std::vector<SkinCatalog> catalog;
    // Appends one entry per accepted folder, with the given prefix in front of the folder name.
    ScanSkins(folder, &catalog, prefix.c_str());
    ASSERT_EQ(1u, catalog.size());
    EXPECT_STREQ(L"Fits", catalog[0].name);
    EXPECT_EQ(prefix + fits + L"\\qlnhost-skin.ini", catalog[0].reference);
}

TEST_F(SkinCatalogTest, ReferencesResolveByTheirPrefixInAnyCase) {
    struct Case {
        const wchar_t* reference;
        std::wstring expected;
    } cases[] = {
        {L"{user}\\Slate\\qlnhost-skin.ini", folders.user + L"Slate\\qlnhost-skin.ini"},
        {L"{USER}\\Slate\\qlnhost-skin.ini", folders.user + L"Slate\\qlnhost-skin.ini"},
        {L"{All Users}\\Slate\\qlnhost-skin.ini", folders.allUsers + L"Slate\\qlnhost-skin.ini"},
        {L"D:\\skins\\Slate\\qlnhost-skin.ini", L"D:\\skins\\Slate\\qlnhost-skin.ini"},
        {L"{user}", L"{user}"},  // no prefix without its backslash: a plain path
        {L"", L""},
    };
    // The prefix matches in any letter case. A prefix without its backslash is not recognised, so
    // the text passes through as a plain path. An empty reference stays empty.
    for (const Case& c : cases) EXPECT_EQ(c.expected, ResolveSkinReference(c.reference, folders)) << Narrow(c.reference);
    EXPECT_EQ(L"", ResolveSkinReference(nullptr, folders));
    // Too long for a path: nothing, rather than another file's name.
    const std::wstring longReference = L"{user}\\" + std::wstring(240, L's') + L"\\qlnhost-skin.ini";
    // 7 + 240 + 17 = 264 characters before the user folder is even added, so the result is empty.
    EXPECT_EQ(L"", ResolveSkinReference(longReference.c_str(), folders));
    // The user folder is empty here, so a {user} reference has nothing to resolve against and
    // comes back empty.
    EXPECT_EQ(L"", ResolveSkinReference(L"{user}\\Slate\\qlnhost-skin.ini", SkinFoldersOf(L"x\\", L"")));
}

TEST_F(SkinCatalogTest, AListedReferenceLoadsItsSkin) {
    // The HostSkin is scoped in a block so that it is destroyed before CoUninitialize runs.
    CoInitialize(nullptr);
    ASSERT_TRUE(CreateFolderTree(folders.user));
    ASSERT_TRUE(skintest::CopySampleSkin(folders.user + L"Slate"));
    const std::vector<SkinCatalog> catalog = ScanInstalledSkins(folders);
    ASSERT_EQ(1u, catalog.size());
    EXPECT_STREQ(L"Slate", catalog[0].name);
    {
        HostSkin skin;
        EXPECT_TRUE(skin.Load(ResolveSkinReference(catalog[0].reference, folders).c_str(), kDockLeft, true, true,
                              kSkinBackground));
    }
    CoUninitialize();
}

}  // namespace
