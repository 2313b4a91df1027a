// The uninstaller: command lines built from stored uninstall commands, the folders a
// portable removal may delete, and batches run against the fake setup and msiexec.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentLists.h"
#include "Handles.h"
#include "Installer.h"
#include "ProgramPaths.h"
#include "Uninstaller.h"
#include "UpdaterTestSupport.h"
#include "qlntest.h"

namespace {

// One reported event as the tests compare it: type, integer argument and text (empty for null),
// with index and last taken from an item event's UninstallStep and -1 for any other event.
struct Step {
    unsigned type;
    int a;
    int index, last;
    std::wstring text;
    bool operator==(const Step& o) const {
        return type == o.type && a == o.a && index == o.index && last == o.last && text == o.text;
    }
};

// Lets gtest print a Step on a failed comparison, for example 11(0,0/3,Clock).
std::ostream& operator<<(std::ostream& out, const Step& s) {
    return out << s.type << "(" << s.a << "," << s.index << "/" << s.last << "," << Narrow(s.text) << ")";
}

// Keeps every event in the order it arrives; the tests read steps only after Join or Run has
// returned.
class Recorder : public IUpdaterCallBack {
public:
    void OnUpdateEvent(unsigned type, int a, void* b, const wchar_t* text) override {
        Step step{type, a, -1, -1, text ? text : L""};
        // Only item events carry an UninstallStep; without one an item event keeps -1/-1.
        if (type == kEventUninstallingItem && b) {
            step.index = static_cast<UninstallStep*>(b)->index;
            step.last = static_cast<UninstallStep*>(b)->last;
        }
        steps.push_back(step);
    }
    std::vector<Step> steps;
};

// A record marked installed under Guid(n); folder, commands and registry path stay empty for each
// test to fill in.
ComponentInfo Installed(int n, const std::wstring& name) {
    ComponentInfo record;
    record.guid = Guid(n);
    record.name = name;
    record.installed = 1;
    return record;
}

}  // namespace

TEST(UninstallCommandTest, CommandLinesAndWhatMayBeDeleted) {
    struct Case {
        const wchar_t* command;
        const wchar_t* line;  // null: refused
        bool deletable;
    } cases[] = {
        {L"\"C:\\Program Files\\Q\\un.exe\"", L"\"C:\\Program Files\\Q\\un.exe\" /S _?=C:\\Program Files\\Q", true},
        {L"C:\\Q\\un.exe /keep", L"\"C:\\Q\\un.exe\" /keep /S _?=C:\\Q", true},
        {L"\"C:\\Q x\\un.exe\" \"a b\"", L"\"C:\\Q x\\un.exe\" \"a b\" /S _?=C:\\Q x", true},
        {L"C:\\Windows\\System32\\cmd.exe /c", L"\"C:\\Windows\\System32\\cmd.exe\" /c /S _?=C:\\Windows\\System32", false},
        {L"c:\\WINDOWS\\un.exe", L"\"c:\\WINDOWS\\un.exe\" /S _?=c:\\WINDOWS", false},
        {L"un.exe", L"\"un.exe\" /S _?=", false},
        {L"..\\un.exe", L"\"..\\un.exe\" /S _?=..", false},
        {L"\\\\server\\share\\un.exe", L"\"\\\\server\\share\\un.exe\" /S _?=\\\\server\\share", false},
        {L"C:\\Q\\..\\Windows\\un.exe", L"\"C:\\Q\\..\\Windows\\un.exe\" /S _?=C:\\Q\\..\\Windows", false},
        {L"", nullptr, false},
        {L"   ", nullptr, false},
        {L"\"C:\\Q\\un.exe", nullptr, false},
        {L"\"\" /S", nullptr, false},
    };
    for (const Case& c : cases) {
        UninstallCommand command;
        // The Windows folder is passed in, so every case is judged against C:\windows.
        EXPECT_EQ(c.line != nullptr, UninstallCommandFor(c.command, L"C:\\windows", &command)) << Narrow(c.command);
        // A refused command must leave the line empty and deletable false.
        EXPECT_EQ(c.line ? c.line : L"", command.commandLine) << Narrow(c.command);
        EXPECT_EQ(c.deletable, command.deletable) << Narrow(c.command);
    }
}

