/*
 * Tests cover three host pieces: the list of live toolbars kept by CToolbarsManager, the autorun
 * entry in the registry, and the OS level the host reports. The list tests feed it fake toolbar
 * pointers that are never dereferenced, and check which entry counts as first as entries come and
 * go. The autorun tests use the real HKEY_CURRENT_USER run key and finish with the value absent;
 * they expect SetAutorun to store this program's path as REG_SZ. The OS level test runs a separate
 * probe program under each Windows version that Wine is told to report, and reads the level back
 * as the probe's exit code.
 */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "Autorun.h"
#include "OsLevel.h"
#include "ToolbarsManager.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// The list only compares addresses; these stand for live toolbars.
char g_toolbarSlots[3];
// Each index gives a distinct address inside g_toolbarSlots. The cast pointer serves only as a key
// and must never be dereferenced, so only indices 0 to 2 are valid.
CQlnHostWindow* ToolbarNo(int i) { return reinterpret_cast<CQlnHostWindow*>(&g_toolbarSlots[i]); }

// An empty list answers false for any pointer, null included. Once filled, the earliest Add still
// present counts as first, and At and Count follow the order left after removals.
TEST(ToolbarsManager, FirstCreatedAnswersUntilItGoes) {
    CToolbarsManager list;
    EXPECT_FALSE(list.IsFirst(ToolbarNo(0)));
    EXPECT_FALSE(list.IsFirst(nullptr));
    list.Add(ToolbarNo(0));
    list.Add(ToolbarNo(1));
    list.Add(ToolbarNo(2));
    EXPECT_TRUE(list.IsFirst(ToolbarNo(0)));
    EXPECT_FALSE(list.IsFirst(ToolbarNo(1)));

    list.Remove(ToolbarNo(0));  // the first toolbar was closed: the second-created takes over
    EXPECT_TRUE(list.IsFirst(ToolbarNo(1)));
    EXPECT_EQ(2u, list.Count());
    // After entry 0 is removed the rest shift down, so index 1 now holds the third-created
    // toolbar.
    EXPECT_EQ(ToolbarNo(2), list.At(1));

    list.Remove(ToolbarNo(0));  // absent: nothing
    EXPECT_EQ(2u, list.Count());
    list.Remove(ToolbarNo(2));
    list.Remove(ToolbarNo(1));
    EXPECT_EQ(0u, list.Count());
    EXPECT_FALSE(list.IsFirst(ToolbarNo(1)));
    // At past the end of the list gives null rather than failing.
    EXPECT_EQ(nullptr, list.At(0));
}

// The list accepts duplicates. Removing a value drops only its earliest copy, so the order 0, 1, 0
// becomes 1, 0.
TEST(ToolbarsManager, RemoveTakesOnlyTheFirstEqualEntry) {
    CToolbarsManager list;
    list.Add(ToolbarNo(0));
    list.Add(ToolbarNo(1));
    list.Add(ToolbarNo(0));
    list.Remove(ToolbarNo(0));
    EXPECT_EQ(2u, list.Count());
    EXPECT_TRUE(list.IsFirst(ToolbarNo(1)));
    EXPECT_EQ(ToolbarNo(0), list.At(1));
}

// Full path of the running test executable. The buffer holds MAX_PATH characters, so a longer path
// would come back truncated.
std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(Autorun, SetQueryRemoveRoundTrip) {
    // Clears any leftover entry first, so the result does not depend on what the registry held
    // before the test.
    RemoveAutorun();
    EXPECT_FALSE(QueryAutorun());

    ASSERT_EQ(ERROR_SUCCESS, SetAutorun());
    EXPECT_TRUE(QueryAutorun());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key));
    wchar_t value[MAX_PATH + 8] = {};
    DWORD type = 0;
    // One wchar_t is held back so the zeroed buffer stays terminated even if the stored string has
    // no terminator.
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, kAutorunValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes));
    RegCloseKey(key);
    const std::wstring expected = ModulePath();
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // For example, a 20-character path gives (20 + 1) × 2 = 42 bytes.
    EXPECT_EQ((expected.size() + 1) * sizeof(wchar_t), bytes);  // with the terminator
    EXPECT_EQ(expected, std::wstring(value));

    RemoveAutorun();
    EXPECT_FALSE(QueryAutorun());
    RemoveAutorun();  // nothing left to remove: no harm
    EXPECT_FALSE(QueryAutorun());
}

// A REG_DWORD under the autorun name still reads as set, so the test expects QueryAutorun to look
// only at whether the value exists, whatever its type.
TEST(Autorun, AnyTypeCounts) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    const DWORD number = 1;
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, kAutorunValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)));
    RegCloseKey(key);
    EXPECT_TRUE(QueryAutorun());
    RemoveAutorun();
    EXPECT_FALSE(QueryAutorun());
}

TEST(Autorun, AFailedWriteIsReported) {
    // A key the value cannot be written to: the write's error comes back, not the close's.
    HKEY readOnly = nullptr;
    // Opening the key with KEY_READ only means the later write is refused with
    // ERROR_ACCESS_DENIED.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_READ, nullptr, &readOnly, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, WriteAutorunValue(readOnly, L"C:\\qlnHost.exe"));
    RegCloseKey(readOnly);
    // The failed write stored nothing, so the entry stays absent.
    EXPECT_FALSE(QueryAutorun());
}

// The probe program beside this test exits with HostOsLevel(); Wine reports the
// Windows version set for that program in its AppDefaults.
class OsLevelPerVersion : public testing::Test {
protected:
    static constexpr wchar_t kProbe[] = L"host_oslevel_probe.exe";
    static constexpr wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\host_oslevel_probe.exe";

    // Deletes the per-program Wine setting, so later tests and runs see the default version again.
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kAppDefaults); }

    // Writes the Version string for the probe program, with the terminator counted in its byte
    // size. It returns false if the key cannot be created or the value cannot be written.
    static bool SetVersion(const wchar_t* version) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppDefaults, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const LSTATUS status = RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                                              static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    static std::wstring ProbePath() {
        std::wstring path = ModulePath();
        // Keeps the directory part up to and including the last backslash, then appends the
        // probe's name. With no backslash, find_last_of gives npos and npos + 1 wraps to 0, which
        // leaves just the name.
        return path.substr(0, path.find_last_of(L'\\') + 1) + kProbe;
    }
};

TEST_F(OsLevelPerVersion, WindowsVersionsGiveTheirLevels) {
    struct Row {
        const wchar_t* version;
        int level;
    };
    const Row rows[] = {{L"winxp", 1}, {L"vista", 2}, {L"win7", 3}, {L"win8", 4}, {L"win10", 5}};
    for (const Row& row : rows) {
        // Narrows each wide character to a char for the trace; the version names are plain ASCII.
        SCOPED_TRACE(std::string(row.version, row.version + wcslen(row.version)));
        ASSERT_TRUE(SetVersion(row.version));
        // Starts outside the expected levels, so an exit code that never gets written cannot pass
        // as one.
        DWORD exitCode = 99;
        // The path is quoted so that a directory containing spaces stays a single argument.
        ASSERT_TRUE(qlntest::RunProcess(L"\"" + ProbePath() + L"\"", 60000, &exitCode));
        EXPECT_EQ(static_cast<DWORD>(row.level), exitCode);
    }
}

}  // namespace
