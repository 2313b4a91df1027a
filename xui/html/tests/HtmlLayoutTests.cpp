// Placing items on the fixed-metrics canvas (6 pixels a character, 12 a line):
// lines, alignment, justify, floats, tables, lists, preformatted text, painting,
// and hostile documents that must end with bounded sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FixedCanvas.h"
#include "HtmlRenderer.h"

namespace {

class Layout : public testing::Test {
protected:
    HtmlItems& Lay(const std::wstring& text, int right = 300) {
        m_renderer.Load(text.c_str(), L"Tahoma", kTestHeight, 0, L"/");
        HtmlRenderer::ResetLayout(m_renderer.Items());
        m_renderer.Layout(RECT{0, 0, right, 100000}, m_renderer.Items());
        return m_renderer.Items();
    }
    // The first item (depth first) whose text is `text`.
    static const HtmlItem* Find(const HtmlItems& items, const wchar_t* text) {
        for (const auto& item : items) {
            if (item->text == text) return item.get();
            if (const HtmlItem* found = Find(item->children, text)) return found;
        }
        return nullptr;
    }
    const HtmlItem& At(const wchar_t* text) {
        const HtmlItem* item = Find(m_renderer.Items(), text);
        if (!item) {
            ADD_FAILURE() << "no item";
            static HtmlItem none;
            return none;
        }
        return *item;
    }
    std::vector<const HtmlItem*> Boxes() {
        std::vector<const HtmlItem*> boxes;
        for (const auto& item : m_renderer.Items())
            if (item->kind == HtmlItem::kBox) boxes.push_back(item.get());
        return boxes;
    }
    RECT Extent(const std::wstring& text, RECT rect) {
        m_renderer.Load(text.c_str(), L"Tahoma", kTestHeight, 0, L"/");
        m_renderer.MeasureExtent(&rect);
        return rect;
    }

