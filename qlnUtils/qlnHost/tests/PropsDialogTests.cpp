// The toolbar's properties dialog from its description among the host's resources: the
// settings shown on its tabs and taken back, its texts from the language file, the
// fix-ups OK makes, Cancel, the remembered tab, the skin preview and the tag image, and
// the hostile selections.
#include <windows.h>
#include <commctrl.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostEngine.h"
#include "HostFakes.h"
#include "HostPaths.h"
#include "SkinTestSupport.h"
#include "TestWindow.h"
#include "ToolbarPropsDlg.h"
#include "ToolbarStore.h"
#include "XUITabSwitcher.h"
#include "XUITimerScript.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// The dialog with its start-up value kept here and a script run once it is shown.
class ScriptedPropsDlg : public CToolbarPropsDlg {
public:
    using CToolbarPropsDlg::CToolbarPropsDlg;
    // Run once from the timer script after the dialog is shown. It must end the dialog, for
    // example with Press, or RunScript waits until its time runs out.
    std::function<void(ScriptedPropsDlg&)> script;
    // QueryStartup and SetStartup read and write only this field, so a test can set it before Run
    // and check it after OK.
    bool startup = false;

    bool QueryStartup() override { return startup; }
    void SetStartup(bool on) override { startup = on; }

    // Runs the dialog as the host does, without owner for a new toolbar; a script that
    // does not end it ends it with TimerScript::kStuck after a while instead of holding
    // the test.
    INT_PTR RunScript(HWND owner = nullptr) {
        xuitest::TimerScript steps(10000);
        // The first step runs the script once and reports done. The second step at the next line
        // never does, so the steps wait there until Run returns. RunScript passes on Run's result,
        // IDOK or IDCANCEL in these tests.
        steps.Add("script", [this] {
            if (script) script(*this);
            return true;
        });
        steps.Add("the dialog ends", [] { return false; });
        return steps.RunAround([this, owner] { return Run(owner); }, [this] { return this; });
    }

