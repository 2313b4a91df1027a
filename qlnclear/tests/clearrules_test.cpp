// The selection rules and the bounded path building of the settings cleaner.
#include <gtest/gtest.h>

#include <wchar.h>

#include "clearfixture.h"
#include "clearrules.h"
#include "ProgramPaths.h"
#include "folderscanner.h"
#include "qlntest.h"

using clearfixture::MakeFile;
using clearfixture::Narrow;

namespace {

// Starts from the default options and adds plug-ins. The defaults leave plug-ins off, as a case
// below checks, so the expected-false cases that use this prove no ticked rule matches the name.
ClearOptions AllRules() {
    ClearOptions options;
    options.plugins = true;
    return options;
}

// Clears all five rule flags and then sets only the one the member pointer names, so a hit comes
// from that rule alone. For example, Only(&ClearOptions::settings30) matches qlndata.xml but not
// qlndata.
ClearOptions Only(bool ClearOptions::*rule) {
    ClearOptions options;
    options.virtualFolders = options.plugins = options.settings22 = options.settings30 =
        options.toolbarSettings = false;
    options.*rule = true;
    return options;
}

TEST(ClearRules, NamesMatchTheirTickedRuleWithoutCase) {
    struct Case {
        const wchar_t* name;
        ClearOptions options;
        bool hit;
    } cases[] = {
        {L"namespace.fld", Only(&ClearOptions::virtualFolders), true},
        {L"NAMESPACE.FLD", Only(&ClearOptions::virtualFolders), true},
        {L"namespace.fld", Only(&ClearOptions::settings22), false},
        {L"namespace.fld.old", AllRules(), false},
        {L"clock.qlnplugin", Only(&ClearOptions::plugins), true},
        {L"Clock.QlnPlugin", Only(&ClearOptions::plugins), true},
        {L"clock.qlnplugin", ClearOptions(), false},  // plug-ins are off by default
        {L"clock.qlnplugin.bak", AllRules(), false},
        {L"qlnplugin", AllRules(), false},
        {L"qlndata", Only(&ClearOptions::settings22), true},
        {L"QlnData", Only(&ClearOptions::settings22), true},
        {L"qlndata", Only(&ClearOptions::settings30), false},
        {L"qlndata.xml", Only(&ClearOptions::settings30), true},
        {L"QLNDATA.XML", Only(&ClearOptions::settings30), true},
        {L"qlndata.xml", Only(&ClearOptions::settings22), false},
        {L"qlndata.txt", AllRules(), false},
        {L"readme.txt", AllRules(), false},
        // Only ASCII letters fold: a soft hyphen (which a locale-aware comparison
        // ignores) or a letter outside ASCII makes another file.
        {L"qlndata\x00AD", AllRules(), false},
        {L"qlnda\x00ADta.xml", AllRules(), false},
        {L"namespace\x00AD.fld", AllRules(), false},
        {L"clock.qln\x00ADplugin", AllRules(), false},
        {L"qlnd\x00C0ta", AllRules(), false},
        {L"qlndat\x00E0", AllRules(), false},
        // Fullwidth letters, which a narrow listing spells as their ASCII look-alikes.
        {L"\xFF51\xFF4C\xFF4E\xFF44\xFF41\xFF54\xFF41\xFF0E\xFF58\xFF4D\xFF4C", AllRules(), false},
    };
    // The path points nowhere. None of these names is setup.ini, the one name the next test shows
    // is judged by its contents, so here the name alone decides.
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, IsClearTarget(c.name, L"C:\\nowhere\\file", c.options)) << Narrow(c.name);
    }
}