    FixedCanvas m_canvas;
    NullProgress m_progress;
    HtmlRenderer m_renderer{&m_progress, &m_canvas};
};

std::wstring Repeat(const std::wstring& text, int count) {
    std::wstring out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

TEST_F(Layout, WordsWrapBeforeTheRightEdgeAndOverWideWordsStandAlone) {
    // 24-pixel words and 6-pixel spaces from x = 10, laid out in 308 pixels.
    std::wstring text;
    for (int i = 0; i < 12; ++i) text += L"w" + std::to_wstring(i + 10) + L"a ";
    RECT extent = Extent(text, RECT{10, 10, 320, 10});
    EXPECT_EQ(10 + 9 * 30, At(L"w19a").x);
    EXPECT_EQ(10, At(L"w19a").y);
    EXPECT_EQ(10, At(L"w20a").x) << "10 + 300 + 24 passes 318";
    EXPECT_EQ(22, At(L"w20a").y);
    EXPECT_EQ(RECT({10, 10, 10 + 9 * 30 + 24, 34}).right, extent.right);
    EXPECT_EQ(34, extent.bottom);

    extent = Extent(L"short " + std::wstring(60, L'x') + L" after", RECT{10, 10, 320, 10});
    EXPECT_EQ(10, At(std::wstring(60, L'x').c_str()).x);
    EXPECT_EQ(22, At(std::wstring(60, L'x').c_str()).y);
    EXPECT_EQ(34, At(L"after").y);
    EXPECT_EQ(10 + 360, extent.right) << "the word makes the extent wider than 310";
}

TEST_F(Layout, AlignmentShiftsTheLineWithoutItsTrailingSpace) {
    Lay(L"<center>ab cd</center>", 100);
    EXPECT_EQ((100 - 30) / 2, At(L"ab").x);
    EXPECT_EQ((100 - 30) / 2 + 18, At(L"cd").x);
    Lay(L"<p align=right>ab cd</p>", 100);
    EXPECT_EQ(100 - 30, At(L"ab").x);
    // Items sit on the line's bottom.
    Lay(L"<font size=+6>big</font> small", 300);
    EXPECT_EQ(0, At(L"big").y);
    EXPECT_EQ(6, At(L"small").y);
}

TEST_F(Layout, JustifySpreadsTheFreePixelsOverTheWordsFromTheThirdItem) {
    Lay(L"<p align=justify>aaaa bbbb cccc dddd</p>", 100);
    // 84 pixels of text and spaces, 16 free for the two words after the first space.
    EXPECT_EQ(0, At(L"aaaa").x);
    EXPECT_EQ(30 + 8, At(L"bbbb").x);
    EXPECT_EQ(60 + 16, At(L"cccc").x);
    EXPECT_EQ(0, At(L"dddd").x) << "the last line, ended by a break, is not justified";
    EXPECT_EQ(12, At(L"dddd").y);
    // One word per line: nothing to spread, and the layout ends.
    Lay(L"<p align=justify>" + std::wstring(40, L'x') + L" " + std::wstring(40, L'y') + L"</p>", 100);
    EXPECT_EQ(0, At(std::wstring(40, L'y').c_str()).x);
}

TEST_F(Layout, PreformattedTextNeverWraps) {
    Lay(L"<pre>aaaa bbbb cccc</pre>", 30);
    EXPECT_EQ(0, At(L"aaaa").y);
    EXPECT_EQ(0, At(L"cccc").y);
    EXPECT_EQ(60, At(L"cccc").x);
    EXPECT_EQ(L"Courier New", At(L"cccc").face);
}

TEST_F(Layout, BorderedTableWithPaddingAndSpacing) {
    Lay(L"<table border=1><tr><td>ab<td>cdef</table>after", 300);
    // Padding 4 + 1 for the border, spacing 4; columns only grow to their widest content.
    const auto boxes = Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(RECT({5, 5, 27, 27}).left, boxes[0]->x);
    EXPECT_EQ(5, boxes[0]->y);
    EXPECT_EQ(22, boxes[0]->width);
    EXPECT_EQ(22, boxes[0]->height);
    EXPECT_EQ(31, boxes[1]->x);
    EXPECT_EQ(34, boxes[1]->width);
    EXPECT_EQ(10, At(L"ab").x);
    EXPECT_EQ(10, At(L"ab").y);
    const HtmlItem& frame = *m_renderer.Items()[0];
    EXPECT_EQ(70, frame.width);
    EXPECT_EQ(32, frame.height);
    EXPECT_EQ(32, At(L"after").y);
}

TEST_F(Layout, TableWidths) {
    struct Case {
        const wchar_t* text;
        int right;
        std::vector<int> cellWidths;  // padding and spacing 0
    } cases[] = {
        // 50% of a rectangle whose right coordinate is 320 aims at 160.
        {L"<table width=50% cellpadding=0 cellspacing=0><tr><td>ab<td>cdef</table>", 320, {74, 86}},
        {L"<table width=100 cellpadding=0 cellspacing=0><tr><td width=30>ab<td>cd</table>", 300, {30, 70}},
        // Width-given columns shrink to fit a smaller table, never below their content.
        {L"<table width=50 cellpadding=0 cellspacing=0><tr><td width=40>ab<td width=40>cd</table>", 300, {25, 25}},
        {L"<table width=20 cellpadding=0 cellspacing=0><tr><td width=40>abcd<td width=40>cd</table>", 300,
         {24, 12}},
        // Spans spread what they need over the columns they cover.
        {L"<table cellpadding=0 cellspacing=0><tr><td>aa<td>bb<tr><td colspan=2>cccccccccc</table>", 300,
         {30, 30, 60}},
        {L"<table cellpadding=0 cellspacing=0><tr><td width=10>a<td width=10>b<tr><td colspan=2>cccccccc</table>",
         300, {10, 10, 20}},
        // Centred and right-aligned content needs no more than its own width.
        {L"<table cellpadding=0 cellspacing=0><tr><th>ab<td align=right>cd<td><center>ef</center>"
         L"<table align=center><tr><td>g</table></table>", 300, {16, 12, 22}},
        // A "nowrap" cell keeps its words on one line; with a "width" it wraps inside it.
        {L"<table width=40 cellpadding=0 cellspacing=0><tr><td nowrap>aa bb cc</table>", 300, {48}},
        {L"<table cellpadding=0 cellspacing=0><tr><td nowrap width=20>aa bb cc</table>", 300, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        Lay(c.text, c.right);
        std::vector<int> widths;
        for (const HtmlItem* box : Boxes()) widths.push_back(box->width);
        EXPECT_EQ(c.cellWidths, widths);
    }
    Lay(L"<table cellpadding=0 cellspacing=0><tr><td nowrap width=20>aa bb cc</table>", 300);
    EXPECT_EQ(24, At(L"cc").y);
    Lay(L"<table cellpadding=0 cellspacing=0><tr><td nowrap>aa bb cc</table>", 20);
    EXPECT_EQ(0, At(L"cc").y);
}

TEST_F(Layout, RowHeightsSpansAndVerticalAlignment) {
    Lay(L"<table height=100 cellpadding=0 cellspacing=0><tr><td height=20>a<td rowspan=2 valign=bottom>r"
        L"<tr><td>b<td>c</table>");
    // Row 0 is fixed at 20; the loose row takes the rest of the table's height.
    EXPECT_EQ(0, At(L"a").y);
    EXPECT_EQ(20, At(L"b").y);
    const auto boxes = Boxes();
    ASSERT_EQ(4u, boxes.size());
    EXPECT_EQ(80, boxes[2]->height);
    EXPECT_EQ(100, boxes[1]->height) << "the spanning cell covers both rows";
    EXPECT_EQ(100 - 12, At(L"r").y) << "bottom alignment";
    EXPECT_EQ(boxes[1]->x + boxes[1]->width, At(L"c").x) << "the spanned column is skipped below";
    // Rows that are all fixed under a taller table, and an empty table with a height.
    Lay(L"<table height=500 cellpadding=0 cellspacing=0><tr><td height=5>a</table>x");
    EXPECT_EQ(12, Boxes()[0]->height);
    Lay(L"<table height=500></table>x");
    EXPECT_LT(At(L"x").y, 100);
}

TEST_F(Layout, ListsPutBulletsBesideTheirItems) {
    Lay(L"<ul><li>one<li>two</ul><ol><li>x</ol>");
    const auto boxes = Boxes();
    ASSERT_EQ(6u, boxes.size());
    EXPECT_EQ(L"Wingdings", boxes[0]->children[0]->face);
    // Bullet " l " (18 pixels) plus its two paddings, then the content's padding.
    EXPECT_EQ(22 + 2, At(L"one").x);
    EXPECT_EQ(2, At(L"one").y);
    EXPECT_EQ(16 + 2, At(L"two").y);
    EXPECT_EQ(boxes[5]->x + 2, At(L"x").x);
    EXPECT_EQ(54 + 4, boxes[5]->x) << "\"   1.    \" is 9 characters";
}

TEST_F(Layout, FloatsNarrowTheLinesBesideThem) {
    Lay(L"<table align=left cellpadding=0 cellspacing=0><tr><td>ffff<br>ffff</table>aa bb cc<br>dd<br>ee", 60);
    EXPECT_EQ(24, At(L"aa").x);
    EXPECT_EQ(0, At(L"aa").y);
    EXPECT_EQ(24, At(L"cc").x) << "wraps inside the narrowed rectangle";
    EXPECT_EQ(12, At(L"cc").y);
    EXPECT_EQ(0, At(L"dd").x) << "the float ended at its bottom";
    Lay(L"<table align=right cellpadding=0 cellspacing=0><tr><td>ffff<br>ffff</table>aa<br clear=all>bb", 60);
    EXPECT_EQ(36, Boxes()[0]->x);
    EXPECT_EQ(0, At(L"aa").x);
    EXPECT_EQ(24, At(L"bb").y) << "clear moves below the float";
    // A float with no room beside the earlier ones goes below them.
    Lay(L"<table align=left cellpadding=0 cellspacing=0><tr><td>ffff</table>"
        L"<table align=left cellpadding=0 cellspacing=0><tr><td>ggggggg</table>x", 60);
    EXPECT_EQ(12, Boxes()[1]->y);
    EXPECT_EQ(0, Boxes()[1]->x);
    EXPECT_EQ(42, At(L"x").x);
    Lay(L"<table align=left cellpadding=0 cellspacing=0><tr><td>ffff</table>" + std::wstring(8, L'w'), 60);
    EXPECT_EQ(0, At(std::wstring(8, L'w').c_str()).x) << "too wide beside the float: the float ends";
    EXPECT_EQ(12, At(std::wstring(8, L'w').c_str()).y);
}

TEST_F(Layout, PaintingDrawsTextFramesRulesAndBackgrounds) {
    Lay(L"<body bgcolor=#000010>ab<hr>cd <a href=x>ln</a> <table border=1 bgcolor=#000020><td>t</table>", 100);
    m_renderer.SetHoveredLink(0);
    m_renderer.Paint(m_canvas, RECT{0, 0, 100, 200}, 0, 0);
    const auto has = [&](const std::wstring& call) {
        return std::find(m_canvas.calls.begin(), m_canvas.calls.end(), call) != m_canvas.calls.end();
    };
    const std::wstring grey = L" c" + std::to_wstring(RGB(128, 128, 128));
    const std::wstring white = L" c" + std::to_wstring(RGB(255, 255, 255));
    EXPECT_TRUE(has(L"fill 0,0,100,200 c" + std::to_wstring(RGB(0, 0, 0x10)))) << "document background";
    EXPECT_TRUE(has(L"text ab 0,0 h-12 c0"));
    // The rule: 2 pixels across the whole width in the line after "ab", sunken.
    const HtmlItem& rule = *m_renderer.Items()[2];
    ASSERT_TRUE(rule.IsRule());
    EXPECT_EQ(100, rule.width);
    const std::wstring y = std::to_wstring(rule.y), y1 = std::to_wstring(rule.y + 1);
    EXPECT_TRUE(has(L"line 0," + y + L"-100," + y + grey));
    EXPECT_TRUE(has(L"line 0," + y1 + L"-100," + y1 + white));
    EXPECT_TRUE(has(L"line 99," + y + L"-99," + std::to_wstring(rule.y + 2) + white));
    EXPECT_GT(rule.y, 0);
    EXPECT_LT(rule.y, At(L"cd").y);
    // The hovered link is red and underlined.
    const HtmlItem& link = At(L"ln");
    EXPECT_TRUE(has(L"text ln " + std::to_wstring(link.x) + L"," + std::to_wstring(link.y) + L" h-12 c" +
                    std::to_wstring(RGB(255, 0, 0)) + L" u"));
    // A bordered table: raised outer frame (white top-left), sunken cells (grey top-left).
    const HtmlItem* frame = nullptr;
    for (const auto& item : m_renderer.Items())
        if (item->table && item->kind == HtmlItem::kBreak && item->width) frame = item.get();
    ASSERT_NE(nullptr, frame);
    const HtmlItem& cell = *Boxes()[0];
    EXPECT_TRUE(has(L"fill " + std::to_wstring(frame->x) + L"," + std::to_wstring(frame->y) + L"," +
                    std::to_wstring(frame->x + frame->width) + L"," + std::to_wstring(frame->y + frame->height) +
                    L" c" + std::to_wstring(RGB(0, 0, 0x20))));
    EXPECT_TRUE(has(L"line " + std::to_wstring(frame->x) + L"," + std::to_wstring(frame->y) + L"-" +
                    std::to_wstring(frame->x + frame->width) + L"," + std::to_wstring(frame->y) + white));
    EXPECT_TRUE(has(L"line " + std::to_wstring(cell.x) + L"," + std::to_wstring(cell.y) + L"-" +
                    std::to_wstring(cell.x + cell.width) + L"," + std::to_wstring(cell.y) + grey));
    // Items outside the clip rectangle are not painted.
    m_canvas.calls.clear();
    m_renderer.PaintItems(m_canvas, RECT{0, 500, 100, 600}, m_renderer.Items(), 0, 0);
    EXPECT_TRUE(m_canvas.calls.empty());
}

TEST_F(Layout, HostileDocumentsEndWithBoundedSizes) {
    const std::wstring cases[] = {
        Repeat(L"<ul><li>x", 10000),
        Repeat(L"<table><tr><td>", 20) + L"deep" + Repeat(L"</table>", 20),
        L"<table width=2000000000 height=2000000000><tr><td width=2000000000 height=2000000000>x</table>",
        L"<table border=100000 cellpadding=100000 cellspacing=100000><tr><td>x</table>",
        L"<table><tr>" + Repeat(L"<td colspan=1000>c", 1000) + L"</table>",
        std::wstring(1 << 20, L'w'),
        L"<table height=1000></table><table height=100><tr></tr></table>",
        L"<p align=justify>" + Repeat(L"&#1; ", 1000),
        Repeat(L"<div align=right><div align=left>", 5000),
        Repeat(L"<table align=left><tr><td>f</table>", 20000) + Repeat(L"word ", 500),
        L"<pre>" + Repeat(L" \t", 200000),
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::Message() << "case of " << text.size() << " characters");
        RECT extent = Extent(text, RECT{10, 10, 320, 10});
        EXPECT_LE(extent.right, 10 + (1 << 20) * 6 + 10);
        EXPECT_LE(extent.bottom, 100000000);
        EXPECT_GE(extent.right, 10);
        m_renderer.Paint(m_canvas, RECT{0, 0, 330, 2000}, 0, 0);
        m_canvas.calls.clear();
    }
}

}  // namespace
