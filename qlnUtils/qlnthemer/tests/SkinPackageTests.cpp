#include "SkinPackage.h"
#include "SkinWorker.h"

#include "FileNames.h"
#include "Handles.h"
#include "SkinStaging.h"
#include "SkinTestSupport.h"
#include "ZipBuilder.h"
#include "qlntest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using qlntest::ZipEntry;
using skintest::Ini;
using skintest::WriteFileAt;
using Tree = std::map<std::wstring, std::string>;

const std::wstring kAppData = L"app data \u0416\u65e5";

class SkinPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        skintest::RemovePluginRegistrations();
        ASSERT_TRUE(CreateDirectoryW(temp.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(appData.c_str(), nullptr));
    }
    void TearDown() override { skintest::RemovePluginRegistrations(); }

    // A plug-in type "Plug Skins" with ini "plug.ini" ([skin] Title) and its server in plugA.
    void RegisterPlugin() {
        std::string module;
        for (wchar_t c : dir.Path() + L"\\plugA\\plug.dll") module += c == L'\\' ? std::string("\\\\") : std::string(1, char(c));
        ASSERT_TRUE(skintest::ImportReg(
            dir.Path(), "Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Halvorn\\Quillon\\plugins\\{0A000000-0000-0000-0000-000000000001}]\r\n"
                        "@=\"Plug Skins\"\r\n\"skinFile\"=\"plug.ini\"\r\n\"skinNameSection\"=\"skin\"\r\n"
                        "\"skinNameValue\"=\"Title\"\r\n\r\n"
                        "[HKEY_CLASSES_ROOT\\CLSID\\{0A000000-0000-0000-0000-000000000001}\\InprocServer32]\r\n"
                        "@=\"" + module + "\"\r\n\r\n"));
    }

    SkinJobEnd Scan(const std::vector<ZipEntry>& entries) {
        EXPECT_TRUE(qlntest::WriteZip(package, entries));
        types.Load(appData + L"\\");
        return ScanPackage(package.c_str(), types, &items, &receiver, temp);
    }
    SkinJobEnd InstallAll() {
        for (int i = 0; i < items.GetCount(); ++i) items[i].selected = 1;
        return InstallSkins(package.c_str(), &items, &receiver);
    }

    qlntest::TempDir dir{L"skinpkg"};
    std::wstring temp = dir.File(L"temp");
    // Names outside the system code page on the way, as a user's own folder may have them.
    std::wstring appData = dir.File(kAppData);
    std::wstring qln = appData + L"\\Velmor\\Quillon\\skins\\qln\\";
    std::wstring package = dir.File(L"\u041f\u0430\u043a\u0435\u0442 \u65e5\u672c.zip");
    CSkinTypes types;
    CTArray<IS_ITEM> items;
    skintest::RecordingReceiver receiver;
};

