// The check list, list box, toolbar, rich text box, status bar and splitters in a
// running dialog.
#include "ControlTestSupport.h"

#include <commctrl.h>
#include <richedit.h>

#include "XUIListBoxes.h"
#include "XUIRichText.h"
#include "XUISplitters.h"
#include "XUIStatusBar.h"
#include "XUIToolbar.h"

namespace {

using controltest::Count;
using controltest::FakeSystem;
using controltest::Id;
using xuitest::CLoggingDialog;

// Shared fixture for these panel tests; it resets the fake singleton so lists such as the opened
// links start empty.
class PanelTest : public controltest::ControlTest {
protected:
    void SetUp() override { FakeSystem::Get().Reset(); }
};

// Sends a notification to the dialog window as if the control had sent it, with idFrom as wParam.
// The call is synchronous, so DWLP_MSGRESULT can be read right after it.
void Notify(CLoggingDialog& d, NMHDR* header) {
    SendMessageW(d.Window(), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// Builds a WM_COMMAND as a control would send it: id in the low word, notification code in the
// high word, and the control's handle as lParam.
void Command(CLoggingDialog& d, HWND control, UINT id, UINT code) {
    SendMessageW(d.Window(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

TEST_F(PanelTest, CheckListTicksAndSelections) {
    const std::wstring path = Describe(
        "<dialog><hbox>"
        "<checkslist id='checks' visibleItems='10'><checkitem label='One' value='11'/>"
        "  <checkitem label='Two' value='22'/><checkitem label='Three' value='33'/></checkslist>"
        "<checkslist id='empty' width='60' height='30'/>"
        "</hbox></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND list = d.WindowOf(L"checks");
        // One list-view row for each checkitem.
        ASSERT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = 2;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Each item's value attribute is stored as the row's lParam, so row 2, "Three", holds 33.
        EXPECT_EQ(33, item.lParam);
        // More visible items than items: the last item gives the height.
        RECT last = {};
        // LVM_GETITEMRECT takes the part to measure in rect.left on input; LVIR_BOUNDS asks for
        // the whole row.
        last.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last));
        // With ten visible items asked for but three present, the minimum height is the last row's
        // bottom plus half a row. For example, a bottom of 54 with 18-pixel rows gives 54 + 9 =
        // 63.
        EXPECT_EQ(last.bottom + (last.bottom - last.top) / 2, d.FindById(L"checks")->GetMinHeight());
        // An empty list falls back to its width and height.
        const POINT fallback = d.UnitsToPixels(60, 30);
        EXPECT_EQ(fallback.x, d.FindById(L"empty")->GetMinWidth());
        EXPECT_EQ(fallback.y, d.FindById(L"empty")->GetMinHeight());

        // Ticking row 1 logs "changed". Selecting row 0 logs lst-itemactivate. Unticking logs
        // "changed" again, in exactly that order.
        ListView_SetCheckState(list, 1, TRUE);
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
        ListView_SetCheckState(list, 1, FALSE);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"checks changed 0", L"checks lst-itemactivate 0", L"checks changed 0"}),
              dialog.events);
}

TEST_F(PanelTest, ListBoxValuesInEverySelectionMode) {
    const std::wstring path = Describe(
        "<dialog><hbox>"
        "<listbox id='single'><listitem label='Ten' value='10'/><listitem label='Twenty' value='20'/>"
        "  <disabler applyto='target' type='int' intval='20'/></listbox>"
        "<listbox id='multi' selection='multiple'><listitem label='A' value='1'/><listitem label='B' value='2'/>"
        "  <listitem label='C' value='3'/></listbox>"
        "<listbox id='extended' selection='extended'><listitem label='A' value='1'/><listitem label='B' value='2'/>"
        "</listbox>"
        "<probe id='target'/></hbox></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* single = d.FindById(L"single");
        // -1 means no item is selected.
        EXPECT_EQ(-1, single->GetValue()) << "nothing selected";
        // SetValue selects by an item's value attribute, not by its index.
        single->SetValue(20);
        EXPECT_EQ(20, single->GetValue());
        // The nested disabler matches the value 20, so selecting "Twenty" disables the target.
        EXPECT_FALSE(IsWindowEnabled(d.WindowOf(L"target"))) << "the nested disabler ran";
        // Re-enabling the target first shows whether the next SetValue runs the disabler again.
        d.FindById(L"target")->SetDisabled(false);
        // 999 matches no item.
        single->SetValue(999);
        EXPECT_EQ(20, single->GetValue()) << "an unknown value leaves the selection";
        EXPECT_FALSE(IsWindowEnabled(d.WindowOf(L"target"))) << "and still runs the nested elements";

        // In both multi-selection modes, SetValue leaves only the item with that value selected.
        // After selecting value 2 and then value 1, the selection count is 1, not 2.
        for (const wchar_t* id : {L"multi", L"extended"}) {
            CXUIElement* box = d.FindById(id);
            EXPECT_EQ(-1, box->GetValue()) << xuitest::Narrow(id);
            box->SetValue(2);
            EXPECT_EQ(2, box->GetValue()) << xuitest::Narrow(id);
            // Index 1 holds "B", whose value is 2.
            EXPECT_GT(SendMessageW(d.WindowOf(id), LB_GETSEL, 1, 0), 0) << xuitest::Narrow(id);
            box->SetValue(1);
            EXPECT_EQ(1, box->GetValue()) << xuitest::Narrow(id);
            EXPECT_EQ(1, SendMessageW(d.WindowOf(id), LB_GETSELCOUNT, 0, 0)) << xuitest::Narrow(id);
        }
        HWND multi = d.WindowOf(L"multi");
        // A selection change logs "changed" and a double click logs "dbl-click", both for the list
        // box.
        Command(d, multi, d.FindById(L"multi")->GetControlId(), LBN_SELCHANGE);
        Command(d, multi, d.FindById(L"multi")->GetControlId(), LBN_DBLCLK);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"multi changed 0", L"multi dbl-click 0"}), dialog.events);
}

