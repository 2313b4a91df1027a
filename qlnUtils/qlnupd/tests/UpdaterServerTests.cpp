// The catalogue check and the installer end to end over HTTPS against the stand-in
// download server, with a fake setup program and a fake msiexec in the system folder.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentLists.h"
#include "FileDownload.h"
#include "Handles.h"
#include "InfoDownloader.h"
#include "Installer.h"
#include "SilentRun.h"
#include "Uninstaller.h"
#include "ProgramPaths.h"
#include "ServerFixture.h"
#include "Standin.h"
#include "ZipBuilder.h"
#include "UpdaterTestSupport.h"
#include "qlntest.h"

namespace {

// Codes compared with the `a` argument of failure events and with what CFileDownload::Fetch
// returns; zero is expected where a failure carries no transport code.
const int kCurlUnsupportedProtocol = 1;
const int kCurlPartialFile = 18;
const int kCurlHttpReturnedError = 22;
const int kCurlPeerFailedVerification = 60;
const int kCurlFileSizeExceeded = 63;

// One callback as Recorder saw it; the void* argument is not kept here, only copied into
// lastProgress for progress events.
struct Event {
    unsigned type;
    int a;
    std::wstring text;
};

// Collects callbacks under a mutex because Start runs the work on another thread while the test
// may poll Received through PumpUntil. The public fields are read bare, which is only sound after
// Join or Run has returned.
class Recorder : public IUpdaterCallBack {
public:
    // A null text is stored as empty so later find and empty checks never touch a null pointer.
    // Only a progress event with a non-null b updates lastProgress, and it copies the struct, so
    // the caller's pointer need not outlive the call.
    void OnUpdateEvent(unsigned type, int a, void* b, const wchar_t* text) override {
        std::lock_guard<std::mutex> lock(m_lock);
        events.push_back({type, a, text ? text : L""});
        if (type == kEventProgress && b) lastProgress = *static_cast<InstallProgress*>(b);
    }
    // The event numbers, progress left out.
    std::vector<unsigned> Types() {
        // Leaving progress out makes the compared sequence independent of how many progress events
        // a transfer happens to send.
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<unsigned> types;
        for (const Event& event : events)
            if (event.type != kEventProgress) types.push_back(event.type);
        return types;
    }
    uint32_t Received() {
        // Read by PumpUntil while the install thread may still be writing, hence the lock; it
        // stays whatever lastProgress held until the first progress event with data.
        std::lock_guard<std::mutex> lock(m_lock);
        return lastProgress.received;
    }
    std::vector<Event> events;
    InstallProgress lastProgress;

private:
    std::mutex m_lock;
};

// Builds a catalogue record with Guid(n) and available version 1.0. The setup path is widened one
// byte per character, so it must be plain ASCII. allowSilent defaults to 1; passing 0 makes the
// setup run without /S, as record B shows.
ComponentInfo Record(int n, const std::wstring& name, const std::string& setup, uint32_t size, int allowSilent = 1) {
    ComponentInfo record;
    record.guid = Guid(n);
    record.name = name;
    record.setup = std::wstring(setup.begin(), setup.end());
    record.size = size;
    record.allowSilent = allowSilent;
    record.availableVersion = ParseVersion(L"1.0");
    return record;
}

}  // namespace

// Portable installs of packages that the case serves.
class PortableServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Every install made through this fixture takes the portable path, which unpacks zips
        // under the program folder instead of running setups.
        place.portable = true;
    }
    // The record of a package of these entries, served as `file`, that unpacks into `destination`.
    ComponentInfo Package(int n, const std::wstring& name, const std::wstring& file,
                          const std::vector<qlntest::ZipEntry>& entries, const std::wstring& destination,
                          const wchar_t* version = L"1.0") {
        // The zip is built and served before the record is made, so the record's size is exactly
        // the byte count the server sends. Serving the same file name again replaces the content,
        // which the tests below rely on when they reuse old.zip.
        const std::string zip = qlntest::MakeZip(entries);
        Serve(file, zip);
        ComponentInfo record = Record(n, name, CasePath(Narrow(file)), static_cast<uint32_t>(zip.size()));
        record.destination = destination;
        record.availableVersion = ParseVersion(version);
        return record;
    }
    // Each record's result, in the batch's order.
    std::vector<InstallResult> Install(const ComponentArray& batch) {
        // A new installer per call, with no callback, so neither results nor restart state carry
        // over between calls. The fixture's unpack limits are copied in, so a test sets `unpack`
        // before calling Install.
        CInstaller installer(nullptr, place);
        installer.SetServer(StandinUrl(L"https", L""));
        installer.bounds.unpack = unpack;
        installer.Run(batch);
        std::vector<InstallResult> results;
        // Batch() holds the records with their results in the order they were given, so results[i]
        // belongs to batch[i].
        for (const ComponentInfo& record : installer.Batch()) results.push_back(record.result);
        return results;
    }
    std::map<std::wstring, std::string> ProgramTree() const {
        // Leaves out the updates folder so before-and-after comparisons see only what an install
        // put into the program folder, common\installed.xml included.
        return qlntest::ReadTree(dir.Path() + L"\\prog", L"updates");
    }

    // Copied into each installer by Install; zero-initialised unless a test sets fields such as
    // maxEntryBytes.
    UnzipLimits unpack;
};

