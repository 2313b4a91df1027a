// Window-free rules of the controls: hot-key words and their text, the colour popup's
// placement, palette and hit areas, status bar part edges, multi-column list box sizes
// and splitter sizes.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "XUIColor.h"
#include "XUIHotkey.h"
#include "XUIListBoxes.h"
#include "XUISplitters.h"
#include "XUIStatusBar.h"

namespace {

using xui::Hotkey;

// One press or release fed to the hot-key word. Only presses pass `extended` on, because
// AfterKeyUp takes no such flag.
struct KeyEvent {
    bool down;
    UINT key;
    bool extended;
};

// Each case starts from the empty word 0 and folds its events in order, so every call sees the
// word the previous event left. The case text states the rule being pinned: a modifier after a
// finished combination starts a new word, and releases after a key leave the word as it was.
TEST(HotkeyWord, KeySequences) {
    const struct {
        const char* what;
        std::vector<KeyEvent> keys;
        int value;
    } cases[] = {
        {"Ctrl, Alt, F", {{true, VK_CONTROL, false}, {true, VK_MENU, false}, {true, 'F', false}}, 0x0646},
        {"Ctrl pressed and released", {{true, VK_CONTROL, false}, {false, VK_CONTROL, false}}, 0},
        {"Shift after a combination starts anew",
         {{true, VK_CONTROL, false}, {true, VK_MENU, false}, {true, 'F', false}, {true, VK_SHIFT, false}},
         Hotkey::kShift},
        {"releases after a key keep the combination",
         {{true, VK_CONTROL, false}, {true, 'F', false}, {false, 'F', false}, {false, VK_CONTROL, false}},
         Hotkey::kCtrl | 'F'},
        {"an extended key", {{true, VK_CONTROL, false}, {true, VK_INSERT, true}}, Hotkey::kCtrl | Hotkey::kExtended | VK_INSERT},
        {"a second key drops the first one's extended bit",
         {{true, VK_INSERT, true}, {true, 'G', false}}, 'G'},
        {"left and right Windows keys and 234, 241 are the Windows key",
         {{true, VK_LWIN, false}, {true, VK_RWIN, false}, {true, 234, false}, {true, 241, false}, {true, 'E', false}},
         Hotkey::kWin | 'E'},
        {"key 0 changes nothing", {{true, VK_SHIFT, false}, {true, 0, false}}, Hotkey::kShift},
    };
    for (const auto& c : cases) {
        int value = 0;
        // Presses and releases go to different functions, so a release of the key that finished a
        // combination (the fourth case) is judged by AfterKeyUp alone.
        for (const KeyEvent& key : c.keys)
            value = key.down ? Hotkey::AfterKeyDown(value, key.key, key.extended) : Hotkey::AfterKeyUp(value, key.key);
        EXPECT_EQ(c.value, value) << c.what;
    }
}

// A name source that knows no key. It leaves an empty name and returns length 0, which makes Text
// fall back to '#' plus the key's decimal number: 0xE8 gives "#232".
int NoName(UINT, bool, wchar_t* name, int) {
    name[0] = 0;
    return 0;
}

// A name far longer than any real key's, cut to 255 characters by the field.
int LongName(UINT, bool, wchar_t* name, int capacity) {
    // Fills all but the last slot it is given and terminates there, so the name is exactly as long
    // as Text's buffer allows. Handed 256 slots, it returns 255.
    for (int i = 0; i < capacity - 1; ++i) name[i] = L'K';
    name[capacity - 1] = 0;
    return capacity - 1;
}

// The expected key names come from the system routine itself, so these tests hold under any
// keyboard layout instead of pinning English names.
std::wstring SystemName(UINT key, bool extended) {
    wchar_t name[256] = {};
    Hotkey::SystemKeyName(key, extended, name, 256);
    return name;
}

// The text is the modifier prefixes, each followed by " + ", and then the key's system name. The
// word 0 reads "None".
TEST(HotkeyWord, TextOfTheValue) {
    wchar_t text[Hotkey::kTextCapacity];
    Hotkey::Text(0, text, Hotkey::kTextCapacity);
    EXPECT_STREQ(L"None", text);
    Hotkey::Text(0x0646, text, Hotkey::kTextCapacity);
    EXPECT_EQ(L"Ctrl + Alt + " + SystemName('F', false), text);
    // Makes sure the comparisons above compared a real key name and did not pass on two bare
    // prefixes.
    ASSERT_FALSE(SystemName('F', false).empty()) << "the key names come from GetKeyNameText";
    Hotkey::Text(Hotkey::kCtrl | Hotkey::kShift | Hotkey::kAlt | Hotkey::kWin | 'Q', text, Hotkey::kTextCapacity);
    EXPECT_EQ(L"Ctrl + Shift + Alt + Win + " + SystemName('Q', false), text) << "prefixes in their fixed order";
    Hotkey::Text(Hotkey::kCtrl | Hotkey::kExtended | VK_INSERT, text, Hotkey::kTextCapacity);
    EXPECT_EQ(L"Ctrl + " + SystemName(VK_INSERT, true), text);
    Hotkey::Text(Hotkey::kAlt | 0xE8, text, Hotkey::kTextCapacity, NoName);
    EXPECT_STREQ(L"Alt + #232", text);
}

// The four prefixes "Ctrl + ", "Shift + ", "Alt + " and "Win + " are 7 + 8 + 6 + 6 = 27
// characters. 255 letters from LongName follow, which shows that Text handed it 256 slots.
TEST(HotkeyWord, TextStaysInsideItsBuffer) {
    // Four prefixes and a 255-character name fit the field's buffer exactly...
    wchar_t text[Hotkey::kTextCapacity + 8];
    // '#' sentinels past the stated capacity reveal any write beyond it.
    wmemset(text, L'#', Hotkey::kTextCapacity + 8);
    Hotkey::Text(Hotkey::kCtrl | Hotkey::kShift | Hotkey::kAlt | Hotkey::kWin | 'A', text, Hotkey::kTextCapacity,
                 LongName);
    EXPECT_EQ(27u + 255u, wcslen(text));
    EXPECT_EQ(L'#', text[Hotkey::kTextCapacity]) << "nothing written past the buffer";
    // ...and a smaller buffer is cut, never overrun.
    wchar_t small[12];
    wmemset(small, L'#', 12);
    // Capacity 10 holds 9 characters and the terminator: "Ctrl + " (7) plus "Sh". Slot 10 must
    // still hold its sentinel.
    Hotkey::Text(Hotkey::kCtrl | Hotkey::kShift | 'A', small, 10, LongName);
    EXPECT_STREQ(L"Ctrl + Sh", small);
    EXPECT_EQ(L'#', small[10]);
}

using Layout = xui::ColorPickerLayout;

// The work area is 1280 by 994. The expected points imply a popup 275 wide and 249 high. It goes
// at the owner's bottom-left unless it would cross the work area: then it flips above the owner
// (800 - 249 = 551) or aligns its right edge with the owner's (1220 - 275 = 945).
TEST(ColorPicker, PlacementAtTheScreenEdges) {
    const RECT work = {0, 0, 1280, 994};
    const struct {
        const char* what;
        RECT owner;
        POINT at;
    } cases[] = {
        {"room everywhere: below the button", {100, 100, 120, 120}, {100, 120}},
        {"bottom edge: above the button", {100, 800, 120, 820}, {100, 800 - 249}},
        {"exactly enough room below", {100, 725, 120, 745}, {100, 745}},
        {"right edge: right edges aligned", {1200, 100, 1220, 120}, {1220 - 275, 120}},
        {"bottom-right corner", {1200, 900, 1220, 920}, {1220 - 275, 900 - 249}},
    };
    // Case "exactly enough room below": 745 + 249 = 994, the work area's bottom, so the popup
    // still goes below.
    for (const auto& c : cases) {
        const POINT at = Layout::Place(c.owner, work);
        EXPECT_EQ(c.at.x, at.x) << c.what;
        EXPECT_EQ(c.at.y, at.y) << c.what;
    }
}

// The colour cells are 15 pixels square, with the grid starting at x 2 and y 20. The point (260,
// 233) falls in column 17, row 14, the last cell. x = 273 lies right of column 17, so CellAt fails
// there. Points above the grid hit the more-colours or none box, or nothing, and the none box
// counts only when allowNone is set.
TEST(ColorPicker, HitAreas) {
    const RECT client = {0, 0, 273, 247};
    const struct {
        POINT point;
        bool allowNone;
        xui::PickerHit hit;
    } cases[] = {
        {{263, 10}, true, xui::PickerHit::kMoreColors},
        {{240, 10}, true, xui::PickerHit::kNone},
        // The none box is hit where it is drawn, not two pixels to its right.
        {{235, 3}, true, xui::PickerHit::kNone},
        {{252, 10}, true, xui::PickerHit::kInsideElsewhere},
        {{240, 10}, false, xui::PickerHit::kInsideElsewhere},
        {{10, 30}, true, xui::PickerHit::kGrid},
        {{30, 10}, true, xui::PickerHit::kInsideElsewhere},
        {{-5, 30}, true, xui::PickerHit::kOutside},
        {{100, 300}, true, xui::PickerHit::kOutside},
    };
    // Both sides are cast to int so that gtest can print a mismatch of the enum.
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.hit), static_cast<int>(Layout::HitTest(client, c.point, c.allowNone)))
            << c.point.x << "," << c.point.y << " allowNone " << c.allowNone;
    }
    // Starting at -1 shows whether CellAt wrote either value.
    int column = -1, row = -1;
    ASSERT_TRUE(Layout::CellAt(client, {2 + 15 * 17 + 3, 20 + 15 * 14 + 3}, &column, &row));
    EXPECT_EQ(17, column);
    EXPECT_EQ(14, row);
    EXPECT_FALSE(Layout::CellAt(client, {2 + 15 * 18 + 1, 30}, &column, &row)) << "right of the last column";
}

