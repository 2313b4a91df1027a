// The list control in running dialogs: styles, column widths in letters and by flex,
// images shared through the engine, notifications as events, the column chooser, and
// column layouts handed in by a host.
#include "ControlTestSupport.h"

#include <commctrl.h>

#include <cstring>
#include <functional>

#include "XUIControlKit.h"
#include "XUIList.h"

namespace controltest {
namespace {

// Casts whatever element has the id, without checking its type.
CXUIList* List(CLoggingDialog& d, const wchar_t* id = L"l") { return static_cast<CXUIList*>(d.FindById(id)); }

// Counts columns through the list's header control.
int ColumnCount(HWND list) {
    return Header_GetItemCount(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)));
}

// Captions longer than 63 characters come back cut by the 64-slot buffer.
std::wstring ColumnText(HWND list, int index) {
    wchar_t text[64] = {};
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 64;
    SendMessageW(list, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
    return text;
}

// The columns' captions in index order, as "Name|Type".
std::wstring Columns(HWND list) {
    std::wstring all;
    // The separator goes only between captions, so no columns gives "".
    for (int i = 0; i < ColumnCount(list); ++i) all += (i ? L"|" : L"") + ColumnText(list, i);
    return all;
}

// A dialog that answers events through a function.
class CAnsweringDialog : public CLoggingDialog {
public:
    using CLoggingDialog::CLoggingDialog;
    // The base class logs the event first. Then the answer function, if set, decides the return;
    // without one every event returns 0.
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* name, LONG_PTR argument, void* result) override {
        CLoggingDialog::OnEvent(sender, name, argument, result);
        return answer ? answer(sender, name, argument, result) : 0;
    }
    std::function<LONG_PTR(CXUIElement*, const wchar_t*, LONG_PTR, void*)> answer;
};

// Single selection, always-shown selection, unsortable headers and shared image lists are expected
// although the XML asks for none of them. The column with visible='false' must not appear at all.
TEST_F(ControlTest, ListStylesColumnsInLettersFlexAndSharedImages) {
    CLoggingDialog dialog(Describe(R"(<dialog>
  <list id="l" view="report" FullRowSelect="true" CheckBoxes="true" GridLines="true" useIcons="true" width="200" height="80">
    <listcol id="name" caption="Name" size="10"/>
    <listcol id="type" caption="Type" flex="1" icon="star"/>
    <listcol id="size" caption="Size" flex="2" textalign="right" icon="STAR"/>
    <listcol id="gone" caption="Gone" visible="false"/>
  </list>
  <list id="fixed" view="report"><listcol caption="Only" size="12"/></list>
</dialog>)").c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND list = d.WindowOf(L"l");
        const LONG style = GetWindowLongW(list, GWL_STYLE);
        for (LONG bit : {LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_NOSORTHEADER, LVS_SHAREIMAGELISTS})
            EXPECT_EQ(bit, style & bit) << std::hex << bit;
        const DWORD extended = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        for (DWORD bit : {LVS_EX_CHECKBOXES, LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES, LVS_EX_SUBITEMIMAGES})
            EXPECT_EQ(bit, extended & bit) << std::hex << bit;

        EXPECT_EQ(L"Name|Type|Size", Columns(list));
        // Sizes given in letters are multiples of one W's width in the dialog font.
        const int letter = TextSize(L"W").cx;
        EXPECT_EQ(10 * letter, ListView_GetColumnWidth(list, 0));
        EXPECT_EQ(12 * letter, ListView_GetColumnWidth(d.WindowOf(L"fixed"), 0)) << "no flexible column";
        RECT client;
        GetClientRect(list, &client);
        // Flex columns share the client width less a vertical scroll bar and the fixed columns.
        // Flexes 1 and 2 get free / 3 and 2 * free / 3.
        const int free = client.right - GetSystemMetrics(SM_CXVSCROLL) - 10 * letter;
        EXPECT_EQ(free / 3, ListView_GetColumnWidth(list, 1));
        EXPECT_EQ(2 * free / 3, ListView_GetColumnWidth(list, 2));
        LVCOLUMNW size = {};
        size.mask = LVCF_FMT | LVCF_IMAGE;
        SendMessageW(list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&size));
        EXPECT_EQ(LVCFMT_RIGHT, size.fmt & LVCFMT_JUSTIFYMASK);
        // "star" and "STAR" resolve to one image at index 0, so names match regardless of case.
        EXPECT_EQ(0, size.iImage);
        // Both columns name one image: drawn once, one entry in the image list.
        EXPECT_EQ(1, List(d)->GetImageCount());
        EXPECT_EQ(1, ImageList_GetImageCount(List(d)->GetImageList()));
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L"DrawImage star 0 0 16 16"}, m_engine.draws);
}