// Expected results for single-record batches.
const std::vector<InstallResult> kInstalledOne = {InstallResult::kInstalled};
const std::vector<InstallResult> kFailedOne = {InstallResult::kFailed};

TEST_F(ServerTest, CheckFetchesTheCatalogueAndItsIcons) {
    // Four items, but only one.png and two.png are served. Up's picture climbs out of the icons
    // folder and Drive's is a rooted path; the expected tree shows neither written anywhere under
    // the test folder.
    Serve(L"install/update.xml", "<qlnupdate>" + Item(1, "One", "setup=\"/one.exe\" picture=\"one.png\"") +
                                     Item(2, "Two", "setup=\"/two.exe\" picture=\"two.png\"") +
                                     Item(3, "Up", "setup=\"/up.exe\" picture=\"..\\..\\qlnupd.exe\"") +
                                     Item(4, "Drive", "setup=\"/d.exe\" picture=\"C:\\x.png\"") + "</qlnupdate>");
    Serve(L"install/icons/one.png", "icon one");
    Serve(L"install/icons/two.png", "icon two");

    Recorder recorder;
    CInfoDownloader check(&recorder, place);
    check.SetServer(CaseServer());
    ASSERT_TRUE(check.Start());
    // Join waits for the thread started by Start; the recorder is read only after it returns.
    check.Join();
    EXPECT_EQ((std::vector<unsigned>{12, 13, 13, 15}), recorder.Types());
    ASSERT_EQ(4u, check.Components().size());
    // events[1] is the second event overall, so this holds only while no progress event arrives
    // before the first item's event.
    EXPECT_EQ(L"One", recorder.events[1].text);

    // Nothing but the catalogue and the two icons is written, and nowhere else.
    std::string catalogue;
    // The saved update.xml must equal the served bytes read back from the server root, byte for
    // byte.
    ASSERT_TRUE(qlntest::ReadFileBytes(serverRoot + L"install\\update.xml", &catalogue));
    const std::map<std::wstring, std::string> expected = {
        {L"prog\\", ""},
        {L"prog\\updates\\", ""},
        {L"prog\\updates\\icons\\", ""},
        {L"prog\\updates\\icons\\one.png", "icon one"},
        {L"prog\\updates\\icons\\two.png", "icon two"},
        {L"prog\\updates\\update.xml", catalogue},
    };
    // ReadTree lists folders as keys ending in a backslash with empty content.
    EXPECT_EQ(expected, qlntest::ReadTree(dir.Path()));

    Recorder again;
    CInfoDownloader second(&again, place);
    second.SetServer(CaseServer());
    // Run works on the calling thread, unlike Start and Join. With the catalogue and both icons
    // already on disk, the expected sequence drops both 13 events.
    second.Run();
    EXPECT_EQ((std::vector<unsigned>{12, 15}), again.Types());
}

TEST_F(ServerTest, FailedOrEmptyCatalogueKeepsTheOldOne) {
    // An empty body with a success status, answered for CaseServer() itself.
    Serve(L"install/update.xml", "");
    const std::string three = "<qlnupdate>" + Item(1, "A", "setup=\"/a.exe\"") + Item(2, "B", "setup=\"/b.exe\"") +
                              Item(3, "C", "setup=\"/c.exe\"") + "</qlnupdate>";
    // Three items under /large. They are refused in the second case, where the limit is 2, and
    // serve as the good target behind the cut, gzip and header routes.
    Serve(L"large/install/update.xml", three);
    const std::wstring good = caseName + L"/large";
    // `says` defaults to empty, and find of an empty string returns 0, never npos, so those cases
    // check only that some message text exists.
    struct Case {
        std::wstring server;
        int code;
        size_t mostItems = kMostCatalogueItems;
        const wchar_t* says = L"";  // a part of the message
    } cases[] = {
        {CaseServer(), 0},                                                // an empty 200
        {CaseServer() + L"/large", 0, 2},                                 // more entries than allowed
        {StandinUrl(L"https", L"/" + caseName + L"/missing"), kCurlHttpReturnedError},
        {StandinUrl(L"https_untrusted", L"/" + caseName), kCurlPeerFailedVerification},
        {StandinUrl(L"https", L"/_test/goto/http/" + caseName), kCurlUnsupportedProtocol},  // to plain http
        // Answers that are no catalogue: cut short by a server that closed without a
        // length, compressed though nobody asked for it.
        {StandinUrl(L"https", L"/_test/cut/100/" + good), 0, kMostCatalogueItems, L"not a list of components"},
        {StandinUrl(L"https", L"/_test/gzip/" + good), 0, kMostCatalogueItems, L"not a list of components"},
        // A header of a megabyte.
        {StandinUrl(L"https", L"/_test/header/1048576/" + good), kCurlFileSizeExceeded, kMostCatalogueItems,
         L"too large"},
    };
    // The old catalogue is written once before the loop. Every case must leave it byte for byte,
    // and ParseLocal must still read its single item afterwards.
    ASSERT_TRUE(qln::CreateFolderTree(place.UpdatesFolder()));
    const std::string old = "<qlnupdate>" + Item(1, "Old", "setup=\"/old.exe\"") + "</qlnupdate>";
    ASSERT_TRUE(qlntest::WriteFileBytes(place.CatalogueFile(), old));
    for (const Case& c : cases) {
        Recorder recorder;
        CInfoDownloader check(&recorder, place);
        check.SetServer(c.server);
        // For the /large case, 3 items against a limit of 2 trigger the refusal. All other cases
        // use the default limit.
        check.bounds.catalogueItems = c.mostItems;
        check.Run();
        // An assertion rather than an expectation, so events[1] is known to exist before it is
        // indexed below.
        ASSERT_EQ((std::vector<unsigned>{12, 14}), recorder.Types()) << Narrow(c.server);
        EXPECT_EQ(c.code, recorder.events[1].a) << Narrow(c.server);
        EXPECT_FALSE(recorder.events[1].text.empty());
        EXPECT_NE(std::wstring::npos, recorder.events[1].text.find(c.says)) << Narrow(recorder.events[1].text);
        const std::map<std::wstring, std::string> expected = {{L"update.xml", old}};
        EXPECT_EQ(expected, qlntest::ReadTree(place.UpdatesFolder())) << Narrow(c.server);
        ASSERT_TRUE(check.ParseLocal());
        EXPECT_EQ(1u, check.Components().size());
    }

    // A catalogue that reads but offers nothing replaces the old one: nothing is available.
    Serve(L"none/install/update.xml", "<qlnupdate/>");
    Recorder recorder;
    CInfoDownloader check(&recorder, place);
    check.SetServer(CaseServer() + L"/none");
    check.Run();
    EXPECT_EQ((std::vector<unsigned>{12, 15}), recorder.Types());
    EXPECT_TRUE(check.Components().empty());
    const std::map<std::wstring, std::string> replaced = {{L"update.xml", "<qlnupdate/>"}};
    EXPECT_EQ(replaced, qlntest::ReadTree(place.UpdatesFolder()));
}

