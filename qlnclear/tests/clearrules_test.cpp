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

ClearOptions AllRules() {
    ClearOptions options;
    options.plugins = true;
    return options;
}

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
    int index = 0;
    for (const Case& c : cases) {
        const std::string sub = "case" + std::to_string(index++);
        ASSERT_TRUE(MakeFile(folder, sub + "\\setup.ini", c.contents));
        const std::wstring path = dir.Path() + L"\\" + clearfixture::Wide(sub) + L"\\setup.ini";
        EXPECT_EQ(c.toolbar, IsToolbarSetupFile(path.c_str())) << c.contents;
        EXPECT_EQ(c.toolbar, IsClearTarget(L"SETUP.INI", path.c_str(), Only(&ClearOptions::toolbarSettings)))
            << c.contents;
        EXPECT_FALSE(IsClearTarget(L"setup.ini", path.c_str(), Only(&ClearOptions::virtualFolders)));
        EXPECT_FALSE(IsClearTarget(L"other.ini", path.c_str(), AllRules()));
    }
}

TEST(ClearPaths, JoinPathNeverPassesItsBuffer) {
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
        wmemset(out, L'X', 300);
        const bool fits = JoinPath(out, c.size, c.folder.c_str(), c.name.c_str());
        EXPECT_EQ(c.expected != nullptr, fits) << c.folder.size() << " " << Narrow(c.name);
        if (c.expected && *c.expected) {
            EXPECT_EQ(std::wstring(c.expected), std::wstring(out));
        }
        if (!fits) {
            EXPECT_EQ(0, out[0]);
        }
        // Nothing past the given size is touched.
        for (size_t i = c.size; i < 300; ++i) ASSERT_EQ(L'X', out[i]) << i;
    }
}

TEST(ClearPaths, DeletionRefusesWildcardsAndOverlongPaths) {
    qlntest::TempDir dir(L"cleardelete");
    const std::string folder = Narrow(dir.Path());
    ASSERT_TRUE(MakeFile(folder, "a.qlnplugin"));
    ASSERT_TRUE(clearfixture::MakeFolder(folder, "b.qlnplugin"));
    ASSERT_TRUE(MakeFile(folder, "b.qlnplugin\\keep.txt"));

    EXPECT_FALSE(DeleteFileSilently(dir.File(L"?.qlnplugin").c_str()));
    EXPECT_FALSE(DeleteFileSilently(dir.File(L"*.qlnplugin").c_str()));
    EXPECT_TRUE(clearfixture::Exists(folder + "\\a.qlnplugin"));
    EXPECT_TRUE(clearfixture::Exists(folder + "\\b.qlnplugin\\keep.txt"));

    EXPECT_FALSE(DeleteFileSilently(dir.File(std::wstring(300, L'x')).c_str()));
    EXPECT_FALSE(DeleteFileSilently(dir.File(L"missing.qlnplugin").c_str()));
    EXPECT_TRUE(DeleteFileSilently(dir.File(L"a.qlnplugin").c_str()));
    EXPECT_FALSE(clearfixture::Exists(folder + "\\a.qlnplugin"));
}

TEST(ClearPaths, AFileLiesBelowAFolderOnlyWhenItsFinalPathDoes) {
    qlntest::TempDir dir(L"clearbelow");
    const std::string folder = Narrow(dir.Path());
    ASSERT_TRUE(MakeFile(folder, "chosen\\sub\\qlndata", "x"));
    ASSERT_TRUE(MakeFile(folder, "chosen2\\qlndata", "x"));
    const bool linked = clearfixture::MakeFileLink(folder + "\\chosen\\link", folder + "\\chosen2\\qlndata");
    const std::wstring chosen = qln::FinalPathOf(dir.File(L"chosen").c_str());
    ASSERT_FALSE(chosen.empty());
    struct Case {
        const wchar_t* path;  // below the test folder
        bool below;
    } cases[] = {
        {L"chosen\\sub\\qlndata", true},
        {L"chosen\\sub\\..\\sub\\qlndata", true},
        {L"chosen2\\qlndata", false},  // the chosen folder's name is only a prefix of its own
        {L"chosen\\..\\chosen2\\qlndata", false},
        {L"chosen", false},  // the folder itself
        {L"chosen\\missing", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.below, LiesBelow(dir.File(c.path).c_str(), chosen)) << Narrow(c.path);
    // A drive root's final path keeps its backslash.
    const std::wstring root = qln::FinalPathOf(L"C:\\");
    EXPECT_EQ(L'\\', root.back());
    EXPECT_TRUE(LiesBelow(dir.File(L"chosen\\sub\\qlndata").c_str(), root));
    EXPECT_FALSE(LiesBelow(dir.File(L"chosen\\sub\\qlndata").c_str(), L""));
    if (!linked) GTEST_SKIP() << "file links cannot be made here";
    EXPECT_FALSE(LiesBelow(dir.File(L"chosen\\link").c_str(), chosen));
}

}  // namespace