TEST_F(SkinPackageTest, ScanFindsTheSkinsOfEveryTypeAndInstallWritesThem) {
    RegisterPlugin();
    ASSERT_TRUE(WriteFileAt(qln + L"Blue\\qlnskin.ini", Ini("general", "SkinName", "Blue")));
    const std::vector<ZipEntry> entries = {
        {"skins/blue/", ""},
        {"skins/blue/qlnskin.ini", Ini("general", "SkinName", "Blue")},
        {"skins/blue/bg.png", "blue bg"},
        {"skins/blue/sub/deep.png", "never"},
        {"host/Glass/QLNHOST-SKIN.INI", Ini("general", "SkinName", "Glass")},
        {"host/Glass/qlnhost.xml", "<skin/>"},
        {"plug/p1/plug.ini", Ini("skin", "Title", "P Two")},
        {"plug/p1/a.png", "plug a"},
        {"qlnskin.ini", Ini("general", "SkinName", "Top")},
        {"top.png", "top"},
        {"noname/qlnskin.ini", Ini("general", "Other", "x")},
        {"noname/x.png", "never"},
        {"readme.txt", "read me"},
    };
    ASSERT_EQ(SkinJobEnd::SkinsFound, Scan(entries));

    struct Expected {
        const wchar_t* ini;
        const wchar_t* name;
        std::wstring target;
        const wchar_t* type;
        int installed;
    } expected[] = {
        {L"skins\\blue\\qlnskin.ini", L"Blue", qln + L"Blue (1)\\", L"Quillon", 1},
        {L"host\\Glass\\QLNHOST-SKIN.INI", L"Glass", appData + L"\\Velmor\\Quillon\\skins\\qlnhost\\Glass\\",
         L"Standalone QLN Toolbar", 0},
        {L"plug\\p1\\plug.ini", L"P Two", dir.File(L"plugA\\skins\\P Two\\"), L"Plug Skins", 0},
        {L"qlnskin.ini", L"Top", qln + L"Top\\", L"Quillon", 0},
    };
    ASSERT_EQ(4, items.GetCount());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i].ini, items[i].iniPath);
        EXPECT_STREQ(expected[i].name, items[i].skinName);
        EXPECT_EQ(expected[i].target, items[i].targetFolder);
        EXPECT_STREQ(expected[i].type, items[i].typeName);
        EXPECT_EQ(expected[i].installed, items[i].installed);
    }
    EXPECT_EQ(std::vector<int>{13}, receiver.started);
    EXPECT_EQ(13u, receiver.entries.size());
    EXPECT_EQ(L"host\\Glass\\QLNHOST-SKIN.INI", receiver.entries[4]);
    // The ini files were read in a private folder that is gone again; nothing is installed yet.
    EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
    EXPECT_FALSE(GetFileAttributesW(expected[1].target.c_str()) != INVALID_FILE_ATTRIBUTES);

    items[1].selected = 1;
    items[2].selected = 1;
    items[3].selected = 1;
    const Tree before = qlntest::ReadTree(dir.Path());
    ASSERT_EQ(SkinJobEnd::Installed, InstallSkins(package.c_str(), &items, &receiver));
    Tree added = qlntest::ReadTree(dir.Path());
    for (const auto& entry : before) added.erase(entry.first);
    const Tree expectedAdded = {
        {kAppData + L"\\Velmor\\Quillon\\skins\\qlnhost\\", ""},
        {kAppData + L"\\Velmor\\Quillon\\skins\\qlnhost\\Glass\\", ""},
        {kAppData + L"\\Velmor\\Quillon\\skins\\qlnhost\\Glass\\QLNHOST-SKIN.INI", Ini("general", "SkinName", "Glass")},
        {kAppData + L"\\Velmor\\Quillon\\skins\\qlnhost\\Glass\\qlnhost.xml", "<skin/>"},
        {L"plugA\\", ""},
        {L"plugA\\skins\\", ""},
        {L"plugA\\skins\\P Two\\", ""},
        {L"plugA\\skins\\P Two\\plug.ini", Ini("skin", "Title", "P Two")},
        {L"plugA\\skins\\P Two\\a.png", "plug a"},
        // Every file at the top of the package belongs to the skin whose ini lies there.
        {kAppData + L"\\Velmor\\Quillon\\skins\\qln\\Top\\", ""},
        {kAppData + L"\\Velmor\\Quillon\\skins\\qln\\Top\\qlnskin.ini", Ini("general", "SkinName", "Top")},
        {kAppData + L"\\Velmor\\Quillon\\skins\\qln\\Top\\top.png", "top"},
        {kAppData + L"\\Velmor\\Quillon\\skins\\qln\\Top\\readme.txt", "read me"},
    };
    EXPECT_EQ(expectedAdded, added);
    EXPECT_EQ(1, items[0].installed);  // from before, untouched
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(1, items[i].installed);
        EXPECT_EQ(0, items[i].failed);
    }
    EXPECT_EQ((std::vector<SkinJobEnd>{}), receiver.ends);  // the worker reports the end, not the job
}