// A download stands under its name only once it is whole: not while it runs (a run killed
// then leaves no part of it there), not when the server closes early.
TEST_F(ServerTest, DownloadsTakeTheirNameOnlyWhenWhole) {
    const std::wstring target = dir.File(L"icon.png");
    // The name the download writes under until it is complete; it must be gone afterwards in both
    // cases.
    const std::wstring part = CFileDownload::PartialPath(target);
    struct Case {
        const wchar_t* path;
        int code;
        long long size;  // under the name afterwards; -1 none
    } cases[] = {
        {L"/_test/length/65536/32768", kCurlPartialFile, -1},  // 32,768 of 65,536 bytes, then closed
        {L"/_test/pattern/65536", 0, 65536},
    };
    for (const Case& c : cases) {
        auto download = CHttpReader::Create<CFileDownload>();
        int blocks = 0, named = 0;
        // Runs for each received block. Testing the target's attributes there counts every moment
        // the final name existed mid-transfer, and that count must stay zero.
        download->onData = [&](size_t) {
            ++blocks;
            if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) ++named;
        };
        EXPECT_EQ(c.code, download->Fetch(StandinUrl(L"https", c.path), target, {}, nullptr)) << Narrow(c.path);
        EXPECT_LT(0, blocks) << Narrow(c.path);
        EXPECT_EQ(0, named) << Narrow(c.path);
        // FileSizeOf gives -1 for a missing file, so a cut transfer must leave nothing under the
        // name.
        EXPECT_EQ(c.size, FileSizeOf(target)) << Narrow(c.path);
        EXPECT_EQ(-1, FileSizeOf(part)) << Narrow(c.path);
    }
}

// An icon cut short, or left in part by a check that was killed, is fetched whole by the
// next check.
TEST_F(ServerTest, IconsCutShortAreFetchedAgain) {
    std::string icon(65536, '\0');
    // Bytes n*7 truncated to char fill the icon with varying values, so the first 32,768 bytes
    // differ from the whole file and a mismatch cannot pass by chance.
    for (size_t n = 0; n < icon.size(); ++n) icon[n] = static_cast<char>(n * 7);
    Serve(L"install/update.xml", "<qlnupdate>" + Item(1, "One", "setup=\"/one.exe\" picture=\"one.png\"") + "</qlnupdate>");
    Serve(L"install/icons/one.png", icon);
    const std::wstring saved = place.IconsFolder() + L"one.png";

    // The catalogue comes whole, the icon breaks off after 32,768 bytes.
    Recorder cut;
    CInfoDownloader first(&cut, place);
    first.SetServer(StandinUrl(L"https", L"/_test/short/32768/" + caseName));
    first.Run();
    // The cut icon does not change the sequence of a successful check, yet nothing may be saved
    // under the icon's name.
    EXPECT_EQ((std::vector<unsigned>{12, 13, 15}), cut.Types());
    EXPECT_EQ(-1, FileSizeOf(saved));

    // What a check killed in the middle leaves.
    ASSERT_TRUE(qlntest::WriteFileBytes(CFileDownload::PartialPath(saved), icon.substr(0, 32768)));
    Recorder whole;
    CInfoDownloader second(&whole, place);
    second.SetServer(CaseServer());
    second.Run();
    EXPECT_EQ((std::vector<unsigned>{12, 13, 15}), whole.Types());
    std::string bytes;
    ASSERT_TRUE(qlntest::ReadFileBytes(saved, &bytes));
    // Comparing with == inside EXPECT_TRUE avoids printing 64 KB on a mismatch; only the size is
    // streamed.
    EXPECT_TRUE(bytes == icon) << bytes.size();
    EXPECT_EQ(-1, FileSizeOf(CFileDownload::PartialPath(saved)));
}

