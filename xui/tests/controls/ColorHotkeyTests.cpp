// The colour button and its palette popup, and the hot-key field, driven by the
// messages a user's mouse and keyboard send.
#include "ControlTestSupport.h"

#include <functional>

#include "XUIColor.h"
#include "XUIHotkey.h"

namespace {

using controltest::Count;
using controltest::FakeSystem;
using xuitest::CLoggingDialog;

class ColorTest : public controltest::ControlTest {
protected:
    // Resets the shared FakeSystem so the colour dialog's answers and call counts start fresh for
    // each test.
    void SetUp() override { FakeSystem::Get().Reset(); }
    // Two colour buttons, the second with a "none" box, and a probe that can take the focus.
    std::wstring ColourDialog() {
        return Describe(
            "<dialog><hbox><color id='plain'/><color id='none' enableNone='true'/>"
            "<probe id='other'/></hbox></dialog>");
    }
};

CXUIColor* Colour(CLoggingDialog& d, const wchar_t* id) { return static_cast<CXUIColor*>(d.FindById(id)); }

// A left button down on the colour button opens its palette; the popup handle comes from the
// picker and is null if none is open.
HWND Open(CLoggingDialog& d, const wchar_t* id) {
    SendMessageW(d.WindowOf(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    return Colour(d, id)->Picker().GetPopup();
}

// MAKELPARAM keeps the low 16 bits of each coordinate, so negative points still arrive as the
// window reads them.
LPARAM At(POINT point) { return MAKELPARAM(point.x, point.y); }

// Uses the popup's own layout, so the point falls where swatch (column, row) is drawn.
POINT SwatchCentre(int column, int row) {
    const RECT swatch = xui::ColorPickerLayout::SwatchRect(column, row);
    return {(swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2};
}

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

RECT Client(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    return client;
}

TEST_F(ColorTest, HoverAndClickChooseAColour) {
    CLoggingDialog dialog(ColourDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        Colour(d, L"plain")->SetValue(RGB(1, 2, 3));
        EXPECT_EQ(static_cast<int>(RGB(1, 2, 3)), Colour(d, L"plain")->GetValue());
        SetFocus(d.WindowOf(L"other"));
        HWND popup = Open(d, L"plain");
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(IsWindowVisible(popup));
        RECT button, shown;
        GetWindowRect(d.WindowOf(L"plain"), &button);
        GetWindowRect(popup, &shown);
        // The popup opens under the button with the left edges aligned, at the layout's fixed
        // width.
        EXPECT_EQ(button.left, shown.left);
        EXPECT_EQ(button.bottom, shown.top);
        EXPECT_EQ(xui::ColorPickerLayout::kWidth, shown.right - shown.left);
        SendMessageW(popup, WM_MOUSEMOVE, 0, At(SwatchCentre(4, 13)));
        UpdateWindow(popup);
        qlntest::SaveScreenshot(popup, L"xui-color-popup");
        SendMessageW(popup, WM_MOUSEMOVE, 0, At(SwatchCentre(2, 3)));
        // The click on the hovered swatch closes the popup and sets the palette colour at (2, 3).
        SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(SwatchCentre(2, 3)));
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(static_cast<int>(Colour(d, L"plain")->Picker().PaletteAt(2, 3)), Colour(d, L"plain")->GetValue());
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // The one "changed" comes from the swatch click.
    EXPECT_EQ(std::vector<std::wstring>{L"plain changed 0"}, dialog.events) << "SetValue raises nothing";
}

TEST_F(ColorTest, NoneBoxOnlyWhenEnabled) {
    CLoggingDialog dialog(ColourDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND popup = Open(d, L"plain");
        ASSERT_NE(nullptr, popup);
        // The none box's place is computed from the plain popup's client area and reused later for
        // the second button's popup.
        const POINT noneBox = Centre(xui::ColorPickerLayout::NoneBox(Client(popup)));
        // Without enableNone nothing is drawn at that spot, so the click keeps the popup open.
        SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(noneBox));
        EXPECT_TRUE(IsWindow(popup)) << "without enableNone the spot is empty popup area";
        SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_FALSE(IsWindow(popup));

        // A colour is set first so that choosing none is a visible change, to -1.
        Colour(d, L"none")->SetValue(RGB(9, 9, 9));
        popup = Open(d, L"none");
        ASSERT_NE(nullptr, popup);
        SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(noneBox));
        EXPECT_FALSE(IsWindow(popup));
        // -1 is the value a chosen "none" gives.
        EXPECT_EQ(-1, Colour(d, L"none")->GetValue());
        UpdateWindow(d.Window());
        qlntest::SaveScreenshot(d.Window(), L"xui-color-none");
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Only the none click raised "changed"; closing the plain popup with Escape raised nothing.
    EXPECT_EQ(std::vector<std::wstring>{L"none changed 0"}, dialog.events);
}

TEST_F(ColorTest, EveryWayOfClosingWithoutAChoice) {
    CLoggingDialog dialog(ColourDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // Each case closes an open popup without a choice; every pass opens a fresh popup on the
        // same button.
        const struct {
            const char* what;
            std::function<void(HWND)> close;
        } cases[] = {
            {"click outside", [](HWND p) { SendMessageW(p, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-10, -10)); }},
            {"Escape", [](HWND p) { SendMessageW(p, WM_KEYDOWN, VK_ESCAPE, 1); }},
            {"deactivation", [](HWND p) { SendMessageW(p, WM_ACTIVATE, WA_INACTIVE, 0); }},
            {"lost capture",
             [](HWND p) {
                 // Taking and then releasing the capture sends WM_CAPTURECHANGED to the popup.
                 SetCapture(p);
                 ReleaseCapture();
             }},
        };
        for (const auto& c : cases) {
            HWND popup = Open(d, L"none");
            ASSERT_NE(nullptr, popup) << c.what;
            // A click where the popup is open but on no box keeps it.
            SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
            ASSERT_TRUE(IsWindow(popup)) << c.what;
            c.close(popup);
            EXPECT_FALSE(IsWindow(popup)) << c.what;
            // The picker also forgets the closed popup, so GetPopup answers null.
            EXPECT_EQ(nullptr, Colour(d, L"none")->Picker().GetPopup()) << c.what;
        }
        // Opening again closes the open popup first: never two.
        Open(d, L"none");
        Open(d, L"none");
        // CountThreadWindows counts the windows of the picker's class on this thread.
        EXPECT_EQ(1, controltest::CountThreadWindows(CXUIColorPicker::kClassName));
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // No case chose a colour, so nothing was raised.
    EXPECT_TRUE(dialog.events.empty());
    // Ending the dialog destroyed the popup that was still open.
    EXPECT_EQ(0, controltest::CountThreadWindows(CXUIColorPicker::kClassName)) << "the open popup went with the dialog";
}

TEST_F(ColorTest, PopupStaysInsideTheWorkAreaAtTheEdges) {
    CLoggingDialog dialog(ColourDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        RECT work;
        CXUIDialog::GetWorkArea(&work, d.Window());
        RECT window;
        GetWindowRect(d.Window(), &window);
        // Moves the dialog so its right and bottom edges meet the work area's, leaving no room
        // below or to the right of the button.
        SetWindowPos(d.Window(), nullptr, work.right - (window.right - window.left),
                     work.bottom - (window.bottom - window.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        HWND popup = Open(d, L"none");
        ASSERT_NE(nullptr, popup);
        RECT button, shown;
        GetWindowRect(d.WindowOf(L"none"), &button);
        GetWindowRect(popup, &shown);
        EXPECT_EQ(button.top, shown.bottom) << "opens upwards";
        EXPECT_EQ(button.right, shown.right) << "right-aligned with the button";
        // Flipped and right-aligned, the popup still begins inside the work area.
        EXPECT_GE(shown.left, work.left);
        EXPECT_GE(shown.top, work.top);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ColorTest, MoreColoursOpensTheSystemDialog) {
    // Routes the system colour dialog to FakeSystem for this test only.
    xui::ScopedSystemCalls calls(FakeSystem::Get().Table());
    CLoggingDialog dialog(ColourDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // The fake colour dialog will report a cancel.
        FakeSystem::Get().colourAnswer = FALSE;
        HWND popup = Open(d, L"plain");
        // A click on "more colours" closes the popup and asks the system dialog for a colour.
        SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(xui::ColorPickerLayout::MoreColorsBox(Client(popup)))));
        EXPECT_FALSE(IsWindow(popup));
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        // The first call is counted here, in the step after the click.
        EXPECT_EQ(1, FakeSystem::Get().colourCalls);
        EXPECT_EQ(-1, Colour(d, L"plain")->GetValue()) << "cancelled";
        FakeSystem::Get().colourAnswer = TRUE;
        FakeSystem::Get().colourResult = RGB(10, 20, 30);
        HWND popup = Open(d, L"plain");
        SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(xui::ColorPickerLayout::MoreColorsBox(Client(popup)))));
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        EXPECT_EQ(2, FakeSystem::Get().colourCalls);
        EXPECT_TRUE(FakeSystem::Get().customColoursGiven) << "the dialog needs its 16 custom colours";
        EXPECT_EQ(static_cast<int>(RGB(10, 20, 30)), Colour(d, L"plain")->GetValue());
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Only the accepted colour raised "changed"; the cancelled dialog raised nothing.
    EXPECT_EQ(std::vector<std::wstring>{L"plain changed 0"}, dialog.events);
}

// ---- hot key field

class HotkeyTest : public controltest::ControlTest {};

CXUIHotkey* Field(CLoggingDialog& d) { return static_cast<CXUIHotkey*>(d.FindById(L"key")); }

// A key as the keyboard sends it: the scan code carries the key, bit 24 the extended flag.
void Key(HWND window, UINT message, UINT virtualKey, bool extended = false) {
    // The scan code goes in bits 16 to 23 and a repeat count of 1 in the low word; MapVirtualKeyW
    // gives the scan code for the current keyboard layout.
    LPARAM lParam = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16 | 1;
    if (extended) lParam |= 1 << 24;
    // Key-up messages also set bit 30 (the key was down) and bit 31 (it is being released).
    if (message == WM_KEYUP || message == WM_SYSKEYUP) lParam |= 0xC0000000;
    SendMessageW(window, message, virtualKey, lParam);
}

// The expected names come from the kit's own function, so the texts match whatever keyboard layout
// the test runs on.
std::wstring KeyName(UINT key, bool extended) {
    wchar_t name[256] = {};
    xui::Hotkey::SystemKeyName(key, extended, name, 256);
    return name;
}

TEST_F(HotkeyTest, KeysValuesAndTexts) {
    const std::wstring path = Describe(
        "<dialog><hbox><hotkey id='key' icon='del.png' background='delbg.png'/><probe id='other'/></hbox></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    // Counted across all cases and compared with the dialog's events after it closes.
    size_t keyMessages = 0;
    dialog.steps.push_back([&keyMessages](CLoggingDialog& d) {
        HWND field = d.WindowOf(L"key");
        EXPECT_STREQ(L"None", Field(d)->GetDisplayText());
        SetFocus(field);
        struct Press {
            UINT message;
            UINT key;
            bool extended;
        };
        // Values hold the virtual key in the low byte with 0x100 for Shift, 0x200 for Ctrl, 0x400
        // for Alt and 0x800 for an extended key, as these cases show: Ctrl+Alt+F is 0x200 | 0x400
        // | 0x46 = 0x0646.
        const struct {
            const char* what;
            std::vector<Press> presses;
            int value;
            std::wstring text;
        } cases[] = {
            {"Ctrl+Alt+F",
             {{WM_KEYDOWN, VK_CONTROL, false}, {WM_SYSKEYDOWN, VK_MENU, false}, {WM_SYSKEYDOWN, 'F', false}},
             0x0646, L"Ctrl + Alt + " + KeyName('F', false)},
            {"Shift after the combination", {{WM_KEYDOWN, VK_SHIFT, false}}, 0x100, L"Shift + "},
            {"Ctrl alone, released",
             {{WM_KEYUP, VK_SHIFT, false}, {WM_KEYDOWN, VK_CONTROL, false}, {WM_KEYUP, VK_CONTROL, false}}, 0, L"None"},
            {"an extended key", {{WM_KEYDOWN, VK_CONTROL, false}, {WM_KEYDOWN, VK_DELETE, true}},
             0x200 | 0x800 | VK_DELETE, L"Ctrl + " + KeyName(VK_DELETE, true)},
            {"Tab is recorded too", {{WM_KEYDOWN, VK_TAB, false}}, 0x200 | VK_TAB, L"Ctrl + " + KeyName(VK_TAB, false)},
        };
        // The cases run one after another on the same field, so each starts from what the last
        // left: Shift after Ctrl+Alt+F begins a new combination, and Ctrl, pressed in the extended
        // case and never released, is still held for Tab.
        for (const auto& c : cases) {
            for (const Press& press : c.presses) Key(field, press.message, press.key, press.extended);
            keyMessages += c.presses.size();
            EXPECT_EQ(c.value, Field(d)->GetValue()) << c.what;
            EXPECT_EQ(c.text, Field(d)->GetDisplayText()) << c.what;
        }
        // The field asks for arrows, Tab and every key, so the dialog does not take Tab for moving
        // the focus.
        EXPECT_EQ(static_cast<LRESULT>(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS),
                  SendMessageW(field, WM_GETDLGCODE, 0, 0));
        // kSetValue and kGetValue are the window-message forms of SetValue and GetValue; the
        // display text follows the value set.
        SendMessageW(field, CXUIHotkey::kSetValue, 0x0646, 0);
        EXPECT_EQ(0x0646, SendMessageW(field, CXUIHotkey::kGetValue, 0, 0));
        EXPECT_EQ(L"Ctrl + Alt + " + KeyName('F', false), Field(d)->GetDisplayText());
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        qlntest::SaveScreenshot(d.Window(), L"xui-hotkey");
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Each key message raised exactly one "changed" and nothing else raised any, kSetValue
    // included.
    EXPECT_EQ(keyMessages, Count(dialog.events, L"key changed 0")) << "one change per key message";
    EXPECT_EQ(keyMessages, dialog.events.size());
    bool backgroundDrawn = false;
    // rfind from position 0 is a starts-with test on each logged draw.
    for (const std::wstring& draw : m_engine.draws) backgroundDrawn |= draw.rfind(L"DrawImageEx delbg.png", 0) == 0;
    EXPECT_TRUE(backgroundDrawn);
}

TEST_F(HotkeyTest, ClearButtonAndCaret) {
    const std::wstring path = Describe("<dialog><hbox><hotkey id='key'/><probe id='other'/></hbox></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND field = d.WindowOf(L"key");
        RECT client;
        GetClientRect(field, &client);
        // The test takes the clear button as a square of the client's height at the right end: its
        // centre is half that height in from the right edge.
        const LPARAM inside = MAKELPARAM(client.right - client.bottom / 2, client.bottom / 2);
        const LPARAM outside = MAKELPARAM(5, client.bottom / 2);
        Field(d)->SetValue(0x0646);
        SendMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, inside);
        // While the press is held on the button, its state reads 2.
        EXPECT_EQ(2, Field(d)->GetButtonState());
        // Released elsewhere, the press is dropped and the value kept.
        SendMessageW(field, WM_LBUTTONUP, 0, outside);
        EXPECT_EQ(0x0646, Field(d)->GetValue()) << "released outside: unchanged";
        SendMessageW(field, WM_LBUTTONDOWN, MK_LBUTTON, inside);
        SendMessageW(field, WM_LBUTTONUP, 0, inside);
        // A press and a release both on the button clear the value to 0.
        EXPECT_EQ(0, Field(d)->GetValue());
        EXPECT_EQ(1, Field(d)->GetButtonState());

        // The caret belongs to the focused window: SetValue on another field leaves it.
        HWND other = d.WindowOf(L"other");
        SetFocus(other);
        // EM_SETSEL puts the other window's caret at a known place to compare against.
        SendMessageW(other, EM_SETSEL, 0, 0);
        POINT before = {}, after = {};
        GetCaretPos(&before);
        Field(d)->SetValue(0x0646);
        GetCaretPos(&after);
        // SetValue on the unfocused field moved no caret.
        EXPECT_EQ(before.x, after.x);
        SetFocus(field);
        GetCaretPos(&after);
        // Once focused, the field places the caret after its text, well right of its start.
        EXPECT_GT(after.x, 4 + 20) << "with the focus the caret follows the text";
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L"key changed 0"}, dialog.events) << "only the clear button's change";
}

}  // namespace