// Fixture with a four-button toolbar. b0 and b1 name the same image with different case, and "gap"
// is a separator without an icon.
class ToolbarTest : public PanelTest {
protected:
    std::wstring ToolbarDialog() {
        return Describe(
            "<dialog orient='vertical'><toolbar id='bar' tooltips='true' flat='true' list='true'>"
            "<toolbarbutton id='b0' icon='open.png' label='Open' tip='Open a file'/>"
            "<toolbarbutton id='b1' icon='OPEN.png' label='Again' showtext='true'/>"
            "<toolbarbutton id='gap' separator='true'/>"
            "<toolbarbutton id='b3' icon='save.png' label='Save'/>"
            "</toolbar><probe id='body'/></dialog>");
    }
};

TEST_F(ToolbarTest, ButtonsImagesAndEvents) {
    CLoggingDialog dialog(ToolbarDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND bar = d.WindowOf(L"bar");
        CXUIToolbar* toolbar = static_cast<CXUIToolbar*>(d.FindById(L"bar"));
        ASSERT_EQ(4, SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
        // Command ids are 100 plus the button's position, and the separator gets 0. So b3 is 103
        // even though it is the third real button.
        const int expectedIds[] = {100, 101, 0, 103};
        for (int i = 0; i < 4; ++i) {
            TBBUTTON button = {};
            SendMessageW(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
            EXPECT_EQ(expectedIds[i], button.idCommand) << "button " << i;
        }
        // Three buttons have icons but two bitmaps are cached, so open.png and OPEN.png share one
        // entry.
        EXPECT_EQ(2, toolbar->GetCachedImageCount()) << "one bitmap for the same image name";
        EXPECT_GT(toolbar->GetMinHeight(), 0);

        d.FindById(L"b3")->SetDisabled(true);
        // TB_ISBUTTONENABLED takes the command id, so 103 addresses b3.
        EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 103, 0));
        d.FindById(L"b3")->SetDisabled(false);
        EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONENABLED, 103, 0));

        // Clicking 101 logs "b1 clicked"; the separator's command 0 logs nothing, as the expected
        // list below shows.
        Command(d, bar, 101, BN_CLICKED);
        Command(d, bar, 0, BN_CLICKED);  // the separator's command

        // Tooltips: the tip, else the label.
        for (const auto& tip : {std::make_pair(100, std::wstring(L"Open a file")), std::make_pair(101, std::wstring(L"Again"))}) {
            // The buffer holds nine characters, but the second request passes cchTextMax 4, so
            // only three characters and the terminator may be written.
            wchar_t text[8 + 1] = {};
            wchar_t wide[80] = {};
            NMTBGETINFOTIPW info = {};
            // The notification's idFrom is the toolbar's own control id; the button is chosen by
            // iItem.
            info.hdr = {bar, static_cast<UINT_PTR>(toolbar->GetControlId()), static_cast<UINT>(TBN_GETINFOTIPW)};
            info.iItem = tip.first;
            info.pszText = wide;
            info.cchTextMax = 80;
            Notify(d, &info.hdr);
            // b0 has a tip attribute; b1 has none, so its label "Again" is the tooltip.
            EXPECT_EQ(tip.second, wide);
            info.pszText = text;
            info.cchTextMax = 4;
            Notify(d, &info.hdr);
            EXPECT_EQ(tip.second.substr(0, 3), text) << "cut to the buffer";
        }

        // Custom drawing: items are asked for, and a button that draws nothing itself
        // leaves them to the toolbar.
        NMTBCUSTOMDRAW draw = {};
        draw.nmcd.hdr = {bar, static_cast<UINT_PTR>(toolbar->GetControlId()), static_cast<UINT>(NM_CUSTOMDRAW)};
        draw.nmcd.dwDrawStage = CDDS_PREPAINT;
        Notify(d, &draw.nmcd.hdr);
        // Dialog procedures return notification results through DWLP_MSGRESULT, so that is where
        // the custom-draw answer is read.
        EXPECT_EQ(CDRF_NOTIFYITEMDRAW, GetWindowLongPtrW(d.Window(), DWLP_MSGRESULT));
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        // dwItemSpec is a command id, so 103 is b3, logged as "b3 toolbar-customdraw".
        draw.nmcd.dwItemSpec = 103;
        Notify(d, &draw.nmcd.hdr);
        EXPECT_EQ(CDRF_DODEFAULT, GetWindowLongPtrW(d.Window(), DWLP_MSGRESULT));

        // A drop-down arrow: the button's rectangle in screen coordinates goes with it.
        NMTOOLBARW drop = {};
        drop.hdr = {bar, static_cast<UINT_PTR>(toolbar->GetControlId()), static_cast<UINT>(TBN_DROPDOWN)};
        drop.iItem = 100;
        // iItem 100 is b0, so the drop-down event is logged for b0.
        Notify(d, &drop.hdr);

        NMTOOLBARW change = {};
        change.hdr = {bar, static_cast<UINT_PTR>(toolbar->GetControlId()), static_cast<UINT>(TBN_TOOLBARCHANGE)};
        // A toolbar change is logged against the bar itself, not a button.
        Notify(d, &change.hdr);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"b1 clicked 0", L"b3 toolbar-customdraw 0", L"b0 toolbar-dropdown 0",
                                         L"bar toolbar-changed 0"}),
              dialog.events);
}