TEST_F(SkinPackageTest, HostileSkinNamesBecomeNewPlainFoldersDirectlyInTheRoot) {
    const std::vector<std::wstring> names = {L".", L"..", L"CON", L"a. ", std::wstring(255, L'x'),
                                             L"\u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c", L"My:Skin",
                                             L"..\\..\\evil", L"Twin", L"Twin"};
    std::vector<ZipEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string folder = "s" + std::to_string(i) + "/";
        entries.push_back({folder + "qlnskin.ini", skintest::UnicodeIni(L"general", L"SkinName", names[i])});
        entries.push_back({folder + "f.png", "f" + std::to_string(i)});
    }
    ASSERT_TRUE(WriteFileAt(qln + L"My_Skin\\keep.txt", "keep"));
    ASSERT_TRUE(WriteFileAt(dir.File(L"evil"), "outside"));
    ASSERT_EQ(SkinJobEnd::SkinsFound, Scan(entries));
    ASSERT_EQ(static_cast<int>(names.size()), items.GetCount());

    // Windows trims the value's trailing spaces; the name field holds 254 characters.
    std::vector<std::wstring> read = names;
    read[3] = L"a.";
    read[4].resize(254);
    const std::wstring folders[] = {L"_", L"__", L"_CON", L"a_", std::wstring(64, L'x'),
                                    L"\u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c", L"My_Skin (1)",
                                    L".._.._evil", L"Twin", L"Twin (1)"};
    for (int i = 0; i < items.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i], items[i].skinName);
        EXPECT_EQ(qln + folders[i] + L"\\", items[i].targetFolder);
    }

    const Tree outside = qlntest::ReadTree(dir.Path(), kAppData);
    ASSERT_EQ(SkinJobEnd::Installed, InstallAll());
    EXPECT_EQ(outside, qlntest::ReadTree(dir.Path(), kAppData));
    Tree expected = {{L"My_Skin\\", ""}, {L"My_Skin\\keep.txt", "keep"}};
    for (size_t i = 0; i < names.size(); ++i) {
        expected[folders[i] + L"\\"] = "";
        expected[folders[i] + L"\\qlnskin.ini"] = entries[2 * i].data;
        expected[folders[i] + L"\\f.png"] = entries[2 * i + 1].data;
    }
    EXPECT_EQ(expected, qlntest::ReadTree(qln));
}

TEST_F(SkinPackageTest, AFailedSkinIsReportedAndLeavesNoFolder) {
    ZipEntry broken{"bad/broken.png", std::string(3000, 'b')};
    broken.badCrc = true;
    ASSERT_EQ(SkinJobEnd::SkinsFound, Scan({{"bad/qlnskin.ini", Ini("general", "SkinName", "Bad")},
                                            broken,
                                            {"good/qlnskin.ini", Ini("general", "SkinName", "Good")},
                                            {"good/g.png", "g"}}));
    ASSERT_EQ(SkinJobEnd::InstallFailed, InstallAll());
    EXPECT_EQ(1, items[0].failed);
    EXPECT_EQ(0, items[0].installed);
    EXPECT_EQ(0, items[1].failed);
    EXPECT_EQ(1, items[1].installed);
    const Tree expected = {{L"Good\\", ""}, {L"Good\\qlnskin.ini", Ini("general", "SkinName", "Good")}, {L"Good\\g.png", "g"}};
    EXPECT_EQ(expected, qlntest::ReadTree(qln));

    // A package gone by the time of the install fails every selected skin.
    for (int i = 0; i < items.GetCount(); ++i) items[i].installed = 0;
    ASSERT_TRUE(DeleteFileW(package.c_str()));
    EXPECT_EQ(SkinJobEnd::InstallFailed, InstallSkins(package.c_str(), &items, &receiver));
    EXPECT_EQ(1, items[0].failed);
    EXPECT_EQ(1, items[1].failed);
    EXPECT_EQ(0, items[1].installed);
}

// The package keeps folders apart by case, so each is a skin of its own files; the folders
// they get are apart by case too, as the file system compares names.
TEST_F(SkinPackageTest, FoldersApartOnlyByCaseAreTwoSkinsEachWithItsOwnFiles) {
    ASSERT_EQ(SkinJobEnd::SkinsFound, Scan({{"Case/qlnskin.ini", Ini("general", "SkinName", "Case")},
                                            {"Case/upper.png", "upper"},
                                            {"case/qlnskin.ini", Ini("general", "SkinName", "case")},
                                            {"case/lower.png", "lower"}}));
    ASSERT_EQ(2, items.GetCount());
    ASSERT_EQ(SkinJobEnd::Installed, InstallAll());
    const Tree expected = {
        {L"Case\\", ""},
        {L"Case\\qlnskin.ini", Ini("general", "SkinName", "Case")},
        {L"Case\\upper.png", "upper"},
        {L"case (1)\\", ""},
        {L"case (1)\\qlnskin.ini", Ini("general", "SkinName", "case")},
        {L"case (1)\\lower.png", "lower"},
    };
    EXPECT_EQ(expected, qlntest::ReadTree(qln));
}