// Setups often store the path of their uninstaller unquoted, blanks and all: the program
// is the longest path of the line that exists, so "_?=" and the deletion see the real one.
TEST(UninstallCommandTest, AnUnquotedPathWithBlanksIsTheLongestThatExists) {
    qlntest::TempDir dir;
    const std::wstring d = dir.Path();
    // The scratch path must hold no blank of its own, so the only blank in play is the one in "Q
    // dir".
    ASSERT_EQ(std::wstring::npos, d.find(L' '));
    ASSERT_TRUE(qln::CreateFolderTree(d + L"\\Q dir\\") && qln::CreateFolderTree(d + L"\\plain\\"));
    // Q.exe is what a plain cut at the first blank would run instead.
    for (const wchar_t* file : {L"\\Q dir\\un.exe", L"\\Q.exe", L"\\plain\\un.exe"})
        ASSERT_TRUE(qlntest::WriteFileBytes(d + file, "MZ"));
    const std::wstring un = d + L"\\Q dir\\un.exe";
    const std::wstring run = L"\"" + un + L"\" /uninstall /S _?=" + d + L"\\Q dir";
    struct Case {
        std::wstring command, program, line;
    } cases[] = {
        {L"\"" + un + L"\" /uninstall", un, run},
        {un + L" /uninstall", un, run},
        {d + L"\\Q dir\\un /uninstall", un, run},
        {un, un, L"\"" + un + L"\" /S _?=" + d + L"\\Q dir"},
        {d + L"\\plain\\un.exe /uninstall", d + L"\\plain\\un.exe",
         L"\"" + d + L"\\plain\\un.exe\" /uninstall /S _?=" + d + L"\\plain"},
        // Nothing of it exists: it ends at the first blank and will not start.
        {d + L"\\No such\\un.exe /u", d + L"\\No", L"\"" + d + L"\\No\" such\\un.exe /u /S _?=" + d},
    };
    // Each case is accepted and deletable, even the last one, whose program does not exist.
    for (const Case& c : cases) {
        UninstallCommand command;
        ASSERT_TRUE(UninstallCommandFor(c.command, L"C:\\windows", &command)) << Narrow(c.command);
        EXPECT_EQ(c.program, command.program) << Narrow(c.command);
        EXPECT_EQ(c.line, command.commandLine) << Narrow(c.command);
        EXPECT_TRUE(command.deletable) << Narrow(c.command);
    }
}

// A recorded folder maps to a full path below the program folder; '/' becomes '\' and a trailing
// separator goes. Refused: the program folder itself, paths that leave it, absolute, UNC and
// rooted paths, the device name con, and the names updates, Common (with anything below it),
// profile and BIN.
TEST(UninstallCommandTest, PortableFoldersThatMayGo) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* full;  // null: refused
    } cases[] = {
        {L"plugins\\clock", L"C:\\Q\\plugins\\clock"},
        {L"plugins/clock/", L"C:\\Q\\plugins\\clock"},
        {L"skins", L"C:\\Q\\skins"},
        {L"/", nullptr},
        {L"", nullptr},
        {L"\\", nullptr},
        {L"..", nullptr},
        {L"plugins\\..\\..", nullptr},
        {L"C:\\Windows", nullptr},
        {L"\\\\server\\share", nullptr},
        {L"/plugins", nullptr},
        {L"updates", nullptr},
        {L"Common\\x", nullptr},
        {L"profile", nullptr},
        {L"BIN", nullptr},
        {L"con", nullptr},
    };
    for (const Case& c : cases) {
        std::wstring full;
        EXPECT_EQ(c.full != nullptr, PortableRemovalFolder(L"C:\\Q\\", c.folder, &full)) << Narrow(c.folder);
        // On refusal full must stay empty.
        EXPECT_EQ(c.full ? c.full : L"", full) << Narrow(c.folder);
    }
}