// Runs the same dialog twice and checks that the second window's buttons index its own image list,
// and that each image is drawn again for it.
TEST_F(ToolbarTest, ASecondRunDrawsItsImagesAgain) {
    CLoggingDialog dialog(ToolbarDialog().c_str(), &m_engine);
    auto check = [](CLoggingDialog& d) {
        HWND bar = d.WindowOf(L"bar");
        TBBUTTON save = {};
        SendMessageW(bar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&save));
        HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
        // A button's iBitmap must fall inside the current window's image list, not one from an
        // earlier run.
        EXPECT_LT(save.iBitmap, ImageList_GetImageCount(images)) << "the index is one of this window's images";
        EXPECT_EQ(2, static_cast<CXUIToolbar*>(d.FindById(L"bar"))->GetCachedImageCount());
        d.EndWith(IDOK);
    };
    dialog.steps.push_back(check);
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Replaces the step list with just check, so the second run checks once.
    dialog.steps.assign(1, check);
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // Exactly two draws of each image, one per run, each at 20 by 20.
    EXPECT_EQ(2u, Count(m_engine.draws, L"DrawImage open.png 0 0 20 20"));
    EXPECT_EQ(2u, Count(m_engine.draws, L"DrawImage save.png 0 0 20 20"));
}

TEST_F(PanelTest, RichTextChangesAndLinks) {
    xui::ScopedSystemCalls calls(FakeSystem::Get().Table());
    const std::wstring path = Describe(
        "<dialog><hbox><rtf id='text' width='160' height='40'><disabler applyto='target' type='emptystring'/></rtf>"
        "<probe id='target'/></hbox></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND edit = d.WindowOf(L"text");
        ASSERT_NE(nullptr, edit);
        const LRESULT mask = SendMessageW(edit, EM_GETEVENTMASK, 0, 0);
        // Both change and link notifications must be enabled, or typing and link clicks would
        // never reach the dialog.
        EXPECT_EQ(static_cast<LRESULT>(ENM_CHANGE | ENM_LINK), mask & (ENM_CHANGE | ENM_LINK));
        CXUIElement* text = d.FindById(L"text");
        // An empty box reports nullptr, not an empty string.
        EXPECT_EQ(nullptr, text->GetText());
        text->SetText(L"see http://example.com/a or file:///c:/x");
        EXPECT_STREQ(L"see http://example.com/a or file:///c:/x", text->GetText());
        SetFocus(edit);
        d.FindById(L"target")->SetDisabled(true);
        // 40 is the length of the text set above, so the caret goes to its end before '!' is
        // typed.
        SendMessageW(edit, EM_SETSEL, 40, 40);
        SendMessageW(edit, WM_CHAR, L'!', 1);
        EXPECT_STREQ(L"see http://example.com/a or file:///c:/x!", text->GetText());
        EXPECT_TRUE(IsWindowEnabled(d.WindowOf(L"target"))) << "the nested disabler saw text";
        SendMessageW(edit, EM_SETSEL, 0, -1);
        // Selecting everything and pressing Backspace empties the box.
        SendMessageW(edit, WM_KEYDOWN, VK_BACK, 1);
        EXPECT_EQ(nullptr, text->GetText());
        EXPECT_FALSE(IsWindowEnabled(d.WindowOf(L"target"))) << "an empty box counts as an empty string";
        text->SetText(L"see http://example.com/a or file:///c:/x or http://x\"&calc&\" end");

        const int id = text->GetControlId();
        const struct {
            LONG start, end;
            UINT message;
        } links[] = {
            {4, 24, WM_LBUTTONDOWN},   // http://example.com/a
            {4, 24, WM_MOUSEMOVE},     // hovering opens nothing
            {28, 40, WM_LBUTTONDOWN},  // not a web or mail link
            {30, 4000, WM_LBUTTONDOWN},
            {-5, 3, WM_LBUTTONDOWN},
            {10, 4, WM_LBUTTONDOWN},
            {44, 60, WM_LBUTTONDOWN},  // a quote would break out of the handler's argument
        };
        // Each range is sent as an EN_LINK notice; only the first, a click on the web address,
        // opens anything.
        for (const auto& link : links) {
            ENLINK notice = {};
            notice.nmhdr = {edit, static_cast<UINT_PTR>(id), static_cast<UINT>(EN_LINK)};
            notice.msg = link.message;
            notice.chrg.cpMin = link.start;
            notice.chrg.cpMax = link.end;
            Notify(d, &notice.nmhdr);
        }
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    ASSERT_FALSE(dialog.events.empty());
    // Every logged event is "text changed", raised by typing and Backspace, not by SetText.
    EXPECT_EQ(dialog.events.size(), Count(dialog.events, L"text changed 0")) << "typing raises it; SetText does not";
    // The fake records opened targets. Only the click on the web address opened something; the
    // hover, the file link, the out-of-range, negative, reversed and quoted ranges opened nothing.
    EXPECT_EQ(std::vector<std::wstring>{L"http://example.com/a"}, FakeSystem::Get().opened);
}

TEST_F(PanelTest, StatusBarPartsAndTexts) {
    const std::wstring path = Describe(
        "<dialog orient='vertical'><probe id='body'/>"
        "<statusbar id='bar'><sbpart id='left' flex='1'/><sbpart id='right' flex='3'/></statusbar>"
        "<statusbar id='bare'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* bar = d.FindById(L"bar");
        EXPECT_GT(bar->GetMinHeight(), 0);
        const RECT rect = bar->GetRect();
        // At width 400, flex 1 and 3 split the bar into quarters: part edges at 400 × 1/4 = 100
        // and 400.
        bar->Arrange(rect.left, rect.top, 400, rect.bottom - rect.top);
        int edges[4] = {};
        // SB_GETPARTS returns the number of parts and fills in each part's right edge.
        ASSERT_EQ(2, SendMessageW(d.WindowOf(L"bar"), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)));
        EXPECT_EQ(100, edges[0]);
        EXPECT_EQ(400, edges[1]);
        // Text set on the second sbpart goes to the control's part 1.
        d.FindById(L"right")->SetText(L"Ready");
        wchar_t text[16] = {};
        SendMessageW(d.WindowOf(L"bar"), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(L"Ready", text);
        EXPECT_EQ(1, SendMessageW(d.WindowOf(L"bare"), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)))
            << "a bar without parts keeps the control's single part";
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

// Fixture with a horizontal splitter between two stretching probes, a vertical one between two
// more, and a vertical splitter that has nothing before it.
class SplitterTest : public PanelTest {
protected:
    std::wstring SplitterDialog() {
        return Describe(
            "<dialog orient='vertical' width='200' height='160' border='resizing'>"
            "<vbox vFlex='1'><probe id='top' vFlex='1'/><hsplitter id='h'/><probe id='bottom' vFlex='1'/></vbox>"
            "<hbox><probe id='left' hFlex='1'/><vsplitter id='v'/><probe id='right' hFlex='1'/></hbox>"
            "<hbox><vsplitter id='alone'/><probe id='after'/></hbox>"
            "</dialog>");
    }
};

// Height of an element's rectangle as given by ClientRectOf.
int Height(CLoggingDialog& d, const wchar_t* id) {
    const RECT rect = d.ClientRectOf(id);
    return rect.bottom - rect.top;
}

int Width(CLoggingDialog& d, const wchar_t* id) {
    const RECT rect = d.ClientRectOf(id);
    return rect.right - rect.left;
}

// Presses the left button on the splitter with the cursor at `from`, then moves it by
// (dx, dy) with the button still down (or released, `held` false).
void Drag(HWND splitter, POINT from, int dx, int dy, bool held = true) {
    // The messages carry 0 as lParam, so the splitter can only learn where the mouse is from the
    // cursor position; it is set before each message.
    SetCursorPos(from.x, from.y);
    SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SetCursorPos(from.x + dx, from.y + dy);
    SendMessageW(splitter, WM_MOUSEMOVE, held ? MK_LBUTTON : 0, 0);
}

// Midpoint of the window's screen rectangle; left 100 and right 110 give x = 105.
POINT ScreenCentre(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST_F(SplitterTest, DraggingResizesTheElementBefore) {
    CLoggingDialog dialog(SplitterDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        const struct {
            const char* what;
            int delta;
        } drags[] = {{"down", 30}, {"up", -30}};
        for (const auto& drag : drags) {
            HWND h = d.WindowOf(L"h");
            const int top = Height(d, L"top");
            Drag(h, ScreenCentre(h), 0, drag.delta);
            // A drag of 30 grows or shrinks the element before the splitter by exactly 30.
            EXPECT_EQ(top + drag.delta, Height(d, L"top")) << drag.what;
            // After a drag the element's flex is 0, so the next layout keeps the dragged size
            // instead of stretching it.
            EXPECT_EQ(0, d.FindById(L"top")->GetVFlex()) << drag.what;
            // The button coming up ends the drag.
            SendMessageW(h, WM_LBUTTONUP, 0, 0);
            EXPECT_FALSE(static_cast<CXUISplitter*>(d.FindById(L"h"))->IsDragging());
        }
        HWND v = d.WindowOf(L"v");
        const int left = Width(d, L"left");
        Drag(v, ScreenCentre(v), 30, 0);
        EXPECT_EQ(left + 30, Width(d, L"left"));
        SendMessageW(v, WM_LBUTTONUP, 0, 0);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(SplitterTest, HoveringAfterALostDragResizesNothing) {
    CLoggingDialog dialog(SplitterDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND h = d.WindowOf(L"h");
        CXUISplitter* splitter = static_cast<CXUISplitter*>(d.FindById(L"h"));
        const int top = Height(d, L"top");
        // Capture lost (another window took the mouse): the drag is over.
        SetCursorPos(ScreenCentre(h).x, ScreenCentre(h).y);
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        // Taking capture away in the middle of a press must end the drag even though the button
        // was never released.
        ReleaseCapture();
        EXPECT_FALSE(splitter->IsDragging());
        SetCursorPos(ScreenCentre(h).x, ScreenCentre(h).y + 25);
        // A move that still claims the button is down must not resize anything once the drag has
        // ended.
        SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, 0);
        EXPECT_EQ(top, Height(d, L"top"));
        // The button came up where the splitter never heard of it.
        Drag(h, ScreenCentre(h), 0, 25, false);
        EXPECT_FALSE(splitter->IsDragging());
        EXPECT_EQ(top, Height(d, L"top"));
        EXPECT_NE(h, GetCapture());
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(SplitterTest, ValuesAndTheSplitterWithoutTarget) {
    CLoggingDialog dialog(SplitterDialog().c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        CXUIElement* v = d.FindById(L"v");
        // SetValue sets the width of the element before the splitter; the layout may give it more,
        // so the value then reads back the actual width.
        v->SetValue(120);
        EXPECT_GE(Width(d, L"left"), 120);
        EXPECT_EQ(Width(d, L"left"), v->GetValue());
        EXPECT_EQ(0, d.FindById(L"left")->GetHFlex());
        // A negative value clamps the element's minimum width to 0.
        v->SetValue(-40);
        EXPECT_EQ(0, d.FindById(L"left")->GetMinWidth()) << "never a negative minimum";

        CXUIElement* alone = d.FindById(L"alone");
        // A splitter first in its box has no element before it and reports 10.
        EXPECT_EQ(10, alone->GetValue());
        const int after = Width(d, L"after");
        HWND window = d.WindowOf(L"alone");
        Drag(window, ScreenCentre(window), 30, 0);
        SendMessageW(window, WM_LBUTTONUP, 0, 0);
        // Dragging a splitter with nothing before it resizes nothing, so the element after keeps
        // its width.
        EXPECT_EQ(after, Width(d, L"after"));
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

}  // namespace
