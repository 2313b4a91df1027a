// Window-free rules of dialogs: data exchange, the in-memory template, placement
// and the minimum tracking size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "DialogGeometry.h"
#include "DialogTemplate.h"
#include "XUIDataBinding.h"
#include "Handles.h"
#include "XUIElement.h"
#include "XUIRunResources.h"

namespace {

// An element that keeps what the bindings give it, as a control would.
class ValueElement : public CXUIElement {
public:
    // Built with no parent, so the element stands alone on the stack.
    ValueElement() : CXUIElement(nullptr, nullptr) {}
    // Each setter bumps setCount, letting tests tell a binding that wrote to the control from one
    // that left it alone.
    void SetValue(int value) override {
        this->value = value;
        ++setCount;
    }
    int GetValue() override { return value; }
    void SetText(const wchar_t* text) override {
        this->text = text ? text : L"";
        hasText = text != nullptr;
        ++setCount;
    }
    // A null text set earlier is handed back as null, mimicking a control with no text.
    const wchar_t* GetText() override { return hasText ? text.c_str() : nullptr; }

    // -999 marks a value never set, matching the shown column where a binding writes nothing.
    int value = -999;
    std::wstring text;
    bool hasText = false;
    int setCount = 0;
};

TEST(DataBinding, IntegerKindsBothWays) {
    struct Case {
        const char* name;
        int kind;
        int check;
        int onValue;
        int offValue;
        int variable;        // initial value of the program's variable
        int shown;           // what the control gets (-999: nothing)
        int controlValue;    // what the user leaves in the control
        int storedBack;      // the variable afterwards
    };
    // Checked bindings show 1 when the variable equals onValue and store onValue or offValue back.
    // 65537 through 16 bits becomes 1, and 300 through 8 bits becomes 44. A mask of 0x6 shows 1
    // only when both bits are set, and clears or sets just them: 0x7 to 0x1, 0x5 to 0x7. The
    // masked field shows 0x1234 & 0xF0 = 0x30 and stores 0x1204 | 0x50 = 0x1254. Scaling shows
    // 5500 / 1000 = 5, truncated, and stores 7 * 1000.
    const Case cases[] = {
        {"int", kBindInt, 0, 0, 0, 42, 42, -7, -7},
        {"int checked, equal", kBindInt, 1, 5, 9, 5, 1, 0, 9},
        {"int checked, other", kBindInt, 1, 5, 9, 6, 0, 1, 5},
        {"16-bit", kBindUInt16, 0, 0, 0, 65535, 65535, 65537, 1},
        {"16-bit checked", kBindUInt16, 1, 3, 4, 3, 1, 0, 4},
        {"8-bit", kBindUInt8, 0, 0, 0, 200, 200, 300, 44},
        {"bit mask, all set", kBindBitMask, 0, 0x6, 0, 0x7, 1, 0, 0x1},
        {"bit mask, one missing", kBindBitMask, 0, 0x6, 0, 0x5, 0, 1, 0x7},
        {"masked field", kBindMaskedField, 0, 0xF0, 0, 0x1234, 0x30, 0x5A, 0x1254},
        {"scaled", kBindScaled, 0, 1000, 0, 5500, 5, 7, 7000},
        {"scaled by 0 changes neither side", kBindScaled, 0, 0, 0, 5500, -999, 7, 5500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueElement element;
        int wide = c.variable;
        unsigned short word = static_cast<unsigned short>(c.variable);
        unsigned char byte = static_cast<unsigned char>(c.variable);
        // Each kind gets storage of the width it reads and writes, so narrow bindings are checked
        // against variables that really have that width.
        void* variable = c.kind == kBindUInt16 ? static_cast<void*>(&word)
                         : c.kind == kBindUInt8 ? static_cast<void*>(&byte)
                                                : static_cast<void*>(&wide);
        // Fields are positional; the last is the buffer capacity used by string buffer bindings, 0
        // here.
        DataBinding binding = {L"x", c.kind, c.check, variable, c.onValue, c.offValue, 0};
        BindingToControl(binding, &element);
        EXPECT_EQ(c.shown, element.value);
        // Writing the member directly stands in for the user's edit without calling SetValue.
        element.value = c.controlValue;
        BindingFromControl(binding, &element);
        // The variable is read back at the kind's own width before comparing.
        const int stored = c.kind == kBindUInt16 ? word : c.kind == kBindUInt8 ? byte : wide;
        EXPECT_EQ(c.storedBack, stored);
    }
}

TEST(DataBinding, OwnedStrings) {
    ValueElement element;
    wchar_t* text = nullptr;
    DataBinding binding = {L"x", kBindOwnedString, 0, &text, 0, 0, 0};
    BindingToControl(binding, &element);
    EXPECT_EQ(0, element.setCount) << "a null string leaves the control alone";
    element.SetText(L"typed");
    // Reading back gives the variable its own string holding the control's text.
    BindingFromControl(binding, &element);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ(L"typed", text);
    element.SetText(L"other");
    // Writing to the control again shows the stored copy in place of what the control held.
    BindingToControl(binding, &element);
    EXPECT_EQ(L"typed", element.text);
    element.SetText(nullptr);
    // A control with no text sets the variable back to null.
    BindingFromControl(binding, &element);
    EXPECT_EQ(nullptr, text);
}

TEST(DataBinding, StringBufferCopiesWithinItsCapacity) {
    ValueElement element;
    wchar_t buffer[8];
    wcscpy(buffer, L"start");
    // Capacity 8 counts the terminator, so at most seven characters are kept.
    DataBinding binding = {L"x", kBindStringBuffer, 0, buffer, 0, 0, 8};
    BindingToControl(binding, &element);
    EXPECT_EQ(L"start", element.text);
    const struct {
        const wchar_t* typed;
        const wchar_t* stored;
    } cases[] = {{L"short", L"short"}, {L"exactly", L"exactly"}, {L"much longer than eight", L"much lo"},
                 {nullptr, L""}};
    // "exactly" has seven characters and fits with its terminator; the long text is cut to its
    // first seven; a null text stores an empty string.
    for (const auto& c : cases) {
        element.SetText(c.typed);
        BindingFromControl(binding, &element);
        EXPECT_STREQ(c.stored, buffer);
    }
    // A capacity of 0 leaves no room even for a terminator, so the buffer must stay as it was.
    DataBinding empty = {L"x", kBindStringBuffer, 0, buffer, 0, 0, 0};
    wcscpy(buffer, L"kept");
    element.SetText(L"anything");
    BindingFromControl(empty, &element);
    EXPECT_STREQ(L"kept", buffer) << "no capacity, nothing written";
}

TEST(DataBinding, NullVariableOrElementIsSkipped) {
    ValueElement element;
    // With no variable, neither direction touches the control; with no element, the variable keeps
    // its value.
    DataBinding binding = {L"x", kBindInt, 0, nullptr, 0, 0, 0};
    BindingToControl(binding, &element);
    BindingFromControl(binding, &element);
    EXPECT_EQ(0, element.setCount);
    int value = 3;
    binding.variable = &value;
    BindingToControl(binding, nullptr);
    BindingFromControl(binding, nullptr);
    EXPECT_EQ(3, value);
}

// Reads back what WriteDialogTemplate wrote.
struct ParsedTemplate {
    // Only the fields the test compares are kept; size is how many bytes the parse covered.
    DWORD style;
    short width, height;
    std::wstring className, caption, face;
    WORD pointSize;
    size_t size;
};

// Reads the extended dialog template layout: version 1 and signature 0xFFFF, style at offset 12,
// item count at 16, size at 22 and 24. The menu, class, caption and font strings then follow as
// null-terminated UTF-16.
ParsedTemplate Parse(const std::vector<BYTE>& bytes) {
    ParsedTemplate parsed = {};
    const BYTE* p = bytes.data();
    EXPECT_EQ(1, *reinterpret_cast<const WORD*>(p));
    EXPECT_EQ(0xFFFF, *reinterpret_cast<const WORD*>(p + 2));
    // Offset 12 follows the version, signature, help ID and extended style.
    parsed.style = *reinterpret_cast<const DWORD*>(p + 12);
    EXPECT_EQ(0, *reinterpret_cast<const WORD*>(p + 16));  // no items
    parsed.width = *reinterpret_cast<const short*>(p + 22);
    parsed.height = *reinterpret_cast<const short*>(p + 24);
    const wchar_t* text = reinterpret_cast<const wchar_t*>(p + 26);
    EXPECT_EQ(0, *text++);  // no menu
    // An empty class is written as one zero word, so a name is read only when the first character
    // is not zero.
    if (*text) {
        parsed.className = text;
        text += parsed.className.size();
    }
    // Skips the class name's terminator, or the lone zero word when there is no class.
    ++text;
    parsed.caption = text;
    text += parsed.caption.size() + 1;
    // DS_SHELLFONT includes DS_SETFONT, so three of the four cases carry a font block.
    if (parsed.style & DS_SETFONT) {
        parsed.pointSize = *reinterpret_cast<const WORD*>(text);
        text += 3;  // point size, weight, italic and character set
        parsed.face = text;
        text += parsed.face.size() + 1;
    }
    // Ends after the face name, or after the caption when there is no font; that is where the
    // written template should end.
    parsed.size = reinterpret_cast<const BYTE*>(text) - p;
    return parsed;
}

TEST(DialogTemplate, SizedByItsTexts) {
    const std::wstring longCaption(3000, L'L');  // far beyond any fixed block
    const struct {
        const wchar_t* caption;
        const wchar_t* className;
        const wchar_t* face;
        DWORD style;
    } cases[] = {
        {nullptr, nullptr, L"MS Shell Dlg", DS_SHELLFONT | WS_POPUP},
        {L"Einstellungen", nullptr, L"Tahoma", DS_SHELLFONT},
        {longCaption.c_str(), L"MyDialogClass", L"A face name of some length", DS_SETFONT},
        {L"no font", nullptr, nullptr, WS_POPUP},
    };
    for (const auto& c : cases) {
        DialogTemplateFields fields = {};
        fields.style = c.style;
        fields.width = 200;
        fields.height = 120;
        fields.caption = c.caption;
        fields.className = c.className;
        fields.pointSize = 8;
        fields.faceName = c.face;
        const size_t size = DialogTemplateSize(fields);
        // The 16 spare bytes are filled with 0xCC so any write past the computed size shows.
        std::vector<BYTE> bytes(size + 16, 0xCC);
        // One byte short must write nothing and return 0 rather than a cut-off template.
        EXPECT_EQ(0u, WriteDialogTemplate(fields, bytes.data(), size - 1)) << "too small a buffer is refused";
        ASSERT_EQ(size, WriteDialogTemplate(fields, bytes.data(), size));
        EXPECT_EQ(0xCC, bytes[size]) << "nothing written past the computed size";
        ParsedTemplate parsed = Parse(bytes);
        // The parse must end exactly at the computed size, so the size and the written layout
        // agree.
        EXPECT_EQ(size, parsed.size);
        EXPECT_EQ(c.style, parsed.style);
        EXPECT_EQ(200, parsed.width);
        EXPECT_EQ(120, parsed.height);
        EXPECT_EQ(c.caption ? c.caption : L"", parsed.caption);
        EXPECT_EQ(c.className ? c.className : L"", parsed.className);
        if (c.style & DS_SETFONT) {
            EXPECT_EQ(8, parsed.pointSize);
            EXPECT_EQ(c.face ? c.face : L"", parsed.face);
        }
    }
}

TEST(DialogGeometry, Placement) {
    // A work area of 1280 by 994; every expected position lies inside it.
    const RECT work = {0, 0, 1280, 994};
    const struct {
        const char* name;
        RECT parent;
        int width, height;
        bool centre;
        POINT expected;
    } cases[] = {
        {"at the parent's corner", {100, 200, 500, 400}, 300, 200, false, {100, 200}},
        {"moved left and up to fit", {1100, 900, 1200, 950}, 300, 200, false, {980, 794}},
        {"wider than the work area: left edge stays inside", {600, 10, 700, 50}, 1500, 100, false, {0, 10}},
        {"parent off the top-left", {-50, -80, 10, 10}, 300, 200, false, {0, 0}},
        {"centred", {0, 0, 0, 0}, 301, 201, true, {490, 397}},
    };
    // In the second case 1100 + 300 passes 1280 and 900 + 200 passes 994, giving 980 and 794. A
    // dialog wider than the area keeps its left edge at 0. Centring subtracts half the size,
    // truncated: 640 - 150 = 490 and 497 - 100 = 397.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        POINT at = DialogPosition(c.parent, work, c.width, c.height, c.centre);
        EXPECT_EQ(c.expected.x, at.x);
        EXPECT_EQ(c.expected.y, at.y);
    }
    const RECT secondMonitor = {1280, 0, 2560, 1024};
    // Centring uses the work area, not the parent: 1280 + 640 - 100 = 1820 and 512 - 50 = 462,
    // where the parent's centre would give 1250.
    POINT at = DialogPosition({1300, 10, 1400, 100}, secondMonitor, 200, 100, true);
    EXPECT_EQ(1820, at.x);
    EXPECT_EQ(462, at.y);
}

TEST(DialogGeometry, MinimumTrackSizeMovesTheDraggedEdge) {
    const struct {
        UINT edge;
        RECT proposed;
        RECT expected;
    } cases[] = {
        {WMSZ_LEFT, {150, 100, 200, 300}, {100, 100, 200, 300}},
        {WMSZ_RIGHT, {100, 100, 150, 300}, {100, 100, 200, 300}},
        {WMSZ_TOPLEFT, {150, 250, 200, 300}, {100, 200, 200, 300}},
        {WMSZ_BOTTOMRIGHT, {100, 100, 120, 130}, {100, 100, 200, 200}},
        {WMSZ_TOPRIGHT, {100, 250, 130, 300}, {100, 200, 200, 300}},
        {WMSZ_BOTTOMLEFT, {150, 100, 200, 120}, {100, 100, 200, 200}},
        {WMSZ_BOTTOM, {100, 100, 400, 500}, {100, 100, 400, 500}},  // larger: unchanged
    };
    // With a minimum of 100 by 100, only the dragged edges move. A left drag to width 50 puts left
    // at 200 - 100, a bottom-right drag from 20 by 30 puts right and bottom at 200, and the
    // opposite edges stay put.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        RECT rect = c.proposed;
        EnforceMinimumTrackSize(c.edge, 100, 100, &rect);
        EXPECT_EQ(c.expected.left, rect.left);
        EXPECT_EQ(c.expected.top, rect.top);
        EXPECT_EQ(c.expected.right, rect.right);
        EXPECT_EQ(c.expected.bottom, rect.bottom);
    }
}