// A file whose name the package gives past what a record holds, or whose path once
// installed would pass Windows' limit, fails its skin with that reason; the other skins go in.
TEST_F(SkinPackageTest, AFileNameTooLongFailsItsSkinAndSaysSo) {
    const std::string longNames[] = {
        "Long/" + std::string(300, 'x') + ".png",  // longer than an entry's record
        "Long/" + std::string(250, 'y') + ".png",  // fits the record, not the installed path
    };
    for (const std::string& longName : longNames) {
        SCOPED_TRACE(longName.size());
        ASSERT_EQ(SkinJobEnd::SkinsFound, Scan({{"Long/qlnskin.ini", Ini("general", "SkinName", "Long")},
                                                {"Long/a.png", "a"},
                                                {longName, "long"},
                                                {"Good/qlnskin.ini", Ini("general", "SkinName", "Good")},
                                                {"Good/g.png", "g"}}));
        ASSERT_EQ(2, items.GetCount());
        ASSERT_EQ(SkinJobEnd::InstallFailed, InstallAll());
        EXPECT_EQ(kSkinNameTooLong, items[0].failed);
        EXPECT_EQ(0, items[0].installed);
        EXPECT_EQ(kSkinNotFailed, items[1].failed);
        const Tree expected = {{L"Good\\", ""}, {L"Good\\qlnskin.ini", Ini("general", "SkinName", "Good")}, {L"Good\\g.png", "g"}};
        EXPECT_EQ(expected, qlntest::ReadTree(qln));
        ASSERT_TRUE(qlntest::RemoveTree(qln));
    }
}

TEST_F(SkinPackageTest, NotAZipAndNoNamedSkin) {
    ASSERT_TRUE(qlntest::WriteFileBytes(package, "plain text, no archive"));
    types.Load(appData + L"\\");
    EXPECT_EQ(SkinJobEnd::NotZip, ScanPackage(package.c_str(), types, &items, &receiver, temp));
    EXPECT_EQ(SkinJobEnd::NotZip, ScanPackage(dir.Path().c_str(), types, &items, &receiver, temp));
    EXPECT_EQ(SkinJobEnd::NotZip, ScanPackage(nullptr, types, &items, &receiver, temp));

    EXPECT_EQ(SkinJobEnd::NoSkins, Scan({{"a/qlnskin.ini", Ini("general", "Other", "x")},
                                         {"b/qlnskin.ini", Ini("general", "SkinName", "")},
                                         {"c/skin.ini", Ini("general", "SkinName", "C")}}));
    EXPECT_EQ(0, items.GetCount());
    EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
    EXPECT_STREQ(L"tabNotZip", SkinJobPage(SkinJobEnd::NotZip));
    EXPECT_STREQ(L"tabNoSkins", SkinJobPage(SkinJobEnd::NoSkins));
    EXPECT_STREQ(L"tabSelectSkins", SkinJobPage(SkinJobEnd::SkinsFound));
    EXPECT_STREQ(L"tabFinished", SkinJobPage(SkinJobEnd::InstallFailed));
}

// A directory that ends before the count its end record gives stops the scan there: the
// scan does not walk on through the count, and the package is no good.
TEST_F(SkinPackageTest, ADirectoryShorterThanItsCountStopsTheScan) {
    qlntest::ZipTail tail;
    tail.claimedEntries = 1000;
    tail.comment = std::string(50000, ' ');  // room enough for the count to look possible
    ASSERT_TRUE(qlntest::WriteZip(package,
                                  {{"a/qlnskin.ini", Ini("general", "SkinName", "A")}, {"a/a.png", "a"}}, tail));
    types.Load(appData + L"\\");
    EXPECT_EQ(SkinJobEnd::NotZip, ScanPackage(package.c_str(), types, &items, &receiver, temp));
    EXPECT_EQ(0, items.GetCount());
    EXPECT_EQ(2u, receiver.entries.size());
    EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
}