    int Value(const wchar_t* id) {
        CXUIElement* element = FindById(id);
        // -12345 is a value no control in these tables shows, so a missing id becomes a visible
        // mismatch rather than a crash.
        return element ? element->GetValue() : -12345;
    }
    std::wstring Text(const wchar_t* id) {
        CXUIElement* element = FindById(id);
        const wchar_t* text = element ? element->GetText() : nullptr;
        return text ? text : L"";
    }
    // Set, SetText and Window dereference FindById without a check, so the id must exist on a page
    // whose controls have already been made.
    void Set(const wchar_t* id, int value) { FindById(id)->SetValue(value); }
    void SetText(const wchar_t* id, const wchar_t* text) { FindById(id)->SetText(text); }
    HWND Window(const wchar_t* id) { return FindById(id)->GetWindow(); }
    // The command is posted rather than sent, so it is handled in the dialog's own loop after the
    // script step returns.
    void Press(int id) { PostMessageW(GetWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    void Shoot(int tab, const std::wstring& name) {
        Set(L"tabs", tab);
        // Pumping messages first lets the newly selected page paint before the screenshot is
        // taken.
        qlntest::PumpMessages(150);
        qlntest::SaveScreenshot(GetWindow(), name);
    }
    // Every tab and the tag panel, as props-<tab><suffix>; back on the first tab.
    void ShootEveryTab(const std::wstring& suffix) {
        Shoot(0, L"props-options" + suffix);
        Shoot(1, L"props-skin" + suffix);
        // Tab 2 holds two panels, and tbAutohide chooses between them: 0 for the auto-hide panel
        // and 1 for the tag panel.
        Set(L"tbAutohide", 0);
        Shoot(2, L"props-autohide" + suffix);
        Set(L"tbAutohide", 1);
        Shoot(2, L"props-tag" + suffix);
        Shoot(3, L"props-about" + suffix);
        Set(L"tabs", 0);
    }
};

std::wstring TextOf(CXUIElement* element) {
    const wchar_t* text = element->GetText();
    return text ? text : L"";
}

// A stored toolbar's settings with a value other than the default in every field.
ToolbarSettings Unusual() {
    ToolbarSettings s;
    s.dockState = kDockLeft;
    s.autoHide = 1;
    // The order matches the dialog fields hideDelay, showDelay, hideStyle, showStyle, showTime and
    // hideTime, as the check table in the first test pairs them.
    const int timing[6] = {300, 400, kHideStyleBlend, kHideStyleSlide, 150, 250};
    std::copy(std::begin(timing), std::end(timing), s.timing);
    s.fullRow = 0;
    s.hotSpot = 3;
    s.hotSpotMarginNear = 5;
    s.hotSpotMarginFar = 6;
    s.alpha = 180;
    s.themeType = 1;
    s.onFullScreen = 1;
    // The key goes in the low byte and the HOTKEYF_ flags in the high byte.
    s.showHotkey = MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT);
    s.showOnClick = 1;
    // DISPLAY2 is the monitor the fixture adds, so the monitor list should show item 1.
    wcscpy(s.monitorDevice, L"\\\\.\\DISPLAY2");
    s.tag.shift = 77;
    s.tag.background = 0x112233;
    s.tag.border = 0x445566;
    s.tag.transparency = 90;
    wcscpy(s.tag.imagePath, L"C:\\tags\\tag.png");
    s.tag.length = 30;
    s.tag.size = 10;
    s.tag.radius = 2;
    s.tag.hover = 1;
    s.tag.hoverTime = 700;
    return s;
}

void ExpectSame(const ToolbarSettings& want, const ToolbarSettings& got) {
    EXPECT_EQ(want.dockState, got.dockState);
    EXPECT_EQ(want.autoHide, got.autoHide);
    // Comparing field by field means each failure names its field. Timing entries are labelled by
    // their attribute names.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(want.timing[i], got.timing[i]) << kTimingAttributes[i];
    EXPECT_EQ(want.fullRow, got.fullRow);
    EXPECT_EQ(want.hotSpot, got.hotSpot);
    EXPECT_EQ(want.hotSpotMarginNear, got.hotSpotMarginNear);
    EXPECT_EQ(want.hotSpotMarginFar, got.hotSpotMarginFar);
    EXPECT_EQ(want.alpha, got.alpha);
    EXPECT_EQ(want.themeType, got.themeType);
    EXPECT_EQ(want.onFullScreen, got.onFullScreen);
    EXPECT_EQ(want.showHotkey, got.showHotkey);
    EXPECT_EQ(want.showOnClick, got.showOnClick);
    EXPECT_STREQ(want.monitorDevice, got.monitorDevice);
    EXPECT_EQ(want.skin, got.skin);
    EXPECT_EQ(want.tag.shift, got.tag.shift);
    EXPECT_EQ(want.tag.background, got.tag.background);
    EXPECT_EQ(want.tag.border, got.tag.border);
    EXPECT_EQ(want.tag.transparency, got.tag.transparency);
    EXPECT_STREQ(want.tag.imagePath, got.tag.imagePath);
    EXPECT_EQ(want.tag.length, got.tag.length);
    EXPECT_EQ(want.tag.size, got.tag.size);
    EXPECT_EQ(want.tag.radius, got.tag.radius);
    EXPECT_EQ(want.tag.hover, got.tag.hover);
    EXPECT_EQ(want.tag.hoverTime, got.tag.hoverTime);
}

class PropsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // OLE is set up for every dialog run and released in TearDown, after the store is dropped.
        OleInitialize(nullptr);
        // Together with the first record the host already lists, this gives two monitors. The
        // tests expect DISPLAY1 as item 0 and DISPLAY2 as item 1.
        host.monitors.Add(L"\\\\.\\DISPLAY2", {1280, 0, 2560, 1024});
        folders = SkinFoldersOf(host.context.programFolder, host.context.profileFolder);
    }
    void TearDown() override {
        host.context.store.reset();
        OleUninitialize();
    }
    std::unique_ptr<ScriptedPropsDlg> MakeDialog(const ToolbarSettings& settings) {
        // The environment points at the fixture's monitors and store, so last-tab reads and writes
        // go to the same file the tests inspect afterwards.
        PropsEnvironment environment;
        environment.monitors = &host.monitors;
        environment.store = &host.context.Store();
        environment.skinFolders = folders;
        environment.module = GetModuleHandleW(nullptr);
        auto dialog = std::make_unique<ScriptedPropsDlg>(&engine, environment);
        // The dialog starts from this copy of the settings, and OK writes its results back into
        // it.
        dialog->settings = settings;
        return dialog;
    }

    FakeHost host;
    CQlnHostEngine engine{GetModuleHandleW(nullptr)};
    SkinFolders folders;
};