// An element that counts its measures and, when it wraps, takes the height its text
// needs at the width it is given, as labels do.
class CountingElement : public CXUIElement {
public:
    // Starts at 10 by 10 with horizontal flex 1 and, given a parent, adds itself to that parent's
    // children.
    CountingElement(CXUIElement* parent, bool wraps = false) : CXUIElement(parent, nullptr), m_wraps(wraps) {
        m_minWidth = 10;
        m_minHeight = 10;
        m_hFlex = 1;  // as wide as the parent allows
        if (parent) parent->AddChild(this);
    }
    // Counts every measure, then lets the base class do the work.
    void Measure(SIZE* size) override {
        ++measures;
        CXUIElement::Measure(size);
    }
    void MeasureText(int width) override {
        // A wrapping element needs 6000 / width of height, 20 at a width of 300; a width of 0 or
        // less is taken as 1.
        if (m_wraps) m_minHeight = 6000 / (width > 0 ? width : 1);
    }
    void SetVertical() { m_orient = kVertical; }
    int measures = 0;

private:
    bool m_wraps;
};

TEST(Layout, EveryElementIsMeasuredOncePerPassNotOncePerLevelAbove) {
    CountingElement root(nullptr);
    std::vector<CountingElement*> chain;
    CXUIElement* parent = &root;
    // Builds a chain 200 deep with a leaf beside each level, so measuring each level again for
    // every ancestor would run the deepest box into the hundreds.
    for (int level = 0; level < 200; ++level) {
        auto* box = new CountingElement(parent);  // owned by its parent
        new CountingElement(box);                 // a leaf beside the next level
        chain.push_back(box);
        parent = box;
    }
    root.Arrange(0, 0, 400, 3000);
    // The root is measured at most once in the pass.
    EXPECT_LE(root.measures, 1);
    int most = 0;
    for (CountingElement* box : chain) most = std::max(most, box->measures);
    // One measure in the pass, and one more after its parent told it its width.
    EXPECT_LE(most, 2);

    // Resetting the deepest count shows that a second Arrange measures again, once or twice.
    chain.back()->measures = 0;
    root.Arrange(0, 0, 400, 3000);
    EXPECT_LE(chain.back()->measures, 2) << "a new pass measures again, once";
    EXPECT_GE(chain.back()->measures, 1);
}

