/*
 * Tests ToolbarStore, which keeps each toolbar's settings, its band's class and saved state, and
 * per-side, per-monitor rectangles in one XML file. Each test gets a fresh temp folder and a store
 * pointed at a registry key with no old settings. Tests write through the store, then check the
 * result three ways: through the store itself, through a CXMLProps document loaded apart from it
 * (LoadFile), or as raw file bytes (Contents). The store reads the file once at first use and
 * writes the whole document back on each change, so a file rewritten mid-test is not seen by an
 * existing store. MigrationTest imports a .reg file into the old settings key and deletes that key
 * in TearDown.
 */
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "BandInterfaces.h"
#include "BandState.h"
#include "FakePersistBand.h"
#include "HostApp.h"
#include "HostContext.h"
#include "HostPaths.h"
#include "ToolbarStore.h"
#include "XMLProps.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// COM for a test's span; declared before the stores, so it ends after their documents.
class ComScope {
public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
    // Copying is deleted so that a second object can never call CoUninitialize for the one
    // CoInitialize.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

// Members are built in declaration order (com, dir, path, store) and destroyed in reverse, so the
// store and its document go before the temp folder object and before COM ends.
class StoreTest : public testing::Test {
protected:

    // Returns the raw saved bytes so a test can search the exact text the store wrote.
    std::string Contents() const {
        std::string bytes;
        qlntest::ReadFileBytes(path, &bytes);
        return bytes;
    }
    // Adds the XML declaration with CRLF; a failing ASSERT here only returns from this helper, and
    // the test carries on.
    void WriteStore(const std::string& xml) const {
        ASSERT_TRUE(qlntest::WriteFileBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + xml));
    }
    // Each wchar_t is cut to a char, which only works for the ASCII names passed into failure
    // messages.
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    // The file as saved, read apart from the store.
    std::unique_ptr<CXMLProps> LoadFile() const {
        auto doc = std::make_unique<CXMLProps>();
        // A file that fails to load, or whose root is not "qlnhost", gives a null pointer, which
        // the callers' ASSERTs catch.
        if (!doc->Load(path.c_str(), L"qlnhost")) doc.reset();
        return doc;
    }

    ComScope com;
    qlntest::TempDir dir{L"hoststore"};
    std::wstring path = dir.File(kStoreFileName);
    // No old settings unless a test imports them.
    ToolbarStore store{path, HKEY_CURRENT_USER, L"Software\\QlnTests\\NoLegacySettings"};
};

// Every field is given a distinct, mostly non-default value, so a swapped or dropped field fails
// the comparison. The rect's negative left stands for a monitor left of the origin. Id 7 is the
// record the side tests use.
ToolbarSettings DistinctSettings() {
    ToolbarSettings s;
    s.id = 7;
    s.rect = {-1200, 40, -300, 72};
    s.viewMode = 1;
    s.dockState = 4;
    s.autoHide = 1;
    s.taskbarMode = 0;
    s.alwaysOnTop = 0;
    s.forceToEdge = 1;
    s.showOnClick = 1;
    s.hotSpot = 3;
    s.hotSpotMarginNear = 11;
    s.hotSpotMarginFar = 12;
    // timing[2] holds the hide style, as the migration test also checks through the "hideStyle"
    // value.
    const int timing[6] = {101, 102, kHideStyleBlend, kHideStyleSlide, 105, 106};
    std::copy(timing, timing + 6, s.timing);
    s.themeType = 1;
    s.onFullScreen = 1;
    s.locked = 1;
    s.fullRow = 1;
    s.alpha = 200;
    s.showHotkey = 0x0241;
    wcscpy(s.monitorDevice, L"\\\\.\\DISPLAY2");
    s.skin = L"Glass Blue";
    return s;
}

// Compares field by field rather than with memcmp, so padding cannot matter and each failure names
// its field; the loop streams the timing index.
void ExpectSameSettings(const ToolbarSettings& a, const ToolbarSettings& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.rect.left, b.rect.left);
    EXPECT_EQ(a.rect.top, b.rect.top);
    EXPECT_EQ(a.rect.right, b.rect.right);
    EXPECT_EQ(a.rect.bottom, b.rect.bottom);
    EXPECT_EQ(a.viewMode, b.viewMode);
    EXPECT_EQ(a.dockState, b.dockState);
    EXPECT_EQ(a.autoHide, b.autoHide);
    EXPECT_EQ(a.taskbarMode, b.taskbarMode);
    EXPECT_EQ(a.alwaysOnTop, b.alwaysOnTop);
    EXPECT_EQ(a.forceToEdge, b.forceToEdge);
    EXPECT_EQ(a.showOnClick, b.showOnClick);
    EXPECT_EQ(a.hotSpot, b.hotSpot);
    EXPECT_EQ(a.hotSpotMarginNear, b.hotSpotMarginNear);
    EXPECT_EQ(a.hotSpotMarginFar, b.hotSpotMarginFar);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.timing[i], b.timing[i]) << i;
    EXPECT_EQ(a.themeType, b.themeType);
    EXPECT_EQ(a.onFullScreen, b.onFullScreen);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.fullRow, b.fullRow);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.showHotkey, b.showHotkey);
    EXPECT_STREQ(a.monitorDevice, b.monitorDevice);
    EXPECT_EQ(a.skin, b.skin);
}