// Past the bounds of what a package may unpack, or told to stop, a job ends early and
// leaves nothing: no skin folder, not even of a skin written whole before.
TEST_F(SkinPackageTest, APackagePastItsBoundsOrCancelledLeavesNothing) {
    std::vector<ZipEntry> entries = {
        {"Red/qlnskin.ini", Ini("general", "SkinName", "Red")}, {"Red/r.png", std::string(10000, 'r')},
        {"Blue/qlnskin.ini", Ini("general", "SkinName", "Blue")}, {"Blue/a.png", "a"},
        {"Blue/big.png", std::string(100 * 1024, '\0')},  // past 64 KB
    };
    SkinJobControl small;
    small.limits.maxEntryBytes = 64 * 1024;
    ASSERT_EQ(SkinJobEnd::SkinsFound, Scan(entries));
    for (int i = 0; i < items.GetCount(); ++i) items[i].selected = 1;
    EXPECT_EQ(SkinJobEnd::TooLarge, InstallSkins(package.c_str(), &items, &receiver, small));
    EXPECT_EQ(Tree(), qlntest::ReadTree(qln));
    for (int i = 0; i < items.GetCount(); ++i) EXPECT_EQ(0, items[i].installed);

    volatile LONG stop = 1;
    SkinJobControl cancelled;
    cancelled.cancel = &stop;
    EXPECT_EQ(SkinJobEnd::Cancelled, InstallSkins(package.c_str(), &items, &receiver, cancelled));
    EXPECT_EQ(Tree(), qlntest::ReadTree(qln));
    EXPECT_EQ(SkinJobEnd::Cancelled, ScanPackage(package.c_str(), types, &items, &receiver, temp, cancelled));
    EXPECT_EQ(0, items.GetCount());

    // The scan counts what it inflates too: a package of many ini files is bounded in all.
    for (int i = 0; i < 40; ++i)
        entries.push_back({"many/" + std::to_string(i) + "/qlnskin.ini", Ini("general", "SkinName", "M")});
    SkinJobControl tight;
    tight.limits.maxTotalBytes = 512;
    ASSERT_TRUE(qlntest::WriteZip(package, entries));
    EXPECT_EQ(SkinJobEnd::TooLarge, ScanPackage(package.c_str(), types, &items, &receiver, temp, tight));
    EXPECT_EQ(0, items.GetCount());
    EXPECT_EQ(Tree(), qlntest::ReadTree(temp));
    EXPECT_STREQ(L"tabFinished", SkinJobPage(SkinJobEnd::TooLarge));
}

// The install as a process of its own, for the test below to kill midway; the package and
// the application-data folder come from that test, and without them it does nothing.
TEST(SkinInstallChild, InstallsEverySkinOfThePackageItIsGiven) {
    wchar_t package[MAX_PATH] = {}, appData[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"QLN_SKINS_CHILD_PACKAGE", package, MAX_PATH) ||
        !GetEnvironmentVariableW(L"QLN_SKINS_CHILD_APPDATA", appData, MAX_PATH))
        GTEST_SKIP() << "started by AnInstallKilledMidway...";
    CSkinTypes types;
    types.Load(appData);
    CTArray<IS_ITEM> items;
    skintest::RecordingReceiver receiver;
    ASSERT_EQ(SkinJobEnd::SkinsFound, ScanPackage(package, types, &items, &receiver));
    for (int i = 0; i < items.GetCount(); ++i) items[i].selected = 1;
    InstallSkins(package, &items, &receiver);
}

// Removes the staging folders whose installer has ended once the install has written a
// hundred files: its own staging folder is a live one and stays whole.
class ClearingReceiver : public skintest::RecordingReceiver {
public:
    explicit ClearingReceiver(const CSkinTypes& types) : m_types(types) {}
    void JobEntry(int index, const wchar_t* name) override {
        if (index == 100) RemoveAbandonedStaging(m_types);
        RecordingReceiver::JobEntry(index, name);
    }

private:
    const CSkinTypes& m_types;
};

