/*
 * Checks how CSkinTypes builds its list of skin types: two fixed types rooted under the
 * application-data folder, one more for each plug-in registration whose values are all usable,
 * and, for each type, the names of the installed skins read from its folders. Each test starts and
 * ends with the plug-in keys removed, so registrations from one test do not reach another.
 */
#include "SkinTypes.h"

#include "SkinTestSupport.h"
#include "qlntest.h"

#include <gtest/gtest.h>

namespace {

using skintest::Ini;
using skintest::WriteFileAt;

class SkinTypesTest : public ::testing::Test {
protected:
    void SetUp() override { skintest::RemovePluginRegistrations(); }
    void TearDown() override { skintest::RemovePluginRegistrations(); }

    // Each test gets its own temporary folder. appData ends with a backslash, as Load is given it,
    // and skins is where the fixed types' roots are expected.
    qlntest::TempDir dir{L"skintypes"};
    std::wstring appData = dir.Path() + L"\\appdata\\";
    std::wstring skins = appData + L"Velmor\\Quillon\\skins\\";
};

// Escapes a path for a quoted .reg string by doubling each backslash, and narrows every character
// to one byte because the .reg text is ASCII.
std::string RegPath(const std::wstring& path) {
    std::string text;
    for (wchar_t c : path) {
        if (c == L'\\') text += "\\\\";
        else text += static_cast<char>(c);
    }
    return text;
}

TEST_F(SkinTypesTest, WithoutPluginsTheTwoFixedTypes) {
    CSkinTypes types;
    types.Load(appData);
    ASSERT_EQ(2, types.GetCount());
    EXPECT_STREQ(L"Quillon", types[0].name);
    // Each fixed root is the skins folder plus that type's own subfolder, ending in a backslash.
    EXPECT_EQ(skins + L"qln\\", types[0].root);
    EXPECT_STREQ(L"qlnskin.ini", types[0].iniFile);
    EXPECT_STREQ(L"general", types[0].section);
    EXPECT_STREQ(L"SkinName", types[0].key);
    EXPECT_STREQ(L"Standalone QLN Toolbar", types[1].name);
    EXPECT_EQ(skins + L"qlnhost\\", types[1].root);
    EXPECT_STREQ(L"qlnhost-skin.ini", types[1].iniFile);
    // The lookup ignores case, and an unknown ini name gives -1.
    EXPECT_EQ(0, types.FindByIniFile(L"QLNSKIN.INI"));
    EXPECT_EQ(1, types.FindByIniFile(L"qlnhost-skin.ini"));
    EXPECT_EQ(-1, types.FindByIniFile(L"other.ini"));
}

TEST_F(SkinTypesTest, PluginsWithEveryUsableValueAddTypes) {
    const std::string plugins = "[HKEY_LOCAL_MACHINE\\Software\\Halvorn\\Quillon\\plugins\\";
    const std::string clsid = "[HKEY_CLASSES_ROOT\\CLSID\\";
    // A server path under the test folder; plug-in A's root is expected to be that folder plus
    // skins.
    const std::string module = RegPath(dir.Path()) + "\\\\plugA\\\\plug.dll";
    const std::string reg =
        "Windows Registry Editor Version 5.00\r\n\r\n" +
        // Complete.
        plugins + "{0A000000-0000-0000-0000-000000000001}]\r\n@=\"Plug Skins\"\r\n\"skinFile\"=\"plug.ini\"\r\n"
                  "\"skinNameSection\"=\"skin\"\r\n\"skinNameValue\"=\"Title\"\r\n\r\n" +
        clsid + "{0A000000-0000-0000-0000-000000000001}\\InprocServer32]\r\n@=\"" + module + "\"\r\n\r\n" +
        // No name value.
        plugins + "{0B000000-0000-0000-0000-000000000002}]\r\n@=\"B\"\r\n\"skinFile\"=\"b.ini\"\r\n"
                  "\"skinNameSection\"=\"skin\"\r\n\r\n" +
        clsid + "{0B000000-0000-0000-0000-000000000002}\\InprocServer32]\r\n@=\"" + module + "\"\r\n\r\n" +
        // An ini file name that is a path.
        plugins + "{0C000000-0000-0000-0000-000000000003}]\r\n@=\"C\"\r\n\"skinFile\"=\"..\\\\evil.ini\"\r\n"
                  "\"skinNameSection\"=\"skin\"\r\n\"skinNameValue\"=\"Title\"\r\n\r\n" +
        clsid + "{0C000000-0000-0000-0000-000000000003}\\InprocServer32]\r\n@=\"" + module + "\"\r\n\r\n" +
        // No registered server.
        plugins + "{0D000000-0000-0000-0000-000000000004}]\r\n@=\"D\"\r\n\"skinFile\"=\"d.ini\"\r\n"
                  "\"skinNameSection\"=\"skin\"\r\n\"skinNameValue\"=\"Title\"\r\n\r\n" +
        // Texts stored without terminator.
        plugins + "{0E000000-0000-0000-0000-000000000005}]\r\n@=hex(1):45,00\r\n"
                  "\"skinFile\"=hex(1):65,00,2e,00,69,00,6e,00,69,00\r\n"
                  "\"skinNameSection\"=\"s\"\r\n\"skinNameValue\"=\"k\"\r\n\r\n" +
        clsid + "{0E000000-0000-0000-0000-000000000005}\\InprocServer32]\r\n@=\"" + module + "\"\r\n\r\n" +
        // A server path relative to the current folder.
        plugins + "{0F000000-0000-0000-0000-000000000006}]\r\n@=\"F\"\r\n\"skinFile\"=\"f.ini\"\r\n"
                  "\"skinNameSection\"=\"skin\"\r\n\"skinNameValue\"=\"Title\"\r\n\r\n" +
        clsid + "{0F000000-0000-0000-0000-000000000006}\\InprocServer32]\r\n@=\"plug.dll\"\r\n\r\n";
    ASSERT_TRUE(skintest::ImportReg(dir.Path(), reg));

    CSkinTypes types;
    types.Load(appData);
    // Only A and E are kept. B lacks skinNameValue, C's ini name holds a path, D has no
    // InprocServer32 key, and F's server path is relative. E's hex(1) texts without a terminator
    // still read as E and e.ini.
    ASSERT_EQ(4, types.GetCount());
    EXPECT_STREQ(L"Plug Skins", types[2].name);
    // The root is the server's folder, dir\plugA\, followed by skins\.
    EXPECT_EQ(dir.Path() + L"\\plugA\\skins\\", types[2].root);
    EXPECT_STREQ(L"plug.ini", types[2].iniFile);
    EXPECT_STREQ(L"skin", types[2].section);
    EXPECT_STREQ(L"Title", types[2].key);
    EXPECT_STREQ(L"E", types[3].name);
    EXPECT_STREQ(L"e.ini", types[3].iniFile);
}

TEST_F(SkinTypesTest, InstalledNamesComeFromFoldersWhoseIniNamesTheSkin) {
    ASSERT_TRUE(WriteFileAt(skins + L"qln\\Blue\\qlnskin.ini", Ini("general", "SkinName", "Blue")));
    ASSERT_TRUE(WriteFileAt(skins + L"qln\\Folder\\qlnskin.ini", Ini("general", "SkinName", "Shown Name")));
    ASSERT_TRUE(WriteFileAt(skins + L"qln\\NoName\\qlnskin.ini", Ini("general", "Other", "x")));
    ASSERT_TRUE(WriteFileAt(skins + L"qln\\NoIni\\bg.png", "png"));
    ASSERT_TRUE(WriteFileAt(skins + L"qln\\qlnskin.ini", Ini("general", "SkinName", "Loose")));
    ASSERT_TRUE(WriteFileAt(skins + L"qlnhost\\Glass\\qlnhost-skin.ini", Ini("general", "SkinName", "Glass")));

    CSkinTypes types;
    types.Load(appData);
    ASSERT_EQ(2, types.GetCount());
    EXPECT_TRUE(types.IsInstalled(0, L"Blue"));
    EXPECT_FALSE(types.IsInstalled(0, L"blue"));  // case kept
    EXPECT_TRUE(types.IsInstalled(0, L"Shown Name"));
    // The ini's SkinName is what gets listed, not the folder's name.
    EXPECT_FALSE(types.IsInstalled(0, L"Folder"));
    EXPECT_FALSE(types.IsInstalled(0, L"NoName"));
    EXPECT_FALSE(types.IsInstalled(0, L"Loose"));
    // Blue and Shown Name are the only two names listed for the first type.
    EXPECT_EQ(2, types[0].installedNames->GetCount());
    EXPECT_TRUE(types.IsInstalled(1, L"Glass"));
    EXPECT_FALSE(types.IsInstalled(1, L"Blue"));
}

}  // namespace
