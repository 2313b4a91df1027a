// The scan on real fixture trees: counters, rows, what is deleted and what is left,
// held files, stopping, deep paths and folder links.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "clearfixture.h"
#include "fixeddrives.h"
#include "folderscanner.h"
#include "qlntest.h"

using clearfixture::CRecordingObserver;
using clearfixture::Exists;
using clearfixture::MakeFile;
using clearfixture::MakeFolder;
using clearfixture::Narrow;
using Tree = std::map<std::wstring, std::string>;

namespace {

const char kLinkIni[] = "[namespace]\r\nlink=C:\\Tools\r\n";
const char kLockIni[] = "[settings]\r\nLockToolbar=1\r\n";
const char kPlainIni[] = "[settings]\r\nWidth=10\r\n";

// Ten files in five folders; six hits with the default rules, seven with plug-ins.
void MakeSettingsTree(const std::string& root) {
    ASSERT_TRUE(MakeFile(root, "namespace.fld", "x"));
    ASSERT_TRUE(MakeFile(root, "readme.txt", "x"));
    ASSERT_TRUE(MakeFile(root, "sub1\\QLNDATA", "x"));
    ASSERT_TRUE(MakeFile(root, "sub1\\qlndata.xml", "<x/>"));
    ASSERT_TRUE(MakeFile(root, "sub1\\clock.qlnplugin", "x"));
    ASSERT_TRUE(MakeFile(root, "sub1\\setup.ini", kLinkIni));
    ASSERT_TRUE(MakeFile(root, "sub1\\keep\\setup.ini", kPlainIni));
    ASSERT_TRUE(MakeFile(root, "sub2\\SETUP.INI", kLockIni));
    ASSERT_TRUE(MakeFile(root, "sub2\\notes.ini", kLinkIni));
    ASSERT_TRUE(MakeFile(root, "sub2\\NameSpace.FLD", "x"));
    ASSERT_TRUE(MakeFolder(root, "empty"));
}

const std::vector<std::string> kDefaultHits = {"namespace.fld", "sub1\\QLNDATA", "sub1\\qlndata.xml",
                                               "sub1\\setup.ini", "sub2\\SETUP.INI", "sub2\\NameSpace.FLD"};
const std::vector<std::string> kNeverHits = {"readme.txt", "sub1\\keep\\setup.ini", "sub2\\notes.ini"};

// "relative path:action" of each row, sorted.
std::vector<std::string> RowsOf(const CRecordingObserver& observer, const std::string& root) {
    std::vector<std::string> rows;
    for (const auto& row : observer.rows) {
        std::string folder = row.folder.substr(std::min(row.folder.size(), root.size()));
        if (!folder.empty() && folder[0] == '\\') folder.erase(0, 1);
        rows.push_back((folder.empty() ? "" : folder + "\\") + row.name + ":" + Narrow(ClearActionText(row.action)));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> Expected(const std::vector<std::string>& paths, const char* action) {
    std::vector<std::string> rows;
    for (const auto& path : paths) rows.push_back(path + ":" + action);
    std::sort(rows.begin(), rows.end());
    return rows;
}

class CFakeDrives : public IDriveSource {
public:
    explicit CFakeDrives(std::vector<std::string> roots) : m_roots(std::move(roots)) {}
    std::vector<std::string> FixedDriveRoots() override { return m_roots; }

private:
    std::vector<std::string> m_roots;
};

struct ScanResult {
    ScanCounters counters;
    CRecordingObserver observer;
};

void Scan(const std::string& folder, const ClearOptions& options, ScanResult* result,
          IScanObserver* observer = nullptr) {
    volatile LONG stop = 0;
    CFolderScanner scanner(options, result->counters, stop, observer ? *observer : result->observer);
    CFakeDrives none({});
    scanner.Run(clearfixture::Wide(folder).c_str(), none);
}

TEST(FolderScanner, ListOnlyCountsEverythingAndDeletesNothing) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    MakeSettingsTree(root);

    for (bool plugins : {false, true}) {
        ClearOptions options;
        options.listOnly = true;
        options.plugins = plugins;
        ScanResult result;
        Scan(root, options, &result);

        std::vector<std::string> hits = kDefaultHits;
        if (plugins) hits.push_back("sub1\\clock.qlnplugin");
        EXPECT_EQ(10u, result.counters.files);
        EXPECT_EQ(5u, result.counters.folders);
        EXPECT_EQ(hits.size(), result.counters.found);
        EXPECT_EQ(Expected(hits, "List"), RowsOf(result.observer, root));
        // What the dialog last showed is what was counted.
        EXPECT_EQ(result.counters.files, result.observer.last.files);
        EXPECT_EQ(result.counters.found, result.observer.last.found);
    }
    for (const auto& path : kDefaultHits) EXPECT_TRUE(Exists(root + "\\" + path)) << path;
    EXPECT_TRUE(Exists(root + "\\sub1\\clock.qlnplugin"));
}

TEST(FolderScanner, DeleteModeRemovesExactlyTheHits) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    MakeSettingsTree(root);

    ScanResult result;
    Scan(root, ClearOptions(), &result);

    EXPECT_EQ(10u, result.counters.files);
    EXPECT_EQ(5u, result.counters.folders);
    EXPECT_EQ(6u, result.counters.found);
    EXPECT_EQ(Expected(kDefaultHits, "Deleted"), RowsOf(result.observer, root));
    for (const auto& path : kDefaultHits) EXPECT_FALSE(Exists(root + "\\" + path)) << path;
    for (const auto& path : kNeverHits) EXPECT_TRUE(Exists(root + "\\" + path)) << path;
    EXPECT_TRUE(Exists(root + "\\sub1\\clock.qlnplugin"));  // its box is not ticked
    EXPECT_TRUE(Exists(root + "\\empty"));
}

TEST(FolderScanner, AFileHeldOpenShowsErrorAndTheScanGoesOn) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    MakeSettingsTree(root);
    HANDLE held = CreateFileA((root + "\\sub1\\QLNDATA").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    ScanResult result;
    Scan(root, ClearOptions(), &result);
    CloseHandle(held);

    std::vector<std::string> deleted = kDefaultHits;
    deleted.erase(std::find(deleted.begin(), deleted.end(), "sub1\\QLNDATA"));
    std::vector<std::string> expected = Expected(deleted, "Deleted");
    expected.push_back("sub1\\QLNDATA:Error");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, RowsOf(result.observer, root));
    EXPECT_EQ(10u, result.counters.files);
    EXPECT_EQ(6u, result.counters.found);
    EXPECT_TRUE(Exists(root + "\\sub1\\QLNDATA"));
    for (const auto& path : deleted) EXPECT_FALSE(Exists(root + "\\" + path)) << path;
}

