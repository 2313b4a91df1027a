// The context help popup of a dialog: choosing the tip, its size and place next to
// the control, F1 and the help request, closing by key, click and focus loss, and
// no GDI object or window left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "GuiCounts.h"
#include "XUIContextHelp.h"
#include "XUITestHarness.h"
#include "XUIXml.h"
#include "qlntest.h"

namespace {

using xuitest::CLoggingDialog;

// Six tip elements; the note element is not a tip, so GetTipCount gives 6. "NAME" and "DE" show
// that control names and tags are matched without case. "tip.id" has no loaded string, so that tip
// uses its own text. "bare" has no text at all.
const char kDescription[] = R"(<?xml version="1.0"?>
<dialog id="help" caption="Help" contextHelp="true" orient="vertical">
  <probe id="name" width="60"/>
  <probe id="go" kind="button" width="50" value="Go"/>
  <contexthelp>
    <tip control="name"><![CDATA[The <b>name</b> of the thing, <font color=red>in red</font>.]]></tip>
    <tip control="NAME" tag="a"><![CDATA[tagged]]></tip>
    <tip control="go" img="picture" imgWidth="32" imgHeight="64"><![CDATA[Go]]></tip>
    <tip control="name" tag="loc" locid="tip.id">own text</tip>
    <tip control="go" tag="bare"/>
    <tip control="go" tag="de" locid="tip.de">own text</tip>
    <note control="name">not a tip</note>
  </contexthelp>
</dialog>)";

// Work area 1280 by 1000 and popup 200 by 50. The popup is 5 pixels from the control and at least
// 5 inside the work area. Above: y = 500 - 50 - 5 = 445. With the control's top at 20 there is no
// room above, so the popup goes below: 40 + 5 = 45. At x 1200 it would end at 1400, so x = 1280 -
// 200 - 5 = 1075. An anchor left of the screen is clamped to x = 5.
TEST(ContextHelpPlacement, AboveBelowAndInsideTheWorkArea) {
    const RECT work = {0, 0, 1280, 1000};
    const SIZE size = {200, 50};
    struct Case {
        RECT anchor;
        POINT at;
    } cases[] = {
        {{100, 500, 180, 520}, {100, 500 - 50 - 5}},   // above the control
        {{100, 20, 180, 40}, {100, 40 + 5}},           // no room above: below it
        {{1200, 500, 1270, 520}, {1280 - 200 - 5, 445}},  // shifted left to end 5 inside
        {{-300, 500, -250, 520}, {5, 445}},            // never left of the work area
    };
    for (const Case& c : cases) {
        const POINT at = ContextHelpPosition(c.anchor, work, size);
        EXPECT_EQ(c.at.x, at.x);
        EXPECT_EQ(c.at.y, at.y);
    }
    // Sizes: the text's extent plus margins, or the picture area; negative pictures count as 0.
    struct SizeCase {
        // The text extent is 100 by 20. Margins of 10 on every side give 120 by 40. A 32-wide
        // picture adds 32 plus a 10 gap: 162. The height is the picture's 64 plus 20: 84. A zero
        // width adds no gap: 0 by 100 gives 120 by 120. Negative sizes act as 0.
        int imgWidth, imgHeight;
        SIZE size;
    } sizes[] = {
        {0, 0, {120, 40}}, {32, 64, {162, 84}}, {-50, -70, {120, 40}}, {0, 100, {120, 120}},
    };
    for (const SizeCase& c : sizes) {
        const SIZE got = ContextHelpSize(RECT{10, 10, 110, 30}, c.imgWidth, c.imgHeight);
        EXPECT_EQ(c.size.cx, got.cx);
        EXPECT_EQ(c.size.cy, got.cy);
    }
}

