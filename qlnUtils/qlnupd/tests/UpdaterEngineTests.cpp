// The components manager's engine without a server: settings, the catalogue's keep rules
// and hostile catalogues, the component lists, portable targets and setup command lines.
#include <windows.h>
#include <shlwapi.h>

#include <map>
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentLists.h"
#include "Handles.h"
#include "ProgramPaths.h"
#include "Installer.h"
#include "SilentRun.h"
#include "TrayIcon.h"
#include "UpdaterSettings.h"
#include "UpdateTicks.h"
#include "UpdaterProgram.h"
#include "UpdaterStartup.h"
#include "UpdaterTestSupport.h"
#include "ShellMessages.h"
#include "WeeklySchedule.h"
#include "WholeFile.h"
#include "qlntest.h"

namespace {


// A program folder under %TEMP% and registry roots of its own under HKCU.
class EngineTest : public testing::Test {
protected:
    // Points the program folder at the temporary folder, with the trailing backslash the place's
    // paths are joined onto. It gives the engine a classes root and a machine root under a key
    // named by this process's id, so two test processes running at once write to different keys.
    void SetUp() override {
        place.programFolder = dir.Path() + L"\\";
        const std::wstring base = L"Software\\qlnupd-tests\\" + std::to_wstring(GetCurrentProcessId());
        // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test runs
        // against a half-built place.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\classes").c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, classes.put(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\machine").c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, machine.put(), nullptr));
        // The place keeps only the raw handles. The UniqueKey members own them, so the handles
        // stay valid until TearDown resets those members.
        place.classesRoot = classes.get();
        place.machineRoot = machine.get();
    }
    // Closes both keys before deleting the tree they sit in. The delete removes the whole
    // qlnupd-tests key, not just this process's subkey.
    void TearDown() override {
        classes.reset();
        machine.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\qlnupd-tests");
    }
    // Creates the component's subkey under the uninstall key of the fake machine root and sets its
    // Version value. The catalogue tests use this to make a component count as installed at that
    // version.
    void SetInstalledVersion(const std::wstring& guid, const wchar_t* version) {
        qln::UniqueKey key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(machine.get(), (std::wstring(kUninstallKey) + L"\\" + guid).c_str(), 0,
                                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr));
        RegSetValueExW(key.get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    }
    // The updates folder is created first so the catalogue file can be written into it. The items
    // are pasted between the qlnupdate root tags unchanged.
    void WriteCatalogue(const std::string& items) {
        qln::CreateFolderTree(place.UpdatesFolder());
        ASSERT_TRUE(qlntest::WriteFileBytes(place.CatalogueFile(), "<qlnupdate>" + items + "</qlnupdate>"));
    }
    // Writes a mark into the favorites section of the hidden file. In these tests "0" hides a GUID
    // and "1" keeps a record shown even though its group is hidden.
    void Hide(const std::wstring& guid, const wchar_t* value) {
        qln::CreateFolderTree(place.UpdatesFolder());
        WritePrivateProfileStringW(L"favorites", guid.c_str(), value, place.HiddenFile().c_str());
    }
    // "name:indent" for every record.
    static std::vector<std::string> Rows(const ComponentArray& list) {
        std::vector<std::string> rows;
        for (const ComponentInfo& record : list) rows.push_back(Narrow(record.name) + ":" + std::to_string(record.indent));
        return rows;
    }

    // The place reads all its files under this temporary folder.
    qlntest::TempDir dir{L"qlnupd"};
    qln::UniqueKey classes;
    qln::UniqueKey machine;
    UpdaterPlace place;
};

// Builds one catalogue item element with the GUID of test number n. The name and the extra
// attributes are pasted without escaping, so a test can inject any attributes it likes.
std::string Item(int n, const std::string& name, const std::string& more) {
    return "<item GUID=\"" + Narrow(Guid(n)) + "\" name=\"" + name + "\" " + more + "/>";
}

}  // namespace

// The stored form is two hex digits per character, each XORed with a key that rises by position.
// For "ab", 'a' (0x61) ^ 0x3B gives 5a and 'b' (0x62) ^ 0x3C gives 5e. The é case gives 0xE9 ^
// 0x3B = 0xD2.
TEST(UpdaterSettingsTest, PasswordsInTheirStoredForm) {
    struct Case {
        std::wstring password;
        bool storable;
        std::wstring stored;
    } cases[] = {
        {L"", true, L""},
        {L"ab", true, L"5a5e"},  // 'a' ^ 0x3B, 'b' ^ 0x3C
        {L"\u00e9", true, L"d2"},            // Latin-1 keeps its byte
        {std::wstring(127, L'x'), true, L""},
        {std::wstring(128, L'x'), false, L""},  // loading keeps 127 characters
        {L"\u0416x", false, L""},                 // the low byte would name another character
    };
    // Each case checks whether the password can be stored, the exact stored text where the case
    // gives one, and that unscrambling restores the password.
    for (const Case& c : cases) {
        std::wstring stored;
        EXPECT_EQ(c.storable, ScramblePassword(c.password, &stored)) << Narrow(c.password);
        // For a password that cannot be stored, only the refusal is checked, not what was left in
        // the output string.
        if (!c.storable) continue;
        // An empty expected string means "not compared" unless the password itself is empty. The
        // 127-character case is therefore only round-tripped.
        if (!c.stored.empty() || c.password.empty()) EXPECT_EQ(c.stored, stored);
        EXPECT_EQ(c.password, UnscramblePassword(stored));
    }
    // An odd number of digits: the last one alone is the last character's value.
    EXPECT_EQ(std::wstring(L"a") + wchar_t(0x5 ^ 0x3C), UnscramblePassword(L"5a5"));
}