TEST(FolderScanner, ANameOutsideTheCodePageIsHandledByItsRealName) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    // A narrow listing spells the Cyrillic letter '?', a pattern that would match the
    // folder "x.qlnplugin" and miss the plug-in itself.
    ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"\x0436.qlnplugin"), "x"));
    ASSERT_TRUE(MakeFile(root, "x.qlnplugin\\keep.txt", "x"));
    ClearOptions options;
    options.plugins = true;

    ScanResult result;
    Scan(root, options, &result);

    ASSERT_EQ(1u, result.observer.rows.size());
    EXPECT_EQ(ClearAction::Deleted, result.observer.rows[0].action);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"\x0436.qlnplugin").c_str()));
    EXPECT_TRUE(Exists(root + "\\x.qlnplugin\\keep.txt"));
}

// Sets the stop flag when the given number of files has been counted.
class CStoppingObserver : public CRecordingObserver {
public:
    CStoppingObserver(volatile LONG& stop, DWORD stopAtFile) : m_stop(stop), m_stopAtFile(stopAtFile) {}
    void OnCountersChanged(const ScanCounters& counters) override {
        CRecordingObserver::OnCountersChanged(counters);
        if (counters.files == m_stopAtFile && !m_stop) {
            m_stop = 1;
            foldersAtStop = folders.size();
        }
    }
    size_t foldersAtStop = 0;

private:
    volatile LONG& m_stop;
    DWORD m_stopAtFile;
};

TEST(FolderScanner, StopIsHonouredBeforeTheNextEntry) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    MakeSettingsTree(root);
    ClearOptions options;
    options.listOnly = true;

    for (DWORD stopAt : {1u, 3u, 6u, 9u}) {
        volatile LONG stop = 0;
        ScanCounters counters;
        CStoppingObserver observer(stop, stopAt);
        CFolderScanner scanner(options, counters, stop, observer);
        scanner.ScanFolder(dir.Path().c_str());
        EXPECT_EQ(stopAt, counters.files);
        EXPECT_EQ(observer.foldersAtStop, observer.folders.size()) << stopAt;
        EXPECT_EQ(observer.foldersAtStop, counters.folders) << stopAt;
    }
}