// The first half writes id 7 and checks that every field survives a store read. The second half
// writes id 8 with zeros and checks the file has an attribute for each of the 28 names.
TEST_F(StoreTest, EveryAttributeRoundTripsAndIsAlwaysWritten) {
    FakePersistBand band;
    band.SetText(L"state one");
    const ToolbarSettings written = DistinctSettings();
    ASSERT_TRUE(store.WriteToolbar(written, &band));

    ToolbarRecord record;
    ASSERT_TRUE(store.ReadToolbar(7, &record));
    ExpectSameSettings(written, record.settings);
    EXPECT_EQ(band.bandClass, record.bandClass);
    EXPECT_EQ(L"state one", record.bandData);
    EXPECT_EQ(1u, store.ToolbarIds().size());

    // Zero values are written too, never left out for being default.
    ToolbarSettings zeros;
    memset(&zeros.rect, 0, sizeof(zeros.rect));
    zeros.id = 8;
    zeros.viewMode = zeros.dockState = zeros.taskbarMode = zeros.alwaysOnTop = zeros.themeType = 0;
    for (int& t : zeros.timing) t = 0;
    zeros.alpha = 0;
    ASSERT_TRUE(store.WriteToolbar(zeros, &band));
    auto doc = LoadFile();
    // The XPath-style predicate finds the toolbar by its id attribute; only after this does
    // GetAttribute look at that record.
    ASSERT_TRUE(doc && doc->SelectChild(L"toolbars/toolbar[@id=\"8\"]", 0));
    const wchar_t* names[] = {L"left", L"right", L"top", L"bottom", L"viewMode", L"dockState", L"autohide",
                              L"taskbarmode", L"AlwaysOnTop", L"ForceToEdge", L"showOnClick", L"hotSpot",
                              L"hotSpotMarginNear", L"hotSpotMarginFar", L"hideDelay", L"showDelay", L"hideStyle",
                              L"showStyle", L"showTime", L"hideTime", L"themeType", L"onFullScreen", L"locked",
                              L"fullRow", L"alpha", L"showHotkey", L"monitorDevice", L"skin"};
    for (const wchar_t* name : names) {
        // Each VARIANT is initialised before use and cleared after, so any string the attribute
        // returns is freed.
        VARIANT value;
        VariantInit(&value);
        EXPECT_TRUE(doc->GetAttribute(name, &value)) << Narrow(name);
        VariantClear(&value);
    }
}

