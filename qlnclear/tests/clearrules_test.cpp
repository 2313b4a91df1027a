// The selection rules and the bounded path building of the settings cleaner.
#include <gtest/gtest.h>

#include <string.h>

#include "clearfixture.h"
#include "clearrules.h"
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
        const char* name;
        ClearOptions options;
        bool hit;
    } cases[] = {
        {"namespace.fld", Only(&ClearOptions::virtualFolders), true},
        {"NAMESPACE.FLD", Only(&ClearOptions::virtualFolders), true},
        {"namespace.fld", Only(&ClearOptions::settings22), false},
        {"namespace.fld.old", AllRules(), false},
        {"clock.qlnplugin", Only(&ClearOptions::plugins), true},
        {"Clock.QlnPlugin", Only(&ClearOptions::plugins), true},
        {"clock.qlnplugin", ClearOptions(), false},  // plug-ins are off by default
        {"clock.qlnplugin.bak", AllRules(), false},
        {"qlnplugin", AllRules(), false},
        {"qlndata", Only(&ClearOptions::settings22), true},
        {"QlnData", Only(&ClearOptions::settings22), true},
        {"qlndata", Only(&ClearOptions::settings30), false},
        {"qlndata.xml", Only(&ClearOptions::settings30), true},
        {"QLNDATA.XML", Only(&ClearOptions::settings30), true},
        {"qlndata.xml", Only(&ClearOptions::settings22), false},
        {"qlndata.txt", AllRules(), false},
        {"readme.txt", AllRules(), false},
        // Only ASCII letters fold: a soft hyphen (which a locale-aware comparison
        // ignores) or a letter outside ASCII makes another file.
        {"qlndata\xAD", AllRules(), false},
        {"qlnda\xADta.xml", AllRules(), false},
        {"namespace\xAD.fld", AllRules(), false},
        {"clock.qln\xADplugin", AllRules(), false},
        {"qlnd\xC0ta", AllRules(), false},
        {"qlndat\xE0", AllRules(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, IsClearTarget(c.name, "C:\\nowhere\\file", c.options)) << c.name;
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
        const std::string path = folder + "\\" + sub + "\\setup.ini";
        EXPECT_EQ(c.toolbar, IsToolbarSetupFile(path.c_str())) << c.contents;
        EXPECT_EQ(c.toolbar, IsClearTarget("SETUP.INI", path.c_str(), Only(&ClearOptions::toolbarSettings)))
            << c.contents;
        EXPECT_FALSE(IsClearTarget("setup.ini", path.c_str(), Only(&ClearOptions::virtualFolders)));
        EXPECT_FALSE(IsClearTarget("other.ini", path.c_str(), AllRules()));
    }
}

TEST(ClearPaths, JoinPathNeverPassesItsBuffer) {
    const std::string longFolder(258, 'a');  // with the separator and a one-letter name: 260
    struct Case {
        std::string folder;
        std::string name;
        size_t size;
        const char* expected;  // nullptr: does not fit
    } cases[] = {
        {"C:\\a", "b.txt", 260, "C:\\a\\b.txt"},
        {"C:\\", "*.*", 260, "C:\\*.*"},
        {"C:\\a\\", "b", 260, "C:\\a\\b"},
        {"C:\\a", "b", 7, "C:\\a\\b"},  // exactly the length and its terminator
        {"C:\\a", "b", 6, nullptr},
        {"C:\\a", "bc", 7, nullptr},
        {longFolder, "b", 260, nullptr},
        {longFolder.substr(1), "b", 260, ""},  // fits: 259 characters
    };
    for (const Case& c : cases) {
        char out[300];
        memset(out, 'X', sizeof out);
        const bool fits = JoinPath(out, c.size, c.folder.c_str(), c.name.c_str());
        EXPECT_EQ(c.expected != nullptr, fits) << c.folder.size() << " " << c.name;
        if (c.expected && *c.expected) {
            EXPECT_STREQ(c.expected, out);
        }
        if (!fits) {
            EXPECT_EQ(0, out[0]);
        }
        // Nothing past the given size is touched.
        for (size_t i = c.size; i < sizeof out; ++i) ASSERT_EQ('X', out[i]) << i;
    }
}

TEST(ClearPaths, DeletionRefusesWildcardsAndOverlongPaths) {
    qlntest::TempDir dir(L"cleardelete");
    const std::string folder = Narrow(dir.Path());
    ASSERT_TRUE(MakeFile(folder, "a.qlnplugin"));
    ASSERT_TRUE(clearfixture::MakeFolder(folder, "b.qlnplugin"));
    ASSERT_TRUE(MakeFile(folder, "b.qlnplugin\\keep.txt"));

    EXPECT_FALSE(DeleteFileSilently((folder + "\\?.qlnplugin").c_str()));
    EXPECT_FALSE(DeleteFileSilently((folder + "\\*.qlnplugin").c_str()));
    EXPECT_TRUE(clearfixture::Exists(folder + "\\a.qlnplugin"));
    EXPECT_TRUE(clearfixture::Exists(folder + "\\b.qlnplugin\\keep.txt"));

    EXPECT_FALSE(DeleteFileSilently((folder + "\\" + std::string(300, 'x')).c_str()));
    EXPECT_FALSE(DeleteFileSilently((folder + "\\missing.qlnplugin").c_str()));
    EXPECT_TRUE(DeleteFileSilently((folder + "\\a.qlnplugin").c_str()));
    EXPECT_FALSE(clearfixture::Exists(folder + "\\a.qlnplugin"));
}

}  // namespace