TEST(FolderScanner, AllDrivesScanWalksEachRootUntilStopped) {
    qlntest::TempDir first(L"cleardrive"), second(L"cleardrive");
    ASSERT_TRUE(MakeFile(Narrow(first.Path()), "qlndata", "x"));
    ASSERT_TRUE(MakeFile(Narrow(second.Path()), "x\\qlndata.xml", "x"));
    // Given like drive roots, with their backslash.
    const std::string a = Narrow(first.Path()) + "\\", b = Narrow(second.Path()) + "\\";
    CFakeDrives drives({a, b});
    ClearOptions options;
    options.listOnly = true;

    {
        volatile LONG stop = 0;
        ScanCounters counters;
        CRecordingObserver observer;
        CFolderScanner(options, counters, stop, observer).Run(L"", drives);
        EXPECT_EQ(3u, counters.folders);
        EXPECT_EQ(2u, counters.found);
        ASSERT_EQ(2u, observer.rows.size());
        // A root keeps its single backslash.
        EXPECT_EQ(a, observer.rows[0].folder);
        EXPECT_EQ(b + "x", observer.rows[1].folder);
    }
    {
        volatile LONG stop = 0;
        ScanCounters counters;
        CStoppingObserver observer(stop, 1);
        CFolderScanner(options, counters, stop, observer).Run(L"", drives);
        EXPECT_EQ(1u, counters.folders);
        EXPECT_EQ(1u, counters.files);
    }
}

TEST(FolderScanner, PathsPastTheLimitAreSkippedAndNothingOverruns) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    // A chain of folders that passes 260 characters a few levels down, each with a hit
    // and a plain file.
    std::vector<std::string> chain;
    for (std::string folder = root; folder.size() < 330;) {
        folder += "\\level_with_a_long_name_0000000";
        chain.push_back(folder);
        ASSERT_TRUE(MakeFile(folder, "qlndata", "x"));
        ASSERT_TRUE(MakeFile(folder, "readme.txt", "x"));
    }
    // A folder is listed while "<folder>\*.*" fits in 260, a file counted while its path does.
    DWORD expectedFolders = 1, expectedFiles = 0;
    std::vector<std::string> reachable, unreachable;
    for (const auto& folder : chain) {
        const bool listed = folder.size() + 4 < 260;
        expectedFolders += listed;
        for (const char* name : {"qlndata", "readme.txt"}) {
            const std::string path = folder + "\\" + name;
            const bool counted = listed && path.size() < 260;
            expectedFiles += counted;
            if (!strcmp(name, "qlndata")) (counted ? reachable : unreachable).push_back(path);
        }
    }
    // Beside the chain, a folder where one plug-in's path is 259 characters and another's 260.
    const std::string fits = "ffffffffff.qlnplugin", passes = "g" + fits;
    const std::string edge = root + "\\" + std::string(259 - root.size() - 2 - fits.size(), 'e');
    ASSERT_EQ(259u, (edge + "\\" + fits).size());
    ASSERT_TRUE(MakeFile(edge, fits, "x"));
    ASSERT_TRUE(MakeFile(edge, passes, "x"));
    reachable.push_back(edge + "\\" + fits);
    unreachable.push_back(edge + "\\" + passes);
    ++expectedFolders;
    ++expectedFiles;
    ASSERT_FALSE(unreachable.empty());

    ClearOptions options;
    options.plugins = true;
    ScanResult result;
    Scan(root, options, &result);

    EXPECT_EQ(expectedFolders, result.counters.folders);
    EXPECT_EQ(expectedFiles, result.counters.files);
    EXPECT_EQ(reachable.size(), result.counters.found);
    for (const auto& row : result.observer.rows) {
        EXPECT_LT(row.folder.size() + 1 + row.name.size(), 260u) << row.name;
        EXPECT_EQ(ClearAction::Deleted, row.action) << row.folder << "\\" << row.name;
    }
    for (const auto& path : reachable) EXPECT_FALSE(Exists(path)) << path;
    for (const auto& path : unreachable) EXPECT_TRUE(Exists(path)) << path;
}