// The records are hand-made: id 1 has out-of-range values; id 2 has a bad number; ids 3, 4 and 5
// each lack a usable guid or data; id 0 is not a valid id.
TEST_F(StoreTest, ReaderRulesForHandEditedRecords) {
    const std::string guid = "<guid>{11111111-2222-3333-0102-030405060708}</guid>";
    WriteStore("<qlnhost nextID=\"9\"><toolbars>"
               "<toolbar id=\"1\" themeType=\"3\" alpha=\"511\" monitorDevice=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\">" +
               guid + "<data/></toolbar>"
               "<toolbar id=\"2\" left=\"x\">" + guid + "<data>abc</data></toolbar>"
               "<toolbar id=\"3\"><data>no guid</data></toolbar>"
               "<toolbar id=\"4\">" + guid + "</toolbar>"
               "<toolbar id=\"5\"><guid>not-a-guid</guid><data/></toolbar>"
               "<toolbar id=\"0\">" + guid + "<data/></toolbar>"
               "</toolbars></qlnhost>");
    EXPECT_EQ(9, store.ReadNextId());
    // Records that fail to read are still listed; only id 0 is left out, and nextID is taken as
    // written.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), store.ToolbarIds());

    ToolbarRecord one;
    ASSERT_TRUE(store.ReadToolbar(1, &one));
    EXPECT_EQ(1u, one.settings.themeType);  // 3 loads as the taskbar look
    // Worked example: 511 is 0x1FF, and keeping the low byte gives 0xFF, which is 255.
    EXPECT_EQ(255, one.settings.alpha);     // a byte: higher bits dropped
    EXPECT_STREQ(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", one.settings.monitorDevice);  // 31 characters
    EXPECT_EQ(L"", one.bandData);

    ToolbarRecord two;
    ASSERT_TRUE(store.ReadToolbar(2, &two));
    EXPECT_EQ(0, two.settings.rect.left);  // non-numeric and missing values read as 0
    EXPECT_EQ(0u, two.settings.alwaysOnTop);
    EXPECT_EQ(0, two.settings.alpha);
    EXPECT_EQ(0, two.settings.timing[0]);
    EXPECT_EQ(L"abc", two.bandData);

    ToolbarRecord failed;
    // Id 3 has no guid, 4 has no data element, 5 has a guid that does not parse, and 6 has no
    // record at all.
    for (int id : {3, 4, 5, 6}) EXPECT_FALSE(store.ReadToolbar(id, &failed)) << id;
}

// Band state goes to the file only on a new record, or when the band reports itself dirty and both
// of its calls succeed.
TEST_F(StoreTest, BandStateIsWrittenOnlyWhenSavedAndNeeded) {
    ToolbarSettings settings = DistinctSettings();
    FakePersistBand band;
    band.dirty = false;  // a new record is written even when the band reports no change
    band.SetText(L"first");
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    ToolbarRecord record;
    ASSERT_TRUE(store.ReadToolbar(settings.id, &record));
    EXPECT_EQ(L"first", record.bandData);

    band.SetText(L"second");  // not dirty: the stored state stays
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    ASSERT_TRUE(store.ReadToolbar(settings.id, &record));
    EXPECT_EQ(L"first", record.bandData);

    band.dirty = true;
    // Each band call fails in turn. Data1 is changed first, so a class that leaked into the file
    // would show, and both are restored before the next round.
    for (HRESULT* failure : {&band.saveResult, &band.classResult}) {
        *failure = E_FAIL;  // nothing half-written when either call fails
        band.bandClass.Data1 = 0x99999999;
        ASSERT_TRUE(store.WriteToolbar(settings, &band));
        ASSERT_TRUE(store.ReadToolbar(settings.id, &record));
        EXPECT_EQ(L"first", record.bandData);
        EXPECT_EQ(0x11111111u, record.bandClass.Data1);
        *failure = S_OK;
        band.bandClass.Data1 = 0x11111111;
    }

    // The band's bytes are taken as written: no terminator, an odd length, or text
    // after the terminator.
    struct Case { std::string bytes; std::wstring text; } cases[] = {
        {std::string("a\0b\0c\0", 6), L"abc"},
        {std::string("x\0y", 3), L"x"},
        {std::string("o\0\0\0j\0", 6), L"o"},
        {std::string(), L""},
    };
    // Worked example: "x\0y" is one UTF-16 unit plus a stray byte, so only "x" is kept.
    // "o\0\0\0j\0" stops at the zero unit after "o". dirty is still true, so each case is saved.
    for (const Case& c : cases) {
        band.bytesToWrite = c.bytes;
        ASSERT_TRUE(store.WriteToolbar(settings, &band));
        ASSERT_TRUE(store.ReadToolbar(settings.id, &record));
        EXPECT_EQ(c.text, record.bandData);
    }
}

// If the band's text has characters XML 1.0 cannot hold, the write must not corrupt the file; the
// record read afterwards still has the last good text.
TEST_F(StoreTest, BandTextXmlCannotHoldKeepsTheStoreReadable) {
    ToolbarSettings settings = DistinctSettings();
    FakePersistBand band;
    band.SetText(L"kept");
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    // Control characters and a lone surrogate cannot be written into an XML 1.0 file.
    for (const wchar_t* text : {L"a\x01" L"b", L"c\x1F", L"d\xD800" L"e", L"\xFFFF"}) {
        band.SetText(text);
        // The result is left unchecked: the write may refuse or succeed, but either way the stored
        // text must stay "kept".
        store.WriteToolbar(settings, &band);
        ToolbarRecord record;
        ASSERT_TRUE(store.ReadToolbar(settings.id, &record)) << Narrow(text);
        EXPECT_EQ(L"kept", record.bandData);
    }
}

// Whatever the text, the stream MakeBandStateStream builds always hands the band kBandStateBytes
// bytes, zero-padded after the text.
TEST_F(StoreTest, BandReceivesExactly520Bytes) {
    struct Case { std::wstring text; std::wstring expected; } cases[] = {
        {L"", L""},
        {L"state", L"state"},
        {std::wstring(259, L'x'), std::wstring(259, L'x')},
        {std::wstring(400, L'y'), std::wstring(259, L'y')},  // cut so the terminator fits
    };
    // Worked example for 400 characters: 259 units take 518 bytes, and the last 2 bytes are zero,
    // so the terminator always fits.
    for (const Case& c : cases) {
        auto stream = MakeBandStateStream(c.text);
        ASSERT_NE(nullptr, stream);
        FakePersistBand band;
        band.Load(stream.Get());
        ASSERT_EQ(kBandStateBytes, band.loadedBytes.size());
        // Reading the bytes as a wide C string stops at the first zero unit, which is why the
        // padding must begin right after the text.
        const wchar_t* loaded = reinterpret_cast<const wchar_t*>(band.loadedBytes.data());
        EXPECT_EQ(c.expected, std::wstring(loaded));
        EXPECT_EQ(std::string(kBandStateBytes - c.expected.size() * 2, '\0'),
                  band.loadedBytes.substr(c.expected.size() * 2));
    }
}

// 2 rounds times 3 monitors times 2 sides make 12 writes, but only 6 distinct side-and-monitor
// pairs. So the file must hold exactly 6 side records, with the second round's values in each.
TEST_F(StoreTest, OneSideRecordPerSideAndMonitor) {
    ToolbarSettings settings = DistinctSettings();
    FakePersistBand band;
    // Names with quotes and backslashes must not change which record is found.
    const wchar_t* monitors[] = {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY\"2'", L""};
    for (int round = 0; round < 2; ++round) {
        for (const wchar_t* monitor : monitors) {
            for (UINT side : {1u, 2u}) {
                wcscpy(settings.monitorDevice, monitor);
                settings.dockState = side;
                settings.rect = {static_cast<LONG>(side), round, static_cast<LONG>(side) + 100, round + 30};
                ASSERT_TRUE(store.WriteToolbar(settings, &band));
            }
        }
    }
    auto doc = LoadFile();
    ASSERT_TRUE(doc && doc->SelectChild(L"toolbars/toolbar[@id=\"7\"]", 0));
    // XPath positions count from 1, so side[6] is the sixth record.
    EXPECT_TRUE(doc->SelectChild(L"side[6]", 0));
    // A successful select goes one level down to the side; popping returns to the toolbar, so
    // side[7] is looked for beside it, not inside it.
    if (doc->Depth() == 3) doc->Pop();
    EXPECT_FALSE(doc->SelectChild(L"side[7]", 0));

    // Worked example: side 2 in round 1 wrote left 2, top 1 and right 102 for each monitor, the
    // empty name included.
    for (const wchar_t* monitor : monitors) {
        RECT rect = {-5, -5, -5, -5};
        ASSERT_TRUE(store.ReadSide(7, 2, monitor, &rect));
        EXPECT_EQ(2, rect.left);
        EXPECT_EQ(1, rect.top);  // the later round won
        EXPECT_EQ(102, rect.right);
    }
    RECT proposal = {1, 2, 3, 4};
    // Side 3 was never written, so the read fails and leaves the caller's proposal as it was.
    EXPECT_FALSE(store.ReadSide(7, 3, monitors[0], &proposal));
    EXPECT_EQ(1, proposal.left);
    EXPECT_FALSE(store.ReadSide(99, 1, monitors[0], &proposal));
}

// A toolbar record of id 7 holding these side records.
std::string ToolbarWithSides(const std::string& sides) {
    // Wraps the given side records in a valid id-7 record with nextID 8, dockState 1, a guid and
    // band data.
    return "<qlnhost nextID=\"8\"><toolbars><toolbar id=\"7\" dockState=\"1\">"
           "<guid>{11111111-2222-3333-0102-030405060708}</guid><data>band</data>" + sides +
           "</toolbar></toolbars></qlnhost>";
}

// Record k is written with left k, right k+100, top 0 and bottom 30, so a read can tell which
// record it came from.
std::string SideRecord(int side, const std::string& monitor, int left) {
    return "<side side=\"" + std::to_string(side) + "\" monitor=\"" + monitor + "\" left=\"" + std::to_string(left) +
           "\" right=\"" + std::to_string(left + 100) + "\" top=\"0\" bottom=\"30\"/>";
}

// Counts matches that do not overlap, moving past each one by the length of part.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Monitors M1 to M(kMaxSideRecords+3) each get a side-1 record. Only records within
// kMaxSideRecords are searched; the ones after that must stay byte for byte in the file.
TEST_F(StoreTest, SideRecordsBeyondTheBoundStayInTheFileUnread) {
    std::string sides;
    for (int i = 1; i <= kMaxSideRecords + 3; ++i) sides += SideRecord(1, "M" + std::to_string(i), i);
    WriteStore(ToolbarWithSides(sides));
    const std::string beyond = SideRecord(1, "M" + std::to_string(kMaxSideRecords + 1), kMaxSideRecords + 1);

    RECT rect = {-5, -5, -5, -5};
    ToolbarSettings settings = DistinctSettings();
    settings.dockState = 1;
    settings.rect = {500, 0, 600, 30};
    FakePersistBand band;
    // The last record within the bound is read and rewritten...
    swprintf(settings.monitorDevice, kMonitorNameChars, L"M%d", kMaxSideRecords);
    ASSERT_TRUE(store.ReadSide(7, 1, settings.monitorDevice, &rect));
    EXPECT_EQ(kMaxSideRecords, rect.left);
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    // ...one beyond it is neither read nor written, and no record is added for it.
    swprintf(settings.monitorDevice, kMonitorNameChars, L"M%d", kMaxSideRecords + 1);
    rect = {-5, -5, -5, -5};
    EXPECT_FALSE(store.ReadSide(7, 1, settings.monitorDevice, &rect));
    EXPECT_EQ(-5, rect.left);
    ASSERT_TRUE(store.WriteToolbar(settings, &band));

    const std::string saved = Contents();
    EXPECT_EQ(static_cast<size_t>(kMaxSideRecords + 3), Occurrences(saved, "<side "));
    EXPECT_NE(std::string::npos, saved.find(beyond)) << "the record beyond the bound was changed";
    // A second store reading the saved file shows the in-bound record really was rewritten with
    // left 500.
    ToolbarStore fresh(path);
    RECT kept = {};
    swprintf(settings.monitorDevice, kMonitorNameChars, L"M%d", kMaxSideRecords);
    ASSERT_TRUE(fresh.ReadSide(7, 1, settings.monitorDevice, &kept));
    EXPECT_EQ(500, kept.left);
}

// Milliseconds of one run of work.
template <class Work>
double Milliseconds(Work work) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The toolbar asks for side 1 of the DistinctSettings monitor, while every stored record is for
// side 2, so no record matches.
TEST_F(StoreTest, ManySideRecordsAreReadAndSavedInLinearWork) {
    // A side of a monitor the toolbar has no record of yet: every record is compared.
    // Ten times the records may take about ten times as long (the file is written
    // whole), never the hundred times that a search per record would take.
    const int sizes[2] = {2000, 20000};
    double median[2];
    for (int s = 0; s < 2; ++s) {
        std::string sides;
        for (int i = 0; i < sizes[s]; ++i) sides += SideRecord(2, "\\\\.\\DISPLAY" + std::to_string(i), i);
        WriteStore(ToolbarWithSides(sides));
        ToolbarStore sized(path);
        // Load happens before timing, so the first read of the file is not part of the measured
        // runs.
        ASSERT_EQ(ToolbarStore::State::kReady, sized.Load());
        ToolbarSettings settings = DistinctSettings();
        settings.dockState = 1;
        FakePersistBand band;
        double runs[3];
        for (double& run : runs) {
            run = Milliseconds([&] {
                RECT rect = {};
                sized.ReadSide(7, 1, settings.monitorDevice, &rect);
                EXPECT_TRUE(sized.WriteToolbar(settings, &band));
            });
        }
        // The median of three runs dampens one-off stalls; 30 times leaves room for noise but
        // still fails on quadratic growth.
        std::sort(runs, runs + 3);
        median[s] = runs[1];
    }
    EXPECT_LT(median[1], 30 * median[0]) << median[0] << " ms for " << sizes[0] << " records, " << median[1]
                                          << " ms for " << sizes[1];
}

TEST_F(StoreTest, RemovedToolbarIsGoneAndOthersStay) {
    FakePersistBand band;
    ToolbarSettings settings = DistinctSettings();
    for (int id : {3, 4, 5}) {
        settings.id = id;
        ASSERT_TRUE(store.WriteToolbar(settings, &band));
    }
    // A second removal finds nothing and reports false; the other ids keep their order.
    EXPECT_TRUE(store.RemoveToolbar(4));
    EXPECT_FALSE(store.RemoveToolbar(4));
    EXPECT_EQ((std::vector<int>{3, 5}), store.ToolbarIds());
    EXPECT_TRUE(store.SaveNextId(12));
    EXPECT_EQ(12, store.ReadNextId());
}

// A truncated file must not be replaced, migrated or written to, and the band's state must not
// even be asked for.
TEST_F(StoreTest, DamagedStoreIsLeftUntouched) {
    const std::string damaged = "<qlnhost nextID=\"4\"><toolbars><toolbar id=\"1\"";
    ASSERT_TRUE(qlntest::WriteFileBytes(path, damaged));
    ToolbarStore withLegacy(path);  // even with old settings around, nothing is migrated
    EXPECT_EQ(ToolbarStore::State::kUnreadable, withLegacy.Load());
    // The fixture's store also sees the damaged file, and reports defaults: nextId 1 and no ids.
    EXPECT_EQ(1, store.ReadNextId());
    EXPECT_TRUE(store.ToolbarIds().empty());
    FakePersistBand band;
    EXPECT_FALSE(store.WriteToolbar(DistinctSettings(), &band));
    EXPECT_FALSE(store.SaveNextId(10));
    EXPECT_FALSE(store.RemoveToolbar(1));
    EXPECT_EQ(damaged, Contents());
    // No Save calls means the write was refused before any band state was taken.
    EXPECT_EQ(0, band.saveCalls);
}

// Ids 3, 3 and "03" all count as id 3; only the first of these records is read, written or
// removed.
TEST_F(StoreTest, AnIdCountsOnceAndItsLaterRecordsStayAsTheyAre) {
    const std::string guid = "<guid>{11111111-2222-3333-0102-030405060708}</guid>";
    WriteStore("<qlnhost nextID=\"2\"><toolbars>"
               "<toolbar id=\"3\" alpha=\"10\">" + guid + "<data>first</data></toolbar>"
               "<toolbar id=\"5\">" + guid + "<data/></toolbar>"
               "<toolbar id=\"3\" alpha=\"20\">" + guid + "<data>second</data></toolbar>"
               "<toolbar id=\"03\" alpha=\"30\">" + guid + "<data>third</data></toolbar>"
               "</toolbars></qlnhost>");
    EXPECT_EQ((std::vector<int>{3, 5}), store.ToolbarIds());
    // The file's nextID of 2 is below the largest id, and the next id given out is 6, one past
    // largest id 5.
    EXPECT_EQ(6, NextToolbarId(store));
    ToolbarRecord record;
    ASSERT_TRUE(store.ReadToolbar(3, &record));
    EXPECT_EQ(L"first", record.bandData);

    // Writing and removing touch the first record only; the later ones stay in the file.
    FakePersistBand band;
    band.SetText(L"written");
    ToolbarSettings settings = DistinctSettings();
    settings.id = 3;
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    ASSERT_TRUE(store.ReadToolbar(3, &record));
    EXPECT_EQ(L"written", record.bandData);
    ASSERT_TRUE(store.RemoveToolbar(3));
    // After the first id-3 record goes, the later id-3 records are still in the file but are not
    // listed or read.
    EXPECT_EQ((std::vector<int>{5}), store.ToolbarIds());
    EXPECT_FALSE(store.ReadToolbar(3, &record));
    const std::string saved = Contents();
    EXPECT_EQ(std::string::npos, saved.find("written"));
    EXPECT_NE(std::string::npos, saved.find("<data>second</data>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<data>third</data>")) << saved;
}

// Each case builds a file from the listed id texts with nextID 9, then checks which ids a fresh
// store lists and which id it would give out next.
TEST_F(StoreTest, IdsNeverWrapAndNoPositive32BitIdIsSkipped) {
    const std::string guid = "<guid>{11111111-2222-3333-0102-030405060708}</guid><data/>";
    const struct {
        const char* ids;  // "id" attribute texts, comma-separated
        std::vector<int> listed;
        int next;  // 0: no identifier left
    } cases[] = {
        {"12", {12}, 13},
        {"2147483646", {2147483646}, 2147483647},
        {"2147483647,6", {2147483647, 6}, 0},
        {"2147483648,4294967295,-1,-2147483648,0,x,", {}, 9},
        {"7,4294967303", {7}, 9},  // 2^32 + 7 does not convert at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        std::string toolbars;
        std::string ids = c.ids;
        // start may equal the size, so a trailing piece is still visited; empty pieces, such as
        // the one after the final comma, are skipped.
        for (size_t start = 0; start <= ids.size();) {
            size_t end = ids.find(',', start);
            if (end == std::string::npos) end = ids.size();
            if (end > start) toolbars += "<toolbar id=\"" + ids.substr(start, end - start) + "\">" + guid + "</toolbar>";
            start = end + 1;
        }
        WriteStore("<qlnhost nextID=\"9\"><toolbars>" + toolbars + "</toolbars></qlnhost>");
        ToolbarStore fresh(path, HKEY_CURRENT_USER, L"Software\\QlnTests\\NoLegacySettings");
        EXPECT_EQ(c.listed, fresh.ToolbarIds());
        EXPECT_EQ(c.next, NextToolbarId(fresh));
    }
    // A nextID past the largest id hands out none rather than a wrapped one.
    WriteStore("<qlnhost nextID=\"2147483648\"><toolbars/></qlnhost>");
    ToolbarStore fresh(path, HKEY_CURRENT_USER, L"Software\\QlnTests\\NoLegacySettings");
    EXPECT_EQ(1, NextToolbarId(fresh)) << "a nextID that does not convert is ignored";
    ToolbarSettings settings = DistinctSettings();
    settings.id = -5;
    FakePersistBand band;
    // A negative id is refused and no record is written.
    EXPECT_FALSE(fresh.WriteToolbar(settings, &band));
}

// Fields at or above 0x80000000 must come back unchanged, and are written as unsigned text:
// 0xFFFFFFFF appears as "4294967295", not "-1".
TEST_F(StoreTest, UnsignedValuesRoundTrip) {
    ToolbarSettings written = DistinctSettings();
    written.viewMode = 0xFFFFFFFFu;
    written.dockState = 0x80000000u;
    written.hotSpot = 0x80000001u;
    written.hotSpotMarginFar = 0xFFFFFFFEu;
    written.themeType = 0x90000000u;
    written.fullRow = 0xFFFFFFFFu;
    FakePersistBand band;
    ASSERT_TRUE(store.WriteToolbar(written, &band));
    ToolbarStore fresh(path, HKEY_CURRENT_USER, L"Software\\QlnTests\\NoLegacySettings");
    ToolbarRecord record;
    ASSERT_TRUE(fresh.ReadToolbar(written.id, &record));
    ExpectSameSettings(written, record.settings);
    EXPECT_NE(std::string::npos, Contents().find("viewMode=\"4294967295\"")) << Contents();
}

// The store keeps the document read at first use, and each change writes that whole document over
// the file. So a file edited in between is overwritten, and its nextID 30 disappears.
TEST_F(StoreTest, TheFileIsReadOnceAndEveryChangeSavedAtOnce) {
    FakePersistBand band;
    ToolbarSettings settings = DistinctSettings();
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    const std::string saved = Contents();

    // Reads go through the document read at first use, not the file.
    WriteStore("<qlnhost nextID=\"30\"><toolbars/></qlnhost>");
    EXPECT_EQ((std::vector<int>{7}), store.ToolbarIds());
    ToolbarRecord record;
    EXPECT_TRUE(store.ReadToolbar(7, &record));

    // A change writes the whole document back.
    settings.id = 8;
    ASSERT_TRUE(store.WriteToolbar(settings, &band));
    EXPECT_EQ((std::vector<int>{7, 8}), ToolbarStore(path).ToolbarIds());
    EXPECT_EQ(std::string::npos, Contents().find("nextID=\"30\""));
    EXPECT_NE(saved, Contents());
}

// A missing store with no old settings gives defaults on read and creates no file; the first
// change creates it.
TEST_F(StoreTest, AMissingStoreWithoutOldSettingsIsWrittenByTheFirstChangeOnly) {
    EXPECT_EQ(1, store.ReadNextId());
    EXPECT_TRUE(store.ToolbarIds().empty());
    EXPECT_EQ(-1, store.ReadLastTab());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
    ASSERT_TRUE(store.SaveNextId(2));
    EXPECT_EQ(2, ToolbarStore(path).ReadNextId());
}

// The 10000 ids are written from largest to smallest and come back in file order, not sorted. The
// next id is 10001.
TEST_F(StoreTest, ALargeStoreListsEveryIdOnce) {
    const int count = 10000;
    std::string toolbars;
    for (int id = count; id >= 1; --id) {
        toolbars += "<toolbar id=\"" + std::to_string(id) +
                    "\"><guid>{11111111-2222-3333-0102-030405060708}</guid><data/></toolbar>\r\n";
    }
    WriteStore("<qlnhost nextID=\"1\"><toolbars>" + toolbars + "</toolbars></qlnhost>");
    const std::vector<int> ids = store.ToolbarIds();
    ASSERT_EQ(static_cast<size_t>(count), ids.size());
    EXPECT_EQ(count, ids.front());
    EXPECT_EQ(1, ids.back());
    ToolbarRecord record;
    EXPECT_TRUE(store.ReadToolbar(1, &record));
    EXPECT_EQ(count + 1, NextToolbarId(store));
}

// A "portable" marker in the current folder must not make a context with no program folder store
// anything there.
TEST_F(StoreTest, NoProfileFolderMeansNoStoreInTheCurrentFolder) {
    wchar_t previous[MAX_PATH] = {};
    ASSERT_TRUE(GetCurrentDirectoryW(MAX_PATH, previous));
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"portable"), ""));
    HostContext context;  // the program or profile folder could not be found
    const bool portable = IsPortableInstall(context.programFolder);
    const std::wstring profile = ProfileFolder(true, context.programFolder);
    const bool saved = context.Store().SaveNextId(5);
    // The results are captured before the folder is restored, so a failing check below cannot
    // leave the process in the temp folder.
    SetCurrentDirectoryW(previous);
    EXPECT_FALSE(portable);
    EXPECT_EQ(L"", profile);
    EXPECT_FALSE(saved);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
}