// Saves a full set of settings plus a window size, then loads them into a fresh object. After that
// it checks two failure paths: a password that cannot be stored, and a disk that fills during the
// write. In both, the file on disk must not change.
TEST_F(EngineTest, SettingsRoundTripAndRefuseAPasswordTheyCannotHold) {
    UpdaterSettings settings;
    settings.AccessType = UpdaterSettings::kNamedProxy;
    settings.server = L"proxy.example";
    settings.port = 8080;
    settings.login = L"me";
    settings.password = L"secret";
    settings.type = 2;
    settings.installBeta = 1;
    ASSERT_EQ(UpdaterSettings::kSaved, settings.Save(place));
    ASSERT_TRUE(SaveWindowSize(place, 500, 400));

    UpdaterSettings loaded;
    loaded.Load(place);
    // kNamedProxy comes back from the file as the number 3.
    EXPECT_EQ(3, loaded.AccessType);
    EXPECT_EQ(L"proxy.example", loaded.server);
    EXPECT_EQ(8080, loaded.port);
    EXPECT_EQ(L"me", loaded.login);
    EXPECT_EQ(L"secret", loaded.password);
    EXPECT_EQ(2, loaded.type);
    EXPECT_EQ(1, loaded.installBeta);
    // A named proxy maps to the reader's explicit proxy mode.
    EXPECT_EQ(CHttpReader::kProxyExplicit, loaded.ReaderProxyMode());
    // The second argument is the default, returned when no usable size is stored.
    EXPECT_EQ(500, StoredWindowWidth(place, 450));
    EXPECT_EQ(400, StoredWindowHeight(place, 350));
    // Sizes no screen can show, or not positive, give the defaults.
    ASSERT_TRUE(SaveWindowSize(place, 100000, -4));
    // A width of 100000 and a height of -4 are both rejected on loading, so the defaults 450 and
    // 350 come back.
    EXPECT_EQ(450, StoredWindowWidth(place, 450));
    EXPECT_EQ(350, StoredWindowHeight(place, 350));
    // Stores a valid size again so the snapshot below holds known-good content.
    ASSERT_TRUE(SaveWindowSize(place, 500, 400));

    // Byte-for-byte snapshot of the settings file, used to prove the failed saves below change
    // nothing.
    std::string before;
    ASSERT_TRUE(qlntest::ReadFileBytes(place.SettingsFile(), &before));
    // U+0416 has a high byte and cannot be stored. The server is changed too, to show the refused
    // save writes none of the other fields either.
    settings.password = L"\u0416";
    settings.server = L"other";
    EXPECT_EQ(UpdaterSettings::kPasswordNotStorable, settings.Save(place));
    std::string after;
    ASSERT_TRUE(qlntest::ReadFileBytes(place.SettingsFile(), &after));
    EXPECT_EQ(before, after);

    // A disk that fills up part of the way: nothing of the new settings reaches the file.
    settings.password = L"other";
    // Replaces the file write function with one that fails once the disk "fills". The previous
    // function is kept so it can be put back.
    const qln::FileWriteFunction previous = qln::SetFileWriteFunction(qlntest::WriteToFillingDisk);
    // The disk fills after half of the old file's size, so the write starts and then fails partway
    // through.
    qlntest::FillDiskAfter(before.size() / 2);
    // Both the settings save and the window size save report failure instead of leaving a partial
    // file behind.
    EXPECT_EQ(UpdaterSettings::kNotWritten, settings.Save(place));
    EXPECT_FALSE(SaveWindowSize(place, 600, 500));
    // Puts back the real write function before the file is read again and before any later test
    // writes.
    qln::SetFileWriteFunction(previous);
    ASSERT_TRUE(qlntest::ReadFileBytes(place.SettingsFile(), &after));
    EXPECT_EQ(before, after);
    std::vector<std::wstring> files;
    for (const auto& entry : qlntest::ReadTree(place.UpdatesFolder())) files.push_back(entry.first);
    // The failed save leaves no temporary or partial file in the updates folder, only
    // qlnupdate.ini itself.
    EXPECT_EQ(std::vector<std::wstring>{L"qlnupdate.ini"}, files) << "nothing left beside the file";

    // With the place marked portable, loading gives type 0 even though type 2 was saved above.
    place.portable = true;
    loaded.Load(place);
    EXPECT_EQ(0, loaded.type);
}

// Builds a catalogue that exercises each rule for keeping or dropping a record. It then checks the
// offered list with and without betas, the hidden list, and how restoring and hiding rows change
// the next parse.
TEST_F(EngineTest, CatalogueKeepsWhatIsWorthOffering) {
    // 1 group A with members 2 (newer), 3 (same version as installed), 4 (beta);
    // 5 beta group with member 6; 7 group whose members are all dropped; 8 no setup;
    // 9 hidden; 10 shown although its group 11 is hidden; 12 follows hidden group 11.
    SetInstalledVersion(Guid(2), L"1.0.0.0");
    SetInstalledVersion(Guid(3), L"2.0.0.0");
    const std::string group = "isGroup=\"1\" version=\"1.0\"";
    const std::string setup = "setup=\"/s/x.exe\" version=\"2.0.0.0\"";
    WriteCatalogue(Item(1, "A", group) +
                   Item(2, "A2", setup + " parentGUID=\"" + Narrow(Guid(1)) + "\"") +
                   Item(3, "A3", setup + " parentGUID=\"" + Narrow(Guid(1)) + "\"") +
                   Item(4, "A4", setup + " isBeta=\"1\" parentGUID=\"" + Narrow(Guid(1)) + "\"") +
                   Item(5, "B", group + " isBeta=\"1\"") +
                   Item(6, "B6", setup + " parentGUID=\"" + Narrow(Guid(5)) + "\"") +
                   Item(7, "C", group) +
                   Item(8, "C8", "version=\"2.0\" parentGUID=\"" + Narrow(Guid(7)) + "\"") +
                   Item(9, "D", setup) +
                   Item(11, "E", group) +
                   Item(10, "E10", setup + " parentGUID=\"" + Narrow(Guid(11)) + "\"") +
                   Item(12, "E12", setup + " parentGUID=\"" + Narrow(Guid(11)) + "\""));
    // Marks are read as the profile functions read them: quotes dropped, keys in any case.
    Hide(Guid(9), L"\"0\"");
    // This key in small letters marks group 11 hidden, as the opening comment says. Keys still
    // match when their letter case differs.
    Hide(L"{00001234-0000-4000-8000-00000000000b}", L"0");
    // "1" keeps E10 shown even though its group is hidden. Its group heading E then stays in the
    // list above it.
    Hide(Guid(10), L"1");

    ComponentArray list;
    // The third argument is the beta setting. With 0, beta member A4 and beta group B go, and B6
    // loses its heading and moves to indent 0. C has no member with a setup, D is hidden and E12
    // follows its hidden group, so all three go.
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    EXPECT_EQ((std::vector<std::string>{"A:0", "A2:1", "B6:0", "E:0", "E10:1"}), Rows(list));
    // With betas allowed, A4 appears under A and B heads B6 at indent 1.
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 1, &list));
    EXPECT_EQ((std::vector<std::string>{"A:0", "A2:1", "A4:1", "B:0", "B6:1", "E:0", "E10:1"}), Rows(list));
    // Row 1 is A2, marked installed because the registry holds its older version.
    EXPECT_EQ(1, list[1].installed);

    // The hidden list: hidden records with their groups, no version or setup test.
    BuildHiddenList(place, &list);
    // The hidden list takes D, and E12 under its group E, without testing version or setup. E10 is
    // absent because it is marked shown.
    EXPECT_EQ((std::vector<std::string>{"D:0", "E:0", "E12:1"}), Rows(list));

    // Restoring D shows it again; hiding A2 (ticked) keeps B6 (unticked) shown and E12
    // hidden, though its hidden group heads the list for E10.
    MarkRestored(place, list, {true, false, false});
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 1, &list));
    EXPECT_EQ((std::vector<std::string>{"A:0", "A2:1", "A4:1", "B:0", "B6:1", "D:0", "E:0", "E10:1"}), Rows(list));
    // The ticks follow the eight rows of the list just parsed. Only row 1, A2, is hidden, and A
    // stays because A4 still belongs to it.
    MarkHidden(place, list, {false, true, false, false, false, false, false, false});
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 1, &list));
    EXPECT_EQ((std::vector<std::string>{"A:0", "A4:1", "B:0", "B6:1", "D:0", "E:0", "E10:1"}), Rows(list));
}