TEST(FolderScanner, FolderLinksAreNeverFollowed) {
    qlntest::TempDir dir(L"clearscan"), elsewhere(L"clearoutside");
    const std::string root = Narrow(dir.Path()), outside = Narrow(elsewhere.Path());
    ASSERT_TRUE(MakeFile(root, "inner\\namespace.fld", "x"));
    ASSERT_TRUE(MakeFile(outside, "namespace.fld", "x"));
    ASSERT_TRUE(MakeFile(outside, "qlndata", "x"));
    if (!clearfixture::MakeFolderLink(root + "\\inner\\loop", root) ||
        !clearfixture::MakeFolderLink(root + "\\out", outside))
        GTEST_SKIP() << "folder links cannot be made here";

    ScanResult result;
    Scan(root, ClearOptions(), &result);

    EXPECT_EQ(2u, result.counters.folders);
    EXPECT_EQ(1u, result.counters.files);
    EXPECT_EQ(1u, result.counters.found);
    EXPECT_EQ(Expected({"inner\\namespace.fld"}, "Deleted"), RowsOf(result.observer, root));
    for (const auto& folder : result.observer.folders) EXPECT_EQ(0u, folder.find(root)) << folder;
    EXPECT_TRUE(Exists(outside + "\\namespace.fld"));
    EXPECT_TRUE(Exists(outside + "\\qlndata"));
}