TEST_F(ServerTest, SetupsRunThroughTheFakesWithTheirCommandLines) {
    std::string fake;
    ASSERT_TRUE(qlntest::ReadFileBytes(TestFolder() + L"qlnupd_fake_setup.exe", &fake));
    // The fake's byte count is the declared size for A, B and the plain-http record. The
    // wrong-size record declares one byte less.
    const uint32_t size = static_cast<uint32_t>(fake.size());
    Serve(L"a/setup.exe", fake);
    Serve(L"b/setup.exe", fake);
    Serve(L"pkg.msi", "package");
    FakeMsiexec msiexec;
    // Asserted so the .msi record cannot fail merely because no msiexec stands in the system
    // folder.
    ASSERT_TRUE(msiexec.Installed());
    const std::wstring log = dir.File(L"runs.log");
    const std::wstring installedKey = std::wstring(kUninstallKey) + L"\\" + Guid(77);
    // Removed first so that finding the key later proves this run's fake setup, given Guid(77),
    // created it.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, installedKey.c_str());

    ComponentInfo group = Record(9, L"Group", "", 0);
    // A group record with an empty setup is expected to end as kNotDone. The expected sequence
    // holds five 16 and five 17 events, so the group gets neither.
    group.isGroup = 1;
    const ComponentArray batch = {
        group,
        Record(1, L"A", CasePath("a/setup.exe"), size),
        Record(2, L"B", CasePath("b/setup.exe"), size, 0),
        Record(3, L"Package", CasePath("pkg.msi"), 7),
        Record(4, L"Wrong size", CasePath("b/setup.exe"), size - 1),
        Record(5, L"Plain http", "/_test/goto/http/" + CasePath("a/setup.exe").substr(1), size),
    };
    Recorder recorder;
    CInstaller installer(&recorder, place);
    installer.SetServer(StandinUrl(L"https", L""));
    {
        // Scoped so the fake's log, exit code and key apply only during this run and are torn down
        // before the checks.
        FakeSetupEnvironment fakes(log, L"0", Guid(77));
        ASSERT_TRUE(installer.Start(batch));
        installer.Join();
    }
    const std::vector<InstallResult> results = {InstallResult::kNotDone, InstallResult::kInstalled,
                                                InstallResult::kInstalled, InstallResult::kInstalled,
                                                InstallResult::kFailed, InstallResult::kFailed};
    ASSERT_EQ(batch.size(), installer.Batch().size());
    for (size_t index = 0; index < batch.size(); ++index)
        EXPECT_EQ(results[index], installer.Batch()[index].result) << Narrow(batch[index].name);
    EXPECT_FALSE(installer.RestartNeeded());
    EXPECT_EQ((std::vector<unsigned>{16, 16, 16, 16, 16, 17, 17, 17, 17, 17, 19}), recorder.Types());
    // The total sums the declared sizes of all five records, the failing ones included. A size S
    // gives S + S + 7 + (S-1) + S = 4S + 6.
    EXPECT_EQ(size * 4 + 7 - 1, recorder.lastProgress.total);

    // Two setups called setup.exe each ran from their own file; the wrong size never ran.
    const std::wstring bin = place.BinFolder();
    // A (allowSilent 1) gets /S, while B (allowSilent 0) gets none. The msi goes through msiexec
    // with /quiet /norestart. The two setup.exe downloads sit in separate folders, so neither
    // overwrote the other.
    EXPECT_EQ((std::vector<std::string>{
                  Narrow(bin) + "1\\setup.exe /S",
                  Narrow(bin) + "2\\setup.exe",
                  "\"" + Narrow(msiexec.Path()) + "\" /i \"" + Narrow(bin) + "3\\pkg.msi\" /quiet /norestart",
              }),
              Lines(log));
    // The wrong-size download is not merely left unrun; no file stays in its folder.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((bin + L"4\\setup.exe").c_str()));
    qln::UniqueKey key;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, installedKey.c_str(), 0, KEY_READ, key.put()));
    key.reset();
    // Deleted so later runs and tests start without this entry.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, installedKey.c_str());

    // A package ending with 3010 asks for a restart; a setup program ending so failed.
    {
        FakeSetupEnvironment fakes(log, L"3010", L"");
        // The same installer reused: Batch() now holds only these two records, index 0 the msi and
        // index 1 record A.
        installer.Run({batch[3], batch[1]});
    }
    EXPECT_EQ(InstallResult::kInstalled, installer.Batch()[0].result);
    EXPECT_EQ(InstallResult::kFailed, installer.Batch()[1].result);
    EXPECT_TRUE(installer.RestartNeeded());

    // An install event left signalled by someone else does not ask for this batch's restart.
    qln::UniqueKernelHandle stale(CreateEventW(nullptr, TRUE, TRUE, kInstallEventName));
    {
        FakeSetupEnvironment fakes(log, L"0", L"");
        installer.Run({batch[1]});
    }
    EXPECT_EQ(InstallResult::kInstalled, installer.Batch()[0].result);
    EXPECT_FALSE(installer.RestartNeeded());
}