// Reads an installed version from two sources. One is a COM server's file version found through
// the classes root. The other, for a portable place, is the installed-components file. A component
// offered at the version already installed is not listed.
TEST_F(EngineTest, InstalledVersionsFromServerFileAndInstalledXml) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The DLL path is the running test program's folder plus the versioned DLL's file name.
    const std::wstring dll = std::wstring(self, wcsrchr(self, L'\\') + 1) + VERSIONED_DLL_NAME;
    const VersionNumber fileVersion = FileVersion(dll.c_str());
    // The DLL must carry a version resource, or the equal-version case below would prove nothing.
    ASSERT_NE(0u, fileVersion.high);
    {
        qln::UniqueKey key;
        // Registers the DLL as the in-process server of component 1's CLSID under the fake classes
        // root.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(classes.get(), (L"CLSID\\" + Guid(1) + L"\\InprocServer32").c_str(), 0,
                                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr));
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                       static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t)));
    }
    const std::string sameAsFile = "version=\"" + Narrow(FormatVersion(fileVersion)) + "\"";
    WriteCatalogue(Item(1, "Server", "setup=\"/a.exe\" " + sameAsFile) +
                   Item(2, "Portable", "portable=\"/p.zip\" version=\"1.5\""));
    // The server component is offered at its own file version, so it is dropped. The portable one
    // has no setup, so an installed place drops it too.
    ComponentArray list;
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    EXPECT_EQ((std::vector<std::string>{}), Rows(list));  // the portable one has no setup here

    // The installed-components file sits in the common folder, so that folder is created before
    // the file is written.
    place.portable = true;
    qln::CreateFolderTree(place.programFolder + L"common");
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(), "<qlncomponents><component id=\"" + Narrow(Guid(2)) +
                                                                   "\" version=\"1.5\"/></qlncomponents>"));
    // Version 1.5 installed against 1.5 offered leaves nothing to offer.
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    EXPECT_EQ((std::vector<std::string>{}), Rows(list));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(), "<qlncomponents><component id=\"" + Narrow(Guid(2)) +
                                                                   "\" version=\"1.4\"/></qlncomponents>"));
    // Version 1.4 installed makes the portable component an update.
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    ASSERT_EQ((std::vector<std::string>{"Portable:0"}), Rows(list));
    // The item names no destination, and the record gets "/", which the portable-target rules map
    // to the program folder itself.
    EXPECT_EQ(L"/", list[0].destination);
    EXPECT_EQ(L"1.4", FormatVersion(list[0].installedVersion));
}

