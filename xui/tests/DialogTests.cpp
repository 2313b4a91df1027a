// XUI dialogs running under the window manager: layout of nested boxes, ending with
// Enter and Escape, events reaching the dialog, data exchange with real controls,
// modeless runs, running twice, resizing and placement.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "XUITestFixture.h"
#include "XUITestHarness.h"
#include "qlntest.h"

namespace {

using xuitest::CLoggingDialog;

using DialogTest = xuitest::DescriptionTest;
using xuitest::Horizontal;
using xuitest::Vertical;

// Each edge may differ by 2 pixels, to absorb rounding when dialog units are turned into pixels.
void ExpectNear(const RECT& expected, const RECT& actual, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.left, actual.left, 2);
    EXPECT_NEAR(expected.top, actual.top, 2);
    EXPECT_NEAR(expected.right, actual.right, 2);
    EXPECT_NEAR(expected.bottom, actual.bottom, 2);
}


TEST_F(DialogTest, NestedBoxesAreLaidOutAndEnterEndsWithOne) {
    CLoggingDialog dialog(L"res:layout.xml", &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // Margins 7 and spacing 4 dialog units; sizes from the description (layout.xml).
        const int mx = Horizontal(d, 7), my = Vertical(d, 7), sx = Horizontal(d, 4), sy = Vertical(d, 4);
        // Horizontal and Vertical turn dialog units into pixels for this dialog. The top row is 14
        // units high, with margins of 7 and spacing of 4.
        const int h14 = Vertical(d, 14);
        // The column is as wide as its widest row: name 60, spacing 4 and rest 40.
        const int columnWidth = Horizontal(d, 60) + sx + Horizontal(d, 40);
        const int middleTop = my + h14 + sy;
        // The middle row is indented by 10 units inside the column.
        const int indent = Horizontal(d, 10);
        const int deepWidth = Horizontal(d, 20) + sx + Horizontal(d, 50);
        const int nameRight = mx + Horizontal(d, 60);
        ExpectNear({mx, my, nameRight, my + h14}, d.ClientRectOf(L"name"), "name");
        // "rest" is flexible, so it stretches from after name's spacing to the column's right
        // edge.
        ExpectNear({nameRight + sx, my, mx + columnWidth, my + h14}, d.ClientRectOf(L"rest"), "rest (flexible)");
        // In a vertical box every child gets the column's width.
        ExpectNear({mx + indent, middleTop, mx + indent + deepWidth, middleTop + h14}, d.ClientRectOf(L"number"),
                   "number");
        // "go" starts under the second cell of the middle row: indent, 20 units and one spacing.
        const int goLeft = mx + indent + Horizontal(d, 20) + sx;
        const int goTop = middleTop + h14 + sy;
        ExpectNear({goLeft, goTop, goLeft + Horizontal(d, 50), goTop + h14}, d.ClientRectOf(L"go"), "go");
        RECT client;
        GetClientRect(d.Window(), &client);
        // The client area is the column plus a margin on each side, and the last row plus the
        // bottom margin.
        EXPECT_NEAR(2 * mx + columnWidth, client.right, 2);
        EXPECT_NEAR(goTop + h14 + my, client.bottom, 2);
        EXPECT_EQ(nullptr, d.FindById(L"lost")) << "children of an unknown element are not read";
        wchar_t caption[32] = {};
        GetWindowTextW(d.Window(), caption, 32);
        EXPECT_STREQ(L"Layout", caption);
    });
    dialog.steps.push_back([](CLoggingDialog& d) { qlntest::SaveScreenshot(d.Window(), L"xui-layout"); });
    // Enter ends the dialog with IDOK, and only one close request is logged.
    dialog.steps.push_back([](CLoggingDialog& d) { d.PressKey(VK_RETURN); });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(std::vector<int>{IDOK}, dialog.closeRequests);
}

