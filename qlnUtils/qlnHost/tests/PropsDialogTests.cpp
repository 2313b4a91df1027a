// The toolbar's properties dialog from its description among the host's resources: the
// settings shown on its tabs and taken back, the fix-ups OK makes, Cancel, the
// remembered tab, the skin preview and the tag image, and the hostile selections.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostEngine.h"
#include "HostFakes.h"
#include "SkinTestSupport.h"
#include "ToolbarPropsDlg.h"
#include "ToolbarStore.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

const UINT kScriptMessage = WM_APP + 23;

// The dialog with its start-up value kept here and a script run once it is shown.
class ScriptedPropsDlg : public CToolbarPropsDlg {
public:
    using CToolbarPropsDlg::CToolbarPropsDlg;
    std::function<void(ScriptedPropsDlg&)> script;
    bool startup = false;

    bool QueryStartup() override { return startup; }
    void SetStartup(bool on) override { startup = on; }
    int OnInitDialog() override {
        const int result = CToolbarPropsDlg::OnInitDialog();
        PostMessageW(GetWindow(), kScriptMessage, 0, 0);
        return result;
    }
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override {
        if (message != kScriptMessage) return CToolbarPropsDlg::PreTranslate(window, message, wParam, lParam, result);
        if (script) script(*this);
        *result = 0;
        return 1;
    }

    int Value(const wchar_t* id) {
        CXUIElement* element = FindById(id);
        return element ? element->GetValue() : -12345;
    }
    std::wstring Text(const wchar_t* id) {
        CXUIElement* element = FindById(id);
        const wchar_t* text = element ? element->GetText() : nullptr;
        return text ? text : L"";
    }
    void Set(const wchar_t* id, int value) { FindById(id)->SetValue(value); }
    void SetText(const wchar_t* id, const wchar_t* text) { FindById(id)->SetText(text); }
    HWND Window(const wchar_t* id) { return FindById(id)->GetWindow(); }
    void Press(int id) { PostMessageW(GetWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
    void Shoot(int tab, const wchar_t* name) {
        Set(L"tabs", tab);
        qlntest::PumpMessages(150);
        qlntest::SaveScreenshot(GetWindow(), name);
    }
};

// A stored toolbar's settings with a value other than the default in every field.
ToolbarSettings Unusual() {
    ToolbarSettings s;
    s.dockState = kDockLeft;
    s.autoHide = 1;
    const int timing[6] = {300, 400, kHideStyleBlend, kHideStyleSlide, 150, 250};
    std::copy(std::begin(timing), std::end(timing), s.timing);
    s.fullRow = 0;
    s.hotSpot = 3;
    s.hotSpotMarginNear = 5;
    s.hotSpotMarginFar = 6;
    s.alpha = 180;
    s.themeType = 1;
    s.onFullScreen = 1;
    s.showHotkey = MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT);
    s.showOnClick = 1;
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
        OleInitialize(nullptr);
        host.monitors.Add(L"\\\\.\\DISPLAY2", {1280, 0, 2560, 1024});
        folders = SkinFoldersOf(host.context.programFolder, host.context.profileFolder);
    }
    void TearDown() override {
        host.context.store.reset();
        OleUninitialize();
    }
    std::unique_ptr<ScriptedPropsDlg> MakeDialog(const ToolbarSettings& settings) {
        PropsEnvironment environment;
        environment.monitors = &host.monitors;
        environment.store = &host.context.Store();
        environment.skinFolders = folders;
        environment.module = GetModuleHandleW(nullptr);
        auto dialog = std::make_unique<ScriptedPropsDlg>(&engine, environment);
        dialog->settings = settings;
        return dialog;
    }

    FakeHost host;
    CQlnHostEngine engine{GetModuleHandleW(nullptr)};
    SkinFolders folders;
};

TEST_F(PropsDialogTest, EverySettingIsShownAndOkWithoutChangesGivesItBack) {
    const ToolbarSettings stored = Unusual();
    auto dialog = MakeDialog(stored);
    dialog->startup = true;
    std::vector<std::wstring> problems;
    dialog->script = [&](ScriptedPropsDlg& d) {
        const struct {
            const wchar_t* id;
            int want;
        } shown[] = {
            {L"dockState", 3}, {L"bEnableAutohide", 1}, {L"hideDelay", 300}, {L"showDelay", 400},
            {L"hideStyle", kHideStyleBlend}, {L"showStyle", kHideStyleSlide}, {L"showTime", 150},
            {L"hideTime", 250}, {L"isFullRow", 0}, {L"hotSpot", 3}, {L"hotSpotMarginNear", 5},
            {L"hotSpotMarginFar", 6}, {L"alpha", 180}, {L"themeType", 1}, {L"showHotkey", stored.showHotkey},
            {L"showOnClick", 1}, {L"tag_length", 30}, {L"tag_size", 10}, {L"tag_radius", 2},
            {L"tag_bg_color", 0x112233}, {L"tag_bdr_color", 0x445566}, {L"tag_transparency", 90},
            {L"tag_hover", 1}, {L"tag_hover_time", 700}, {L"startup", 1}, {L"monitor", 1}, {L"skin", 0},
            {L"tabs", 0},
        };
        for (const auto& row : shown)
            if (d.Value(row.id) != row.want)
                problems.push_back(std::wstring(row.id) + L" shows " + std::to_wstring(d.Value(row.id)));
        if (d.Text(L"tag_image_path") != L"C:\\tags\\tag.png") problems.push_back(L"tag_image_path");
        if (d.Text(L"version").empty() || d.Text(L"version")[0] != L'v') problems.push_back(L"version");
        d.Shoot(0, L"props-options");
        d.Shoot(2, L"props-autohide");
        d.Set(L"tbAutohide", 1);
        d.Shoot(2, L"props-tag");
        d.Shoot(3, L"props-about");
        d.Set(L"tabs", 0);
        d.Press(IDOK);
    };
    EXPECT_EQ(IDOK, dialog->Run(nullptr));
    for (const auto& problem : problems) ADD_FAILURE() << std::string(problem.begin(), problem.end());
    ExpectSame(stored, dialog->settings);
    EXPECT_TRUE(dialog->startup);
}

}  // namespace
