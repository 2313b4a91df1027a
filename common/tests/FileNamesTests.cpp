/*
 * Table tests for the qln file-name checks: IsPlainFileName and IsDeviceName on single names,
 * IsPlainRelativePath and IsFullPath on whole paths, and IsBelowFolder on pairs of folder and
 * path. Each row gives an input and its expected answers, and a failure prints that input so the
 * row can be found in the table.
 */
#include "FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNames, PlainNamesAndDevices) {
    // plain is the expected IsPlainFileName answer and device the expected IsDeviceName answer for
    // the same name.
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
        // The trace tags both expectations with the name, so a failure shows which row broke.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(c.plain, qln::IsPlainFileName(c.name));
        // IsDeviceName takes an explicit length; wcslen makes it look at the whole name.
        EXPECT_EQ(c.device, qln::IsDeviceName(c.name, wcslen(c.name)));
    }
}

// Every component of a plain relative path must be a plain name, so these are refused: empty
// components from a leading, trailing or doubled separator, "..", a drive, and a device component
// such as "nul".
TEST(FileNames, RelativePathsOfPlainNamesAndFullPaths) {
    EXPECT_TRUE(qln::IsPlainRelativePath(L"skins\\blue\\bg.png"));
    for (const wchar_t* path : {L"", L"\\a", L"a\\", L"a\\\\b", L"a\\..\\b", L"C:\\a", L"a\\nul\\b"})
        EXPECT_FALSE(qln::IsPlainRelativePath(path)) << testing::PrintToString(std::wstring(path));

    // A full path starts with a drive letter and either separator, or with two backslashes and a
    // server. Drive-relative "C:x", rooted "\x", relative paths, three leading backslashes and a
    // bare "C:" are not full paths.
    for (const wchar_t* path : {L"C:\\x", L"z:/x", L"\\\\server\\share"}) EXPECT_TRUE(qln::IsFullPath(path));
    for (const wchar_t* path : {L"C:x", L"\\x", L"x\\y", L"\\\\\\x", L"C:"}) EXPECT_FALSE(qln::IsFullPath(path));
}

// Guards the zip reader's targets and the cleaner's final paths: false sends nothing
// outside the folder, so every doubtful form is refused rather than resolved.
TEST(FileNames, BelowAFolderOnlyByWholeComponentsAndNothingResolved) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
        // below is true only for a path strictly inside the folder; the folder itself, with or
        // without a closing separator, gives false.
        bool below;
    } cases[] = {
        {L"C:\\a", L"C:\\a\\b", true},
        {L"C:\\a", L"C:\\a\\b\\c.txt", true},
        {L"C:\\a\\", L"C:\\a\\b", true},
        {L"C:\\a", L"C:\\a\\b\\", true},  // a folder below, written with its closing separator
        {L"C:\\", L"C:\\a", true},
        {L"C:\\a", L"c:\\A\\b", true},  // case
        {L"C:\\\u00c4", L"C:\\\u00e4\\b", true},
        {L"C:\\a", L"C:/a/b", true},  // either separator
        {L"C:/a/", L"C:\\a\\b", true},
        {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a\\b", true},
        {L"\\\\?\\C:\\", L"\\\\?\\C:\\a", true},
        {L"\\\\server\\share", L"\\\\server\\share\\b", true},
        {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share\\b", true},
        {L"C:\\a", L"C:\\a\\b.", true},  // a name with dots is a name
        {L"C:\\a", L"C:\\a\\...b", true},
        // The folder itself is not below it.
        {L"C:\\a", L"C:\\a", false},
        {L"C:\\a", L"C:\\a\\", false},
        {L"C:\\a\\", L"C:\\a", false},
        {L"C:\\a\\", L"C:\\A\\", false},
        {L"C:\\", L"C:\\", false},
        // A prefix that is not a whole folder name.
        {L"C:\\a", L"C:\\ab", false},
        {L"C:\\a", L"C:\\ab\\c", false},
        {L"C:\\a", L"C:\\a.b\\c", false},
        {L"C:\\a\\b", L"C:\\a", false},
        {L"C:\\a", L"D:\\a\\b", false},
        // "." and ".." components, and ones Windows would shorten to them or drop.
        {L"C:\\a", L"C:\\a\\..\\b", false},
        {L"C:\\a", L"C:\\a\\b\\..\\..\\c", false},
        {L"C:\\a", L"C:\\a\\..", false},
        {L"C:\\a", L"C:\\a\\.", false},
        {L"C:\\a", L"C:\\a\\.\\b", false},
        {L"C:\\a", L"C:\\a\\b\\..", false},
        {L"C:\\a", L"C:\\a\\...", false},
        {L"C:\\a", L"C:\\a\\. ", false},
        {L"C:\\a", L"C:/a/../b", false},
        {L"C:\\x\\..\\a", L"C:\\a\\b", false},
        {L"C:\\a\\.", L"C:\\a\\b", false},
        {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a\\..\\b", false},
        // Doubled separators.
        {L"C:\\a", L"C:\\a\\\\", false},
        {L"C:\\a", L"C:\\a\\\\b", false},
        {L"C:\\a", L"C:\\a\\b\\\\", false},
        // Forms that do not match.
        {L"C:\\a", L"\\\\?\\C:\\a\\b", false},
        {L"\\\\?\\C:\\a", L"C:\\a\\b", false},
        {L"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\b", false},
        {L"\\a", L"\\\\a\\b", false},
        {L"", L"C:\\a", false},
        {L"\\", L"\\a", false},
        {L"C:\\a", L"", false},
    };
    // Both strings are printed on failure, because the same folder appears in many rows.
    for (const Case& c : cases)
        EXPECT_EQ(c.below, qln::IsBelowFolder(c.folder, c.path))
            << testing::PrintToString(std::wstring(c.folder)) << " " << testing::PrintToString(std::wstring(c.path));
}

}  // namespace