TEST(Layout, AWrappedTextIsMeasuredAgainInTheSamePass) {
    CountingElement root(nullptr);
    // Stacks the children: a wrapping text directly under the root, then a box holding another
    // wrapping text.
    root.SetVertical();
    auto* text = new CountingElement(&root, true);
    auto* box = new CountingElement(&root);
    auto* inner = new CountingElement(box, true);
    // At width 300 both texts need 6000 / 300 = 20; a height kept from a narrower measure would be
    // larger.
    root.Arrange(0, 0, 300, 1000);
    EXPECT_EQ(20, text->GetRect().bottom - text->GetRect().top) << "6000 / 300";
    EXPECT_EQ(20, inner->GetRect().bottom - inner->GetRect().top);
    // The box starts where the text ends, so the stack used the text's height after the
    // re-measure.
    EXPECT_EQ(text->GetRect().bottom, box->GetRect().top);
}

TEST(RunResources, WhatARunKeptIsFreedLastFirstAndOnlyOnce) {
    xui::RunResources run;
    std::vector<int> order;
    // Actions and kept objects are released in the reverse of the order they were added.
    run.AtEnd([&order] { order.push_back(1); });
    // Keep takes ownership of the font and returns its handle for use during the run.
    const HFONT font = run.Keep(qln::UniqueFont(CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma")));
    run.AtEnd([&order, font] { order.push_back(GetObjectType(font) == OBJ_FONT ? 2 : -2); });
    ASSERT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(font));
    // Reverse order means the second action runs while the font still exists, and the first action
    // runs last.
    run.Release();
    EXPECT_EQ((std::vector<int>{2, 1}), order) << "the font was still there for the action kept after it";
    // After Release the handle no longer names a GDI object, so GetObjectType returns 0.
    EXPECT_EQ(0u, GetObjectType(font));
    EXPECT_TRUE(run.Empty());
    // A second Release finds nothing left and runs no action again.
    run.Release();
    EXPECT_EQ(2u, order.size());
}

}  // namespace