// A refused removal deletes nothing: neither the program folder ("/", "..") nor the folder
// of a record whose identifier cannot be looked up (unbraced), which keeps its entry too.
TEST(UninstallerTest, PortableRemovesFolderAndEntryButNothingOfARefusedRecord) {
    qlntest::TempDir dir;
    UpdaterPlace place;
    place.programFolder = dir.Path() + L"\\";
    place.portable = true;
    // Guid(4) without its first and last character; it serves as both the record's guid and an
    // entry id.
    const std::wstring unbraced = Guid(4).substr(1, Guid(4).size() - 2);
    // Only Clock's entry may go: Root records the program folder itself, Up a folder above it, and
    // Weather the unbraced id.
    const std::string entries = "<component id=\"" + Narrow(Guid(1)) + "\" folder=\"plugins\\clock\"/><component id=\"" +
                                Narrow(Guid(2)) + "\" folder=\"/\"/><component id=\"" + Narrow(Guid(3)) +
                                "\" folder=\"..\"/><component id=\"" + Narrow(unbraced) +
                                "\" folder=\"plugins\\weather\"/>";
    ASSERT_TRUE(qln::CreateFolderTree(place.programFolder + L"common\\"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(),
                                        "<?xml version=\"1.0\"?><qlncomponents>" + entries + "</qlncomponents>"));
    ASSERT_TRUE(qln::CreateFolderTree(place.programFolder + L"plugins\\clock\\"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.programFolder + L"plugins\\clock\\clock.dll", "dll"));
    ASSERT_TRUE(qln::CreateFolderTree(place.programFolder + L"plugins\\weather\\"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.programFolder + L"plugins\\weather\\weather.dll", "dll"));
    // The program itself sits in the program folder and must survive the refused "/" and ".."
    // removals.
    ASSERT_TRUE(qlntest::WriteFileBytes(place.programFolder + L"qlnupd.exe", "exe"));

    ComponentArray batch = {Installed(1, L"Clock"), Installed(2, L"Root"), Installed(3, L"Up"), Installed(4, L"Weather")};
    batch[0].folder = L"plugins\\clock";
    batch[1].folder = L"/";
    batch[2].folder = L"..";
    batch[3].guid = unbraced;
    batch[3].folder = L"plugins\\weather";
    Recorder recorder;
    CUninstaller uninstaller(&recorder, place);
    uninstaller.settleMilliseconds = 0;
    ASSERT_TRUE(uninstaller.Start(batch));
    // Results are read only after Join, as they are after Run in the other tests.
    uninstaller.Join();

    // Type 11 is the item event, with a and index both the position and last the final position, 3
    // for four items; refused records are still announced. The single 10 ends the batch.
    const std::vector<Step> expected = {{11, 0, 0, 3, L"Clock"}, {11, 1, 1, 3, L"Root"}, {11, 2, 2, 3, L"Up"},
                                        {11, 3, 3, 3, L"Weather"}, {10, 0, -1, -1, L""}};
    EXPECT_EQ(expected, recorder.steps);
    EXPECT_EQ(InstallResult::kInstalled, uninstaller.Batch()[0].result);
    for (size_t i = 1; i < batch.size(); ++i) EXPECT_EQ(InstallResult::kFailed, uninstaller.Batch()[i].result) << i;
    // Weather ends kEntryKept: its folder would be allowed, but nothing of it is deleted, as the
    // tree below shows.
    EXPECT_EQ((std::vector<RemovalEnd>{RemovalEnd::kRemoved, RemovalEnd::kFolderRefused, RemovalEnd::kFolderRefused,
                                       RemovalEnd::kEntryKept}),
              uninstaller.Ends());
    const std::map<std::wstring, std::string> tree = qlntest::ReadTree(dir.Path(), L"common");
    EXPECT_EQ((std::map<std::wstring, std::string>{{L"plugins\\", ""},
                                                   {L"plugins\\weather\\", ""},
                                                   {L"plugins\\weather\\weather.dll", "dll"},
                                                   {L"qlnupd.exe", "exe"}}),
              tree);
    std::string installed;
    ASSERT_TRUE(qlntest::ReadFileBytes(place.InstalledFile(), &installed));
    EXPECT_EQ(std::string::npos, installed.find(Narrow(Guid(1))));
    EXPECT_NE(std::string::npos, installed.find(Narrow(Guid(2))));
    EXPECT_NE(std::string::npos, installed.find(Narrow(Guid(3))));
    // The unbraced id is searched with its quotes, so the braced Guid(4), which contains it,
    // cannot match.
    EXPECT_NE(std::string::npos, installed.find("\"" + Narrow(unbraced) + "\""));
}