// Feeds the parser items with path-escaping pictures, malformed GUIDs, a bad parent GUID, an
// overlong name and an overlong setup path. Each is checked for being dropped or cut. A document
// type declaration is then refused outright.
TEST_F(EngineTest, HostileCatalogueFieldsAreDroppedOrCut) {
    const std::string ok = "setup=\"/s/x.exe\" version=\"1.0\"";
    const std::string longName(10000, 'N');
    // The setup path is 305 characters: a slash, 300 letters and ".exe".
    const std::string longSetup = "setup=\"/" + std::string(300, 's') + ".exe\" version=\"1.0\"";
    WriteCatalogue(
        Item(1, "up", ok + " picture=\"..\\..\\qlnupd.exe\"") +
        Item(2, "drive", ok + " picture=\"C:\\x.png\"") +
        Item(3, "share", ok + " picture=\"\\\\server\\x.png\"") +
        Item(4, "good", ok + " picture=\"good.png\" homepage=\"https://example.invalid/\"") +
        "<item GUID=\"{1234&quot;] | //*[@id=&quot;x\" name=\"xpath\" " + ok + "/>" +
        "<item GUID=\"1234-no-braces\" name=\"plain\" " + ok + "/>" +
        Item(5, "badparent", ok + " parentGUID=\"..\\x\"") +
        Item(6, longName, ok) +
        Item(7, "longsetup", longSetup));
    ComponentArray list;
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    // Five of the nine items survive: up, drive, share, good and the long name. The injected GUID,
    // the GUID without braces, the bad parent and the long setup path are dropped whole.
    ASSERT_EQ(5u, list.size());
    // A picture that climbs with "..", names a drive or names a share is cleared, but the record
    // stays.
    for (size_t index = 0; index < 3; ++index) EXPECT_EQ(L"", list[index].picture) << Narrow(list[index].name);
    EXPECT_EQ(L"good.png", list[3].picture);
    EXPECT_EQ(L"https://example.invalid/", list[3].homepage);
    // An overlong name is cut to the limit rather than refused.
    EXPECT_EQ(kComponentNameLength, list[4].name.size());

    // A document type declaration (an external entity here) is refused before parsing.
    WriteCatalogue("");
    ASSERT_TRUE(qlntest::WriteFileBytes(
        place.CatalogueFile(),
        "<?xml version=\"1.0\"?><!DOCTYPE qlnupdate [<!ENTITY x SYSTEM \"file:///c:/windows/win.ini\">]>"
        "<qlnupdate>" + Item(8, "&x;", ok) + "</qlnupdate>"));
    // A refused file also empties the list passed in.
    EXPECT_EQ(CatalogueRead::kUnreadable, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    EXPECT_TRUE(list.empty());
}

// Parses one group and 4999 members. This shows the default bound admits 5000 entries and the
// members keep their group.
TEST_F(EngineTest, FiveThousandItemsParseWithTheirGroups) {
    std::string items = Item(0, "group", "isGroup=\"1\" version=\"1.0\"");
    for (int n = 1; n < 5000; ++n)
        items += Item(n, "item" + std::to_string(n), "setup=\"/s.exe\" version=\"1.0\" parentGUID=\"" + Narrow(Guid(0)) + "\"");
    WriteCatalogue(items);
    ComponentArray list;
    ASSERT_EQ(CatalogueRead::kRead, ParseCatalogue(place, place.CatalogueFile(), 0, &list));
    ASSERT_EQ(5000u, list.size());
    EXPECT_EQ(0, list[0].indent);
    EXPECT_EQ(1, list[4999].indent);
}

// A catalogue with more entries than a catalogue may hold is refused whole, whatever an
// earlier parse left; up to the bound every entry counts. The hidden list reads it the same.
TEST_F(EngineTest, ACatalogueOverTheBoundIsRefusedWhole) {
    const std::string setup = "setup=\"/s.exe\" version=\"1.0\"";
    const std::string three = Item(1, "a", setup) + Item(2, "b", setup) + Item(3, "c", setup);
    struct Case {
        std::string items;
        size_t mostItems;
        CatalogueRead read;
        size_t rows;
    } cases[] = {
        {three, 3, CatalogueRead::kRead, 3},
        {three, 2, CatalogueRead::kTooLarge, 0},
        {"", 0, CatalogueRead::kRead, 0},
        {three, kMostCatalogueItems, CatalogueRead::kRead, 3},
        {[] {
             std::string many;
             // Builds the bound plus one bare item. These entries would never be offered, yet they
             // count toward the bound.
             for (size_t n = 0; n <= kMostCatalogueItems; ++n) many += "<item/>";
             return many;
         }(),
         kMostCatalogueItems, CatalogueRead::kTooLarge, 0},
    };
    for (const Case& c : cases) {
        WriteCatalogue(c.items);
        // The single default record stands for what an earlier parse left behind.
        ComponentArray list(1);
        // The fifth argument sets the bound for this call only.
        EXPECT_EQ(c.read, ParseCatalogue(place, place.CatalogueFile(), 0, &list, c.mostItems)) << c.mostItems;
        EXPECT_EQ(c.rows, list.size()) << c.mostItems;
    }
    // The catalogue on disk is still the over-bound one from the last case, so the hidden list
    // reads nothing.
    Hide(Guid(1), L"0");
    ComponentArray hidden;
    BuildHiddenList(place, &hidden);
    EXPECT_TRUE(hidden.empty());
    // With the three-item catalogue in place, the hidden mark on GUID 1 gives one row.
    WriteCatalogue(three);
    BuildHiddenList(place, &hidden);
    EXPECT_EQ(1u, hidden.size());
}

namespace {

// A key that counts its calls and tells identifiers apart by their letter case, as the
// components manager's own key does not.
size_t g_keys = 0;
// Returns the identifier unchanged, so two GUIDs that differ only in letter case get different
// keys. Every call adds one to g_keys.
std::wstring CountingCaseKey(const std::wstring& identifier) {
    ++g_keys;
    return identifier;
}

}  // namespace

// Tidying the catalogue's list and laying out its updates list (row indents, the first
// ticks, a group ticked with its members) take identifier work in proportion to the
// records: four times the records, about four times the work, not sixteen. The work is
// counted through the key they are given; work done round it, with comparisons of its own,
// finds other groups than the key says and fails too.
TEST_F(EngineTest, ListWorkGrowsWithTheCatalogueNotItsSquare) {
    // Type 2 with beta setting 2 ticks a beta instead of its stable version.
    UpdaterSettings settings;
    settings.type = 2;
    settings.installBeta = 2;
    auto work = [&](int records) {
        // Groups of ten: a heading, eight members and a beta of the last member. The members
        // of every other group name it in small letters, which by this key is another
        // identifier: those groups have no members and go.
        ComponentArray list;
        std::wstring group;
        for (int n = 0; n < records; ++n) {
            ComponentInfo record;
            // Every tenth record is a group heading whose GUID ends in n as twelve hex digits. For
            // n = 30 the GUID ends in 00000000001E.
            if (n % 10 == 0) {
                wchar_t guid[40];
                swprintf(guid, 40, L"{ABCDEF00-0000-4000-8000-%012X}", n);
                group = guid;
                record.guid = group;
                record.isGroup = 1;
            } else {
                // The tenth record of each group reuses the GUID of the record before it and is
                // marked beta. For n = 19 it takes Guid(18).
                record.guid = Guid(n % 10 == 9 ? n - 1 : n);
                record.isBeta = n % 10 == 9;
                record.parentGuid = group;
                // For groups 10–19, 30–39 and so on, the parent is rewritten in small letters.
                // Under this key it no longer matches its upper-case heading.
                if (n / 10 % 2) std::transform(group.begin(), group.end(), record.parentGuid.begin(), towlower);
            }
            list.push_back(record);
        }
        // The count is reset so only the calls below are measured.
        g_keys = 0;
        TidyComponents(&list, CountingCaseKey);
        // The headings of the small-letter groups go, one in every twenty records. For 300 records
        // that is 15, leaving 285.
        EXPECT_EQ(static_cast<size_t>(records - records / 20), list.size());
        const std::vector<int> indents = UpdateRowIndents(list, CountingCaseKey);
        // Rows 0–9 are the first group intact. Row 9, the beta of row 8, sits one level below its
        // stable version.
        EXPECT_EQ(2, indents[9]);   // the beta under its stable version, in its group
        // Row 10 is record 11, since record 10's heading went, so that member now stands at indent
        // 0. Row 18 is record 19, its beta.
        EXPECT_EQ(0, indents[10]);  // a member of a group that went
        EXPECT_EQ(1, indents[18]);  // that member's beta
        TickArray ticks = InitialUpdateTicks(list, settings, CountingCaseKey);
        // Row 8's beta at row 9 is ticked, so row 8 is not.
        EXPECT_FALSE(ticks[8]);  // its beta is ticked instead
        // Unticking the first group unticks its members and nothing else.
        FollowUpdateTick(list, 0, &ticks, CountingCaseKey);
        EXPECT_FALSE(ticks[1] || ticks[9]);
        EXPECT_TRUE(ticks[10]);
        // Returns how many key calls the layout took.
        return static_cast<double>(g_keys);
    };
    // Four times the records must cost less than five times the key calls. Work growing with the
    // square would be about sixteen times.
    const double small = work(300), large = work(1200);
    EXPECT_LT(large / small, 5.0) << small << " keys for 300 records, " << large << " for 1200";
}

// Builds the installed list from three uninstall subkeys, one with no display name, and then from
// a portable installed-components file. In both the result is sorted by name.
TEST_F(EngineTest, InstalledListFromRegistryAndFileSortedByName) {
    struct Record {
        const wchar_t* subkey;
        const wchar_t* name;
    } records[] = {{L"{b}", L"beta"}, {L"{a}", L"Alpha"}, {L"{n}", nullptr}};
    for (const Record& record : records) {
        qln::UniqueKey key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(machine.get(), (std::wstring(kUninstallKey) + L"\\" + record.subkey).c_str(),
                                                 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr));
        if (record.name)
            RegSetValueExW(key.get(), L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(record.name),
                           static_cast<DWORD>((wcslen(record.name) + 1) * sizeof(wchar_t)));
        RegSetValueExW(key.get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1.2"), 3 * sizeof(wchar_t));
    }
    ComponentArray list;
    // The subkey with no DisplayName gets an empty name, which sorts first.
    BuildInstalledList(place, &list);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(L"", list[0].name);
    EXPECT_EQ(L"Alpha", list[1].name);
    EXPECT_EQ(L"beta", list[2].name);
    EXPECT_EQ(L"1.2", FormatVersion(list[1].installedVersion));
    // The record keeps its subkey's path below the machine root.
    EXPECT_EQ(std::wstring(kUninstallKey) + L"\\{a}", list[1].registryPath);

    place.portable = true;
    list.clear();
    // The installed-components file lives in the common folder, so it is created before the file
    // is written.
    qln::CreateFolderTree(place.programFolder + L"common");
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(),
                                        "<qlncomponents><component id=\"" + Narrow(Guid(1)) +
                                            "\" name=\"Zed\" folder=\"z\" version=\"3.1\"/><component id=\"" +
                                            Narrow(Guid(2)) + "\" name=\"ant\" icon=\"a.png\"/></qlncomponents>"));
    BuildInstalledList(place, &list);
    ASSERT_EQ(2u, list.size());
    // "ant" sorts before "Zed", so the order ignores letter case. A plain comparison of code units
    // would put 'Z' (0x5A) before 'a' (0x61).
    EXPECT_EQ(L"ant", list[0].name);
    EXPECT_EQ(L"a.png", list[0].iconPath);
    EXPECT_EQ(L"z", list[1].folder);
    EXPECT_EQ(L"3.1", FormatVersion(list[1].installedVersion));
}