TEST_F(DialogTest, SpacingIsInheritedAndMaxWidthNarrowsOnlyTheWindow) {
    const std::wstring path = Describe(
        "<dialog orient='vertical'>"
        "<hbox cellSpaceX='10'><probe id='a1' width='20'/><probe id='a2' width='20'/>"
        "  <hbox id='inner'><probe id='b1' width='20'/><probe id='b2' width='20'/></hbox></hbox>"
        "<hbox cellSpaceX='-1'><probe id='c1' width='20'/><probe id='c2' width='20'/></hbox>"
        "<hbox><probe id='m1' width='20' hFlex='1' maxwidth='30'/><probe id='m2' width='20'/></hbox>"
        "<probe id='wide' width='200'/>"
        "</dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // Both values are dialog units turned into pixels, compared within 1 pixel.
        const int ten = Horizontal(d, 10), four = Horizontal(d, 4);
        auto gap = [&d](const wchar_t* left, const wchar_t* right) {
            return d.ClientRectOf(right).left - d.ClientRectOf(left).right;
        };
        EXPECT_NEAR(ten, gap(L"a1", L"a2"), 1);
        EXPECT_NEAR(ten, gap(L"b1", L"b2"), 1) << "an absent spacing is the parent's";
        // The dialog's spacing is 4 units, so cellSpaceX=-1 yields 4, not 10.
        EXPECT_NEAR(four, gap(L"c1", L"c2"), 1) << "-1 is the parent's, here the dialog's 4 units";
        // m1's cell takes all the free width; its window stops at maxwidth.
        const RECT m1 = d.ClientRectOf(L"m1");
        const RECT m2 = d.ClientRectOf(L"m2");
        const RECT wide = d.ClientRectOf(L"wide");
        EXPECT_NEAR(Horizontal(d, 30), m1.right - m1.left, 1);
        // m1's cell takes the free width, so m2 is pushed to the right edge set by the 200-unit
        // probe.
        EXPECT_NEAR(wide.right, m2.right, 2);
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(DialogTest, EscapeAndTheCloseBoxAskCanClose) {
    CLoggingDialog dialog(L"res:layout.xml", &m_engine);
    // With allowClose off, the dialog logs each close request but refuses it.
    dialog.allowClose = false;
    dialog.steps.push_back([](CLoggingDialog& d) { d.PressKey(VK_ESCAPE); });
    dialog.steps.push_back([](CLoggingDialog& d) { SendMessageW(d.Window(), WM_CLOSE, 0, 0); });
    dialog.steps.push_back([](CLoggingDialog& d) {
        EXPECT_TRUE(IsWindowVisible(d.Window())) << "refused twice, still open";
        d.allowClose = true;
        d.PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    // Escape asks with IDCANCEL and the close box with 0. The third request, allowed this time,
    // ends the run with IDCANCEL.
    EXPECT_EQ((std::vector<int>{IDCANCEL, 0, IDCANCEL}), dialog.closeRequests);
}

TEST_F(DialogTest, EventsReachTheDialogWithTheirSender) {
    CLoggingDialog dialog(L"res:layout.xml", &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // Typing in "name" is logged as a change, with 0 as its value.
        SendMessageW(d.WindowOf(L"name"), WM_CHAR, L'x', 1);
        SendMessageW(d.WindowOf(L"go"), BM_CLICK, 0, 0);
        // The sender of a scroll message is the window in lParam, and the 7 in wParam is logged
        // with it.
        SendMessageW(d.Window(), WM_HSCROLL, 7, reinterpret_cast<LPARAM>(d.WindowOf(L"number")));
        // A point inside the control: on the caption the default handling would open the system menu.
        RECT rest;
        GetWindowRect(d.WindowOf(L"rest"), &rest);
        SendMessageW(d.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d.WindowOf(L"rest")),
                     MAKELPARAM(rest.left + 2, rest.top + 2));
        DRAWITEMSTRUCT draw = {};
        // WM_DRAWITEM is routed by the control id in wParam. The zeroed struct names no window.
        SendMessageW(d.Window(), WM_DRAWITEM, d.FindById(L"number")->GetControlId(), reinterpret_cast<LPARAM>(&draw));
        // A menu command has no control window: no element answers it and the dialog stays.
        SendMessageW(d.Window(), WM_COMMAND, MAKEWPARAM(555, 0), 0);
        // A vertical scroll with no sender window is not among the five logged events.
        SendMessageW(d.Window(), WM_VSCROLL, 1, 0);
    });
    dialog.steps.push_back([](CLoggingDialog& d) { d.EndWith(IDCANCEL); });
    ASSERT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    ASSERT_EQ(5u, dialog.events.size());
    EXPECT_EQ(L"name changed 0", dialog.events[0]);
    EXPECT_EQ(L"go clicked 0", dialog.events[1]);
    EXPECT_EQ(L"number hscroll 7", dialog.events[2]);
    // Only the prefix of the context-menu line is fixed.
    EXPECT_EQ(0u, dialog.events[3].rfind(L"rest contextmenu ", 0)) << xuitest::Narrow(dialog.events[3]);
    EXPECT_EQ(L"number drawitem " + std::to_wstring(dialog.FindById(L"number")->GetControlId()), dialog.events[4]);
    // Version 6 buttons add custom-draw notices of their own to what nobody took.
    EXPECT_NE(dialog.unhandled.end(),
              std::find(dialog.unhandled.begin(), dialog.unhandled.end(), L"(none) command 555"));
}

// Owner-drawn messages go to the element by the id of the window that receives them. The tab panel
// numbers its own children, so the ids repeat.
TEST_F(DialogTest, OwnerDrawnControlsAreFoundBesideTabPanelsThatNumberTheirOwn) {
    // The panel numbers its controls again: "second" has the id of "outer".
    const std::wstring path = Describe(
        "<dialog orient='vertical'>"
        "<tabbox id='tabs'><tabpanel id='page' label='Page'>"
        "  <listbox id='inner' ownerDraw='fixed' width='60' height='30'/><probe id='second'/>"
        "</tabpanel></tabbox>"
        "<listbox id='outer' ownerDraw='fixed' width='60' height='30'/>"
        "</dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        const int outerId = d.FindById(L"outer")->GetControlId();
        const int innerId = d.FindById(L"inner")->GetControlId();
        // "second" was numbered by the panel and has the same id as "outer".
        ASSERT_EQ(outerId, d.FindById(L"second")->GetControlId());
        auto logged = [&d](const std::wstring& line) {
            return std::find(d.events.begin(), d.events.end(), line) != d.events.end();
        };
        // Fixed-height owner-drawn lists ask their height while they are made.
        EXPECT_TRUE(logged(L"outer measureitem " + std::to_wstring(outerId)));
        EXPECT_TRUE(logged(L"inner measureitem " + std::to_wstring(innerId)));
        // No event may come from "second". rfind at position 0 returns 0 only when a line starts
        // with the prefix.
        for (const std::wstring& line : d.events) EXPECT_NE(0u, line.rfind(L"second ", 0)) << xuitest::Narrow(line);
        d.events.clear();
        // The panel is the parent of "inner", so inner's messages arrive at the panel, not at the
        // dialog.
        HWND panel = d.FindById(L"page")->GetOwnWindow();
        for (const wchar_t* id : {L"outer", L"inner"}) {
            HWND control = d.WindowOf(id);
            DRAWITEMSTRUCT draw = {ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(control))};
            // itemID -1 with ODA_FOCUS: the focus-only draw an empty list box asks for.
            draw.itemID = static_cast<UINT>(-1);
            draw.itemAction = ODA_FOCUS;
            draw.hwndItem = control;
            // Each message is sent to the control's own parent, the dialog for "outer" and the
            // panel for "inner". The same id then reaches the element that owns it.
            SendMessageW(GetParent(control), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
            MEASUREITEMSTRUCT measure = {ODT_LISTBOX, draw.CtlID};
            SendMessageW(GetParent(control), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
        }
        EXPECT_EQ(panel, GetParent(d.WindowOf(L"inner")));
        // Each element is logged once per message, in the order sent, with its own id.
        EXPECT_EQ((std::vector<std::wstring>{L"outer drawitem " + std::to_wstring(outerId),
                                             L"outer measureitem " + std::to_wstring(outerId),
                                             L"inner drawitem " + std::to_wstring(innerId),
                                             L"inner measureitem " + std::to_wstring(innerId)}),
                  d.events);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(DialogTest, NotificationsGoToTheSendingElement) {
    const std::wstring path = Describe("<dialog><probe id='list' kind='listview' width='80' height='40'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND list = d.WindowOf(L"list");
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        ASSERT_NE(nullptr, header);
        // The column header of a list view speaks for the list view.
        NMHDR fromHeader = {header, 0, static_cast<UINT>(NM_RCLICK)};
        SendMessageW(d.Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&fromHeader));
        // The list view itself handles NM_CLICK, so the click is logged but not listed as
        // unhandled.
        NMHDR click = {list, 0, static_cast<UINT>(NM_CLICK)};
        SendMessageW(d.Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
        // The dialog as sender matches no element, so the line starts with "(none)".
        NMHDR stranger = {d.Window(), 0, static_cast<UINT>(NM_DBLCLK)};
        SendMessageW(d.Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&stranger));
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    const std::wstring rclick = std::to_wstring(static_cast<int>(NM_RCLICK));
    const std::wstring click = std::to_wstring(static_cast<int>(NM_CLICK));
    const std::wstring dblclk = std::to_wstring(static_cast<int>(NM_DBLCLK));
    auto has = [](const std::vector<std::wstring>& lines, const std::wstring& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(dialog.events, L"list notify " + rclick));
    EXPECT_TRUE(has(dialog.unhandled, L"list notify " + rclick)) << "not taken by the element";
    EXPECT_TRUE(has(dialog.events, L"list notify " + click));
    EXPECT_FALSE(has(dialog.unhandled, L"list notify " + click)) << "taken by the element";
    EXPECT_TRUE(has(dialog.unhandled, L"(none) notify " + dblclk));
}

// Enter presses the default button that a dialog names.
class DefaultButtonDialog : public CLoggingDialog {
public:
    using CLoggingDialog::CLoggingDialog;
    // Enter is routed to the element this override returns.
    CXUIElement* GetDefaultButton() override { return FindById(L"go"); }
};

TEST_F(DialogTest, DefaultButtonTakesEnter) {
    DefaultButtonDialog dialog(L"res:layout.xml", &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // DM_GETDEFID answers DC_HASDEFID in the high word and the button's control id in the low
        // word.
        const LRESULT answer = SendMessageW(d.Window(), DM_GETDEFID, 0, 0);
        EXPECT_EQ(DC_HASDEFID, HIWORD(answer));
        EXPECT_EQ(d.FindById(L"go")->GetControlId(), LOWORD(answer));
        // Enter clicks "go" without ending the dialog, so the run ends with the IDCANCEL of the
        // next step.
        d.PressKey(VK_RETURN);
    });
    dialog.steps.push_back([](CLoggingDialog& d) { d.EndWith(IDCANCEL); });
    EXPECT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L"go clicked 0"}, dialog.events);
}

TEST_F(DialogTest, EveryBindingKindRoundTrips) {
    const std::wstring path = Describe(
        "<dialog caption='Bindings' orient='vertical'>"
        "<probe id='k0'/><probe id='k1'/><probe id='k2'/><probe id='k3'/><probe id='k4'/>"
        "<probe id='k5'/><probe id='k6'/><probe id='k7'/><probe id='k7zero' value='untouched'/>"
        "</dialog>");
    int plain = -12;
    // The owned string is allocated with malloc, and the binding receives the pointer's address,
    // so it can put another string there. The test frees whatever pointer is left with std::free.
    wchar_t* owned = static_cast<wchar_t*>(std::malloc(6 * sizeof(wchar_t)));
    wcscpy(owned, L"owned");
    wchar_t buffer[6] = L"buf";
    unsigned short word = 65000;
    unsigned char byte = 255;
    int mask = 0x7;
    int field = 0x1234;
    int scaled = 5500;
    int unscaled = 5500;
    // The first nine bindings name existing probes. "missing" names no element and must be skipped
    // without harm.
    const DataBinding bindings[] = {
        {L"k0", kBindInt, 0, &plain, 0, 0, 0},
        {L"k1", kBindOwnedString, 0, &owned, 0, 0, 0},
        {L"k2", kBindStringBuffer, 0, buffer, 0, 0, 6},
        {L"k3", kBindUInt16, 0, &word, 0, 0, 0},
        {L"k4", kBindUInt8, 0, &byte, 0, 0, 0},
        {L"k5", kBindBitMask, 0, &mask, 0x3, 0, 0},
        {L"k6", kBindMaskedField, 0, &field, 0xF0, 0, 0},
        {L"k7", kBindScaled, 0, &scaled, 1000, 0, 0},
        {L"k7zero", kBindScaled, 0, &unscaled, 0, 0, 0},
        {L"missing", kBindInt, 0, &plain, 0, 0, 0},
    };
    // The bit mask shows "1" because 0x7 has bits of 0x3 set. The masked field shows 0x1234 & 0xF0
    // = 0x30 = 48. Scaled shows 5500 / 1000 truncated to 5. A factor of 0 writes nothing, so the
    // probe's own "untouched" stays.
    const wchar_t* const shown[] = {L"-12", L"owned", L"buf", L"65000", L"255", L"1", L"48", L"5", L"untouched"};
    // "overlong" is too long for the 6-character buffer.
    const wchar_t* const typed[] = {L"77", L"typed", L"overlong", L"12", L"7", L"0", L"90", L"3", L"9"};

    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([&](CLoggingDialog& d) {
        for (const DataBinding& binding : bindings) d.DataToControl(&binding, nullptr);
        // Only the first nine bindings have windows; the tenth has none.
        for (int i = 0; i < 9; ++i) {
            wchar_t text[32] = {};
            GetWindowTextW(d.WindowOf(bindings[i].elementId), text, 32);
            EXPECT_STREQ(shown[i], text) << "kind " << bindings[i].kind;
            SetWindowTextW(d.WindowOf(bindings[i].elementId), typed[i]);
        }
        for (const DataBinding& binding : bindings) d.ControlToData(&binding);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(77, plain);
    EXPECT_STREQ(L"typed", owned);
    // Five characters and the terminator fill the 6-character buffer.
    EXPECT_STREQ(L"overl", buffer);
    EXPECT_EQ(12, word);
    EXPECT_EQ(7, byte);
    // "0" clears the bits of 0x3 from 0x7, leaving 0x4.
    EXPECT_EQ(0x4, mask);
    // 90 is 0x5A. Its 0xF0 bits, 0x50, replace the 0x30 in 0x1234, giving 0x1254.
    EXPECT_EQ(0x1254, field);
    // 3 times 1000 is 3000. With a factor of 0, unscaled stays 5500 and the typed 9 is ignored.
    EXPECT_EQ(3000, scaled);
    EXPECT_EQ(5500, unscaled);
    std::free(owned);
}

TEST_F(DialogTest, ModelessRunEndsThroughTheDialogManager) {
    CLoggingDialog dialog(L"res:layout.xml", &m_engine);
    HWND window = dialog.CreateModeless(nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(nullptr, dialog.WindowOf(L"go"));
    SendMessageW(dialog.WindowOf(L"go"), BM_CLICK, 0, 0);
    // Escape is posted to the edit control. IsDialogMessageW in the loop below turns it into the
    // dialog's cancel.
    PostMessageW(dialog.WindowOf(L"name"), WM_KEYDOWN, VK_ESCAPE, 1);
    MSG message;
    const ULONGLONG end = GetTickCount64() + 5000;
    // The loop stops once the window is destroyed, or after 5 seconds so a dialog that never
    // closes cannot hang the test.
    while (IsWindow(window) && GetTickCount64() < end) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(5);
            continue;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(IDCANCEL, dialog.GetModelessResult());
    EXPECT_EQ(std::vector<std::wstring>{L"go clicked 0"}, dialog.events);
    // After the window is gone, the element tree no longer returns the control's handle.
    EXPECT_EQ(nullptr, dialog.WindowOf(L"go")) << "the tree forgets windows that are gone";
}

TEST_F(DialogTest, DeletingAnOpenModelessDialogDestroysItsWindow) {
    auto* dialog = new CLoggingDialog(L"res:layout.xml", &m_engine);
    HWND window = dialog->CreateModeless(nullptr);
    ASSERT_NE(nullptr, window);
    HWND control = dialog->WindowOf(L"go");
    // The dialog is deleted while its window is still open.
    delete dialog;
    const bool alive = IsWindow(window) != FALSE;
    EXPECT_FALSE(alive) << "the window would keep calling the deleted object";
    // Runs only after a failure: the window's user data is cleared and the leftover window
    // destroyed, so the test cleans up after itself.
    if (alive) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    EXPECT_FALSE(IsWindow(control));
}

TEST_F(DialogTest, RunningTwiceKeepsOneTree) {
    CLoggingDialog dialog(L"res:layout.xml", &m_engine);
    RECT firstRun = {};
    dialog.steps.push_back([&](CLoggingDialog& d) {
        firstRun = d.ClientRectOf(L"go");
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // The child count and go's control id are taken between the runs, to compare with the second
    // run.
    const int children = dialog.GetChildCount();
    const int goId = dialog.FindById(L"go")->GetControlId();
    RECT secondRun = {};
    dialog.steps.clear();
    dialog.steps.push_back([&](CLoggingDialog& d) {
        secondRun = d.ClientRectOf(L"go");
        d.EndWith(IDCANCEL);
    });
    ASSERT_EQ(IDCANCEL, dialog.DoModal(nullptr));
    // OnInit ran on both runs, yet the tree was not built twice: the same children, ids and
    // layout.
    EXPECT_EQ(2, dialog.initCount);
    EXPECT_EQ(children, dialog.GetChildCount());
    EXPECT_EQ(goId, dialog.FindById(L"go")->GetControlId());
    ExpectNear(firstRun, secondRun, "the same layout again (dialog units converted once per run)");
}

TEST_F(DialogTest, ResizingBorderKeepsTheInitialSizeAsMinimum) {
    const std::wstring path = Describe(
        "<dialog border='resizing' caption='Resizable'>"
        "<probe id='fixed' width='40'/><probe id='flex' width='40' hFlex='1'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        RECT outer;
        GetWindowRect(d.Window(), &outer);
        // A 20 by 20 proposal is smaller than the dialog's first size.
        RECT proposed = {outer.left, outer.top, outer.left + 20, outer.top + 20};
        // WM_SIZING writes back into the rectangle, raising it to the initial size.
        SendMessageW(d.Window(), WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
        EXPECT_EQ(outer.right - outer.left, proposed.right - proposed.left);
        EXPECT_EQ(outer.bottom - outer.top, proposed.bottom - proposed.top);
        const RECT flexBefore = d.ClientRectOf(L"flex");
        SetWindowPos(d.Window(), nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        const RECT flexAfter = d.ClientRectOf(L"flex");
        // Making the window 100 pixels wider gives all 100 to the flexible probe. The fixed probe
        // before it keeps flex's left edge in place.
        EXPECT_NEAR(flexBefore.right - flexBefore.left + 100, flexAfter.right - flexAfter.left, 1);
        EXPECT_EQ(flexBefore.left, flexAfter.left);
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

// Remembers its size between runs, as a program's settings would.
class RememberingDialog : public CLoggingDialog {
public:
    using CLoggingDialog::CLoggingDialog;
    // A saved value of 0 means nothing has been saved, so the first run keeps the measured size.
    // Later runs use the saved one.
    int LoadWidth(int width) override {
        measuredWidth = width;
        return savedWidth ? savedWidth : width;
    }
    int LoadHeight(int height) override {
        measuredHeight = height;
        return savedHeight ? savedHeight : height;
    }
    void SaveSize(int width, int height) override {
        savedWidth = width;
        savedHeight = height;
    }
    int measuredWidth = 0, measuredHeight = 0, savedWidth = 0, savedHeight = 0;
};

TEST_F(DialogTest, SizeIsSavedAndLoadedAgain) {
    const std::wstring path = Describe("<dialog border='resizing'><probe id='p' hFlex='1' vFlex='1'/></dialog>");
    RememberingDialog dialog(path.c_str(), &m_engine);
    RECT first = {};
    dialog.steps.push_back([&](CLoggingDialog& d) {
        GetWindowRect(d.Window(), &first);
        SetWindowPos(d.Window(), nullptr, 0, 0, first.right - first.left + 60, first.bottom - first.top + 30,
                     SWP_NOMOVE | SWP_NOZORDER);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // The window manager may raise a tiny measured size to its smallest captioned window.
    EXPECT_LE(dialog.measuredWidth, first.right - first.left);
    // The size after the resize, 60 wider and 30 taller, is what SaveSize received when the dialog
    // ended.
    EXPECT_EQ(first.right - first.left + 60, dialog.savedWidth);
    EXPECT_EQ(first.bottom - first.top + 30, dialog.savedHeight);
    RECT second = {};
    dialog.steps.clear();
    dialog.steps.push_back([&](CLoggingDialog& d) {
        GetWindowRect(d.Window(), &second);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // The second run opens at exactly the saved size.
    EXPECT_EQ(dialog.savedWidth, second.right - second.left);
    EXPECT_EQ(dialog.savedHeight, second.bottom - second.top);
}

TEST_F(DialogTest, PlacementAtTheParentOrCentred) {
    // A visible popup at (100, 120), 300 by 200, serves as the parent.
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 100, 120, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, parent);
    const struct {
        const char* attributes;
        bool centred;
    } cases[] = {{"", false}, {"centerScreen='true'", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::wstring path =
            Describe(std::string("<dialog caption='Placed' ") + c.attributes + "><probe id='p'/></dialog>");
        CLoggingDialog dialog(path.c_str(), &m_engine);
        RECT placed = {};
        dialog.steps.push_back([&](CLoggingDialog& d) {
            GetWindowRect(d.Window(), &placed);
            d.EndWith(IDOK);
        });
        // If this assertion fails, the test returns before DestroyWindow at the end.
        ASSERT_EQ(IDOK, dialog.DoModal(parent));
        RECT work;
        CXUIDialog::GetWorkArea(&work, parent);
        if (c.centred) {
            // With centerScreen the dialog's centre matches the centre of the parent's work area,
            // within 1 pixel.
            EXPECT_NEAR((work.left + work.right) / 2, (placed.left + placed.right) / 2, 1);
            EXPECT_NEAR((work.top + work.bottom) / 2, (placed.top + placed.bottom) / 2, 1);
        } else {
            // Without centerScreen the dialog's top-left corner sits at the parent's top-left
            // corner.
            EXPECT_EQ(100, placed.left);
            EXPECT_EQ(120, placed.top);
        }
    }
    DestroyWindow(parent);
}

TEST_F(DialogTest, LongCaptionIsKeptWhole) {
    const std::string caption(3000, 'C');
    const std::wstring path = Describe("<dialog caption='" + caption + "'><probe id='p'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    int length = 0;
    dialog.steps.push_back([&](CLoggingDialog& d) {
        length = GetWindowTextLengthW(d.Window());
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    // All 3000 characters of the caption reach the window.
    EXPECT_EQ(3000, length);
}

TEST_F(DialogTest, HiddenBoxHidesItsDescendants) {
    const std::wstring path = Describe(
        "<dialog><box id='outer' hidden='true'><probe id='inside'/></box><probe id='outside'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        EXPECT_FALSE(IsWindowVisible(d.WindowOf(L"inside")));
        EXPECT_TRUE(IsWindowVisible(d.WindowOf(L"outside")));
        // Showing a child of a hidden box still leaves it hidden.
        d.FindById(L"inside")->SetHidden(false);
        EXPECT_FALSE(IsWindowVisible(d.WindowOf(L"inside")));
        // Showing the box makes the child visible.
        d.FindById(L"outer")->SetHidden(false);
        EXPECT_TRUE(IsWindowVisible(d.WindowOf(L"inside")));
        // Disabling the box disables its descendants and leaves the sibling enabled.
        d.FindById(L"outer")->SetDisabled(true);
        EXPECT_FALSE(IsWindowEnabled(d.WindowOf(L"inside")));
        EXPECT_TRUE(IsWindowEnabled(d.WindowOf(L"outside")));
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

TEST_F(DialogTest, AltKeysAskTheVisibleTree) {
    const std::wstring path = Describe(
        "<dialog><box hidden='true'><probe id='hidden' accesskey='h'/></box>"
        "<probe id='first' accesskey='f'/><probe id='second' accesskey='F'/></dialog>");
    CLoggingDialog dialog(path.c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        // The result is preset to 99, so a 0 read afterwards shows that the key was answered.
        SetWindowLongPtrW(d.Window(), DWLP_MSGRESULT, 99);
        // 'F' matches both "f" and "F" without case, and only the first in tree order, "first",
        // answers.
        EXPECT_EQ(0, SendMessageW(d.Window(), WM_SYSCOMMAND, SC_KEYMENU, L'F'));
        EXPECT_EQ(0, GetWindowLongPtrW(d.Window(), DWLP_MSGRESULT)) << "an answered key sets the result 0";
        // A hidden subtree never answers; the default handling then takes the key.
        d.FindById(L"first")->SetHidden(true);
        d.FindById(L"second")->SetHidden(true);
        // The only probe keyed 'h' lies in a hidden box, so it does not answer, and no event line
        // is added.
        SendMessageW(d.Window(), WM_SYSCOMMAND, SC_KEYMENU, L'h');
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
    // 70 is the character code of 'F'.
    EXPECT_EQ(std::vector<std::wstring>{L"first mnemonic 70"}, dialog.events);
}

TEST_F(DialogTest, DescriptionThatDoesNotLoadDoesNotRun) {
    CLoggingDialog missing(L"res:nothing-here.xml", &m_engine);
    // The description does not load, so DoModal returns 0 and OnInit never runs.
    EXPECT_EQ(0, missing.DoModal(nullptr));
    EXPECT_EQ(0, missing.initCount);
    // With no description path, no modeless window is made.
    CLoggingDialog factoryMade(nullptr, &m_engine);
    EXPECT_EQ(nullptr, factoryMade.CreateModeless(nullptr));
}

}  // namespace