TEST_F(ServerTest, PortablePackagesUnpackInsideTheProgramFolder) {
    place.portable = true;
    std::string zip = qlntest::MakeZip({{"readme.txt", "read me"}, {"sub/a.dll", "dll"}});
    Serve(L"p.zip", zip);
    const uint32_t size = static_cast<uint32_t>(zip.size());
    ComponentArray batch;
    // The first two destinations are the same folder. "..\\..", a drive path and a UNC share must
    // be refused, while "/" installs into the program folder's root.
    const wchar_t* destinations[] = {L"plugins/x", L"plugins/x", L"..\\..", L"C:\\Windows", L"\\\\server\\share", L"/"};
    int n = 1;
    for (const wchar_t* destination : destinations) {
        // With n == 2 mapped to 1, records one and two share Guid(1), and records three to six
        // keep Guid(n). The second install therefore updates the first.
        ComponentInfo record = Record(n == 2 ? 1 : n, L"P" + std::to_wstring(n), CasePath("p.zip"), size);
        record.destination = destination;
        record.picture = L"p.png";
        batch.push_back(record);
        ++n;
    }
    // The second install of Guid(1) carries 1.5, so the installed list must show 1.5 for it.
    batch[1].availableVersion = ParseVersion(L"1.5");
    CInstaller installer(nullptr, place);
    installer.SetServer(StandinUrl(L"https", L""));
    installer.Run(batch);
    const std::vector<InstallResult> results = {InstallResult::kInstalled, InstallResult::kInstalled,
                                                InstallResult::kFailed,    InstallResult::kFailed,
                                                InstallResult::kFailed,    InstallResult::kInstalled};
    for (size_t index = 0; index < batch.size(); ++index)
        EXPECT_EQ(results[index], installer.Batch()[index].result) << Narrow(batch[index].destination);

    const auto tree = qlntest::ReadTree(dir.Path(), L"prog\\updates");
    EXPECT_EQ("read me", tree.at(L"prog\\plugins\\x\\readme.txt"));
    EXPECT_EQ("dll", tree.at(L"prog\\plugins\\x\\sub\\a.dll"));
    EXPECT_EQ("read me", tree.at(L"prog\\readme.txt"));
    // With updates left out, every remaining path must lie under prog\, so no refused destination
    // wrote outside it.
    for (const auto& entry : tree) EXPECT_EQ(0u, entry.first.find(L"prog\\")) << Narrow(entry.first);

    // One element per component, updated in place.
    ComponentArray installed;
    // Two entries: Guid(1) once despite two installs, and Guid(6). The three refused records are
    // absent.
    BuildInstalledList(place, &installed);
    ASSERT_EQ(2u, installed.size());
    EXPECT_EQ(Guid(1), installed[0].guid);
    EXPECT_EQ(L"1.5", FormatVersion(installed[0].installedVersion));
    EXPECT_EQ(L"plugins/x", installed[0].folder);
    EXPECT_EQ(L"p.png", installed[0].iconPath);
    EXPECT_EQ(Guid(6), installed[1].guid);
}

// A package that would unpack past the bounds is refused before any of it is written; the
// user learns its name. One within them in the same batch still installs.
TEST_F(ServerTest, APortablePackagePastItsBoundsWritesNothing) {
    place.portable = true;
    // zeros.bin is 300 KB against the 256 KB per-entry limit set below. first.txt comes first and
    // is small, so the check must happen before any entry is written.
    const std::string big = qlntest::MakeZip({{"first.txt", "first"}, {"zeros.bin", std::string(300 * 1024, '\0')}});
    const std::string small = qlntest::MakeZip({{"small.txt", "small"}});
    Serve(L"big.zip", big);
    Serve(L"small.zip", small);
    ComponentArray batch = {Record(1, L"Big", CasePath("big.zip"), static_cast<uint32_t>(big.size())),
                            Record(2, L"Small", CasePath("small.zip"), static_cast<uint32_t>(small.size()))};
    batch[0].destination = L"plugins/big";
    batch[1].destination = L"plugins/small";
    CInstaller installer(nullptr, place);
    installer.bounds.unpack.maxEntryBytes = 256 * 1024;
    installer.SetServer(StandinUrl(L"https", L""));
    installer.Run(batch);
    EXPECT_EQ(InstallResult::kFailed, installer.Batch()[0].result);
    EXPECT_EQ(InstallResult::kInstalled, installer.Batch()[1].result);
    // Only the refused package's name is reported; Small installed and is not listed.
    EXPECT_EQ(std::vector<std::wstring>{L"Big"}, installer.TooLargePackages());
    const auto tree = qlntest::ReadTree(dir.Path(), L"prog\\updates");
    // Not even the destination folder of the refused package may exist.
    EXPECT_EQ(0u, tree.count(L"prog\\plugins\\big\\"));
    EXPECT_EQ(0u, tree.count(L"prog\\plugins\\big\\first.txt"));
    EXPECT_EQ("small", tree.at(L"prog\\plugins\\small\\small.txt"));
    ComponentArray installed;
    BuildInstalledList(place, &installed);
    ASSERT_EQ(1u, installed.size());
    EXPECT_EQ(Guid(2), installed[0].guid);
}