// Maps a catalogue destination to a folder under the program folder. Forward slashes become
// backslashes and a trailing separator is dropped. Climbing, drives, shares, doubled separators
// and the device name nul are refused.
TEST(PortableTargetTest, DestinationsStayInsideTheProgramFolder) {
    const std::wstring program = L"C:\\apps\\qln\\";
    struct Case {
        const wchar_t* destination;
        const wchar_t* folder;  // null: refused
    } cases[] = {
        {L"/", L"C:\\apps\\qln"},
        {L"", L"C:\\apps\\qln"},
        {L"plugins/clock/", L"C:\\apps\\qln\\plugins\\clock"},
        {L"\\skins", L"C:\\apps\\qln\\skins"},
        {L"..\\..", nullptr},
        {L"plugins/../../x", nullptr},
        {L"C:\\Windows", nullptr},
        {L"\\\\server\\share", nullptr},
        {L"//server/share", nullptr},
        {L"a//b", nullptr},
        {L"nul", nullptr},
    };
    for (const Case& c : cases) {
        std::wstring folder;
        // The function returns true only for accepted destinations.
        EXPECT_EQ(c.folder != nullptr, PortableTargetFolder(program, c.destination, &folder)) << Narrow(c.destination);
        // The folder is compared only for accepted cases.
        if (c.folder) EXPECT_EQ(c.folder, folder);
    }
}

// A row's picture: from the icons folder, the record's own path, or, portable, the component's
// folder; never from a name that leads out of the program folder.
TEST(ComponentIconTest, PicturesStayWhereTheirListsKeepThem) {
    // The two places differ only in the portable flag.
    UpdaterPlace normal;
    normal.programFolder = L"C:\\apps\\qln\\";
    UpdaterPlace portable = normal;
    portable.portable = true;
    struct Case {
        const UpdaterPlace* place;
        bool installedList;
        const wchar_t* picture;  // the catalogue's picture, or the installed record's icon
        const wchar_t* folder;
        const wchar_t* file;
    } cases[] = {
        {&normal, false, L"clock.png", L"", L"C:\\apps\\qln\\updates\\icons\\clock.png"},
        {&normal, false, L"", L"", L""},
        {&normal, true, L"D:\\Quillon\\clock.png", L"", L"D:\\Quillon\\clock.png"},
        {&portable, true, L"clock.png", L"/", L"C:\\apps\\qln\\clock.png"},
        {&portable, true, L"clock.png", L"plugins/clock", L"C:\\apps\\qln\\plugins\\clock\\clock.png"},
        {&portable, true, L"clock.png", L"..\\..", L""},
        {&portable, true, L"..\\..\\secret.png", L"plugins", L""},
        {&portable, true, L"C:\\x.png", L"plugins", L""},
        {&portable, true, L"", L"plugins", L""},
    };
    for (const Case& c : cases) {
        ComponentInfo record;
        (c.installedList ? record.iconPath : record.picture) = c.picture;
        record.folder = c.folder;
        // A catalogue picture is looked up in updates\icons. An installed record's icon is taken
        // as given unless the place is portable. In a portable place the icon is joined to the
        // component's folder, and an empty, climbing or absolute name gives an empty file.
        EXPECT_EQ(c.file, ComponentIconFile(*c.place, record, c.installedList)) << Narrow(c.picture) << " in "
                                                                                 << Narrow(c.folder);
    }
}

// An .msi file, matched in any letter case, runs through msiexec.exe in the given system folder
// with /i and the quoted package. Silent adds /quiet /norestart for a package and /S for an .exe.
// An .exe path is quoted only when it holds a space.
TEST(SetupCommandTest, PackagesGoThroughTheSystemMsiexec) {
    const std::wstring sys = L"C:\\windows\\system32";
    struct Case {
        const wchar_t* file;
        bool silent;
        const wchar_t* program;
        const wchar_t* line;
    } cases[] = {
        {L"C:\\q\\bin\\0\\pkg.MSI", true, L"C:\\windows\\system32\\msiexec.exe",
         L"\"C:\\windows\\system32\\msiexec.exe\" /i \"C:\\q\\bin\\0\\pkg.MSI\" /quiet /norestart"},
        {L"C:\\q\\bin\\0\\pkg.msi", false, L"C:\\windows\\system32\\msiexec.exe",
         L"\"C:\\windows\\system32\\msiexec.exe\" /i \"C:\\q\\bin\\0\\pkg.msi\""},
        {L"C:\\q\\bin\\1\\setup.exe", true, L"C:\\q\\bin\\1\\setup.exe", L"C:\\q\\bin\\1\\setup.exe /S"},
        {L"C:\\my apps\\setup.exe", true, L"C:\\my apps\\setup.exe", L"\"C:\\my apps\\setup.exe\" /S"},
        {L"C:\\q\\setup.exe", false, L"C:\\q\\setup.exe", L"C:\\q\\setup.exe"},
    };
    for (const Case& c : cases) {
        const SetupCommand command = SetupCommandFor(sys, c.file, c.silent);
        EXPECT_EQ(c.program, command.program);
        EXPECT_EQ(c.line, command.commandLine);
    }
}

// Speed is bytes received over elapsed seconds, and time left is the rest over that speed. At 2
// seconds, 200 bytes gives a speed of 100, and (1000 − 200) / 100 = 8 seconds left.
TEST(InstallProgressTest, EstimateFromSpeed) {
    InstallProgress progress;
    progress.total = 1000;
    progress.received = 200;
    // With no time elapsed there is no speed, and -1 marks time left as unknown.
    UpdateEstimate(&progress, 0);
    EXPECT_EQ(0u, progress.speed);
    EXPECT_EQ(-1, progress.secondsLeft);
    UpdateEstimate(&progress, 2);
    EXPECT_EQ(100u, progress.speed);
    EXPECT_EQ(8, progress.secondsLeft);
    // More received than the total gives 0 seconds left, never a negative number.
    progress.received = 1200;
    UpdateEstimate(&progress, 2);
    EXPECT_EQ(0, progress.secondsLeft);
}

// Switches count only as whole words outside quotes, in any letter case. "/Something", "/checker"
// and a "/S" inside a quoted path are ignored. /check wins over /S. A portable run ignores
// /uninstall but still honours /s.
TEST(StartModeTest, CommandLineSwitches) {
    struct Case {
        const wchar_t* line;
        bool portable;
        StartMode mode;
    } cases[] = {
        {L"", false, kModeDialog},
        {L"/check", false, kModeCheck},
        {L"/s", false, kModeSilent},
        {L"/check /S", false, kModeCheck},
        {L"  /S  ", false, kModeSilent},
        {L"/Something", false, kModeDialog},
        {L"\"C:\\My /S folder\\x\" /UNINSTALL", false, kModeUninstall},
        {L"C:\\a/S/b", false, kModeDialog},
        {L"/checker /uninstall", false, kModeUninstall},
        {L"/UNINSTALL", false, kModeUninstall},
        {L"/uninstall", true, kModeDialog},
        {L"/uninstall /s", true, kModeSilent},
    };
    for (const Case& c : cases) EXPECT_EQ(c.mode, ReadStartMode(c.line, c.portable)) << Narrow(c.line);
}