TEST(ClearRules, SetupIniIsAToolbarFileOnlyWithALinkOrElseLockToolbar) {
    qlntest::TempDir dir(L"clearrules");
    const std::string folder = Narrow(dir.Path());
    struct Case {
        const char* contents;
        bool toolbar;
    } cases[] = {
        {"[namespace]\r\nlink=C:\\Tools\r\n", true},
        {"[settings]\r\nLockToolbar=0\r\n", true},
        {"[namespace]\r\nlink=\r\n[settings]\r\nLockToolbar=1\r\n", true},
        {"[NameSpace]\r\nLINK=x\r\n", true},
        {"[namespace]\r\nlink=\r\n[settings]\r\nLockToolbar=\r\n", false},
        {"[namespace]\r\nother=1\r\n[settings]\r\nWidth=10\r\n", false},
        {"[other]\r\nlink=x\r\nLockToolbar=1\r\n", false},
        {"", false},
    };
    // Each case writes its setup.ini into its own caseN subfolder, so every verdict is tied to one
    // file with one set of contents.
    int index = 0;
    for (const Case& c : cases) {
        const std::string sub = "case" + std::to_string(index++);
        ASSERT_TRUE(MakeFile(folder, sub + "\\setup.ini", c.contents));
        const std::wstring path = dir.Path() + L"\\" + clearfixture::Wide(sub) + L"\\setup.ini";
        EXPECT_EQ(c.toolbar, IsToolbarSetupFile(path.c_str())) << c.contents;
        // The name is passed upper-case while the file on disk is lower-case, so the toolbar match
        // ignores case here too, as it does for the other rules.
        EXPECT_EQ(c.toolbar, IsClearTarget(L"SETUP.INI", path.c_str(), Only(&ClearOptions::toolbarSettings)))
            << c.contents;
        // A qualifying setup.ini is a hit only under the toolbar rule. Another ticked rule does
        // not make it one.
        EXPECT_FALSE(IsClearTarget(L"setup.ini", path.c_str(), Only(&ClearOptions::virtualFolders)));
        // No other .ini name is a hit, even with every rule ticked and contents that would qualify
        // a setup.ini.
        EXPECT_FALSE(IsClearTarget(L"other.ini", path.c_str(), AllRules()));
    }
}

TEST(ClearPaths, JoinPathNeverPassesItsBuffer) {
    // With longFolder at 258 characters, the separator and "b" make 260 characters. That needs 261
    // with the terminator, so it does not fit in 260. One character fewer gives 259 + 1 = 260,
    // which fits.
    const std::wstring longFolder(258, L'a');  // with the separator and a one-letter name: 260
    struct Case {
        std::wstring folder;
        std::wstring name;
        size_t size;
        const wchar_t* expected;  // nullptr: does not fit
    } cases[] = {
        {L"C:\\a", L"b.txt", 260, L"C:\\a\\b.txt"},
        {L"C:\\", L"*.*", 260, L"C:\\*.*"},
        {L"C:\\a\\", L"b", 260, L"C:\\a\\b"},
        {L"C:\\a", L"b", 7, L"C:\\a\\b"},  // exactly the length and its terminator
        {L"C:\\a", L"b", 6, nullptr},
        {L"C:\\a", L"bc", 7, nullptr},
        {longFolder, L"b", 260, nullptr},
        {longFolder.substr(1), L"b", 260, L""},  // fits: 259 characters
    };
    for (const Case& c : cases) {
        wchar_t out[300];
        // The X fill shows any character written at or past the given size, which the loop at the
        // end checks.
        wmemset(out, L'X', 300);
        const bool fits = JoinPath(out, c.size, c.folder.c_str(), c.name.c_str());
        EXPECT_EQ(c.expected != nullptr, fits) << c.folder.size() << " " << Narrow(c.name);
        // An empty expected string marks a case that only has to fit. Its long text is not spelled
        // out, so no comparison is made.
        if (c.expected && *c.expected) {
            EXPECT_EQ(std::wstring(c.expected), std::wstring(out));
        }
        // A join that does not fit leaves an empty string in the first slot rather than a cut-off
        // path.
        if (!fits) {
            EXPECT_EQ(0, out[0]);
        }
        // Nothing past the given size is touched.
        for (size_t i = c.size; i < 300; ++i) ASSERT_EQ(L'X', out[i]) << i;
    }
}

TEST(ClearPaths, TheLongFormKeepsEveryCharacterOfTheName) {
    struct Case {
        const wchar_t* path;
        const wchar_t* longPath;
    } cases[] = {
        {L"C:\\a\\sub.", L"\\\\?\\C:\\a\\sub."},
        {L"C:\\a\\sub ", L"\\\\?\\C:\\a\\sub "},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"c:/a/b", L"\\\\?\\c:\\a\\b"},
        {L"\\\\server\\share\\a.", L"\\\\?\\UNC\\server\\share\\a."},
        {L"\\\\?\\C:\\a.", L"\\\\?\\C:\\a."},
    };
    // Trailing dots and spaces survive, forward slashes become backslashes, a share path gets the
    // UNC form, and a path already in long form comes back unchanged.
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.longPath), LongPathOf(c.path)) << Narrow(c.path);
    // A relative path is made full first.
    const std::wstring relative = LongPathOf(L"x.txt");
    // The long prefix must begin the result and the given name must end a folder path that
    // precedes it.
    EXPECT_EQ(0u, relative.find(L"\\\\?\\"));
    EXPECT_NE(std::wstring::npos, relative.find(L"\\x.txt"));
}