class ContextHelpTest : public testing::Test {
protected:
    // Writes the shared description to a fresh file in the temporary folder and returns its path.
    // A failed write is only recorded, so the test still tries to load the file.
    std::wstring Describe() {
        const std::wstring path = m_dir.File(L"help.xml");
        EXPECT_TRUE(qlntest::WriteFileBytes(path, kDescription));
        return path;
    }

    // m_com is declared first so that it outlives the folder and the engine when the fixture is
    // destroyed.
    xuitest::ComScope m_com;
    qlntest::TempDir m_dir{L"xuihelp"};
    xuitest::CRecordingEngine m_engine;
};

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// Returns "(none)" when no tip is shown or the shown tip has no text, so the string comparisons
// never receive null.
const wchar_t* ShownText(CXUIDialog& d) {
    const ContextHelpTip* tip = d.GetContextHelp().GetShownTip();
    return tip && tip->text ? tip->text.get() : L"(none)";
}

TEST_F(ContextHelpTest, TipsAreChosenByControlAndTagAndPlacedNextToTheControl) {
    const std::wstring language = m_dir.File(L"de.xml");
    ASSERT_TRUE(qlntest::WriteFileBytes(
        language, "<strings><string id=\"tip.de\" attr=\"CDATA\" loc=\"&lt;b&gt;translated&lt;/b&gt;\"/></strings>"));
    ASSERT_EQ(1, m_engine.LoadStrings(language.c_str()));
    CLoggingDialog dialog(Describe().c_str(), &m_engine);
    HWND popups[8] = {};
    dialog.steps.push_back([&](CLoggingDialog& d) {
        CXUIContextHelp& help = d.GetContextHelp();
        EXPECT_EQ(6, help.GetTipCount());
        d.ShowContextHelp(L"name", nullptr);
        popups[0] = help.GetPopup();
        ASSERT_NE(nullptr, popups[0]);
        // Only the first 15 characters are compared. The stored tip text keeps its markup as
        // written.
        EXPECT_EQ(0, wcsncmp(L"The <b>name</b>", ShownText(d), 15));
        // The dialog sits at the top of the screen: the tip goes 5 pixels below the control.
        const RECT anchor = WindowRect(d.WindowOf(L"name"));
        const RECT tip = WindowRect(popups[0]);
        EXPECT_EQ(anchor.bottom + 5, tip.top);
        EXPECT_EQ(anchor.left, tip.left);
        EXPECT_GE(tip.bottom - tip.top, 20 + 10);
        UpdateWindow(popups[0]);
        qlntest::SaveScreenshot(nullptr, L"xui-contexthelp-below");

        // Tag "A" finds the tip tagged "a" for the control written "NAME". Showing it destroys the
        // first popup, so popups[0] is no longer a window.
        d.ShowContextHelp(L"name", L"A");
        EXPECT_FALSE(IsWindow(popups[0])) << "one popup at a time";
        EXPECT_STREQ(L"tagged", ShownText(d));
        d.ShowContextHelp(L"name", L"b");
        EXPECT_EQ(nullptr, help.GetPopup()) << "no tip has that tag; the open one is closed";
        // "tip.id" is not among the loaded strings, so the tip keeps the text written in its
        // element.
        d.ShowContextHelp(L"name", L"loc");
        EXPECT_STREQ(L"own text", ShownText(d)) << "a missing string falls back to the record's text";
        d.ShowContextHelp(L"go", L"DE");
        EXPECT_STREQ(L"<b>translated</b>", ShownText(d)) << "the localised text of the tip";
        d.ShowContextHelp(L"go", L"bare");
        EXPECT_NE(nullptr, help.GetPopup()) << "a tip without text shows its margins";
        // ShowTip called directly for a control without a tip returns null and leaves no popup
        // open.
        EXPECT_EQ(nullptr, help.ShowTip(L"nothing", d.WindowOf(L"go"), nullptr));
        EXPECT_EQ(nullptr, help.GetPopup());
    });
    dialog.steps.push_back([&](CLoggingDialog& d) {
        // Low on the screen the tip goes above the control; at the right edge it is
        // shifted left to end 5 pixels inside the work area.
        RECT work;
        CXUIDialog::GetWorkArea(&work, d.Window());
        const RECT outer = WindowRect(d.Window());
        // The dialog is moved to the right edge of the work area at y 600, where there is room
        // above the control and none to its right.
        SetWindowPos(d.Window(), nullptr, work.right - (outer.right - outer.left), 600, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        d.ShowContextHelp(L"name", nullptr);
        HWND popup = d.GetContextHelp().GetPopup();
        ASSERT_NE(nullptr, popup);
        const RECT anchor = WindowRect(d.WindowOf(L"name"));
        const RECT tip = WindowRect(popup);
        // Above the control the popup ends 5 pixels over it, and its right edge ends 5 pixels
        // inside the work area.
        EXPECT_EQ(anchor.top - 5, tip.bottom);
        EXPECT_EQ(work.right - 5, tip.right);
        UpdateWindow(popup);
        qlntest::SaveScreenshot(nullptr, L"xui-contexthelp-above");
    });
    dialog.steps.push_back([&](CLoggingDialog& d) {
        // A 32 by 64 picture and one short line: at least 84 high, text from x = 52.
        d.ShowContextHelp(L"go", nullptr);
        HWND popup = d.GetContextHelp().GetPopup();
        ASSERT_NE(nullptr, popup);
        RECT client;
        GetClientRect(popup, &client);
        EXPECT_GE(client.bottom, 84);
        const HtmlItems& items = d.GetContextHelp().GetRenderer().Items();
        ASSERT_FALSE(items.empty());
        // The text starts after the margin, the picture and the gap: 10 + 32 + 10 = 52.
        EXPECT_EQ(52, items[0]->x);
        UpdateWindow(popup);
        ASSERT_FALSE(m_engine.draws.empty());
        // The picture is drawn at the top-left margin (10, 10) with its declared size, and the
        // recording engine logs that as the last draw.
        EXPECT_EQ(L"DrawImage picture 10 10 32 64", m_engine.draws.back());
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        // Takes a picture of the popup opened in the step before, after the message loop has run
        // between the two steps.
        qlntest::SaveScreenshot(d.GetContextHelp().GetPopup(), L"xui-contexthelp-picture");
        d.ShowContextHelp(L"name", nullptr);
    });
    dialog.steps.push_back(
        [](CLoggingDialog& d) { qlntest::SaveScreenshot(d.GetContextHelp().GetPopup(), L"xui-contexthelp-text"); });
    // The popup is closed before the dialog ends.
    dialog.steps.push_back([](CLoggingDialog& d) { d.GetContextHelp().Close(); d.EndWith(IDOK); });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ContextHelpTest, F1ShowsTheTipAndAKeyAClickOrFocusLossClosesIt) {
    // Steps run one per timer tick; none of them pumps messages itself.
    CLoggingDialog dialog(Describe().c_str(), &m_engine);
    // Steps run 150 ms apart, so the injected keys and posted messages are handled between them.
    dialog.stepMs = 150;
    HWND popup = nullptr;
    // F1 is sent through SendInput, so the dialog must be in the foreground and the control must
    // have the focus first.
    auto pressF1 = [](CLoggingDialog& d) {
        SetForegroundWindow(d.Window());
        SetFocus(d.WindowOf(L"name"));
        // From the keyboard, as a user presses it: the system turns F1 into WM_HELP.
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));
    };
    // Keeps the popup handle in the captured variable, so the later steps post to it and check it
    // is gone.
    auto shown = [&popup](CLoggingDialog& d) {
        popup = d.GetContextHelp().GetPopup();
        ASSERT_NE(nullptr, popup) << "F1 on a control shows its tip";
        EXPECT_EQ(0, wcsncmp(L"The <b>name</b>", ShownText(d), 15));
        EXPECT_EQ(popup, GetFocus()) << "the popup takes the focus";
    };
    auto closed = [&popup](CLoggingDialog& d) {
        EXPECT_FALSE(IsWindow(popup));
        EXPECT_EQ(nullptr, d.GetContextHelp().GetPopup());
    };
    dialog.steps.push_back(pressF1);
    dialog.steps.push_back(shown);
    // Each way of closing is posted, not sent, and then checked by the next step: a key, a left
    // click, a right-button release and, last, activating the dialog.
    dialog.steps.push_back([&](CLoggingDialog&) { PostMessageW(popup, WM_KEYDOWN, VK_SPACE, 1); });
    dialog.steps.push_back(closed);
    dialog.steps.push_back(pressF1);
    dialog.steps.push_back(shown);
    dialog.steps.push_back([&](CLoggingDialog&) { PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); });
    dialog.steps.push_back(closed);
    dialog.steps.push_back(pressF1);
    dialog.steps.push_back(shown);
    dialog.steps.push_back([&](CLoggingDialog&) { PostMessageW(popup, WM_RBUTTONUP, 0, MAKELPARAM(5, 5)); });
    dialog.steps.push_back(closed);
    dialog.steps.push_back(pressF1);
    dialog.steps.push_back(shown);
    dialog.steps.push_back([](CLoggingDialog& d) { SetActiveWindow(d.Window()); });
    dialog.steps.push_back(closed);
    dialog.steps.push_back([](CLoggingDialog& d) { d.EndWith(IDOK); });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ContextHelpTest, HundredTipsLeaveNoGdiObjectAndTheObjectTakesItsPopupAlong) {
    CLoggingDialog dialog(Describe().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // One tip first, so that whatever Windows keeps after the first paint is counted.
        d.ShowContextHelp(L"go", nullptr);
        UpdateWindow(d.GetContextHelp().GetPopup());
        d.GetContextHelp().Close();
        // The counts are taken only after one tip has been shown, painted and closed, so later
        // counts exclude what the first paint leaves behind.
        const qlntest::GuiCounts before = qlntest::CountGuiObjects();
        for (int i = 0; i < 100; ++i) {
            // 100 tips alternate between the text tip and the picture tip. Each one replaces the
            // last and is painted before the next.
            d.ShowContextHelp(i % 2 ? L"go" : L"name", nullptr);
            UpdateWindow(d.GetContextHelp().GetPopup());
        }
        d.GetContextHelp().Close();
        // After the final Close, the GUI object counts must be back to what they were before the
        // loop.
        EXPECT_EQ(before, qlntest::CountGuiObjects());
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));

    // A popup still open when its object goes is destroyed with it.
    HWND popup = nullptr;
    {
        auto help = std::make_unique<CXUIContextHelp>(&m_engine);
        xui::ComPtr<IXMLDOMDocument2> document;
        ASSERT_TRUE(SUCCEEDED(xui::CreateDomDocument(&document)));
        ASSERT_TRUE(xui::LoadDocumentText(document.Get(),
                                          L"<contexthelp><tip control='x'>text</tip></contexthelp>"));
        help->LoadTips(xui::SelectNode(document.Get(), L"contexthelp").Get());
        // Loading tips a second time appends to the first set rather than replacing it, so the one
        // tip counts twice.
        help->LoadTips(xui::SelectNode(document.Get(), L"contexthelp").Get());
        EXPECT_EQ(2, help->GetTipCount()) << "a second description's tips are appended";
        // The desktop window serves as the control, so a popup can open without any dialog.
        popup = help->ShowTip(L"x", GetDesktopWindow(), nullptr);
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(IsWindow(popup));
    }
    // Leaving the scope destroyed the help object, and the popup went with it.
    EXPECT_FALSE(IsWindow(popup));
    // Handles whatever messages the destroyed popup left queued.
    qlntest::PumpMessages(50);
}

}  // namespace