// Starting a run empties the bin folder of files and subfolders, but keeps the bin folder itself
// and the catalogue.
TEST_F(EngineTest, StartEmptiesTheDownloadsAndKeepsTheRest) {
    ASSERT_TRUE(qln::CreateFolderTree(place.BinFolder() + L"0"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.BinFolder() + L"0\\setup.exe", "old setup"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.BinFolder() + L"left.msi", "old package"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.CatalogueFile(), "<qlnupdate/>"));
    // Afterwards the updates folder holds only an empty bin folder and the catalogue file.
    PrepareWorkingFolders(place);
    const std::map<std::wstring, std::string> expected = {
        {L"bin\\", ""}, {L"update.xml", "<qlnupdate/>"}};
    EXPECT_EQ(expected, qlntest::ReadTree(place.UpdatesFolder()));
}

// A default place has an empty program folder. Preparing it must not create relative folders in
// whatever the current folder is.
TEST(StartTest, UnknownProgramFolderMakesNothingInTheCurrentFolder) {
    qlntest::TempDir dir;
    wchar_t before[MAX_PATH];
    // The current folder is saved so it can be put back before the check.
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    UpdaterPlace place;
    PrepareWorkingFolders(place);
    SetCurrentDirectoryW(before);
    EXPECT_TRUE(qlntest::ReadTree(dir.Path()).empty());
}

// While another instance holds this folder, a silent run returns 0 without touching the bin
// folder. Once that instance is gone, an uninstall run with nothing to uninstall does prepare the
// folders, and the old setup.exe goes.
TEST_F(EngineTest, RunsThatEndAtOnce) {
    ASSERT_TRUE(qln::CreateFolderTree(place.BinFolder()));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.BinFolder() + L"setup.exe", "in use"));
    {
        // A scheduled run while another run of this folder works ends quietly.
        UpdaterInstance other(place.programFolder);
        ASSERT_TRUE(other.First());
        EXPECT_EQ(0, RunUpdater(GetModuleHandleW(nullptr), L"/S", place));
        EXPECT_TRUE(PathFileExistsW((place.BinFolder() + L"setup.exe").c_str()));
    }
    // Nothing to uninstall: nothing is shown.
    EXPECT_EQ(0, RunUpdater(GetModuleHandleW(nullptr), L"/UNINSTALL", place));
    EXPECT_EQ((std::map<std::wstring, std::string>{{L"bin\\", ""}}), qlntest::ReadTree(place.UpdatesFolder()));
}

TEST(StartTest, OneRunPerProgramFolder) {
    UpdaterInstance first(L"C:\\Apps\\Quillon\\");
    EXPECT_TRUE(first.First());
    // The same folder in other letter case is refused while the first instance lives.
    EXPECT_FALSE(UpdaterInstance(L"c:\\apps\\QUILLON\\").First());
    EXPECT_TRUE(UpdaterInstance(L"C:\\Other\\").First());
    {
        UpdaterInstance second(L"D:\\x\\");
        EXPECT_TRUE(second.First());
    }
    // Destroying an instance releases its claim, so the same folder can be claimed again.
    EXPECT_TRUE(UpdaterInstance(L"D:\\x\\").First());  // the first run ended
}