TEST_F(PropsDialogTest, EverySettingIsShownAndOkWithoutChangesGivesItBack) {
    // A toolbar with no field at its default, and one stored without "alpha" (which reads
    // as 0, fully transparent) and without most other values.
    ASSERT_TRUE(host.WriteStore(
        StoredToolbar(1, "dockState=\"2\" hideStyle=\"262144\" showStyle=\"524288\" themeType=\"1\"")));
    ToolbarRecord sparse;
    ASSERT_TRUE(host.context.Store().ReadToolbar(1, &sparse));
    ASSERT_EQ(0, sparse.settings.alpha);
    const ToolbarSettings cases[] = {Unusual(), sparse.settings};
    for (const ToolbarSettings& stored : cases) {
        // Only the first case takes screenshots, so the image names do not collide.
        const bool first = &stored == &cases[0];
        auto dialog = MakeDialog(stored);
        dialog->startup = true;
        std::vector<std::wstring> problems;
        dialog->script = [&](ScriptedPropsDlg& d) {
            const TagSettings& tag = stored.tag;
            // Each row pairs an id with the value its control should show. The monitor shows item
            // 1 only for DISPLAY2 and otherwise item 0. The skin shows 0, the no-skin item,
            // because neither case names a skin, and no stored last tab means tab 0.
            const struct {
                const wchar_t* id;
                int want;
            } shown[] = {
                {L"dockState", int(stored.dockState)}, {L"bEnableAutohide", int(stored.autoHide)},
                {L"hideDelay", stored.timing[0]}, {L"showDelay", stored.timing[1]}, {L"hideStyle", stored.timing[2]},
                {L"showStyle", stored.timing[3]}, {L"showTime", stored.timing[4]}, {L"hideTime", stored.timing[5]},
                {L"isFullRow", int(stored.fullRow)}, {L"hotSpot", int(stored.hotSpot)},
                {L"hotSpotMarginNear", int(stored.hotSpotMarginNear)}, {L"hotSpotMarginFar", int(stored.hotSpotMarginFar)},
                {L"alpha", stored.alpha}, {L"themeType", int(stored.themeType)}, {L"showHotkey", stored.showHotkey},
                {L"showOnClick", int(stored.showOnClick)}, {L"tag_length", tag.length}, {L"tag_size", tag.size},
                {L"tag_radius", tag.radius}, {L"tag_bg_color", int(tag.background)}, {L"tag_bdr_color", int(tag.border)},
                {L"tag_transparency", tag.transparency}, {L"tag_hover", tag.hover}, {L"tag_hover_time", tag.hoverTime},
                {L"startup", 1}, {L"monitor", wcscmp(stored.monitorDevice, L"\\\\.\\DISPLAY2") == 0 ? 1 : 0},
                {L"skin", 0}, {L"tabs", 0},
            };
            // Mismatches are collected rather than asserted inside the script, so one bad field
            // does not stop the run before OK.
            for (const auto& row : shown)
                if (d.Value(row.id) != row.want)
                    problems.push_back(std::wstring(row.id) + L" shows " + std::to_wstring(d.Value(row.id)));
            // Opaque at the left end, transparent at the right.
            const LRESULT thumb = SendMessageW(d.Window(L"alpha"), TBM_GETPOS, 0, 0);
            // The trackbar runs in the opposite direction: alpha 180 puts the thumb at 75, and the
            // sparse alpha 0 puts it at 255.
            if (thumb != 255 - stored.alpha) problems.push_back(L"alpha's thumb at " + std::to_wstring(thumb));
            if (d.Text(L"tag_image_path") != stored.tag.imagePath) problems.push_back(L"tag_image_path");
            if (d.Text(L"version").empty() || d.Text(L"version")[0] != L'v') problems.push_back(L"version");
            if (first) d.ShootEveryTab(L"");
            d.Press(IDOK);
        };
        EXPECT_EQ(IDOK, dialog->RunScript());
        // Each wide character is narrowed one by one, which only reads correctly for plain ASCII
        // ids.
        for (const auto& problem : problems) ADD_FAILURE() << std::string(problem.begin(), problem.end());
        ToolbarSettings want = stored;
        // No stored monitor: OK takes the one the list shows, the first.
        if (!want.monitorDevice[0]) wcscpy(want.monitorDevice, L"\\\\.\\DISPLAY1");
        ExpectSame(want, dialog->settings);
        // With startup set before Run, OK must not clear it.
        EXPECT_TRUE(dialog->startup);
    }
}