// A notification with a registered event is logged as "l <event> 0". LVN_BEGINDRAG has none.
TEST_F(ControlTest, ListNotificationsBecomeEvents) {
    CAnsweringDialog dialog(Describe(R"(<dialog><list id="l" view="report"><listcol caption="A" size="5"/></list></dialog>)").c_str(),
                            &m_engine);
    dialog.answer = [](CXUIElement*, const wchar_t* name, LONG_PTR, void*) -> LONG_PTR {
        return wcscmp(name, L"lst-dblclk") == 0 ? 1 : 0;
    };
    dialog.steps.push_back([](CLoggingDialog& d) {
        const struct {
            UINT code;
            const wchar_t* event;
        } table[] = {
            {NM_CLICK, L"lst-click"},           {NM_RCLICK, L"lst-rclick"},          {NM_DBLCLK, L"lst-dblclk"},
            {LVN_ITEMCHANGED, L"lst-itemchanged"}, {LVN_ITEMACTIVATE, L"lst-itemactivate"},
            {LVN_COLUMNCLICK, L"lst-columnclick"}, {NM_CUSTOMDRAW, L"lst-customdraw"}, {LVN_KEYDOWN, L"lst-keydown"},
            {LVN_BEGINDRAG, nullptr},
        };
        HWND list = d.WindowOf(L"l");
        for (const auto& row : table) {
            d.events.clear();
            d.unhandled.clear();
            // One zeroed custom-draw record serves every code, since it is the largest record any
            // of them reads.
            NMLVCUSTOMDRAW record = {};  // large enough for every record above
            record.nmcd.hdr = {list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), row.code};
            SendMessageW(d.Window(), WM_NOTIFY, record.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
            SCOPED_TRACE(row.code);
            // Only NM_DBLCLK is answered non-zero by the dialog, so it alone stays out of the
            // unhandled list.
            EXPECT_EQ(row.event ? std::vector<std::wstring>{std::wstring(L"l ") + row.event + L" 0"}
                                : std::vector<std::wstring>{},
                      d.events);
            // Answered (non-zero) notifications end there; the rest go on to the dialog.
            EXPECT_EQ(row.code == static_cast<UINT>(NM_DBLCLK) ? 0u : 1u, d.unhandled.size());
        }
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

// At the prepaint stage the answer stores CDRF_NOTIFYITEMDRAW through AnswerNotify and returns 1.
// The list view asks per item only if that stored value comes back to it through the tab panel, so
// itemStages counts the proof.
TEST_F(ControlTest, CustomDrawAnswersReachTheListInsideATabPanel) {
    CAnsweringDialog dialog(Describe(R"(<dialog><tabbox><tabpanel label="Page">
  <list id="l" view="report" width="120" height="60"><listcol caption="A" size="8"/></list>
</tabpanel></tabbox></dialog>)").c_str(), &m_engine);
    int itemStages = 0;
    dialog.answer = [&](CXUIElement* sender, const wchar_t* name, LONG_PTR, void* result) -> LONG_PTR {
        if (wcscmp(name, L"lst-customdraw") != 0) return 0;
        const NMLVCUSTOMDRAW* draw = static_cast<const NMLVCUSTOMDRAW*>(result);
        if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) ++itemStages;
        if (draw->nmcd.dwDrawStage != CDDS_PREPAINT) return 0;
        static_cast<CXUIList*>(sender)->AnswerNotify(CDRF_NOTIFYITEMDRAW);
        return 1;
    };
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND list = d.WindowOf(L"l");
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        // The cast drops const only to fill the struct's field; inserting an item reads the text.
        item.pszText = const_cast<wchar_t*>(L"row");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // RDW_UPDATENOW paints before EndWith, so the custom-draw notifications arrive during the
        // step.
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    EXPECT_GT(itemStages, 0) << "the list view never asked per item: the answer went elsewhere";
}

// Column chooser answers: the command the fake menu returns and whether the item it
// was given for the last visible column was greyed.
int g_choice = 0;
bool g_sawGreyed = false;
// Stands in for the popup menu. It returns g_choice as the chosen command and notes any item that
// is both checked and greyed, the mark of the last visible column.
BOOL WINAPI ChooseFromMenu(HMENU menu, UINT, int, int, HWND, TPMPARAMS*) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        if ((state & MF_CHECKED) && (state & MF_GRAYED)) g_sawGreyed = true;
    }
    return g_choice;
}

// Sends the header's right-click to the dialog window, as the header would, which opens the column
// chooser.
void RightClickHeader(CLoggingDialog& d, int choice) {
    g_choice = choice;
    HWND header = reinterpret_cast<HWND>(SendMessageW(d.WindowOf(L"l"), LVM_GETHEADER, 0, 0));
    NMHDR record = {header, static_cast<UINT_PTR>(GetDlgCtrlID(header)), static_cast<UINT>(NM_RCLICK)};
    SendMessageW(d.Window(), WM_NOTIFY, record.idFrom, reinterpret_cast<LPARAM>(&record));
}

// The scoped table swaps only the menu call, for this test's lifetime. Commands 1, 2 and 3 toggle
// Name, Type and Gone in described order, and 0 changes nothing. A column shown again returns to
// its described place: Type|Gone plus Name gives Name|Type|Gone.
TEST_F(ControlTest, ColumnChooserHidesAndShowsColumnsButKeepsTheLast) {
    xui::SystemCallTable calls = xui::SystemCalls();
    calls.trackPopupMenuEx = ChooseFromMenu;
    xui::ScopedSystemCalls fake(calls);
    CLoggingDialog dialog(Describe(R"(<dialog><list id="l" view="report" editColumns="true">
  <listcol id="name" caption="Name" size="6"/>
  <listcol id="type" caption="Type" size="7"/>
  <listcol id="gone" caption="Gone" name="Gone column" size="5" visible="false"/>
</list></dialog>)").c_str(), &m_engine);
    dialog.steps.push_back([](CLoggingDialog& d) {
        HWND list = d.WindowOf(L"l");
        d.events.clear();
        RightClickHeader(d, 0);  // menu dismissed
        EXPECT_EQ(L"Name|Type", Columns(list));
        RightClickHeader(d, 1);  // hide the first column: the next one moves into column 0
        EXPECT_EQ(L"Type", Columns(list));
        EXPECT_EQ(7 * TextSize(L"W").cx, ListView_GetColumnWidth(list, 0));
        // One hide raises one lst-colchanged event, with argument 0.
        EXPECT_EQ(std::vector<std::wstring>{L"l lst-colchanged 0"}, d.events);
        RightClickHeader(d, 3);
        EXPECT_EQ(L"Type|Gone", Columns(list));
        RightClickHeader(d, 1);
        EXPECT_EQ(L"Name|Type|Gone", Columns(list));
        RightClickHeader(d, 2);
        RightClickHeader(d, 3);
        EXPECT_EQ(L"Name", Columns(list));
        g_sawGreyed = false;
        // With Name alone visible, command 1 leaves it shown, and its menu item came greyed.
        RightClickHeader(d, 1);  // the last visible column stays
        EXPECT_EQ(L"Name", Columns(list));
        EXPECT_TRUE(g_sawGreyed);
        d.EndWith(IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
}

// The host fills three records in reply to lst-requestcols. Ids match columns regardless of case.
// Hidden records drop their column, and widths are clamped to kMaxColumnWidth. An order that is
// not a permutation leaves the described order. Records whose id fills the field with no
// terminator are ignored entirely, so their visible = 0 hides nothing.
TEST_F(ControlTest, LayoutRecordsFromTheHostAreChecked) {
    struct Case {
        const char* what;
        std::function<void(ColumnLayoutRecord*)> fill;
        std::wstring columns;
        int firstWidth;  // -1: as described
        std::vector<int> order;
    };
    const Case cases[] = {
        {"hidden and reordered",
         [](ColumnLayoutRecord* r) {
             r[0] = {L"b", 90, 1, 0};
             r[1] = {L"c", 0, 0, 0};
             r[2] = {L"A", 40, 1, 1};
         },
         L"A|B", 40, {1, 0}},
        {"order not a permutation, width out of range",
         [](ColumnLayoutRecord* r) {
             r[0] = {L"a", 1000000, 1, 1};
             r[1] = {L"b", -5, 1, 1};
             r[2] = {L"c", 10, 1, 7};
         },
         L"A|B|C", CXUIList::kMaxColumnWidth, {0, 1, 2}},
        {"an id without its end",
         [](ColumnLayoutRecord* r) {
             for (int i = 0; i < 3; ++i) {
                 for (wchar_t& c : r[i].id) c = L'a';
                 r[i].visible = 0;
             }
         },
         L"A|B|C", -1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAnsweringDialog dialog(Describe(R"(<dialog><list id="l" view="report">
  <listcol id="a" caption="A" size="5"/><listcol id="b" caption="B" size="6"/><listcol id="c" caption="C" size="7"/>
</list></dialog>)").c_str(), &m_engine);
        // Fills the records only for a request of exactly three, the number of described columns,
        // and returns 0.
        dialog.answer = [&](CXUIElement*, const wchar_t* name, LONG_PTR count, void* records) -> LONG_PTR {
            if (wcscmp(name, L"lst-requestcols") == 0 && count == 3) c.fill(static_cast<ColumnLayoutRecord*>(records));
            return 0;
        };
        dialog.steps.push_back([&](CLoggingDialog& d) {
            HWND list = d.WindowOf(L"l");
            EXPECT_EQ(c.columns, Columns(list));
            // -1 stands for the described width, 5 letters.
            EXPECT_EQ(c.firstWidth < 0 ? 5 * TextSize(L"W").cx : c.firstWidth, ListView_GetColumnWidth(list, 0));
            std::vector<int> order(c.order.size(), -1);
            // Starts at -1 so that entries the list never filled show as a mismatch.
            SendMessageW(list, LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
            EXPECT_EQ(c.order, order);
            d.EndWith(IDOK);
        });
        ASSERT_EQ(IDOK, dialog.DoModal(nullptr));
    }
}

}  // namespace
}  // namespace controltest