namespace {

// A folder spelt through Wine's drive Z:, which holds the whole Unix tree; empty elsewhere.
std::wstring ThroughDriveZ(const std::wstring& folder) {
    // The Wine export is looked up at run time. On Windows it is absent, and the function returns
    // empty.
    typedef char*(CDECL * UnixFileName)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unixPath = unixFileName ? unixFileName(folder.c_str()) : nullptr;
    if (!unixPath) return std::wstring();
    std::wstring path = L"Z:";
    // Each byte is widened as it stands, and forward slashes become backslashes.
    for (const char* c = unixPath; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    // The buffer from the Wine call is released on the process heap.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return path;
}

// Makes a folder whose path is past MAX_PATH, parents included.
bool MakeLongFolder(const std::wstring& folder) {
    for (size_t at = folder.find(L'\\', 3); ; at = folder.find(L'\\', at + 1)) {
        const std::wstring part = L"\\\\?\\" + folder.substr(0, at);
        // A prefix that already exists is not an error.
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        // The loop ends after the full path, taken when no further backslash is found.
        if (at == std::wstring::npos) return true;
    }
}

}  // namespace

// Every spelling of one folder gives its runs one name: another letter case, a detour
// through "..", its short name, another drive letter that leads to it. Other folders, and
// folders whose paths pass what a name may hold, get names of their own.
TEST(StartTest, OneNamePerFolderWhateverItsSpelling) {
    qlntest::TempDir dir;
    const std::wstring folder = dir.Path() + L"\\Quillon components";
    ASSERT_TRUE(qln::CreateFolderTree(folder));
    // The trailing backslash is part of the reference spelling, and the spellings below drop or
    // add it.
    const std::wstring name = UpdaterInstanceName(folder + L"\\");
    // The detour climbs out through ".." and comes back in capitals with a trailing backslash.
    std::vector<std::wstring> spellings = {folder, folder + L"\\..\\QUILLON COMPONENTS\\"};
    wchar_t shortPath[MAX_PATH];
    const DWORD shortLength = GetShortPathNameW(folder.c_str(), shortPath, MAX_PATH);
    ASSERT_TRUE(shortLength > 0 && shortLength < MAX_PATH);
    // A short name equal to the long one, as when short names are off, would prove nothing.
    EXPECT_NE(folder, shortPath);
    spellings.push_back(shortPath);
    const std::wstring driveZ = ThroughDriveZ(folder);
    // The drive Z: spelling is tried only under Wine.
    if (!driveZ.empty()) spellings.push_back(driveZ);
    for (const std::wstring& spelling : spellings) EXPECT_EQ(name, UpdaterInstanceName(spelling)) << Narrow(spelling);

    // "Quillon" is a prefix of the first folder, so a name built from a cut-off path would
    // collide.
    const std::wstring other = dir.Path() + L"\\Quillon";
    ASSERT_TRUE(qln::CreateFolderTree(other));
    EXPECT_NE(name, UpdaterInstanceName(other));

    // Two folders alike in their first 300 characters.
    std::wstring deep = dir.Path();
    while (deep.size() < 300) deep += L"\\a folder with a rather long name";
    const std::wstring deepOne = deep + L"\\one", deepTwo = deep + L"\\two";
    ASSERT_TRUE(MakeLongFolder(deepOne) && MakeLongFolder(deepTwo));
    const std::wstring one = UpdaterInstanceName(deepOne), two = UpdaterInstanceName(deepTwo);
    EXPECT_NE(one, two);
    // Both long folders get names that are not empty and fit within MAX_PATH.
    for (const std::wstring& longName : {one, two}) {
        EXPECT_FALSE(longName.empty());
        EXPECT_LT(longName.size(), static_cast<size_t>(MAX_PATH));
    }
    // Each long folder is claimed on its own. A second claim on deepOne fails while first lives.
    UpdaterInstance first(deepOne);
    EXPECT_TRUE(first.First());
    EXPECT_TRUE(UpdaterInstance(deepTwo).First());
    EXPECT_FALSE(UpdaterInstance(deepOne).First());
    for (const std::wstring& path : {deepOne, deepTwo}) RemoveDirectoryW((L"\\\\?\\" + path).c_str());
    for (; deep.size() > dir.Path().size(); deep.resize(deep.find_last_of(L'\\')))
        RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
}

// The 24 hour choices are distinct and each holds at most one colon, so they show hours and
// minutes without seconds.
TEST(ScheduleTest, HourChoicesWithoutSeconds) {
    const std::vector<std::wstring> hours = ScheduleHourTexts();
    ASSERT_EQ(hours.size(), 24u);
    for (size_t i = 0; i < hours.size(); ++i) {
        EXPECT_FALSE(hours[i].empty()) << i;
        EXPECT_LE(std::count(hours[i].begin(), hours[i].end(), L':'), 1) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(hours[i], hours[j]) << i;
    }
}

// Day 0 means every day ("*"), 1 is Monday and 7 is Sunday. The hour becomes HH:00. The program is
// quoted inside /TR with escaped quotes and followed by /S. Days outside 0–7, hours outside 0–23
// and a program name with a quote are refused.
TEST(ScheduleTest, CreateLines) {
    struct Case {
        int day, hour;
        const wchar_t* program;
        const wchar_t* line;  // null: refused
    } cases[] = {
        {7, 7, L"C:\\q\\qlnupd.exe",
         L"\"S\\schtasks.exe\" /Create /SC WEEKLY /D SUN /TN QLNUpdate /TR \"\\\"C:\\q\\qlnupd.exe\\\" /S\" /RL HIGHEST "
         L"/ST 07:00 /F"},
        {0, 23, L"C:\\Program Files\\Q\\qlnupd.exe",
         L"\"S\\schtasks.exe\" /Create /SC WEEKLY /D * /TN QLNUpdate /TR \"\\\"C:\\Program Files\\Q\\qlnupd.exe\\\" /S\" "
         L"/RL HIGHEST /ST 23:00 /F"},
        {1, 0, L"C:\\q.exe",
         L"\"S\\schtasks.exe\" /Create /SC WEEKLY /D MON /TN QLNUpdate /TR \"\\\"C:\\q.exe\\\" /S\" /RL HIGHEST /ST 00:00 /F"},
        {8, 7, L"C:\\q.exe", nullptr},
        {-1, 7, L"C:\\q.exe", nullptr},
        {1, 24, L"C:\\q.exe", nullptr},
        {1, -1, L"C:\\q.exe", nullptr},
        {1, 1, L"C:\\q\" /F & x.exe", nullptr},
    };
    for (const Case& c : cases) {
        std::wstring line;
        // Returns true only for the accepted cases.
        EXPECT_EQ(c.line != nullptr, ScheduleCommandLine(L"S\\schtasks.exe", c.day, c.hour, c.program, &line));
        // On refusal the output line stays empty.
        EXPECT_EQ(c.line ? c.line : L"", line) << c.day << " " << c.hour;
    }
}

// The three operations against the fake schtasks in the system folder.
TEST(ScheduleTest, CreateQueryDeleteThroughSchtasks) {
    // The fake takes schtasks' place in the system folder. The variables below tell it where to
    // log each command line and where to keep its task list.
    FakeSystemProgram schtasks(L"schtasks.exe", TestFolder() + L"qlnupd_fake_schtasks.exe");
    ASSERT_TRUE(schtasks.Installed());
    qlntest::TempDir dir;
    const std::wstring log = dir.Path() + L"\\log.txt";
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
    SetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", (dir.Path() + L"\\tasks.txt").c_str());
    const std::wstring program = L"C:\\Program Files\\Q\\qlnupd.exe";
    EXPECT_FALSE(ScheduledRunExists());
    // Deleting with no task runs schtasks /delete, as the log shows, and reports failure.
    EXPECT_FALSE(DeleteScheduledRun());
    EXPECT_TRUE(ScheduleWeeklyRun(5, 9, program));
    EXPECT_TRUE(ScheduledRunExists());
    // Day 5 gives FRI and day 6 gives SAT, and each create passes /F so an existing task is
    // replaced.
    EXPECT_TRUE(ScheduleWeeklyRun(6, 10, program));  // replaces it
    // Hour 24 is refused before any program runs, so it leaves no line in the log.
    EXPECT_FALSE(ScheduleWeeklyRun(6, 24, program));
    EXPECT_TRUE(DeleteScheduledRun());
    EXPECT_FALSE(ScheduledRunExists());
    // The fake's variables are cleared so later tests see none of them.
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", nullptr);
    SetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", nullptr);
    std::string text;
    ASSERT_TRUE(qlntest::ReadFileBytes(log, &text));
    const std::string path = Narrow(schtasks.Path());
    const std::string create = "\"" + path + "\" /Create /SC WEEKLY /D ";
    const std::string run = " /TN QLNUpdate /TR \"\\\"C:\\Program Files\\Q\\qlnupd.exe\\\" /S\" /RL HIGHEST /ST ";
    // Query, delete, create Friday, query, create Saturday, delete, query: one line per call, in
    // call order.
    EXPECT_EQ("\"" + path + "\" /query /TN QLNUpdate\n\"" + path + "\" /delete /TN QLNUpdate /F\n" + create + "FRI" + run +
                  "09:00 /F\n\"" + path + "\" /query /TN QLNUpdate\n" + create + "SAT" + run + "10:00 /F\n\"" + path +
                  "\" /delete /TN QLNUpdate /F\n\"" + path + "\" /query /TN QLNUpdate\n",
              text);
}

// A portable copy's folder is its user's to write: no task may run what lies there elevated.
TEST(ScheduleTest, APortableCopyIsNeverScheduled) {
    // A file named "portable" beside the program marks it as a portable copy.
    FakeSystemProgram schtasks(L"schtasks.exe", TestFolder() + L"qlnupd_fake_schtasks.exe");
    ASSERT_TRUE(schtasks.Installed());
    qlntest::TempDir dir;
    const std::wstring log = dir.File(L"log.txt");
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
    SetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", dir.File(L"tasks.txt").c_str());
    const std::wstring program = dir.File(L"qlnupd.exe");
    ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"portable"), ""));
    EXPECT_FALSE(MayScheduleProgram(program));
    EXPECT_FALSE(ScheduleWeeklyRun(0, 9, program));
    std::string text;
    // Not asserted: if nothing ran, the log may not exist.
    qlntest::ReadFileBytes(log, &text);
    EXPECT_EQ(std::string::npos, text.find("/Create")) << text;
    // The same copy installed (no marker) is scheduled.
    ASSERT_TRUE(DeleteFileW(dir.File(L"portable").c_str()));
    EXPECT_TRUE(MayScheduleProgram(program));
    EXPECT_TRUE(ScheduleWeeklyRun(0, 9, program));
    ASSERT_TRUE(qlntest::ReadFileBytes(log, &text));
    EXPECT_NE(std::string::npos, text.find("/Create")) << text;
    // A bare file name has no folder to look for the marker in, so it is refused.
    EXPECT_FALSE(MayScheduleProgram(L"qlnupd.exe")) << "no folder to judge";
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", nullptr);
    SetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", nullptr);
}