// One deletion: what is checked on the handle is what is deleted through it.
TEST(ClearPaths, DeletesOnlyAFileWhoseFinalPathLiesBelowTheFolder) {
    qlntest::TempDir dir(L"clearbelow");
    const std::string folder = Narrow(dir.Path());
    ASSERT_TRUE(MakeFile(folder, "chosen\\sub\\qlndata", "x"));
    ASSERT_TRUE(MakeFile(folder, "chosen\\sub\\held", "x"));
    ASSERT_TRUE(MakeFile(folder, "chosen\\sub\\kept", "x"));
    ASSERT_TRUE(MakeFile(folder, "chosen\\sub\\locked", "x"));
    ASSERT_TRUE(MakeFile(folder, "chosen\\a.qlnplugin", "x"));
    ASSERT_TRUE(clearfixture::MakeFolder(folder, "chosen\\b.qlnplugin"));
    ASSERT_TRUE(MakeFile(folder, "chosen2\\qlndata", "x"));
    // A read-only file must still be deleted, as the shell would delete it.
    ASSERT_TRUE(SetFileAttributesW(dir.File(L"chosen\\sub\\locked").c_str(), FILE_ATTRIBUTE_READONLY));
    // Outside Wine the link cannot be made. Its case then runs last, behind a skip, so every other
    // check still counts.
    const bool linked = clearfixture::MakeFileLink(folder + "\\chosen\\link", folder + "\\chosen2\\qlndata");
    // The chosen folder's final path, reached through its long form, is the base that DeleteBelow
    // compares each file's final path against.
    const std::wstring chosen = qln::FinalPathOf(LongPathOf(dir.File(L"chosen")).c_str());
    ASSERT_FALSE(chosen.empty());
    // Opened with no sharing, so deleting this file must fail and report Error while the handle is
    // open.
    HANDLE held = CreateFileW(dir.File(L"chosen\\sub\\held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    struct Case {
        const wchar_t* path;  // below the test folder
        ClearAction action;
        bool gone;  // of one that was there
    } cases[] = {
        {L"chosen\\sub\\qlndata", ClearAction::Deleted, true},
        {L"chosen\\sub\\locked", ClearAction::Deleted, true},  // read-only, as the shell deleted it
        {L"chosen\\sub\\held", ClearAction::Error, false},  // open elsewhere without sharing
        {L"chosen2\\qlndata", ClearAction::SkippedLink, false},  // the folder's name is only a prefix of its own
        {L"chosen", ClearAction::Error, false},  // folders are never deleted
        {L"chosen\\b.qlnplugin", ClearAction::Error, false},
        {L"chosen\\?.qlnplugin", ClearAction::Error, false},  // a name, not a pattern
        {L"chosen\\*.qlnplugin", ClearAction::Error, false},
        {L"chosen\\missing", ClearAction::Error, false},
    };
    for (const Case& c : cases) {
        const std::wstring path = dir.File(c.path);
        // Existence is read before the call. A case is then right when the file stays exactly if
        // it existed and was not meant to go, so a missing file must still be absent.
        const bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(DeleteBelow(LongPathOf(path).c_str(), chosen)))
            << Narrow(c.path);
        EXPECT_EQ(existed && !c.gone, GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) << Narrow(c.path);
    }
    // The held file is released only after its case, so that case saw it locked.
    CloseHandle(held);
    // No case touched a.qlnplugin. It stays for the drive-root check that follows.
    EXPECT_TRUE(clearfixture::Exists(folder + "\\chosen\\a.qlnplugin"));
    // A drive root's final path keeps its backslash, and what lies on it lies below it.
    const std::wstring root = qln::FinalPathOf(L"C:\\");
    EXPECT_EQ(L'\\', root.back());
    EXPECT_EQ(static_cast<int>(ClearAction::Deleted),
              static_cast<int>(DeleteBelow(LongPathOf(dir.File(L"chosen\\a.qlnplugin")).c_str(), root)));
    // Without the folder's final path nothing is below it.
    EXPECT_EQ(static_cast<int>(ClearAction::Error),
              static_cast<int>(DeleteBelow(LongPathOf(dir.File(L"chosen\\sub\\kept")).c_str(), L"")));
    EXPECT_TRUE(clearfixture::Exists(folder + "\\chosen\\sub\\kept"));
    // The link case comes after every check that needs no link, so a skip loses only this one.
    if (!linked) GTEST_SKIP() << "file links cannot be made here";
    EXPECT_EQ(static_cast<int>(ClearAction::SkippedLink),
              static_cast<int>(DeleteBelow(LongPathOf(dir.File(L"chosen\\link")).c_str(), chosen)));
    // The link's target lies outside the chosen folder and must survive the skipped link.
    EXPECT_TRUE(clearfixture::Exists(folder + "\\chosen2\\qlndata"));
}

}  // namespace