// A package that fails, whether its names are refused before anything is written or an
// entry breaks while it is unpacked, changes nothing: the installed version keeps every
// file and its record, and a fresh install of it leaves no trace.
TEST_F(PortableServerTest, AFailingPackageLeavesTheInstalledVersionAsItWas) {
    // A 64 KB limit: huge.bin at 65 KB is past it by its declared size, while the liar's 80 KB
    // hides behind a declared 10 bytes.
    unpack.maxEntryBytes = 64 * 1024;
    auto entry = [](const char* name, const std::string& data) {
        qlntest::ZipEntry made;
        made.name = name;
        made.data = data;
        return made;
    };
    qlntest::ZipEntry badCrc = entry("sub/e.dat", "checked");
    badCrc.badCrc = true;
    // Its headers claim a size within the bounds; it inflates past them.
    qlntest::ZipEntry liar = entry("big.bin", std::string(80 * 1024, 'z'));
    liar.declaredSize = 10;
    struct Case {
        const char* why;
        qlntest::ZipEntry bad;
    } cases[] = {
        {"a name leaving the folder", entry("../escaped.txt", "out")},
        {"a drive", entry("C:/rooted.txt", "out")},
        {"a device", entry("sub/con.txt", "out")},
        {"a declared size past the bounds", entry("huge.bin", std::string(65 * 1024, 'h'))},
        {"a bad checksum", badCrc},
        {"an entry inflating past its size", liar},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case over an installed version of its own.
        const std::wstring folder = L"plugins/x" + std::to_wstring(++n);
        // Each case installs Guid(n) into its own folder at 1.0. old.zip is served again with the
        // same entries on every pass.
        ASSERT_EQ(kInstalledOne, Install({Package(n, L"Plugin", L"old.zip",
                                                  {{"a.dll", "old a"}, {"sub/b.dat", "old b"}, {"c.txt", "old c"}},
                                                  folder)}))
            << c.why;
        const auto before = ProgramTree();
        // Good entries before the bad one, which would overwrite the installed files, and after it.
        const std::vector<qlntest::ZipEntry> entries = {entry("a.dll", "new a"), entry("sub/b.dat", "new b"), c.bad,
                                                        entry("c.txt", "new c"), entry("d.txt", "new d")};
        const std::wstring file = L"new" + std::to_wstring(n) + L".zip";
        // The same served zip is both version 2.0 of Guid(n) and a fresh install of Guid(100+n)
        // into fresh<n>/y. Both must fail.
        const ComponentArray batch = {Package(n, L"Plugin", file, entries, folder, L"2.0"),
                                      Package(100 + n, L"Fresh", file, entries, L"fresh" + std::to_wstring(n) + L"/y")};
        EXPECT_EQ((std::vector<InstallResult>{InstallResult::kFailed, InstallResult::kFailed}), Install(batch))
            << c.why;
        // Files, folders and the record as they were; no staging folder left behind.
        EXPECT_EQ(before, ProgramTree()) << c.why;
    }
}

