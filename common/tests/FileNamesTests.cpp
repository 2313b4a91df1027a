#include "FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, PlainNamesAndDevices) {
    struct Case {
        const wchar_t* name;
        bool plain;
        bool device;
    } cases[] = {
        {L"skin.ini", true, false},     {L" lead", true, false},       {L"...a", true, false},
        {L"COM0", true, false},         {L"CONSOLE", true, false},     {L"nul_", true, false},
        {L"", false, false},            {L".", false, false},          {L"..", false, false},
        {L"...", false, false},         {L"a.", false, false},         {L"a ", false, false},
        {L"a\\b", false, false},        {L"a/b", false, false},        {L"C:x", false, false},
        {L"f:stream", false, false},    {L"a*b", false, false},        {L"a?", false, false},
        {L"a\"b", false, false},        {L"a<b>", false, false},       {L"a|b", false, false},
        {L"tab\t", false, false},       {L"CON", false, true},         {L"con.txt", false, true},
        {L"Nul.tar.gz", false, true},   {L"aux ", false, true},        {L"PRN .x", false, true},
        {L"com1", false, true},         {L"LPT9.log", false, true},    {L"COM\u00b9", false, true},
        {L"conin$", false, true},       {L"CONOUT$.txt", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(c.plain, qln::IsPlainFileName(c.name));
        EXPECT_EQ(c.device, qln::IsDeviceName(c.name, wcslen(c.name)));
    }
}

TEST(FileNames, RelativePathsOfPlainNamesAndFullPaths) {
    EXPECT_TRUE(qln::IsPlainRelativePath(L"skins\\blue\\bg.png"));
    for (const wchar_t* path : {L"", L"\\a", L"a\\", L"a\\\\b", L"a\\..\\b", L"C:\\a", L"a\\nul\\b"})
        EXPECT_FALSE(qln::IsPlainRelativePath(path)) << testing::PrintToString(std::wstring(path));

    for (const wchar_t* path : {L"C:\\x", L"z:/x", L"\\\\server\\share"}) EXPECT_TRUE(qln::IsFullPath(path));
    for (const wchar_t* path : {L"C:x", L"\\x", L"x\\y", L"\\\\\\x", L"C:"}) EXPECT_FALSE(qln::IsFullPath(path));
}

}  // namespace