TEST_F(PropsDialogTest, EveryTextComesFromTheLanguageFile) {
    // The count of loaded strings must be above zero, or every row below would compare against
    // untranslated text.
    ASSERT_GT(engine.LoadStrings(qlntest::FromUnixPath(QLN_HOST_TEST_LANG_DIR "/qlnhost-1031.xml").c_str()), 0);
    auto dialog = MakeDialog(Unusual());
    // Each kind says how the row's text is read: as window text, as a combo item, as a tab's label
    // or caption, or as a tab-control item.
    enum Shown { kWindowText, kListItem, kTabLabel, kTabCaption, kPanelLabel };
    const struct {
        const wchar_t* id;
        Shown shown;
        int index;
        const wchar_t* want;
    } rows[] = {
        {L"dlg-properties", kWindowText, 0, L"Eigenschaften der Quillon-Symbolleiste"},
        {L"tab-options", kTabLabel, 0, L"&Optionen"},
        {L"tab-autohide", kTabCaption, 0, L"Automatisch ausblenden"},
        {L"dockState", kListItem, 1, L"Unten"},
        {L"hideStyle", kListItem, 1, L"\u00DCberblenden"},
        {L"skin", kListItem, 0, L"<Skin w\u00E4hlen>"},
        {L"isFullRow", kWindowText, 0, L"Ganze Seite"},
        {L"tbAutohide", kPanelLabel, 1, L"Lasche"},
        {L"site", kWindowText, 0, L"Die Website von Quillon"},
        {L"cancel", kWindowText, 0, L"Abbrechen"},
    };
    std::vector<std::wstring> problems;
    dialog->script = [&](ScriptedPropsDlg& d) {
        d.Set(L"tabs", 2);  // the pages' windows
        qlntest::PumpMessages(150);
        for (const auto& row : rows) {
            CXUIElement* element = d.FindById(row.id);
            wchar_t text[128] = {};
            HWND window = element ? element->GetOwnWindow() : nullptr;
            if (!element) {
                problems.push_back(std::wstring(row.id) + L" missing");
                continue;
            }
            switch (row.shown) {
                case kWindowText:
                    GetWindowTextW(window, text, 128);
                    break;
                case kListItem:
                    // The length is checked first so that an item longer than the 128-character
                    // buffer is skipped rather than written past its end.
                    if (SendMessageW(window, CB_GETLBTEXTLEN, row.index, 0) < 128)
                        SendMessageW(window, CB_GETLBTEXT, row.index, reinterpret_cast<LPARAM>(text));
                    break;
                case kTabLabel:
                case kTabCaption: {
                    CXUIElement* tab = nullptr;
                    if (element->QueryTag(L"tab", &tab)) {
                        auto* shownTab = static_cast<CXUITab*>(tab);
                        const wchar_t* label = row.shown == kTabLabel ? shownTab->GetLabel() : shownTab->GetCaption();
                        // Copying at most 127 characters leaves the last zero from the buffer's
                        // initialisation, so the text always stays terminated.
                        wcsncpy(text, label ? label : L"", 127);
                    }
                    break;
                }
                case kPanelLabel: {
                    TCITEMW item = {};
                    item.mask = TCIF_TEXT;
                    item.pszText = text;
                    item.cchTextMax = 128;
                    SendMessageW(window, TCM_GETITEMW, row.index, reinterpret_cast<LPARAM>(&item));
                    break;
                }
            }
            if (row.want != std::wstring(text)) problems.push_back(std::wstring(row.id) + L" shows " + text);
        }
        // Every element that shows a text has a key for it; the version is the program's.
        std::function<void(CXUIElement*)> walk = [&](CXUIElement* element) {
            // Any element matching one of these tags must carry a locid. The only exception is the
            // one with id version, whose text is made from the program's version.
            for (const wchar_t* tag : {L"dialog", L"tab", L"tabpanel", L"label", L"checkbox", L"radio", L"button",
                                       L"listitem", L"groupbox", L"url", L"ext"}) {
                // An element without an id is reported with an empty name instead of a null
                // pointer.
                const wchar_t* id = element->GetId() ? element->GetId() : L"";
                if (element->QueryTag(tag, nullptr) && !element->GetLocId() && wcscmp(id, L"version") != 0)
                    problems.push_back(std::wstring(tag) + L" " + id + L" \"" + TextOf(element) + L"\" has no locid");
            }
            // The walk goes down through every child from the dialog root, so elements on all
            // pages are checked.
            for (int i = 0; i < element->GetChildCount(); ++i) walk(element->GetChild(i));
        };
        walk(&d);
        d.ShootEveryTab(L"-1031");
        d.Press(IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dialog->RunScript());
    for (const auto& problem : problems) ADD_FAILURE() << std::string(problem.begin(), problem.end());
}

// A 24-bit bottom-up BMP of the size, grey.
bool WriteBmp(const std::wstring& path, int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 20 gives 60 bytes, while a width of
    // 5 would give 15, padded to 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    // A 24-bit image has no palette, so the pixels start right after the two headers.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(static_cast<size_t>(stride * height), '\x80');
    return qlntest::WriteFileBytes(path, bytes);
}

TEST(PropsLogicTest, HostileSelectionsAndStoredValuesNeverReachPastTheirLists) {
    // There are 25 monitor records and 2 catalogue entries. Each selection is tried against both
    // lists and against four tabs.
    std::vector<MonitorRecord> monitors(25);
    const std::vector<SkinCatalog> catalog(2);
    const struct {
        int selection;
        int monitor;  // index, -1 none
        int skin;     // catalogue index, -1 none
        int tab;      // of four, from a stored "last-tab"
    } rows[] = {
        {-1, -1, -1, -1}, {-7, -1, -1, -1}, {0, 0, -1, 0}, {1, 1, 0, 1}, {2, 2, 1, 2},
        {3, 3, -1, 3},    {4, 4, -1, -1},   {24, 24, -1, -1}, {25, -1, -1, -1},
    };
    for (const auto& row : rows) {
        const MonitorRecord* monitor = MonitorAtSelection(monitors, row.selection);
        EXPECT_EQ(row.monitor < 0 ? nullptr : &monitors[row.monitor], monitor) << row.selection;
        const SkinCatalog* skin = SkinAtSelection(catalog, row.selection);
        EXPECT_EQ(row.skin < 0 ? nullptr : &catalog[row.skin], skin) << row.selection;
        EXPECT_EQ(row.tab, LastTabToOpen(row.selection, 4)) << row.selection;
    }
}

TEST(PropsLogicTest, OkFixUpsAndThePreviewsSides) {
    ToolbarSettings s;
    s.tag.size = 0;
    s.tag.transparency = 0;
    const int timing[6] = {-5, 300, kHideStyleBlend, kHideStyleSlide, -1, INT_MIN};
    std::copy(std::begin(timing), std::end(timing), s.timing);
    s.tag.hoverTime = -20;
    // A tag size of 0 or below becomes 8, and a transparency of 0 becomes 1. Negative delays and
    // times, including INT_MIN, become 0, while the style entries stay as they were.
    FixUpProperties(&s);
    EXPECT_EQ(8, s.tag.size);
    EXPECT_EQ(1, s.tag.transparency);
    EXPECT_EQ((std::vector<int>{0, 300, kHideStyleBlend, kHideStyleSlide, 0, 0}), std::vector<int>(s.timing, s.timing + 6));
    EXPECT_EQ(0, s.tag.hoverTime);
    s.tag.size = -3;
    s.tag.transparency = 2;
    FixUpProperties(&s);
    EXPECT_EQ(8, s.tag.size);
    // Values already in range, such as transparency 2, are kept.
    EXPECT_EQ(2, s.tag.transparency);

    // Inside the 200×100 area with margins {3,4,5,6}, a top band spans 3..195 at height 40. A
    // bottom band starts at 100-40=60. A left band spans 4..94 at width 40, and a right band
    // starts at 200-40=160.
    const RECT area = {0, 0, 200, 100};
    const RECT margins = {3, 4, 5, 6};
    const struct {
        UINT side;
        RECT want;
    } sides[] = {
        {kDockTop, {3, 0, 195, 40}},    {kDockBottom, {3, 60, 195, 100}}, {kDockLeft, {0, 4, 40, 94}},
        {kDockRight, {160, 4, 200, 94}}, {kFloating, {3, 0, 195, 40}},     {99, {3, 0, 195, 40}},
    };
    for (const auto& row : sides) {
        const RECT got = PreviewToolbarRect(area, row.side, margins);
        EXPECT_TRUE(EqualRect(&row.want, &got)) << row.side << ": " << got.left << "," << got.top << "," << got.right
                                                << "," << got.bottom;
    }
}

TEST(PropsLogicTest, ADialogOverItsToolbarStepsBesideItWhenTheWorkAreaHasRoom) {
    const RECT work = {0, 0, 1280, 1024};
    const RECT dialog = {0, 0, 400, 300};
    const struct {
        RECT dialog, toolbar;
        UINT side;
        POINT want;
    } rows[] = {
        {dialog, {0, 0, 1280, 30}, kDockTop, {0, 30}},
        {{0, 724, 400, 1024}, {0, 994, 600, 1024}, kDockBottom, {0, 694}},
        {dialog, {0, 0, 30, 1024}, kDockLeft, {30, 0}},
        {{880, 0, 1280, 300}, {1250, 0, 1280, 1024}, kDockRight, {850, 0}},
        {{0, 100, 400, 400}, {0, 0, 1280, 30}, kDockTop, {0, 100}},   // not over it: kept
        {dialog, {0, 0, 1280, 900}, kDockTop, {0, 0}},                // no room below: kept
        {dialog, {0, 0, 1280, 30}, kFloating, {0, 0}},                // no side: kept
    };
    for (const auto& row : rows) {
        const POINT got = PlaceOffToolbar(row.dialog, row.toolbar, row.side, work);
        EXPECT_EQ(row.want.x, got.x) << row.side << " " << row.toolbar.bottom;
        EXPECT_EQ(row.want.y, got.y) << row.side << " " << row.toolbar.bottom;
    }
}

TEST(PropsLogicTest, VersionKeepsTwoPartsAtLeastAndAllFourWhenZero) {
    // MAKELONG takes the low word first, so MAKELONG(2, 1) is major 1, minor 2. Parts after the
    // second are dropped while they are zero, and a zero between nonzero parts is kept, as in
    // 1.0.0.4.
    EXPECT_EQ(L"1.2", VersionText(MAKELONG(2, 1), 0));
    EXPECT_EQ(L"1.0", VersionText(MAKELONG(0, 1), 0));
    EXPECT_EQ(L"1.2.3", VersionText(MAKELONG(2, 1), MAKELONG(0, 3)));
    EXPECT_EQ(L"1.0.0.4", VersionText(MAKELONG(0, 1), MAKELONG(4, 0)));
    EXPECT_EQ(L"0.0.0.0", VersionText(0, 0));
}

TEST_F(PropsDialogTest, OkFixesHostileFieldsAndKeepsWhatNoItemNames) {
    // DISPLAY3 to DISPLAY25 bring the list to the 25 items checked below.
    for (int i = 3; i <= 25; ++i)
        host.monitors.Add((L"\\\\.\\DISPLAY" + std::to_wstring(i)).c_str(), {0, 0, 800, 600});
    ToolbarSettings stored = Unusual();
    // The stored skin points into a folder that no catalogue entry matches.
    stored.skin = L"{user}\\Gone\\qlnhost-skin.ini";
    auto dialog = MakeDialog(stored);
    int monitorItems = 0;
    dialog->script = [&](ScriptedPropsDlg& d) {
        monitorItems = static_cast<int>(SendMessageW(d.Window(L"monitor"), CB_GETCOUNT, 0, 0));
        // A selection of -1 leaves both lists with no item chosen, which is the case OK must
        // handle.
        SendMessageW(d.Window(L"monitor"), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendMessageW(d.Window(L"skin"), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // Pages never shown have no controls to read: the ones edited are shown first.
        d.Set(L"tabs", 2);
        d.Set(L"tbAutohide", 1);
        d.SetText(L"tag_size", L"0");
        d.Set(L"tag_transparency", 0);
        // A negative delay typed into the field must come back as 0.
        d.SetText(L"hideDelay", L"-5");
        d.Press(IDOK);
    };
    EXPECT_EQ(IDOK, dialog->RunScript());
    EXPECT_EQ(25, monitorItems);
    EXPECT_EQ(8, dialog->settings.tag.size);
    EXPECT_EQ(1, dialog->settings.tag.transparency);
    EXPECT_EQ(0, dialog->settings.timing[0]);
    EXPECT_STREQ(L"\\\\.\\DISPLAY2", dialog->settings.monitorDevice) << "no monitor chosen: the toolbar's stays";
    EXPECT_EQ(L"", dialog->settings.skin) << "no skin item chosen: no skin";
}

TEST_F(PropsDialogTest, CancelChangesNothingButRemembersTheTab) {
    const ToolbarSettings stored = Unusual();
    auto dialog = MakeDialog(stored);
    dialog->script = [&](ScriptedPropsDlg& d) {
        // These edits are made and then cancelled, so none of them may reach the settings.
        d.Set(L"dockState", 2);
        d.SetText(L"hideDelay", L"999");
        d.Set(L"tabs", 2);
        d.Press(IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dialog->RunScript());
    ExpectSame(stored, dialog->settings);
    // Cancel still saves the selected tab, both through the store and as last-tab in the file.
    EXPECT_EQ(2, host.context.Store().ReadLastTab());
    std::string file;
    ASSERT_TRUE(qlntest::ReadFileBytes(host.context.Store().Path(), &file));
    EXPECT_NE(std::string::npos, file.find("last-tab=\"2\"")) << file;

    // The stored tab opens next time; one past the tabs is ignored.
    for (const int storedTab : {3, 4, 99}) {
        // A stored 3 opens tab 3. A stored 4 or 99 lies past the four tabs and opens tab 0.
        ASSERT_TRUE(host.context.Store().SaveLastTab(storedTab));
        auto again = MakeDialog(stored);
        int opened = -1;
        again->script = [&](ScriptedPropsDlg& d) {
            opened = d.Value(L"tabs");
            d.Press(IDCANCEL);
        };
        // The result is not checked here. The script always cancels, and only the opened tab
        // matters.
        again->RunScript();
        EXPECT_EQ(storedTab == 3 ? 3 : 0, opened) << storedTab;
    }
}

TEST_F(PropsDialogTest, SkinListPreviewAndTagImage) {
    ASSERT_TRUE(CreateFolderTree(folders.user));
    // The only user skin is Slate, so it becomes item 1, right after the no-skin item.
    ASSERT_TRUE(skintest::CopySampleSkin(folders.user + L"Slate"));
    ASSERT_TRUE(WriteBmp(host.dir.File(L"tag.bmp"), 20, 6));
    ToolbarSettings stored = Unusual();
    stored.dockState = kDockTop;
    stored.skin = L"{USER}\\slate\\QLNHOST-SKIN.INI";  // references match without case
    auto dialog = MakeDialog(stored);
    int skinShown = -1, topLength = 0, topSize = 0, leftLength = 0, leftSize = 0;
    std::wstring path;
    dialog->script = [&](ScriptedPropsDlg& d) {
        skinShown = d.Value(L"skin");
        d.Shoot(1, L"props-skin");
        // Item 3 is the left side, as the final dockState shows after OK. The changed event is
        // fired by hand after Set so that the preview is redrawn for that side.
        d.Set(L"dockState", 3);
        d.FindById(L"dockState")->FireEvent(L"changed", 0, nullptr);
        d.Shoot(1, L"props-skin-left");
        // Item 1 is a horizontal side, and the language test names it as bottom.
        d.Set(L"dockState", 1);
        const std::wstring image = host.dir.File(L"tag.bmp");
        // This hands the image path over the way a file choice does. The 20×6 image sets length 20
        // and size 6 on a horizontal side, and the two swap on a vertical one.
        d.FindById(L"tag_image")->FireEvent(L"fsselected", 0, const_cast<wchar_t*>(image.c_str()));
        topLength = d.Value(L"tag_length");
        topSize = d.Value(L"tag_size");
        d.Set(L"dockState", 3);
        d.FindById(L"tag_image")->FireEvent(L"fsselected", 0, const_cast<wchar_t*>(image.c_str()));
        leftLength = d.Value(L"tag_length");
        leftSize = d.Value(L"tag_size");
        path = d.Text(L"tag_image_path");
        // Choosing item 0 makes OK store an empty skin reference.
        d.Set(L"skin", 0);  // the no-skin item
        d.Press(IDOK);
    };
    EXPECT_EQ(IDOK, dialog->RunScript());
    EXPECT_EQ(1, skinShown);
    EXPECT_EQ(20, topLength);
    EXPECT_EQ(6, topSize);
    EXPECT_EQ(6, leftLength);
    EXPECT_EQ(20, leftSize);
    EXPECT_EQ(host.dir.File(L"tag.bmp"), path);
    EXPECT_EQ(L"", dialog->settings.skin);
    EXPECT_EQ(static_cast<UINT>(kDockLeft), dialog->settings.dockState);
}

}  // namespace

namespace {

TEST_F(PropsDialogTest, ANewToolbarsDialogIsCentredAndAToolbarsOwnLeavesTheToolbarUncovered) {
    auto dialog = MakeDialog(Unusual());
    RECT shown = {}, work = {};
    dialog->script = [&](ScriptedPropsDlg& d) {
        GetWindowRect(d.GetWindow(), &shown);
        CXUIDialog::GetWorkArea(&work, d.GetWindow());
        d.Press(IDCANCEL);
    };
    EXPECT_EQ(IDCANCEL, dialog->RunScript());
    // With no owner the dialog is centred in the work area. Integer halves allow a difference of 1
    // pixel.
    EXPECT_NEAR((work.left + work.right) / 2, (shown.left + shown.right) / 2, 1);
    EXPECT_NEAR((work.top + work.bottom) / 2, (shown.top + shown.bottom) / 2, 1);

    // Opened from a toolbar's menu: at the toolbar's corner, kept inside the work area,
    // and beside the toolbar rather than over it.
    const struct {
        // Each toolbar window is created at the given rectangle and passed as the owner, so the
        // dialog places itself against it.
        UINT side;
        RECT toolbar;
    } rows[] = {
        {kDockTop, {100, 0, 1180, 30}},
        {kDockBottom, {100, 994, 1180, 1024}},
        {kDockLeft, {0, 100, 30, 900}},
        {kDockRight, {1250, 100, 1280, 900}},
    };
    for (const auto& row : rows) {
        TestWindow toolbar(WS_EX_TOOLWINDOW, row.toolbar, true);
        ASSERT_TRUE(toolbar.Handle());
        ToolbarSettings settings = Unusual();
        settings.dockState = row.side;
        auto owned = MakeDialog(settings);
        owned->script = [&](ScriptedPropsDlg& d) {
            GetWindowRect(d.GetWindow(), &shown);
            CXUIDialog::GetWorkArea(&work, d.GetWindow());
            d.Press(IDCANCEL);
        };
        EXPECT_EQ(IDCANCEL, owned->RunScript(toolbar.Handle()));
        RECT overlap;
        // Sharing no point with the toolbar means the dialog was stepped beside it.
        EXPECT_FALSE(IntersectRect(&overlap, &shown, &row.toolbar)) << row.side;
        EXPECT_TRUE(shown.left >= work.left && shown.top >= work.top && shown.right <= work.right &&
                    shown.bottom <= work.bottom)
            << row.side;
        // Beside a horizontal band the dialog keeps the band's left edge, and beside a left band
        // it keeps the band's top.
        if (row.side == kDockTop || row.side == kDockBottom) EXPECT_EQ(row.toolbar.left, shown.left) << row.side;
        if (row.side == kDockLeft) EXPECT_EQ(row.toolbar.top, shown.top);
    }
}

TEST_F(PropsDialogTest, TheHideAndShowRowsLineUpInEveryLanguage) {
    for (const bool german : {false, true}) {
        // English runs first. The German strings then stay loaded in the engine for the dialog
        // made after them.
        if (german)
            ASSERT_GT(engine.LoadStrings(qlntest::FromUnixPath(QLN_HOST_TEST_LANG_DIR "/qlnhost-1031.xml").c_str()), 0);
        auto dialog = MakeDialog(Unusual());
        std::vector<std::wstring> problems;
        dialog->script = [&](ScriptedPropsDlg& d) {
            d.Set(L"tabs", 2);
            d.Set(L"tbAutohide", 0);
            qlntest::PumpMessages(150);
            const wchar_t* const pairs[][2] = {
                {L"hideStyle", L"showStyle"}, {L"hideDelay", L"showDelay"}, {L"hideTime", L"showTime"}};
            for (const auto& pair : pairs) {
                RECT hide, show;
                GetWindowRect(d.Window(pair[0]), &hide);
                GetWindowRect(d.Window(pair[1]), &show);
                // The paired hide and show controls must share both their left and right edges,
                // whatever the length of the translated labels.
                if (hide.left != show.left || hide.right != show.right)
                    problems.push_back(std::wstring(pair[0]) + L" at " + std::to_wstring(hide.left) + L", " + pair[1] +
                                       L" at " + std::to_wstring(show.left));
            }
            if (!german) d.Shoot(2, L"props-autohide-rows");
            d.Press(IDCANCEL);
        };
        EXPECT_EQ(IDCANCEL, dialog->RunScript());
        for (const auto& problem : problems) ADD_FAILURE() << german << " " << std::string(problem.begin(), problem.end());
    }
}

TEST_F(PropsDialogTest, APlainLookStaysPlainUnlessTheUserPicksAnother) {
    const struct {
        bool skinTabShown;
        int picked;  // 0: no radio touched
        UINT want;
    } rows[] = {{false, 0, 0}, {true, 0, 0}, {true, 1, 1}, {true, 2, 2}};
    for (const auto& row : rows) {
        ToolbarSettings stored = Unusual();
        stored.themeType = 0;
        auto dialog = MakeDialog(stored);
        dialog->script = [&](ScriptedPropsDlg& d) {
            if (row.skinTabShown) d.Set(L"tabs", 1);
            if (row.picked) d.Set(L"themeType", row.picked);
            d.Press(IDOK);
        };
        EXPECT_EQ(IDOK, dialog->RunScript());
        EXPECT_EQ(row.want, dialog->settings.themeType) << row.skinTabShown << " " << row.picked;
    }
}

}  // namespace