// The name carries the process id, so test processes running in parallel do not share the mutex.
TEST(SingleInstanceTest, AMutexThatExistsOrMayNotBeOpenedMeansAHostRuns) {
    wchar_t name[64];
    swprintf(name, 64, L"QlnTestHost-%lu", GetCurrentProcessId());
    // The first claim gets the handle; a second claim on the same name returns false and leaves
    // its handle empty.
    qln::UniqueKernelHandle first;
    ASSERT_TRUE(ClaimSingleInstance(name, &first));
    ASSERT_TRUE(first);
    qln::UniqueKernelHandle second;
    EXPECT_FALSE(ClaimSingleInstance(name, &second));
    EXPECT_FALSE(second);

    // A host of another user or other rights: the mutex exists, but no access is granted.
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    // The ACL has no entries, so the mutex's DACL denies all access. Opening the existing mutex
    // through CreateMutexW then fails with ERROR_ACCESS_DENIED.
    ACL acl;
    ASSERT_TRUE(InitializeAcl(&acl, sizeof(acl), ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE));
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &descriptor, FALSE};
    // Worked example: 12 characters of prefix, at most 10 digits and 7 of suffix make 29, well
    // within 64.
    wcscat(name, L"-locked");
    qln::UniqueKernelHandle locked(CreateMutexW(&attributes, FALSE, name));
    ASSERT_TRUE(locked);
    qln::UniqueKernelHandle denied(CreateMutexW(nullptr, FALSE, name));
    ASSERT_FALSE(denied) << "this system grants access to a mutex without any";
    ASSERT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(ClaimSingleInstance(name, &second));
    EXPECT_FALSE(second);
}

