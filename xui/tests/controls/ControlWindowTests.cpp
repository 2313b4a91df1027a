// Every tag of the library's controls, plain, hidden and disabled: the window the kit
// made for it (class, style bits, id, font) and the minimum size it asks of the layout.
#include "ControlTestSupport.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

namespace controltest {
namespace {

// One tag per row. Its xml carries a single %A, which the test replaces with the id and a variant
// attribute.
struct WindowCase {
    const char* xml;          // the element under test carries the attributes put at %A
    const wchar_t* className;
    DWORD required;           // style bits that must be set
    DWORD forbidden;          // style bits that must not be set
    // A typeMask of 0 pairs with type 0, which leaves the type unchecked.
    DWORD typeMask, type;     // (style & typeMask) == type
    DWORD exRequired;
    bool font;                // the window answers WM_GETFONT with the dialog font (trackbars,
                              // etched lines and the library's classes keep none)
    int fixedId;              // 0: an id from 100 on
};

// For combo boxes the mask 3 selects the low style bits that choose among simple, drop-down and
// drop-down-list. Spins sit inside a textbox, and only the radio that opens a radiogroup must
// carry WS_GROUP.
const WindowCase kWindows[] = {
    {"<button %A label='Go'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_PUSHBUTTON, 0, true, 0},
    {"<button %A label='OK' dlgType='accept'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON, 0, true, IDOK},
    {"<button %A dlgType='cancel'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_PUSHBUTTON, 0, true, IDCANCEL},
    {"<button %A default='true'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_DEFPUSHBUTTON, 0, true, 0},
    {"<textbox %A value='x' password='true' textalign='right' numberonly='true' readonly='true'/>", L"Edit",
     WS_TABSTOP | ES_PASSWORD | ES_RIGHT | ES_NUMBER | ES_READONLY | ES_AUTOHSCROLL, ES_MULTILINE, 0, 0,
     WS_EX_CLIENTEDGE, true, 0},
    {"<textbox %A multiline='true' wantReturn='true' vScroll='true' hScroll='true' autoVScroll='true'/>", L"Edit",
     ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL, ES_AUTOHSCROLL, 0, 0, WS_EX_CLIENTEDGE,
     true, 0},
    // The combo box hands WS_VSCROLL on to its list; its own style drops it.
    {"<combobox %A/>", L"ComboBox", WS_TABSTOP | CBS_AUTOHSCROLL, CBS_SORT, 3, CBS_DROPDOWNLIST, 0, true, 0},
    {"<combobox %A editable='true' sorted='true' ownerdraw='fixed'/>", L"ComboBox",
     CBS_SORT | CBS_OWNERDRAWFIXED, 0, 3, CBS_DROPDOWN, 0, true, 0},
    {"<groupbox %A label='Frame'/>", L"Button", 0, WS_TABSTOP, BS_TYPEMASK, BS_GROUPBOX, WS_EX_TRANSPARENT, true, 0},
    {"<label %A value='Text' textalign='center'/>", L"Static", SS_CENTERIMAGE, 0, SS_TYPEMASK, SS_CENTER, 0, true, 0},
    {"<label %A multiline='true' vcenter='true' textalign='sideways'/>", L"Static", 0, SS_CENTERIMAGE, SS_TYPEMASK,
     SS_LEFT, 0, true, 0},
    {"<checkbox %A label='Check'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_AUTOCHECKBOX, 0, true, 0},
    {"<checkbox %A auto='false' triState='true'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_3STATE, 0, true, 0},
    {"<checkbox %A triState='true'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_AUTO3STATE, 0, true, 0},
    {"<checkbox %A auto='false'/>", L"Button", WS_TABSTOP, 0, BS_TYPEMASK, BS_CHECKBOX, 0, true, 0},
    {"<radiogroup><radio %A label='R' vAlign='top' hAlign='right' multiline='true'/></radiogroup>", L"Button",
     WS_TABSTOP | WS_GROUP | BS_TOP | BS_RIGHT | BS_MULTILINE, 0, BS_TYPEMASK, BS_AUTORADIOBUTTON, 0, true, 0},
    {"<radio %A label='Alone'/>", L"Button", WS_TABSTOP, WS_GROUP | BS_TOP | BS_LEFT, BS_TYPEMASK,
     BS_AUTORADIOBUTTON, 0, true, 0},
    {"<textbox><spin %A/></textbox>", UPDOWN_CLASSW,
     UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT, UDS_ALIGNLEFT, 0, 0, 0, false, 0},
    {"<textbox><spin %A buddyalign='left'/></textbox>", UPDOWN_CLASSW, UDS_ALIGNLEFT, UDS_ALIGNRIGHT, 0, 0, 0, false, 0},
    {"<slider %A type='vertical' autoTics='true' noTics='true'/>", TRACKBAR_CLASSW,
     WS_TABSTOP | TBS_VERT | TBS_AUTOTICKS | TBS_NOTICKS, 0, 0, 0, 0, false, 0},
    {"<picture %A pic='p' picWidth='10' picHeight='10'/>", L"XUI_PICTURE_CLASS", 0, WS_TABSTOP, 0, 0, 0, false, 0},
    {"<line %A/>", L"Static", 0, 0, SS_TYPEMASK, SS_ETCHEDHORZ, 0, false, 0},
    {"<line %A type='etchedvert'/>", L"Static", 0, 0, SS_TYPEMASK, SS_ETCHEDVERT, 0, false, 0},
    {"<url %A text='Link' url=':notify:'/>", L"XUI_URL_CLASS", 0, WS_TABSTOP, 0, 0, 0, false, 0},
    {"<freedraw %A/>", L"XUI_FREEDRAW_CLASS", 0, WS_TABSTOP, 0, 0, 0, false, 0},
};

// Replaces only the first match, which is enough because each row's xml holds one %A.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

const char* const kVariants[] = {"", "hidden='true'", "disabled='true'"};
const char* const kSuffixes[] = {"", "h", "d"};

// One dialog holds every row three times, in six grid columns, under the ids r<row>, r<row>h and
// r<row>d.
TEST_F(ControlTest, EveryTagMakesItsWindowPlainHiddenAndDisabled) {
    std::string xml = "<dialog columns='6'>";
    for (size_t row = 0; row < sizeof kWindows / sizeof kWindows[0]; ++row) {
        for (int v = 0; v < 3; ++v) {
            const std::string id = "r" + std::to_string(row) + kSuffixes[v];
            xml += Replace(kWindows[row].xml, "%A", "id='" + id + "' " + kVariants[v]);
        }
    }
    // Elements that must make no window of their own, checked after the loop.
    xml += "<window id='group'><listitem id='item' label='x'/><disabler id='action'/></window></dialog>";
    CLoggingDialog dialog(Describe(xml).c_str(), &m_engine);
    // The step runs once the modal dialog is up, so every window already exists.
    dialog.steps.push_back([](CLoggingDialog& d) {
        for (size_t row = 0; row < sizeof kWindows / sizeof kWindows[0]; ++row) {
            const WindowCase& c = kWindows[row];
            for (int v = 0; v < 3; ++v) {
                const std::wstring id = L"r" + std::to_wstring(row) + (v == 1 ? L"h" : v == 2 ? L"d" : L"");
                SCOPED_TRACE(c.xml + std::string(" ") + kSuffixes[v]);
                CXUIElement* element = d.FindById(id.c_str());
                ASSERT_NE(nullptr, element);
                HWND window = element->GetOwnWindow();
                ASSERT_NE(nullptr, window);
                EXPECT_EQ(0, _wcsicmp(c.className, ClassOf(window).c_str())) << xuitest::Narrow(ClassOf(window));
                const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
                const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
                // Every control must also be a child window, whatever its row requires.
                EXPECT_EQ(c.required | WS_CHILD, style & (c.required | WS_CHILD)) << std::hex << style;
                EXPECT_EQ(0u, style & c.forbidden) << std::hex << style;
                EXPECT_EQ(c.type, style & c.typeMask) << std::hex << style;
                EXPECT_EQ(c.exRequired, exStyle & c.exRequired) << std::hex << exStyle;
                // Only the hidden variant may lack WS_VISIBLE, and only the disabled one may carry
                // WS_DISABLED.
                EXPECT_EQ(v != 1, (style & WS_VISIBLE) != 0);
                EXPECT_EQ(v == 2, (style & WS_DISABLED) != 0);
                // The window's id always matches the element's. Rows with a fixed id (IDOK,
                // IDCANCEL) must use it, and the rest get ids from 100 on.
                EXPECT_EQ(element->GetControlId(), GetDlgCtrlID(window));
                EXPECT_EQ(c.fixedId ? c.fixedId : element->GetControlId(), GetDlgCtrlID(window));
                if (!c.fixedId) {
                    EXPECT_LE(100, GetDlgCtrlID(window));
                }
                // Queried for every row but compared only where the row expects the dialog font.
                const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
                if (c.font) {
                    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
                }
            }
        }
        for (const wchar_t* id : {L"group", L"item", L"action"}) {
            ASSERT_NE(nullptr, d.FindById(id)) << xuitest::Narrow(id);
            EXPECT_EQ(nullptr, d.FindById(id)->GetOwnWindow()) << xuitest::Narrow(id) << " has no window";
        }
        d.EndWith(IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
}

// The expected size is computed inside the running dialog, because dialog units depend on the
// dialog's own font metrics.
struct SizeCase {
    const char* xml;
    // Expected minimum: a function of the dialog (units) and the text sizes.
    std::function<SIZE(CLoggingDialog&)> expected;
};

// Each case gets its own dialog with a single element "s". Both sizes must match within 2 pixels,
// which absorbs rounding in unit conversion.
TEST_F(ControlTest, ControlsAskForTheirMinimumSizes) {
    const SizeCase cases[] = {
        {"<button id='s' label='Go'/>", [](CLoggingDialog& d) { return SIZE{Horizontal(d, 50), Vertical(d, 14)}; }},
        {"<button id='s' label='A caption much longer than fifty dialog units'/>",
         [](CLoggingDialog& d) {
             // Captions wider than 50 dialog units set the width: text plus 12 pixels. Explicit
             // width and height override both, as the next case shows.
             return SIZE{TextSize(L"A caption much longer than fifty dialog units").cx + 12, Vertical(d, 14)};
         }},
        {"<button id='s' label='A caption much longer than thirty units' width='30' height='20'/>",
         [](CLoggingDialog& d) { return SIZE{Horizontal(d, 30), Vertical(d, 20)}; }},
        {"<textbox id='s' size='5'/>",
         [](CLoggingDialog& d) { return SIZE{TextSize(L"WWWWW").cx + 6, Vertical(d, 14)}; }},
        {"<textbox id='s' minwidth='40'/>", [](CLoggingDialog& d) { return SIZE{Horizontal(d, 40), Vertical(d, 14)}; }},
        {"<textbox id='s' multiline='true' textrows='3' textcols='4'/>",
         [](CLoggingDialog&) {
             // textrows and textcols size a block of W's, three lines of four here, with 6 pixels
             // added each way.
             const SIZE text = TextSize(L"WWWW\nWWWW\nWWWW");
             return SIZE{text.cx + 6, text.cy + 6};
         }},
        {"<textbox id='s' multiline='true' textrows='2' minwidth='30'/>",
         [](CLoggingDialog& d) { return SIZE{Horizontal(d, 30), Vertical(d, 28)}; }},
        {"<combobox id='s'><listitem label='Red'/><listitem label='Green'/></combobox>",
         [](CLoggingDialog& d) { return SIZE{TextSize(L"Green").cx + Horizontal(d, 18), Vertical(d, 14)}; }},
        {"<combobox id='s' size='3'/>",
         [](CLoggingDialog& d) { return SIZE{TextSize(L"WWW").cx + Horizontal(d, 18), Vertical(d, 14)}; }},
        {"<combobox id='s' width='70'><listitem label='Red'/></combobox>",
         [](CLoggingDialog& d) { return SIZE{Horizontal(d, 70), Vertical(d, 14)}; }},
        {"<label id='s' value='Text'/>",
         [](CLoggingDialog& d) {
             // A label is as high as its text but never lower than 8 vertical units.
             return SIZE{TextSize(L"Text").cx, std::max<LONG>(Vertical(d, 8), TextSize(L"Text").cy)};
         }},
        {"<label id='s'/>", [](CLoggingDialog& d) {
             // An empty label is measured as one W.
             return SIZE{TextSize(L"W").cx, std::max<LONG>(Vertical(d, 8), TextSize(L"W").cy)};
         }},
        {"<label id='s' value='Several words that wrap' width='20' height='4'/>",
         [](CLoggingDialog& d) {
             return SIZE{Horizontal(d, 20),
                         std::max<LONG>(Vertical(d, 4), TextSize(L"Several words that wrap", Horizontal(d, 20)).cy)};
         }},
        {"<groupbox id='s' label='Frame'/>",
         [](CLoggingDialog&) { return SIZE{TextSize(L"Frame").cx + 12, TextSize(L"Frame").cy + 12}; }},
        {"<checkbox id='s' label='Check'/>",
         [](CLoggingDialog& d) {
             // A checkbox is a square box 10 vertical units wide, a 7-unit gap, then the text. It
             // is one box high.
             return SIZE{Vertical(d, 10) + Horizontal(d, 7) + TextSize(L"Check").cx, Vertical(d, 10)};
         }},
        {"<radio id='s' label='Pick'/>",
         [](CLoggingDialog& d) {
             // A radio uses the same box but only a 1-unit gap.
             return SIZE{Vertical(d, 10) + Horizontal(d, 1) + TextSize(L"Pick").cx, Vertical(d, 10)};
         }},
        {"<textbox><spin id='s'/></textbox>", [](CLoggingDialog& d) { return SIZE{Horizontal(d, 11), Vertical(d, 14)}; }},
        {"<slider id='s'/>", [](CLoggingDialog& d) { return SIZE{Horizontal(d, 100), Vertical(d, 14)}; }},
        {"<picture id='s' picWidth='20' picHeight='30'/>", [](CLoggingDialog&) { return SIZE{20, 30}; }},
        {"<line id='s'/>", [](CLoggingDialog& d) { return SIZE{Horizontal(d, 14), Vertical(d, 1)}; }},
        {"<line id='s' type='EtchedVert' height='20'/>",
         [](CLoggingDialog& d) { return SIZE{Horizontal(d, 1), Vertical(d, 20)}; }},
        {"<url id='s' text='Link'/>",
         [](CLoggingDialog& d) { return SIZE{TextSize(L"Link").cx, std::max<LONG>(TextSize(L"Link").cy, Vertical(d, 8))}; }},
        {"<freedraw id='s' width='30' height='20'/>",
         [](CLoggingDialog& d) { return SIZE{Horizontal(d, 30), Vertical(d, 20)}; }},
        {"<freedraw id='s'/>", [](CLoggingDialog& d) { return SIZE{Horizontal(d, 14), Vertical(d, 14)}; }},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.xml);
        CLoggingDialog dialog(Describe(std::string("<dialog>") + c.xml + "</dialog>").c_str(), &m_engine);
        // Capturing c by reference holds because DoModal returns before the loop moves on.
        dialog.steps.push_back([&c](CLoggingDialog& d) {
            CXUIElement* element = d.FindById(L"s");
            ASSERT_NE(nullptr, element);
            const SIZE expected = c.expected(d);
            EXPECT_NEAR(expected.cx, element->GetMinWidth(), 2);
            EXPECT_NEAR(expected.cy, element->GetMinHeight(), 2);
            d.EndWith(IDOK);
        });
        dialog.stepMs = 10;
        EXPECT_EQ(IDOK, dialog.DoModal(nullptr));
    }
}

}  // namespace
}  // namespace controltest