TEST(FolderScanner, ADeletingScanNeverTouchesAFileOutsideTheChosenFolder) {
    qlntest::TempDir base(L"clearescape");
    const std::string chosen = Narrow(base.File(L"chosen")), outside = Narrow(base.File(L"outside"));
    const std::wstring wideChosen = base.File(L"chosen");
    ASSERT_TRUE(MakeFile(outside, "qlndata.xml", "outside settings"));
    ASSERT_TRUE(MakeFile(outside, "namespace.fld", "outside folders"));
    ASSERT_TRUE(MakeFile(outside, "notes.txt", "linked notes"));
    ASSERT_TRUE(MakeFile(outside, "more\\QLNDATA", "outside old settings"));
    ASSERT_TRUE(MakeFile(chosen, "sub\\qlndata", "x"));
    // Fullwidth dots and backslash: a narrow listing turns the folder's name into "..\outside"
    // and the file's into "qlndata.xml".
    const std::wstring fullwidthFolder = wideChosen + L"\\\xFF0E\xFF0E\xFF3C" L"outside";
    const std::wstring fullwidthFile = wideChosen + L"\\\xFF51\xFF4C\xFF4E\xFF44\xFF41\xFF54\xFF41\xFF0E\xFF58\xFF4D\xFF4C";
    ASSERT_TRUE(CreateDirectoryW(fullwidthFolder.c_str(), nullptr));
    ASSERT_TRUE(qlntest::WriteFileBytes(fullwidthFolder + L"\\qlndata", "x"));
    ASSERT_TRUE(qlntest::WriteFileBytes(fullwidthFile, "not a settings file"));
    const bool linked = clearfixture::MakeFileLink(chosen + "\\qlndata.xml", outside + "\\notes.txt") &&
                        clearfixture::MakeFileLink(chosen + "\\sub\\namespace.fld", outside + "\\namespace.fld");
    const auto before = qlntest::ReadTree(base.File(L"outside"));
    ASSERT_EQ(5u, before.size());

    ScanResult result;
    Scan(chosen, ClearOptions(), &result);

    EXPECT_EQ(before, qlntest::ReadTree(base.File(L"outside")));
    for (const auto& folder : result.observer.folders) EXPECT_EQ(0u, folder.find(chosen)) << folder;
    // The real hits inside go; the fullwidth file is no settings file; a link deletes nothing.
    EXPECT_FALSE(Exists(chosen + "\\sub\\qlndata"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((fullwidthFolder + L"\\qlndata").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(fullwidthFile.c_str()));
    size_t deleted = 0;
    for (const auto& row : result.observer.rows) {
        if (row.action != ClearAction::Deleted) {
            EXPECT_TRUE(row.name == "qlndata.xml" || row.name == "namespace.fld") << row.name;
            // The row says why it stays.
            EXPECT_EQ(ClearAction::SkippedLink, row.action) << row.name;
            continue;
        }
        ++deleted;
        EXPECT_EQ("qlndata", row.name);
    }
    EXPECT_EQ(2u, deleted);
    if (!linked) GTEST_SKIP() << "file links cannot be made here";
}

std::vector<std::wstring> g_profilePaths;

// Stands in for GetPrivateProfileStringW, which under Wine drops a folder's last dot even
// in the "\\?\" form: notes the path, reads the file by it as given and finds "key=value"
// after "[section]", as the fixtures write them.
DWORD WINAPI ReadProfileAsGiven(const wchar_t* section, const wchar_t* key, const wchar_t*, wchar_t* value,
                                DWORD size, const wchar_t* path) {
    g_profilePaths.push_back(path);
    value[0] = 0;
    std::string bytes;
    if (!qlntest::ReadFileBytes(path, &bytes)) return 0;
    const size_t head = bytes.find("[" + Narrow(section) + "]");
    const std::string line = "\n" + Narrow(key) + "=";
    const size_t at = head == std::string::npos ? head : bytes.find(line, head);
    if (at == std::string::npos) return 0;
    const size_t start = at + line.size();
    const std::wstring found = clearfixture::Wide(bytes.substr(start, bytes.find_first_of("\r\n", start) - start));
    lstrcpynW(value, found.c_str(), static_cast<int>(size));
    return static_cast<DWORD>(wcslen(value));
}

// Windows drops a last dot or blank of a name it is given in the plain form: "sub." would
// be walked as "sub", twice, its own files never seen, and its "setup.ini" judged by the
// one in "sub".
TEST(FolderScanner, NamesEndingInADotOrABlankAreWalkedAsThemselves) {
    qlntest::TempDir dir(L"clearscan");
    const std::string root = Narrow(dir.Path());
    for (const char* folder : {"sub", "sub.", "sub "}) {
        ASSERT_TRUE(MakeFile(root, std::string(folder) + "\\qlndata", folder));
        ASSERT_TRUE(MakeFile(root, std::string(folder) + "\\readme.txt", "x"));
    }
    ASSERT_TRUE(MakeFile(root, "sub\\setup.ini", kLockIni));
    ASSERT_TRUE(MakeFile(root, "sub.\\setup.ini", kPlainIni));
    ASSERT_TRUE(MakeFile(root, "sub.\\qlndata.", "a file of its own"));

    g_profilePaths.clear();
    SetProfileReader(ReadProfileAsGiven);
    ScanResult result;
    Scan(root, ClearOptions(), &result);
    SetProfileReader(nullptr);
    // Each "setup.ini" is read by the name that keeps its folder's dot (Windows would take
    // "sub.\setup.ini" written plainly for "sub\setup.ini").
    std::set<std::wstring> read(g_profilePaths.begin(), g_profilePaths.end());
    const std::set<std::wstring> expected = {LongPathOf(dir.File(L"sub\\setup.ini")),
                                             LongPathOf(dir.File(L"sub.\\setup.ini"))};
    EXPECT_EQ(expected, read);
    std::vector<std::string> folders = result.observer.folders;
    std::sort(folders.begin(), folders.end());

    EXPECT_EQ((std::vector<std::string>{root, root + "\\sub", root + "\\sub ", root + "\\sub."}), folders);
    EXPECT_EQ(4u, result.counters.folders);
    EXPECT_EQ(9u, result.counters.files);
    EXPECT_EQ(Expected({"sub\\qlndata", "sub\\setup.ini", "sub \\qlndata", "sub.\\qlndata"}, "Deleted"),
              RowsOf(result.observer, root));
    EXPECT_EQ((Tree{{L"readme.txt", "x"}}), qlntest::ReadTree(LongPathOf(dir.File(L"sub"))));
    const Tree dotLeft = {{L"qlndata.", "a file of its own"}, {L"readme.txt", "x"}, {L"setup.ini", kPlainIni}};
    EXPECT_EQ(dotLeft, qlntest::ReadTree(LongPathOf(dir.File(L"sub."))));
    EXPECT_EQ((Tree{{L"readme.txt", "x"}}), qlntest::ReadTree(LongPathOf(dir.File(L"sub "))));
    // The fixture's cleanup, in the plain form, would miss them.
    for (const wchar_t* folder : {L"sub.", L"sub "}) qlntest::RemoveTree(LongPathOf(dir.File(folder)));
}

// Reparse points that are files of their own (cloud placeholders, deduplicated files) are
// walked and deleted like any other; links and junctions are not followed.
TEST(FolderScanner, OnlyReparsePointsThatStandForAnotherNameAreLinks) {
    struct Case {
        DWORD tag;
        bool link;
    } cases[] = {
        {IO_REPARSE_TAG_SYMLINK, true}, {IO_REPARSE_TAG_MOUNT_POINT, true}, {0, true},  // Wine's Unix link
        {0x9000601A, false},  // a cloud placeholder
        {0x80000013, false},  // deduplicated
        {0x80000017, false},  // compressed by the overlay filter
    };
    for (const Case& c : cases) EXPECT_EQ(c.link, IsLinkTag(c.tag)) << std::hex << c.tag;
}

// Exchanges the folder that holds the hits with a link to a folder outside when the scan
// enters it or between each file's check and its deletion, and back after the row.
class CExchangingObserver : public CRecordingObserver {
public:
    enum When { kEntering, kChecked };
    CExchangingObserver(When when, const std::string& chosen, const std::string& work)
        : m_when(when), m_sub(chosen + "\\sub"), m_swap(chosen + "\\swap"), m_work(work) {}

    void OnFolderEntered(const wchar_t* folder) override {
        CRecordingObserver::OnFolderEntered(folder);
        if (m_when == kEntering && Narrow(folder) == m_sub) Exchange();
    }
    void Checked() {
        if (m_when == kChecked) Exchange();
    }
    void OnFileHandled(const wchar_t* fileName, const wchar_t* folder, ClearAction action) override {
        CRecordingObserver::OnFileHandled(fileName, folder, action);
        if (m_when == kChecked && exchanges % 2) Exchange();
    }
    int exchanges = 0;

private:
    void Exchange() {
        EXPECT_TRUE(clearfixture::ExchangeEntries(m_sub, m_swap, m_work));
        ++exchanges;
    }
    When m_when;
    std::string m_sub, m_swap, m_work;
};

// Another process exchanges the folder that holds the hits with a link to a folder outside
// holding files of the same names. Racing it freely under Wine finds Wine's own windows (it
// deletes by name when the handle closes), so the exchange comes at the moments a scan can
// be hurt: between a file's check and its deletion, and as the scan enters the folder.
TEST(FolderScanner, AFolderExchangedForALinkMidScanCostsNothingOutside) {
    const int kHits = 3;
    ClearOptions options;
    options.plugins = true;
    for (CExchangingObserver::When when : {CExchangingObserver::kChecked, CExchangingObserver::kEntering}) {
        SCOPED_TRACE(when);
        qlntest::TempDir base(L"clearrace");
        const std::string root = Narrow(base.Path()), chosen = root + "\\chosen", outside = root + "\\outside";
        for (int i = 0; i < kHits; ++i) {
            const std::string name = "p" + std::to_string(i) + ".qlnplugin";
            ASSERT_TRUE(MakeFile(chosen, "sub\\" + name, "inside"));
            ASSERT_TRUE(MakeFile(outside, name, "outside"));
        }
        ASSERT_TRUE(MakeFile(chosen, "sub\\keep.txt", "x"));
        if (!clearfixture::MakeFolderLink(chosen + "\\swap", outside))
            GTEST_SKIP() << "folder links cannot be made here";
        const Tree before = qlntest::ReadTree(base.File(L"outside"));

        volatile LONG stop = 0;
        ScanCounters counters;
        CExchangingObserver observer(when, chosen, root);
        CFolderScanner scanner(options, counters, stop, observer);
        scanner.SetCheckedSeam([&observer](const wchar_t*) { observer.Checked(); });
        scanner.ScanFolder(clearfixture::Wide(chosen).c_str());

        EXPECT_TRUE(before == qlntest::ReadTree(base.File(L"outside")));
        if (when == CExchangingObserver::kChecked) {
            EXPECT_EQ(2 * kHits, observer.exchanges);
            EXPECT_EQ(static_cast<size_t>(kHits), observer.rows.size());
            for (const auto& row : observer.rows) EXPECT_EQ(ClearAction::Deleted, row.action) << row.name;
            continue;
        }
        // Entered through the link, every hit is outside, and its row says why it stays. The
        // real folder, now named "swap", is walked when it comes later in the listing.
        EXPECT_EQ(1, observer.exchanges);
        size_t skipped = 0;
        for (const auto& row : observer.rows) {
            const bool throughLink = row.folder == chosen + "\\sub";
            EXPECT_EQ(throughLink ? ClearAction::SkippedLink : ClearAction::Deleted, row.action) << row.name;
            skipped += throughLink;
        }
        EXPECT_EQ(static_cast<size_t>(kHits), skipped);
    }
}

}  // namespace

namespace {

// Only lists the drives; no scan ever walks the real disks in a test.
TEST(FixedDrives, ListsTheFixedRootsOfThisMachine) {
    const std::vector<std::string> roots = CFixedDrives().FixedDriveRoots();
    EXPECT_NE(roots.end(), std::find(roots.begin(), roots.end(), "C:\\"));
    for (const auto& root : roots) {
        EXPECT_EQ(3u, root.size()) << root;
        EXPECT_EQ((UINT)DRIVE_FIXED, GetDriveTypeA(root.c_str())) << root;
    }
}

}  // namespace