namespace {

// Test records: installed or new, beta, group.
ComponentInfo Record(bool installed, bool beta = false, bool group = false) {
    // Only installed, beta and group are set. Everything else keeps its default.
    ComponentInfo record;
    record.installed = installed;
    record.isBeta = beta;
    record.isGroup = group;
    return record;
}

}  // namespace

// PlanSilentRun returns an action and the indexes of the update rows to install. The group row,
// index 0, is never a candidate.
TEST(SilentRunTest, PlansByTypeAndBetas) {
    // group, installed, new, installed beta
    const ComponentArray updates = {Record(false, false, true), Record(true), Record(false), Record(true, true)};
    struct Case {
        int type, installBeta;
        SilentAction action;
        std::vector<size_t> candidates;
    } cases[] = {
        {0, 2, SilentAction::kAnnounce, {}},
        {1, 0, SilentAction::kInstall, {1}},
        {2, 0, SilentAction::kInstall, {1, 2}},
        {1, 1, SilentAction::kAnnounceBetas, {}},
        {2, 2, SilentAction::kInstall, {1, 2, 3}},
        {1, 2, SilentAction::kInstall, {1, 3}},
        {3, 2, SilentAction::kNothing, {}},
        {-1, 2, SilentAction::kNothing, {}},
    };
    for (const Case& c : cases) {
        UpdaterSettings settings;
        settings.type = c.type;
        settings.installBeta = c.installBeta;
        const SilentPlan plan = PlanSilentRun(updates, settings);
        EXPECT_EQ(c.action, plan.action) << c.type << " " << c.installBeta;
        EXPECT_EQ(c.candidates, plan.candidates) << c.type << " " << c.installBeta;
    }
    UpdaterSettings install;
    install.type = 2;
    // An empty list leaves nothing to do even for type 2.
    EXPECT_EQ(SilentAction::kNothing, PlanSilentRun({}, install).action);
    install.type = 1;  // never a component not yet installed
    // Type 1 never installs a component that is not yet installed, so a list of only new rows
    // gives nothing.
    EXPECT_EQ(SilentAction::kNothing, PlanSilentRun({Record(false)}, install).action);
}

namespace {

// A shell that records the icon's adds and deletes and, on the first add, posts what the
// test gives it to the icon's window.
class FakeTrayShell : public ITrayShell {
public:
    // Records each call and a copy of its data. On the first call, only if it is an add, it posts
    // the scripted messages to the icon's window, where the icon's wait receives them. Every call
    // reports success.
    BOOL Notify(DWORD message, NOTIFYICONDATAW* data) override {
        calls.push_back(message);
        last = *data;
        if (message == NIM_ADD && calls.size() == 1) {
            for (const MSG& m : script) PostMessageW(data->hWnd, m.message, m.wParam, m.lParam);
        }
        return TRUE;
    }
    std::vector<DWORD> calls;
    std::vector<MSG> script;
    NOTIFYICONDATAW last = {};
};

// The message filter's requests: window, message, action.
struct FilterRequest {
    HWND window;
    UINT message;
    DWORD action;
};
std::vector<FilterRequest> g_filterRequests;

// Stands in for the window message filter function. It records each request and reports success.
BOOL WINAPI RecordFilter(HWND window, UINT message, DWORD action, void*) {
    g_filterRequests.push_back({window, message, action});
    return TRUE;
}

// Builds a posted message with wParam 0.
MSG Posted(UINT message, LPARAM lParam) {
    MSG m = {};
    m.message = message;
    m.lParam = lParam;
    return m;
}

}  // namespace

// WM_USER + 10 is the icon's callback message, with the mouse event in lParam. A right click and a
// mouse move leave the wait running. A left button up or a balloon click ends it, and the icon is
// deleted. TaskbarCreated adds the icon again before the wait goes on.
TEST(TrayIconTest, WaitsForALeftOrBalloonClickAndComesBackWithTheShell) {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    struct Case {
        std::vector<MSG> script;
        std::vector<DWORD> calls;
    } cases[] = {
        {{Posted(WM_USER + 10, WM_RBUTTONUP), Posted(WM_USER + 10, WM_MOUSEMOVE), Posted(WM_USER + 10, WM_LBUTTONUP)},
         {NIM_ADD, NIM_DELETE}},
        {{Posted(WM_USER + 10, NIN_BALLOONUSERCLICK)}, {NIM_ADD, NIM_DELETE}},
        {{Posted(taskbarCreated, 0), Posted(WM_USER + 10, WM_LBUTTONUP)}, {NIM_ADD, NIM_ADD, NIM_DELETE}},
    };
    // Replaces the message filter function so the test can see the request. The previous function
    // is restored after the cases.
    const qln::WindowMessageFilter previous = qln::SetWindowMessageFilter(RecordFilter);
    for (const Case& c : cases) {
        FakeTrayShell shell;
        shell.script = c.script;
        g_filterRequests.clear();
        CTrayIconWnd tray(GetModuleHandleW(nullptr), shell);
        // Show returns only when the wait ends.
        ASSERT_TRUE(tray.Show(nullptr, L"Title", L"Text", std::wstring(100, L'x')));
        EXPECT_EQ(c.calls, shell.calls);
        // An elevated run lets the shell's restart through to the icon's window.
        ASSERT_EQ(1u, g_filterRequests.size());
        EXPECT_EQ(shell.last.hWnd, g_filterRequests[0].window);
        EXPECT_EQ(taskbarCreated, g_filterRequests[0].message);
        EXPECT_EQ(static_cast<DWORD>(MSGFLT_ALLOW), g_filterRequests[0].action);
        // The 100-character tip is cut to 63 characters.
        EXPECT_EQ(std::wstring(63, L'x'), shell.last.szTip);
        EXPECT_STREQ(L"Title", shell.last.szInfoTitle);
        // After Show, the icon's window is gone.
        EXPECT_EQ(nullptr, tray.Window());
    }
    qln::SetWindowMessageFilter(previous);
    // A quit message ends the wait too and stays for the loop outside.
    FakeTrayShell shell;
    CTrayIconWnd tray(GetModuleHandleW(nullptr), shell);
    // A quit message posted before Show ends the wait at once, after the icon is added.
    PostQuitMessage(3);
    ASSERT_TRUE(tray.Show(nullptr, L"", L"", L""));
    EXPECT_EQ((std::vector<DWORD>{NIM_ADD, NIM_DELETE}), shell.calls);
    MSG quit;
    // The quit message, with its code 3, is still in the queue. It is removed here so it does not
    // reach later tests.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, quit.wParam);
}