namespace {

// A portable program folder "prog" inside a scratch folder, whose "common\installed.xml"
// lists the components given as (identifier, folder).
struct PortableCopy {
    // Each entry's name is its identifier; written tells whether common\installed.xml could be
    // made, and the tests assert it first.
    explicit PortableCopy(const std::vector<std::pair<std::wstring, std::wstring>>& components) {
        place.programFolder = dir.Path() + L"\\prog\\";
        place.portable = true;
        std::string entries;
        for (const auto& component : components)
            entries += "<component id=\"" + Narrow(component.first) + "\" name=\"" + Narrow(component.first) +
                       "\" folder=\"" + Narrow(component.second) + "\"/>";
        written = qln::CreateFolderTree(place.programFolder + L"common\\") &&
                  qlntest::WriteFileBytes(place.InstalledFile(),
                                          "<?xml version=\"1.0\"?><qlncomponents>" + entries + "</qlncomponents>");
    }
    // Paths are relative to the scratch folder, not the program folder, so files can be placed
    // beside prog; the +1 keeps the trailing '\' of the parent, e.g. "prog\plugins\a\" for
    // "prog\plugins\a\a.dll".
    bool Write(const std::wstring& relative, const std::string& bytes) const {
        const std::wstring path = dir.Path() + L"\\" + relative;
        return qln::CreateFolderTree(path.substr(0, path.find_last_of(L'\\') + 1)) &&
               qlntest::WriteFileBytes(path, bytes);
    }
    // Reads the list back through BuildInstalledList and sorts the identifiers, so comparisons do
    // not depend on the file's order.
    std::vector<std::wstring> Listed() const {
        ComponentArray installed;
        BuildInstalledList(place, &installed);
        std::vector<std::wstring> ids;
        for (const ComponentInfo& record : installed) ids.push_back(record.guid);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Runs a batch of one record through a new CUninstaller without a callback, so only the disk
    // carries state between calls; at(0) throws if no end was recorded.
    RemovalEnd Remove(const std::wstring& guid, const std::wstring& folder) const {
        ComponentInfo record;
        record.guid = guid;
        record.name = guid;
        record.folder = folder;
        CUninstaller uninstaller(nullptr, place);
        uninstaller.settleMilliseconds = 0;
        uninstaller.Run({record});
        return uninstaller.Ends().at(0);
    }

    qlntest::TempDir dir;
    UpdaterPlace place;
    bool written = false;
};

}  // namespace

// A recorded folder that is not strictly below the program folder deletes nothing at all,
// neither in the program folder nor beside it nor elsewhere, and its entry stays.
TEST(UninstallerTest, ARecordedFolderOutsideTheProgramFolderDeletesNothing) {
    qlntest::TempDir elsewhere;
    ASSERT_TRUE(qlntest::WriteFileBytes(elsewhere.Path() + L"\\keep.txt", "elsewhere"));
    // Each one is the program folder itself or lies outside it: "plugins\.\a\..\.." climbs back to
    // prog, and "..\x" and "../x" reach the folder holding beside.txt.
    const wchar_t* folders[] = {L"", L".", L".\\", L"/", L"..", L"..\\x", L"../x", L"plugins\\..\\..\\x",
                                L"plugins\\.\\a\\..\\..", L"\\\\?\\C:\\x"};
    std::vector<std::wstring> cases(std::begin(folders), std::end(folders));
    cases.push_back(elsewhere.Path());
    for (const std::wstring& folder : cases) {
        // A fresh copy per case, so each case starts from the same tree.
        PortableCopy copy({{Guid(1), folder}});
        ASSERT_TRUE(copy.written);
        ASSERT_TRUE(copy.Write(L"prog\\qlnupd.exe", "exe"));
        ASSERT_TRUE(copy.Write(L"prog\\plugins\\a\\a.dll", "a"));
        ASSERT_TRUE(copy.Write(L"x\\beside.txt", "beside"));
        // The snapshot includes common\installed.xml, so its bytes must be unchanged too.
        const auto before = qlntest::ReadTree(copy.dir.Path());
        EXPECT_EQ(RemovalEnd::kFolderRefused, copy.Remove(Guid(1), folder)) << Narrow(folder);
        EXPECT_EQ(before, qlntest::ReadTree(copy.dir.Path())) << Narrow(folder);
        EXPECT_EQ(std::vector<std::wstring>{Guid(1)}, copy.Listed()) << Narrow(folder);
    }
    std::string kept;
    EXPECT_TRUE(qlntest::ReadFileBytes(elsewhere.Path() + L"\\keep.txt", &kept));
    EXPECT_EQ("elsewhere", kept);
}

// Removing a component never deletes another's folder inside its own: its files go around
// it. One recorded with the very same folder keeps the folder whole and is only taken off
// the list, which the end says.
TEST(UninstallerTest, OtherComponentsFoldersInsideStayWhole) {
    // The outer one's folder is written with '/' and the others differently again: they
    // are the same folders on disk.
    PortableCopy copy({{Guid(1), L"plugins/"}, {Guid(2), L"Plugins\\A"}, {Guid(3), L"\\plugins\\deep\\er\\c\\"},
                       {Guid(4), L"skins"}, {Guid(5), L"skins\\"}});
    ASSERT_TRUE(copy.written);
    // Files of Guid(2), whose "Plugins\A" is the folder plugins\a, and of Guid(3) three levels
    // below plugins.
    const std::map<std::wstring, std::string> others = {
        {L"prog\\plugins\\a\\a.dll", "a"},       {L"prog\\plugins\\a\\sub\\a.dat", "a data"},
        {L"prog\\plugins\\deep\\er\\c\\c.dll", "c"},
    };
    for (const auto& file : others) ASSERT_TRUE(copy.Write(file.first, file.second));
    // Guid(1)'s own files: loose in plugins, in lib that no other component records, and in deep
    // and deep\er, which only lead to c; shared.skin is in the folder recorded by both Guid(4) and
    // Guid(5).
    for (const wchar_t* file : {L"prog\\plugins\\outer.dll", L"prog\\plugins\\lib\\outer.dat",
                                L"prog\\plugins\\deep\\outer.txt", L"prog\\plugins\\deep\\er\\outer.txt",
                                L"prog\\skins\\shared.skin"})
        ASSERT_TRUE(copy.Write(file, "outer"));
    // The read-only file must still go: the expected tree has no plugins\lib.
    SetFileAttributesW((copy.place.programFolder + L"plugins\\lib\\outer.dat").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(RemovalEnd::kRemoved, copy.Remove(Guid(1), L"plugins/"));
    std::map<std::wstring, std::string> expected = others;
    // The folders on the way to the others' files stay, emptied of Guid(1)'s files; "prog\" is
    // listed because this tree is read from the scratch folder.
    for (const wchar_t* folder : {L"", L"plugins\\", L"plugins\\a\\", L"plugins\\a\\sub\\", L"plugins\\deep\\",
                                  L"plugins\\deep\\er\\", L"plugins\\deep\\er\\c\\", L"skins\\"})
        expected[std::wstring(L"prog\\") + folder] = "";
    expected[L"prog\\skins\\shared.skin"] = "outer";
    EXPECT_EQ(expected, qlntest::ReadTree(copy.dir.Path(), L"prog\\common"));
    EXPECT_EQ((std::vector<std::wstring>{Guid(2), Guid(3), Guid(4), Guid(5)}), copy.Listed());

    // Guid(4) and Guid(5) record the same folder, so removing Guid(4) leaves the tree exactly as
    // it was and only drops its entry.
    EXPECT_EQ(RemovalEnd::kFolderShared, copy.Remove(Guid(4), L"skins"));
    EXPECT_EQ(expected, qlntest::ReadTree(copy.dir.Path(), L"prog\\common"));
    EXPECT_EQ((std::vector<std::wstring>{Guid(2), Guid(3), Guid(5)}), copy.Listed());
    // The last one of the folder takes it.
    EXPECT_EQ(RemovalEnd::kRemoved, copy.Remove(Guid(5), L"skins\\"));
    // With no other record left for skins, the folder goes too.
    EXPECT_EQ(0u, qlntest::ReadTree(copy.dir.Path()).count(L"prog\\skins\\"));
}

TEST(UninstallerTest, EmptyBatchEndsAtOnce) {
    Recorder recorder;
    CUninstaller uninstaller(&recorder, UpdaterPlace());
    // A default place and an empty batch: no item events, only the end event 10.
    uninstaller.Run({});
    EXPECT_EQ((std::vector<Step>{{10, 0, -1, -1, L""}}), recorder.steps);
}

// Each component's own uninstaller (the fake setup, which removes the record it is told
// of) and msiexec for a package without one.
TEST(UninstallerTest, RunsUninstallersAndKeepsWhatIsStillInstalled) {
    qlntest::TempDir dir;
    // Packages without an uninstall command of their own are removed through this fake, whose path
    // the expected log line uses.
    FakeSystemProgram msiexec(L"msiexec.exe", TestFolder() + L"qlnupd_fake_msiexec.exe");
    ASSERT_TRUE(msiexec.Installed());
    const std::wstring log = dir.Path() + L"\\log.txt";
    UpdaterPlace place;
    place.programFolder = dir.Path() + L"\\";
    // The records' registry keys are made under HKEY_LOCAL_MACHINE, beneath kUninstallKey.
    place.machineRoot = HKEY_LOCAL_MACHINE;
    // A setup's 3010 asks for no restart, while a package's does; after a removal by its own
    // uninstaller the program is gone, but a cancelled run or any package leaves uninst.exe.
    struct Case {
        const wchar_t* exitCode;
        bool removesRecord;  // the fake removes the component's record
        bool package;
        const wchar_t* guid;
        RemovalEnd end;
        bool restart;
        bool programKept;
    } cases[] = {
        {L"0", true, false, nullptr, RemovalEnd::kRemoved, false, false},
        {L"3010", true, false, nullptr, RemovalEnd::kRemoved, false, false},  // a setup's 3010 asks for nothing
        {L"0", false, false, nullptr, RemovalEnd::kStillInstalled, false, true},  // cancelled
        {L"3010", true, true, nullptr, RemovalEnd::kRemoved, true, true},
        {L"0", true, true, nullptr, RemovalEnd::kRemoved, false, true},
        {L"1603", false, true, nullptr, RemovalEnd::kStillInstalled, false, true},  // the package failed
        {L"0", true, true, L"1234-5678", RemovalEnd::kUninstallerNotRun, false, true},  // never reaches a command line
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        const std::wstring guid = c.guid ? c.guid : Guid(n);
        // The key is always named Guid(n), even in the case whose record guid is "1234-5678".
        const std::wstring key = std::wstring(kUninstallKey) + L"\\" + Guid(n);
        qln::UniqueKey created;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, created.put(), nullptr));
        // Closed at once: the key only has to exist for the fake to remove it.
        created.reset();
        // The folder name holds a blank, so the expected log line also checks the quoting.
        const std::wstring folder = dir.Path() + L"\\app " + std::to_wstring(n);
        const std::wstring program = folder + L"\\uninst.exe";
        ASSERT_TRUE(qln::CreateFolderTree(folder + L"\\"));
        // Copied for package cases too, where it never runs but programKept still checks it.
        ASSERT_TRUE(CopyFileW((TestFolder() + L"qlnupd_fake_setup.exe").c_str(), program.c_str(), FALSE));
        ComponentInfo record = Installed(n, L"Component");
        record.guid = guid;
        record.registryPath = key;
        if (!c.package) record.uninstallCommand = L"\"" + program + L"\" /uninstall";
        SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
        SetEnvironmentVariableW(L"QLNUPD_FAKE_EXIT", c.exitCode);
        // "{none}" makes the fake remove nothing, so the record stays and the end is
        // kStillInstalled.
        SetEnvironmentVariableW(L"QLNUPD_FAKE_GUID", c.removesRecord ? Guid(n).c_str() : L"{none}");
        // A fresh log per case; an uninstaller that never ran leaves none, and ran stays empty.
        DeleteFileW(log.c_str());
        CUninstaller uninstaller(nullptr, place);
        uninstaller.settleMilliseconds = 0;
        uninstaller.Run({record});
        for (const wchar_t* name : {L"QLNUPD_FAKE_LOG", L"QLNUPD_FAKE_EXIT", L"QLNUPD_FAKE_GUID"})
            SetEnvironmentVariableW(name, nullptr);
        // Whatever the run left of the key is removed, so the next case starts without it.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());

        const bool removed = c.end == RemovalEnd::kRemoved;
        // A removed record counts as kInstalled in the batch results; every other end counts as
        // kFailed.
        EXPECT_EQ(removed ? InstallResult::kInstalled : InstallResult::kFailed, uninstaller.Batch()[0].result) << n;
        EXPECT_EQ((std::vector<RemovalEnd>{c.end}), uninstaller.Ends()) << n;
        EXPECT_EQ(c.restart, uninstaller.RestartNeeded()) << n;
        EXPECT_EQ(c.programKept, PathFileExistsW(program.c_str()) != FALSE) << n;
        std::string ran;
        qlntest::ReadFileBytes(log, &ran);
        std::string expected;
        // The unbraced case expects no line at all, since nothing was started.
        if (!c.package)
            expected = "\"" + Narrow(program) + "\" /uninstall /S _?=" + Narrow(folder) + "\n";
        else if (!c.guid)
            expected = "\"" + Narrow(msiexec.Path()) + "\" /x " + Narrow(guid) + " /quiet /norestart\n";
        EXPECT_EQ(expected, ran) << n;
    }
}