// Killed while it unpacks a skin, the install leaves that skin only in its staging folder,
// which neither the installed skins nor the next install take for a skin; the next start
// removes it, and leaves alone the staging folder of an install that still runs.
TEST_F(SkinPackageTest, AnInstallKilledMidwayLeavesNoListedSkinAndTheNextStartClearsUp) {
    std::vector<ZipEntry> entries = {{"Slate/qlnskin.ini", Ini("general", "SkinName", "Slate")}};
    for (int i = 0; i < 3000; ++i) entries.push_back({"Slate/f" + std::to_string(i) + ".png", "slate", false});
    ASSERT_TRUE(qlntest::WriteZip(package, entries));
    ASSERT_TRUE(SetEnvironmentVariableW(L"QLN_SKINS_CHILD_PACKAGE", package.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"QLN_SKINS_CHILD_APPDATA", (appData + L"\\").c_str()));
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=SkinInstallChild.*";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    SetEnvironmentVariableW(L"QLN_SKINS_CHILD_PACKAGE", nullptr);
    SetEnvironmentVariableW(L"QLN_SKINS_CHILD_APPDATA", nullptr);
    qln::UniqueKernelHandle process(child.hProcess), thread(child.hThread);

    // Killed once some of the skin's files are written.
    const bool seen = qlntest::PumpUntil([&] { return qlntest::ReadTree(qln).size() > 100; }, 60000);
    TerminateProcess(process.get(), 1);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.get(), 30000));
    ASSERT_TRUE(seen) << "the child wrote no files";
    const Tree left = qlntest::ReadTree(qln);
    ASSERT_LT(left.size(), entries.size() + 1) << "the child ended the install before it was killed";
    size_t outside = 0;
    for (const auto& entry : left) outside += entry.first.rfind(qln::kSkinStagingPrefix, 0) != 0;
    EXPECT_EQ(0u, outside) << "files and folders outside a staging folder";

    // Not installed: the next scan offers the skin under its own name, unticked for nothing.
    ASSERT_EQ(SkinJobEnd::SkinsFound, Scan(entries));
    ASSERT_EQ(1, items.GetCount());
    EXPECT_EQ(0, items[0].installed);
    EXPECT_EQ(qln + L"Slate\\", items[0].targetFolder);

    // The next start: the killed install's folder goes, the running one's stays.
    items[0].selected = 1;
    ClearingReceiver clearing(types);
    ASSERT_EQ(SkinJobEnd::Installed, InstallSkins(package.c_str(), &items, &clearing));
    const Tree installed = qlntest::ReadTree(qln);
    EXPECT_EQ(entries.size() + 1, installed.size());
    EXPECT_EQ(L"Slate\\", installed.begin()->first);
    EXPECT_EQ(L"Slate\\qlnskin.ini", installed.rbegin()->first);
}

// The worker only posts: the window's thread learns of the end by a notice and joins; a
// thread that does not pump at all can still join.
TEST_F(SkinPackageTest, TheWorkerPostsItsProgressAndEnd) {
    const UINT kNotice = WM_APP + 7;
    HWND window = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(qlntest::WriteZip(package, {{"s/qlnskin.ini", Ini("general", "SkinName", "S")}, {"s/a.png", "a"}}));
    types.Load(appData + L"\\");
    CPostingJobReceiver posting(window, kNotice);
    {
        CSkinJobWorker worker(types, &items, &posting);
        auto runToEnd = [&]() {
            CPostingJobReceiver::State state;
            int notices = 0;
            const ULONGLONG end = GetTickCount64() + 10000;
            while (!state.ended && GetTickCount64() < end) {
                MSG message;
                if (PeekMessageW(&message, window, kNotice, kNotice, PM_REMOVE)) {
                    ++notices;
                    state = posting.Take();
                } else {
                    Sleep(2);
                }
            }
            EXPECT_GT(notices, 0);
            worker.Join();
            EXPECT_FALSE(worker.IsRunning());
            return state;
        };
        ASSERT_TRUE(worker.Start(CSkinJobWorker::kScan, package, temp));
        CPostingJobReceiver::State state = runToEnd();
        EXPECT_EQ(SkinJobEnd::SkinsFound, state.end);
        EXPECT_EQ(2, state.entryCount);
        EXPECT_EQ(1, state.entry);
        EXPECT_EQ(L"s\\a.png", state.entryName);
        ASSERT_EQ(1, items.GetCount());

        items[0].selected = 1;
        posting.Reset();
        ASSERT_TRUE(worker.Start(CSkinJobWorker::kInstall, package));
        worker.Join();  // no pumping: the worker never waits for this thread
        EXPECT_TRUE(posting.Take().ended);
        EXPECT_EQ(SkinJobEnd::Installed, posting.Take().end);
        EXPECT_EQ(1, items[0].installed);

        ASSERT_TRUE(worker.Start(CSkinJobWorker::kScan, dir.File(L"missing.zip")));
    }  // the owner joins before the items go
    EXPECT_EQ(SkinJobEnd::NotZip, posting.Take().end);
    DestroyWindow(window);
}

}  // namespace