// The imported old settings live under kLegacySettingsKey, so they are deleted after each test and
// cannot reach other tests.
class MigrationTest : public StoreTest {
protected:
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kLegacySettingsKey);
        StoreTest::TearDown();
    }
};

TEST_F(MigrationTest, OldRegistrySettingsFillAMissingStoreOnce) {
    // Clears keys left by a run that stopped before TearDown, so only the values below are seen.
    RegDeleteTreeW(HKEY_CURRENT_USER, kLegacySettingsKey);
    // monitorDevice and tbdata are stored without terminator; key "0" and "abc" are no ids.
    const std::string reg =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorn\\qlnHost]\r\n\"nextID\"=dword:00000006\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorn\\qlnHost\\toolbars\\3]\r\n"
        "\"left\"=dword:fffffc18\r\n\"right\"=dword:00000064\r\n\"top\"=dword:00000000\r\n\"bottom\"=dword:0000001e\r\n"
        "\"dockState\"=dword:00000002\r\n\"themeType\"=dword:00000003\r\n\"alpha\"=dword:000000c8\r\n"
        "\"hideStyle\"=dword:00080000\r\n\"showHotkey\"=dword:00000241\r\n\"fullRow\"=dword:00000001\r\n"
        "\"monitorDevice\"=hex(1):5c,00,5c,00,2e,00,5c,00,44,00,31,00\r\n"
        "\"tbdata\"=hex:62,00,61,00,6e,00,64,00\r\n"
        "\"GUID\"=hex:00,7d,44,f1,82,69,af,43,a0,09,67,05,1a,ca,4e,3b\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorn\\qlnHost\\toolbars\\5]\r\n\"autohide\"=dword:00000001\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorn\\qlnHost\\toolbars\\8]\r\n"
        "\"monitorDevice\"=hex(1):44,00,ff,ff\r\n\"tbdata\"=hex:78,00,ff,ff,79,00\r\n"
        "\"GUID\"=hex:00,7d,44,f1,82,69,af,43,a0,09,67,05,1a,ca,4e,3b\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorn\\qlnHost\\toolbars\\0]\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorn\\qlnHost\\toolbars\\abc]\r\n\r\n";
    const std::wstring regFile = dir.File(L"legacy.reg");
    std::string utf16 = "\xFF\xFE";  // regedit reads hex(1) data as UTF-16 only from a UTF-16 file
    // Each ASCII byte becomes a UTF-16LE unit by adding a zero high byte; the FF FE prefix marks
    // the file's byte order.
    for (char c : reg) utf16 += std::string{c, '\0'};
    ASSERT_TRUE(qlntest::WriteFileBytes(regFile, utf16));
    ASSERT_TRUE(qlntest::ImportRegFile(regFile));

    // The store built with only a path is the one that finds the imported old settings.
    ToolbarStore legacy(path);
    EXPECT_EQ(6, legacy.ReadNextId());
    EXPECT_EQ((std::vector<int>{3, 5, 8}), legacy.ToolbarIds());

    ToolbarRecord three;
    ASSERT_TRUE(legacy.ReadToolbar(3, &three));
    // Registry dwords are read as signed for the rectangle, so 0xFFFFFC18 gives -1000.
    EXPECT_EQ(-1000, three.settings.rect.left);
    EXPECT_EQ(100, three.settings.rect.right);
    EXPECT_EQ(30, three.settings.rect.bottom);
    EXPECT_EQ(2u, three.settings.dockState);
    EXPECT_EQ(1u, three.settings.themeType);
    EXPECT_EQ(200, three.settings.alpha);
    EXPECT_EQ(kHideStyleBlend, three.settings.timing[2]);
    EXPECT_EQ(0x241, three.settings.showHotkey);
    EXPECT_EQ(1u, three.settings.fullRow);
    EXPECT_EQ(0u, three.settings.alwaysOnTop);  // absent values read as 0
    EXPECT_STREQ(L"\\\\.\\D1", three.settings.monitorDevice);
    EXPECT_EQ(kDefaultBandClass, three.bandClass);
    EXPECT_EQ(L"band", three.bandData);

    // Only the values the registry had are written.
    auto doc = LoadFile();
    // Toolbar 5 had only "autohide", so only that attribute is written, though a data child is
    // still created.
    ASSERT_TRUE(doc && doc->SelectChild(L"toolbars/toolbar[@id=\"5\"]", 0));
    VARIANT value;
    VariantInit(&value);
    EXPECT_TRUE(doc->GetAttribute(L"autohide", &value));
    VariantClear(&value);
    EXPECT_FALSE(doc->GetAttribute(L"ForceToEdge", &value));
    EXPECT_FALSE(doc->GetAttribute(L"left", &value));
    EXPECT_TRUE(doc->SelectChild(L"data", 0));
    // Releases the separately loaded document before the store is used again.
    doc.reset();
    ToolbarRecord five;
    EXPECT_FALSE(legacy.ReadToolbar(5, &five));  // no "GUID" value: no band to restore
    // Values an XML file cannot hold are left out rather than making the store unloadable.
    ToolbarRecord eight;
    ASSERT_TRUE(legacy.ReadToolbar(8, &eight));
    EXPECT_EQ(L"", eight.bandData);
    EXPECT_STREQ(L"", eight.settings.monitorDevice);

    // Once the file exists the registry is not read again.
    ASSERT_TRUE(legacy.SaveNextId(40));
    EXPECT_EQ(40, legacy.ReadNextId());
}

}  // namespace