// The palette is 18 columns by 15 rows. Rows 0 to 11 hold colours, and rows 12 to 14 run from
// black through greys to white at (17, 14). A picker that was never opened has no popup.
TEST(ColorPicker, Palette) {
    CXUIColorPicker picker;
    EXPECT_EQ(RGB(255, 0, 255), picker.PaletteAt(0, 0));
    EXPECT_EQ(RGB(0, 0, 153), picker.PaletteAt(17, 0));
    EXPECT_EQ(RGB(0, 255, 204), picker.PaletteAt(6, 5));
    EXPECT_EQ(RGB(255, 0, 102), picker.PaletteAt(0, 11));
    EXPECT_EQ(RGB(0, 0, 0), picker.PaletteAt(17, 11));
    EXPECT_EQ(RGB(0, 0, 0), picker.PaletteAt(0, 12));
    EXPECT_EQ(RGB(90, 90, 90), picker.PaletteAt(0, 13));
    EXPECT_EQ(RGB(255, 255, 255), picker.PaletteAt(17, 14)) << "greys stop at white";
    EXPECT_EQ(nullptr, picker.GetPopup());
}

// Each part is {flex, fixed width}, and the edges are running right edges. Flex shares come from
// the whole width: flex 1 of 4 at 400 is 100, and flex 3 adds 300, giving edge 400. Three flex-1
// parts at 100 get 100 / 3 = 33 each, so the edges are 33, 66, 99. When the flexes sum to 0, only
// the fixed widths count: 50, then 50 + 70 = 120.
TEST(StatusBar, PartEdges) {
    const struct {
        const char* what;
        std::vector<xui::StatusPart> parts;
        int width;
        std::vector<int> edges;
    } cases[] = {
        {"no parts", {}, 400, {}},
        {"flex 1 and 3", {{1, 0}, {3, 0}}, 400, {100, 400}},
        {"flex shares the whole width, not what fixed parts leave", {{0, 100}, {1, 0}}, 400, {100, 500}},
        {"truncated shares", {{1, 0}, {1, 0}, {1, 0}}, 100, {33, 66, 99}},
        {"flex adding up to 0 divides nothing", {{1, 50}, {-1, 70}}, 400, {50, 120}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.edges, xui::StatusPartEdges(c.parts, c.width)) << c.what;
}

// Columns are 40 wide and rows 10 high. Rows are items divided by columns, rounded up: 4 items in
// 3 columns need 2 rows. With only rows given, columns are derived the same way: 5 items in 2 rows
// need 3 columns. No items gives height 0 but keeps the column width.
TEST(ListBox, MultiColumnSize) {
    const struct {
        int items, columns, rows;
        SIZE size;
    } cases[] = {
        {6, 3, 0, {3 * 40, 2 * 10}},
        {4, 3, 0, {3 * 40, 2 * 10}},
        {4, 0, 0, {3 * 40, 2 * 10}},  // 3 columns when neither is given
        {5, 0, 2, {3 * 40, 2 * 10}},
        {0, 3, 0, {3 * 40, 0}},
    };
    for (const auto& c : cases) {
        const SIZE size = xui::MultiColumnListSize(c.items, 40, 10, c.columns, c.rows);
        EXPECT_EQ(c.size.cx, size.cx) << c.items << " items";
        EXPECT_EQ(c.size.cy, size.cy) << c.items << " items";
    }
}

// The size plus the change is clamped to [0, 0x7FFFFFFF]: 20 - 30 gives 0, and 0x7FFFFFF0 + 100
// stops at the int maximum instead of wrapping.
TEST(Splitter, SizesNeverGoNegative) {
    EXPECT_EQ(130, xui::SplitterSize(100, 30));
    EXPECT_EQ(70, xui::SplitterSize(100, -30));
    EXPECT_EQ(0, xui::SplitterSize(20, -30));
    EXPECT_EQ(0x7FFFFFFF, xui::SplitterSize(0x7FFFFFF0, 100));
}

}  // namespace