// A package that unpacked whole but cannot be moved in, or whose record cannot be saved,
// puts back every file it replaced and removes the ones it added.
TEST_F(PortableServerTest, APackageThatCannotGoInPutsTheOldFilesBack) {
    ASSERT_EQ(kInstalledOne, Install({Package(1, L"Plugin", L"old.zip",
                                              {{"a.dll", "old a"}, {"sub/b.dat", "old b"}, {"c.txt", "old c"}},
                                              L"plugins/x")}));
    const auto before = ProgramTree();
    // Replaces a.dll, c.txt and sub/b.dat and adds d.txt; sub/b.dat is the last entry.
    const ComponentInfo update =
        Package(1, L"Plugin", L"new.zip",
                {{"a.dll", "new a"}, {"c.txt", "new c"}, {"d.txt", "new d"}, {"sub/b.dat", "new b"}}, L"plugins/x", L"2.0");
    // Held open without leave to delete or rename, as a running program holds its files:
    // the last file to go in, after the others, and then the record.
    const std::wstring program = dir.Path() + L"\\prog";
    // FILE_SHARE_READ alone, without delete or write sharing, makes renaming or deleting the file
    // fail while the handle is open. b.dat blocks the last move, and installed.xml blocks the
    // record save after every file has moved.
    for (const wchar_t* held : {L"\\plugins\\x\\sub\\b.dat", L"\\common\\installed.xml"}) {
        {
            qln::UniqueFile file(CreateFileW((program + held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(file);
            // The handle closes at the end of this scope, before the tree is compared, so the
            // comparison reads the files freely.
            EXPECT_EQ(kFailedOne, Install({update})) << Narrow(held);
        }
        EXPECT_EQ(before, ProgramTree()) << Narrow(held);
    }
    // With nothing held, the same update installs, which ties the two failures to the held files.
    EXPECT_EQ(kInstalledOne, Install({update}));
    EXPECT_EQ("new b", ProgramTree().at(L"plugins\\x\\sub\\b.dat"));
}

// One package goes into "plugins\a", another into "plugins" around it. Removing the outer
// one takes its own files and leaves the inner one whole and listed.
TEST_F(PortableServerTest, RemovingAComponentLeavesTheOneInsideItsFolder) {
    const ComponentArray batch = {
        Package(1, L"Inner", L"inner.zip", {{"a.dll", "inner dll"}, {"a.ini", "[a]"}, {"lang/a.xml", "<a/>"}},
                L"plugins\\a"),
        Package(2, L"Outer", L"outer.zip", {{"b.dll", "outer dll"}, {"shared/b.dat", "b data"}}, L"plugins")};
    ASSERT_EQ((std::vector<InstallResult>{InstallResult::kInstalled, InstallResult::kInstalled}), Install(batch));
    const std::wstring plugins = place.programFolder + L"plugins";
    const std::map<std::wstring, std::string> inner = {
        {L"a\\", ""}, {L"a\\a.dll", "inner dll"}, {L"a\\a.ini", "[a]"}, {L"a\\lang\\", ""}, {L"a\\lang\\a.xml", "<a/>"}};
    // The outer package's folder contains the inner one, so the full tree of plugins holds both
    // packages' files.
    std::map<std::wstring, std::string> both = inner;
    both.insert({{L"b.dll", "outer dll"}, {L"shared\\", ""}, {L"shared\\b.dat", "b data"}});
    ASSERT_EQ(both, qlntest::ReadTree(plugins));

    ComponentArray installed;
    BuildInstalledList(place, &installed);
    ASSERT_EQ(2u, installed.size());
    ASSERT_EQ(L"Outer", installed[1].name);
    CUninstaller uninstaller(nullptr, place);
    uninstaller.settleMilliseconds = 0;
    // Only the outer component is removed; its result comes back through Ends().
    uninstaller.Run({installed[1]});
    EXPECT_EQ(std::vector<RemovalEnd>{RemovalEnd::kRemoved}, uninstaller.Ends());
    EXPECT_EQ(inner, qlntest::ReadTree(plugins));
    installed.clear();
    BuildInstalledList(place, &installed);
    ASSERT_EQ(1u, installed.size());
    EXPECT_EQ(Guid(1), installed[0].guid);
    EXPECT_EQ(L"plugins\\a", installed[0].folder);
}

TEST_F(ServerTest, EndlessAndTricklingDownloadsEndAsFailures) {
    CInstaller installer(nullptr, place);
    installer.SetServer(StandinUrl(L"https", L""));
    // A 1 MB cap for downloads of unknown size. The known-size endless record is held to its
    // declared 1,000 bytes.
    installer.bounds.unknownSizeBytes = 1024 * 1024;
    installer.bounds.setupMilliseconds = 3000;
    const ComponentArray batch = {
        Record(1, L"Endless of known size", "/_test/endless", 1000),
        Record(2, L"Endless of unknown size", "/_test/endless", 0),
        Record(3, L"Trickle", "/_test/slow/100000/2000", 100000),
    };
    const ULONGLONG start = GetTickCount64();
    installer.Run(batch);
    // All three must end well inside a minute rather than run on.
    EXPECT_LT(GetTickCount64() - start, 60000u);
    for (const ComponentInfo& record : installer.Batch()) {
        EXPECT_EQ(InstallResult::kFailed, record.result) << Narrow(record.name);
        // A failed record keeps downloaded at 0.
        EXPECT_EQ(0, record.downloaded);
    }
    // At most one folder per record and every key ending in a backslash: no downloaded file is
    // left in bin.
    EXPECT_TRUE(qlntest::ReadTree(place.BinFolder()).size() <= 3u);  // the record folders, no files
    for (const auto& entry : qlntest::ReadTree(place.BinFolder())) EXPECT_EQ(L'\\', entry.first.back());
}

TEST_F(ServerTest, SetupsFromAPlainHttpServerAreNeverRun) {
    std::string fake;
    ASSERT_TRUE(qlntest::ReadFileBytes(TestFolder() + L"qlnupd_fake_setup.exe", &fake));
    Serve(L"setup.exe", fake);
    const std::wstring log = dir.File(L"runs.log");
    FakeSetupEnvironment fakes(log, L"0", L"");
    CInstaller installer(nullptr, place);
    installer.SetServer(StandinUrl(L"http", L""));  // the loopback override a test may use
    // Whatever the installer does with an http base, the empty log below shows the fake setup
    // never started.
    installer.Run({Record(1, L"Plain", CasePath("setup.exe"), static_cast<uint32_t>(fake.size()))});
    EXPECT_EQ(InstallResult::kFailed, installer.Batch()[0].result);
    EXPECT_TRUE(Lines(log).empty());
}

TEST_F(ServerTest, CancelStopsTheBatchBeforeAnythingIsInstalled) {
    Recorder recorder;
    CInstaller installer(&recorder, place);
    installer.SetServer(StandinUrl(L"https", L""));
    const ComponentArray batch = {Record(1, L"Endless", "/_test/endless", 0), Record(2, L"Second", "/x.exe", 0)};

    // Cancelled before the first download: its event, then the end.
    installer.Cancel();
    installer.Run(batch);
    EXPECT_EQ((std::vector<unsigned>{16, 19}), recorder.Types());

    // Cancelled while downloading: the transfer ends at once and nothing is installed.
    Recorder running;
    CInstaller second(&running, place);
    second.SetServer(StandinUrl(L"https", L""));
    ASSERT_TRUE(second.Start(batch));
    // Waits, for up to 10 seconds, until bytes have arrived, so the cancel lands in the middle of
    // the endless transfer.
    ASSERT_TRUE(qlntest::PumpUntil([&] { return running.Received() > 0; }, 10000));
    second.Cancel();
    second.Join();
    EXPECT_EQ((std::vector<unsigned>{16, 19}), running.Types());
    EXPECT_EQ(InstallResult::kFailed, second.Batch()[0].result);
    // The second record was never started, so it stays kNotDone.
    EXPECT_EQ(InstallResult::kNotDone, second.Batch()[1].result);
}

namespace {

// Stands in for the tray and dialog. It records notification titles and dialog modes, and copies
// the batch results when an installer is given.
class FakeSilentShell : public ISilentRunShell {
public:
    void Notify(const wchar_t* titleId, const wchar_t*, const wchar_t*, const wchar_t*) override {
        balloons.push_back(titleId);
    }
    bool OpenDialog(int mode, const CInstaller* installer) override {
        modes.push_back(mode);
        if (installer) {
            for (const ComponentInfo& record : installer->Batch()) installed.push_back(record.result);
            restart = installer->RestartNeeded();
        }
        // Returns the installer's restart request, which stays false when no installer is given.
        // RunSilent's result is expected false in every case below.
        return restart;
    }
    std::vector<std::wstring> balloons;
    std::vector<int> modes;
    std::vector<InstallResult> installed;
    bool restart = false;
};

}  // namespace

TEST_F(ServerTest, SilentRunAnnouncesOrInstallsBySettings) {
    std::string fake;
    ASSERT_TRUE(qlntest::ReadFileBytes(TestFolder() + L"qlnupd_fake_setup.exe", &fake));
    Serve(L"s.exe", fake);
    const std::string setup = "setup=\"" + CasePath("s.exe") + "\" size=\"" + std::to_string(fake.size()) + "\"";
    const std::wstring log = dir.File(L"runs.log");
    // One installed component with an update and one new component.
    const std::wstring key = std::wstring(kUninstallKey) + L"\\" + Guid(1);
    qln::UniqueKey installed;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(place.machineRoot, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             installed.put(), nullptr));
    const wchar_t old[] = L"0.5";
    // The registered size includes the terminator: sizeof on a four-wchar_t array. The GUID
    // string's size adds one character for the same reason.
    RegSetValueExW(installed.get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old);
    RegSetValueExW(installed.get(), L"UninstallGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(Guid(1).c_str()),
                   static_cast<DWORD>((Guid(1).size() + 1) * sizeof(wchar_t)));
    // Guid(1) is now installed at 0.5, so a catalogue item with Guid(1) at 1.0 counts as its
    // update.
    installed.reset();
    struct Case {
        const char* type;
        const char* beta;
        const char* items;  // which items the catalogue holds: u update, n new, b beta update
        std::vector<std::wstring> balloons;
        std::vector<int> modes;
        size_t installs;  // setups run
    } cases[] = {
        {"0", "0", "un", {L"XUI_STR_UPDATES_TRAYTIP"}, {2}, 0},
        {"1", "0", "un", {L"XUI_STR_TIP_DOWNLOADED"}, {3}, 1},
        {"2", "0", "un", {L"XUI_STR_TIP_DOWNLOADED"}, {3}, 2},
        {"1", "0", "n", {}, {}, 0},
        {"2", "1", "nb", {L"XUI_STR_TIP_BETA"}, {2}, 0},
        {"2", "2", "nb", {L"XUI_STR_TIP_DOWNLOADED"}, {3}, 2},
        {"2", "0", "", {}, {}, 0},
    };
    // With items "un", type 0 runs no setup, type 1 runs one and type 2 runs both. A catalogue
    // with only the new item under type 1 leads to no notification at all.
    for (const Case& c : cases) {
        std::string items;
        for (const char* item = c.items; *item; ++item) {
            if (*item == 'u') items += Item(1, "Updated", setup);
            if (*item == 'n') items += Item(2, "New", setup);
            // The beta item shares Guid(1) with the installed component and is marked isBeta. With
            // installBeta 1 it is only announced, with installBeta 2 it is installed.
            if (*item == 'b') items += "<item GUID=\"" + Narrow(Guid(1)) + "\" name=\"Beta\" version=\"1.0\" isBeta=\"1\" " +
                                       setup + "/>";
        }
        Serve(L"install/update.xml", "<qlnupdate>" + items + "</qlnupdate>");
        // The folder is created before the settings file is written; type and installBeta are
        // rewritten for each case.
        ASSERT_TRUE(qln::CreateFolderTree(place.UpdatesFolder()));
        ASSERT_TRUE(qlntest::WriteFileBytes(place.SettingsFile(), std::string("[autoupdate]\r\ntype=") + c.type +
                                                                      "\r\ninstallBeta=" + c.beta + "\r\n"));
        // The log is cleared so Lines counts only this case's setup runs.
        DeleteFileW(log.c_str());
        FakeSilentShell shell;
        {
            FakeSetupEnvironment fakes(log, L"0", L"");
            EXPECT_FALSE(RunSilent(place, shell, CaseServer(), StandinUrl(L"https", L"")));
        }
        const std::string where = std::string(c.type) + "/" + c.beta + "/" + c.items;
        EXPECT_EQ(c.balloons, shell.balloons) << where;
        EXPECT_EQ(c.modes, shell.modes) << where;
        EXPECT_EQ(c.installs, Lines(log).size()) << where;
        // shell.installed fills only when OpenDialog gets an installer. It must hold one
        // kInstalled per setup run and stay empty where nothing ran.
        EXPECT_EQ(std::vector<InstallResult>(c.installs, InstallResult::kInstalled), shell.installed) << where;
    }
}
