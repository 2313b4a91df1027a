// Page controls in running dialogs: the tab switcher's page changes from every path
// with their events in order, its optional list and caption, data exchange of pages
// never shown; the tab box's panels, mnemonics and a cancel button inside a panel.
#include "ControlTestSupport.h"

#include <commctrl.h>

#include <cstdlib>

#include "XUITabBox.h"
#include "XUITabSwitcher.h"

namespace controltest {
namespace {

// printf format with one %s slot for extra tabswitcher attributes. Tabs "one" and "two" both say
// selected, and "three" has setFocus.
const char kSwitcher[] = R"(<dialog id="dlg">
  <tabswitcher id="sw" %s>
    <tab id="one" label="&amp;First" caption="First page" value="1" selected="true"><textbox id="t1"/></tab>
    <tab id="two" label="&amp;Second" caption="Second page" value="2" selected="true"><textbox id="t2"/></tab>
    <tab id="three" label="&amp;Options" value="3" setFocus="true"><textbox id="t3"/></tab>
  </tabswitcher>
  <textbox id="outside"/>
</dialog>)";

std::string SwitcherXml(const char* attributes = "") {
    char xml[2048];
    // snprintf cuts output at 2047 characters; the template and every attribute set in this file
    // fit well within that.
    snprintf(xml, sizeof xml, kSwitcher, attributes);
    return xml;
}

// The cast assumes the element with id "sw" is a CXUITabSwitcher, as in each description this file
// uses with it.
CXUITabSwitcher* Switcher(CLoggingDialog& d) { return static_cast<CXUITabSwitcher*>(d.FindById(L"sw")); }

// The page whose text box shows, "" when none, "several" when more than one does.
std::wstring ShownPage(CLoggingDialog& d) {
    std::wstring shown;
    for (const wchar_t* page : {L"one", L"two", L"three"}) {
        // The second letter picks the box: "one" has 'n' for t1, "two" has 'w' for t2, and "three"
        // has 'h', so t3.
        const std::wstring box = std::wstring(L"t") + (page[1] == L'n' ? L"1" : page[1] == L'w' ? L"2" : L"3");
        if (!IsWindowVisible(d.WindowOf(box.c_str()))) continue;
        // The first visible page sets the name; any further one turns it into "several", which
        // stays.
        shown = shown.empty() ? page : L"several";
    }
    return shown;
}

// The events logged since the last call.
std::vector<std::wstring> Take(CLoggingDialog& d) {
    std::vector<std::wstring> taken;
    // Swapping leaves d.events empty, so the next call sees only events logged after this one.
    taken.swap(d.events);
    return taken;
}

using Events = std::vector<std::wstring>;

TEST_F(ControlTest, TabSwitcherChangesPagesInOrderFromEveryPath) {
    // Each step runs on its own tick of the dialog's step timer inside DoModal, so messages posted
    // in one step are processed before the next step checks them.
    CLoggingDialog dialog(Describe(SwitcherXml()).c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUITabSwitcher* sw = Switcher(d);
        // Two tabs say "selected": only the first is current.
        EXPECT_EQ((Events{L"one tab-init 0", L"one tab-activate 0"}), Take(d));
        EXPECT_EQ(L"one", ShownPage(d));
        // GetValue gives the current tab's value attribute and GetText its id.
        EXPECT_EQ(1, sw->GetValue());
        EXPECT_STREQ(L"one", sw->GetText());

        // SetValue picks the page whose value attribute is 2; page two was never shown, so it gets
        // tab-init before tab-activate.
        sw->SetValue(2);
        EXPECT_EQ((Events{L"one tab-deactivate 0", L"two tab-init 0", L"two tab-activate 0"}), Take(d));
        EXPECT_EQ(L"two", ShownPage(d));
        sw->SetValue(1);  // back again: no second init
        EXPECT_EQ((Events{L"two tab-deactivate 0", L"one tab-activate 0"}), Take(d));

        // From the first page "back" has nowhere to go; the check at 78 shows it logged nothing.
        sw->DoCommand(L"back");  // first page
        // Clearing the update regions makes the GetUpdateRect checks below see only repaints
        // caused by the two SetText calls.
        ValidateRect(sw->GetListWindow(), nullptr);
        ValidateRect(sw->GetCaptionWindow(), nullptr);
        sw->SetText(L"THREE");   // ids compare with letter case
        sw->SetText(nullptr);
        EXPECT_FALSE(GetUpdateRect(sw->GetListWindow(), nullptr, FALSE)) << "an id no page has repaints nothing";
        EXPECT_FALSE(GetUpdateRect(sw->GetCaptionWindow(), nullptr, FALSE));
        // No page has value 42; the empty log and value 1 show that "back", the unknown id, null
        // text and 42 together changed nothing.
        sw->SetValue(42);
        EXPECT_EQ(Events{}, Take(d));
        EXPECT_EQ(1, sw->GetValue());

        sw->SetText(L"three");
        sw->DoCommand(L"next");  // last page
        // One switch from one to three covers both calls: "next" on the last page does not move,
        // and page three was never shown, so it gets tab-init.
        EXPECT_EQ((Events{L"one tab-deactivate 0", L"three tab-init 0", L"three tab-activate 0"}), Take(d));
        EXPECT_STREQ(L"three", sw->GetText());
        EXPECT_EQ(d.WindowOf(L"t3"), GetFocus()) << "setFocus";

        // Keys on the list: Up is back, Down is next.
        SetFocus(sw->GetListWindow());
        // PressKey posts the key, so the switch to page two is checked in the next step; page two
        // was shown before, so it gets no tab-init.
        d.PressKey(VK_UP);
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        EXPECT_EQ((Events{L"three tab-deactivate 0", L"two tab-activate 0"}), Take(d));
        EXPECT_EQ(L"two", ShownPage(d));
        // A click on the first entry; the focus does not go to the list.
        CXUITabSwitcher* sw = Switcher(d);
        CXUITab* first = static_cast<CXUITab*>(sw->GetChild(0));
        const RECT entry = first->GetEntryRect();
        SetFocus(d.WindowOf(L"outside"));
        // x is 3 pixels inside the entry's left edge and y is the entry rectangle's bottom
        // coordinate; the test expects this to select the first entry.
        SendMessageW(sw->GetListWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(entry.left + 3, entry.bottom));
        SendMessageW(sw->GetListWindow(), WM_LBUTTONUP, 0, MAKELPARAM(entry.left + 3, entry.bottom));
        EXPECT_EQ((Events{L"two tab-deactivate 0", L"one tab-activate 0"}), Take(d));
        EXPECT_EQ(d.WindowOf(L"outside"), GetFocus());
        // Alt+O: the page labelled &Options, focused on its first control.
        SendMessageW(d.Window(), WM_SYSCOMMAND, SC_KEYMENU, 'o');
        EXPECT_EQ((Events{L"one tab-deactivate 0", L"three tab-activate 0"}), Take(d));
        EXPECT_EQ(L"three", ShownPage(d));
        EXPECT_EQ(d.WindowOf(L"t3"), GetFocus());
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        qlntest::SaveScreenshot(d.Window(), L"xui-tabswitcher");  // painted since the last step
        d.EndWith(IDOK);
    });
    // DoModal returns the code the last step passed to EndWith.
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, TabSwitcherWithoutListOrCaptionGivesPagesTheWholeArea) {
    struct Case {
        const char* attributes;
        bool list, caption;
    };
    // Every combination of the list and the caption, each with whether the list and caption
    // windows should exist.
    const Case cases[] = {
        {"", true, true},
        {"showSwitcher=\"false\"", false, true},
        {"showCaption=\"false\"", true, false},
        {"showSwitcher=\"false\" showCaption=\"false\"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        CLoggingDialog dialog(Describe(SwitcherXml(c.attributes)).c_str(), &m_engine);
        // Capturing c by reference holds, since DoModal runs this step before the loop moves on.
        dialog.steps.push_back([&](CLoggingDialog& d) {
            CXUITabSwitcher* sw = Switcher(d);
            EXPECT_EQ(c.list, sw->GetListWindow() != nullptr);
            EXPECT_EQ(c.caption, sw->GetCaptionWindow() != nullptr);
            const RECT area = sw->GetRect();
            const RECT page = d.ClientRectOf(L"t1");
            // The page's left edge sits past the list's minimum width plus 10 horizontal dialog
            // units: with a width of 100 and 10 units mapping to 15 pixels, page.left is area.left
            // + 115.
            if (c.list)
                EXPECT_EQ(area.left + (sw->GetMinWidth() + Horizontal(d, 10)), page.left);
            else
                EXPECT_EQ(area.left, page.left);
            // With a caption, pages start 7 + 16 vertical dialog units below the top; each part is
            // converted on its own.
            if (c.caption)
                EXPECT_EQ(area.top + Vertical(d, 7) + Vertical(d, 16), page.top);
            else
                EXPECT_EQ(area.top, page.top);
            d.EndWith(IDOK);
        });
        ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    }
}

TEST_F(ControlTest, TabSwitcherHandlesTopImagesNullLabelsAndSharedValues) {
    CLoggingDialog dialog(Describe(R"(<dialog>
  <tabswitcher id="sw" imageAlign="top" imageSize="48">
    <tab id="a" icon="page" selected="true"/>
    <tab id="b" label="&amp;B"/>
    <tab id="c" label="&amp;C"/>
  </tabswitcher></dialog>)").c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUITabSwitcher* sw = Switcher(d);
        EXPECT_GE(sw->GetMinWidth(), 80 + 2);
        // Painting now records the list's image draws before the dialog closes; the loop after
        // DoModal looks for them.
        RedrawWindow(sw->GetListWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // Tab "a" has no label, so no label supplies the key 'x'.
        EXPECT_EQ(0, sw->OnMnemonic('x'));  // no label has it
        // All three pages have the value 0: keys and ids still reach their own page.
        SendMessageW(d.Window(), WM_SYSCOMMAND, SC_KEYMENU, 'c');
        EXPECT_STREQ(L"c", sw->GetText());
        sw->SetText(L"b");
        EXPECT_STREQ(L"b", sw->GetText());
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    bool drawn = false;
    // A prefix test: the trailing space keeps out "DrawImageEx" lines and names that merely begin
    // with "page".
    for (const std::wstring& draw : m_engine.draws) drawn = drawn || draw.find(L"DrawImage page ") == 0;
    EXPECT_TRUE(drawn);
}

TEST_F(ControlTest, HoverLookFollowsTheCursorAndEndsOutsideTheList) {
    CLoggingDialog dialog(Describe(SwitcherXml()).c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUITabSwitcher* sw = Switcher(d);
        HWND list = sw->GetListWindow();
        CXUITab* one = static_cast<CXUITab*>(sw->GetChild(0));
        CXUITab* two = static_cast<CXUITab*>(sw->GetChild(1));
        auto over = [&](CXUITab* tab) {
            const RECT r = tab->GetEntryRect();
            // The mouse is moved to the entry's centre point.
            SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        };
        over(two);
        EXPECT_TRUE(two->IsHot());
        over(one);  // the current page never looks hot
        EXPECT_FALSE(one->IsHot());
        // Moving onto the current page also clears the hot look of the page left behind.
        EXPECT_FALSE(two->IsHot());
        over(two);
        POINT was;
        GetCursorPos(&was);
        RECT outside;
        GetWindowRect(d.Window(), &outside);
        // The cursor goes 20 pixels right of and below the dialog's window, outside the list.
        SetCursorPos(outside.right + 20, outside.bottom + 20);
        // The timer message is sent directly with the switcher's hover timer id, so the check runs
        // without waiting for a real tick.
        SendMessageW(list, WM_TIMER, CXUITabSwitcher::kHoverTimer, 0);
        EXPECT_FALSE(two->IsHot());
        // Restores the real cursor for later tests.
        SetCursorPos(was.x, was.y);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

// Records the help topics the pages open.
class CHelpEngine : public xuitest::CRecordingEngine {
public:
    void OpenHelp(HWND window, const wchar_t* topic, UINT) override {
        // Recorded in `opened` instead of the base engine's `helps`, with whether a window was
        // given.
        opened.push_back(std::wstring(topic) + (window ? L" with window" : L" without window"));
    }
    std::vector<std::wstring> opened;
};

TEST_F(ControlTest, HelpOpensTheCurrentPagesTopic) {
    CHelpEngine engine;
    CLoggingDialog dialog(Describe(R"(<dialog><tabswitcher id="sw">
  <tab id="a" label="A" helpTopic="pages/a.html" value="1" selected="true"/>
  <tab id="b" label="B" value="2"/>
</tabswitcher></dialog>)").c_str(), &engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        Switcher(d)->DoCommand(L"help");
        Switcher(d)->SetValue(2);
        Switcher(d)->DoCommand(L"help");  // no topic
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Only page a's topic is recorded: help on page b, which has no topic, opens nothing.
    EXPECT_EQ(std::vector<std::wstring>{L"pages/a.html with window"}, engine.opened);
}

TEST_F(ControlTest, DataExchangeSkipsPagesNeverShown) {
    CLoggingDialog dialog(Describe(SwitcherXml()).c_str(), &m_engine);
    // Both targets start null; a kBindOwnedString binding writes a newly allocated string, which
    // the test releases with std::free.
    wchar_t* shown = nullptr;
    wchar_t* never = nullptr;
    dialog.steps.push_back([&](CLoggingDialog& d) {
        SetWindowTextW(d.WindowOf(L"t1"), L"typed");
        // Page two is never selected in this test, so t2 is never shown even though its text is
        // set.
        SetWindowTextW(d.WindowOf(L"t2"), L"never shown");
        const DataBinding bindings[] = {{L"t1", kBindOwnedString, 0, &shown, 0, 0, 0},
                                        {L"t2", kBindOwnedString, 0, &never, 0, 0, 0}};
        // Each binding copies its control's text into its target; the check below expects t2's
        // target to stay null.
        for (const DataBinding& binding : bindings) d.ControlToData(&binding);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    ASSERT_NE(nullptr, shown);
    EXPECT_STREQ(L"typed", shown);
    EXPECT_EQ(nullptr, never);
    std::free(shown);
}

TEST_F(ControlTest, TabSwitcherStartsEachRunAnew) {
    CLoggingDialog dialog(Describe(SwitcherXml()).c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        Switcher(d)->SetValue(3);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Events of the first run are cleared, so the check sees only the second run.
    dialog.events.clear();
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // The second run starts again on page one with tab-init, and page three gets tab-init again,
    // so neither the current page nor the record of shown pages carries over; the step runs again
    // because OnInitDialog resets the step index.
    EXPECT_EQ((Events{L"one tab-init 0", L"one tab-activate 0", L"one tab-deactivate 0", L"three tab-init 0",
                      L"three tab-activate 0"}),
              dialog.events);
}

// ---- tab box

const char kTabBox[] = R"(<dialog id="dlg">
  <tabbox id="box">
    <label id="stray" value="not a page" hidden="true"/>
    <tabpanel id="p1" label="&amp;General"><textbox id="a"/></tabpanel>
    <tabpanel id="p2"><textbox id="b"/></tabpanel>
    <tabpanel id="p3" label="A&amp;uto-hide"><textbox id="c"/><button id="cancel" dlgType="cancel" label="Cancel"/></tabpanel>
  </tabbox>
</dialog>)";

// The cast assumes the element with id "box" is a CXUITabBox, as in kTabBox.
CXUITabBox* Box(CLoggingDialog& d) { return static_cast<CXUITabBox*>(d.FindById(L"box")); }

// The shown panels, in order, as "p1 p3".
std::wstring ShownPanels(CLoggingDialog& d) {
    std::wstring shown;
    for (const wchar_t* id : {L"p1", L"p2", L"p3"}) {
        // Ids are joined by single spaces with none before the first, so one shown panel gives
        // "p1".
        if (IsWindowVisible(d.WindowOf(id))) shown += (shown.empty() ? L"" : L" ") + std::wstring(id);
    }
    return shown;
}

TEST_F(ControlTest, TabBoxShowsOnePanelFromClicksValuesAndMnemonics) {
    CLoggingDialog dialog(Describe(kTabBox).c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUITabBox* box = Box(d);
        // The box's own window is the tab control the item and click calls use.
        HWND tabs = box->GetOwnWindow();
        // The hidden stray label makes no tab, while p2, without a label, still has one.
        EXPECT_EQ(3, TabCtrl_GetItemCount(tabs));
        EXPECT_EQ(L"p1", ShownPanels(d));
        // The value is the zero-based index of the shown panel.
        EXPECT_EQ(0, box->GetValue());
        // The panels are siblings of the tab control, above it.
        EXPECT_EQ(GetParent(tabs), GetParent(d.WindowOf(L"p1")));

        RECT item;
        TabCtrl_GetItemRect(tabs, 1, &item);
        // The click goes to the centre of the second tab.
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tabs, WM_LBUTTONUP, 0, at);
        EXPECT_EQ(1, box->GetValue());
        EXPECT_EQ(L"p2", ShownPanels(d));

        box->SetValue(2);
        EXPECT_EQ(L"p3", ShownPanels(d));
        // -1 shows no panel at all.
        box->SetValue(-1);
        EXPECT_EQ(L"", ShownPanels(d));

        // Alt+U past a panel without label; a key no panel has is not handled.
        SendMessageW(d.Window(), WM_SYSCOMMAND, SC_KEYMENU, 'U');
        EXPECT_EQ(2, box->GetValue());
        EXPECT_EQ(L"p3", ShownPanels(d));
        // The mnemonic puts focus on the panel's first control, text box "c".
        EXPECT_EQ(d.WindowOf(L"c"), GetFocus());
        EXPECT_EQ(0, box->OnMnemonic('z'));
    });
    dialog.steps.push_back([](CLoggingDialog& d) {
        qlntest::SaveScreenshot(d.Window(), L"xui-tabbox");
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(ControlTest, CancelAndCloseInsideAPanelEndTheDialog) {
    const std::wstring path = Describe(kTabBox);
    // Runs once with the cancel button and once with WM_CLOSE sent to the panel, each in a new
    // dialog.
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "WM_CLOSE to the panel" : "cancel button");
        CLoggingDialog dialog(path.c_str(), &m_engine);
        dialog.steps.push_back([close](CLoggingDialog& d) {
            // Panel three holds the cancel button, so it is shown first.
            Box(d)->SetValue(2);
            if (close)
                SendMessageW(d.WindowOf(L"p3"), WM_CLOSE, 0, 0);
            else
                SendMessageW(d.WindowOf(L"cancel"), BM_CLICK, 0, 0);
        });
        ASSERT_EQ(IDCANCEL, dialog.DoModal(nullptr));
        // CanClose is asked exactly once for each way of closing.
        EXPECT_EQ(1u, dialog.closeRequests.size());
    }
}

}  // namespace
}  // namespace controltest
