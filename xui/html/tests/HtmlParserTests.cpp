// Turning texts into items: the tag set, whitespace, entities, colours, attributes,
// and constructs left open or nested without end.
#include <gtest/gtest.h>

#include <string>

#include "FixedCanvas.h"
#include "HtmlNames.h"
#include "HtmlRenderer.h"

namespace {

// Keeps printable ASCII (32 to 126) and turns every other character into '?', so expected and
// actual texts can go into gtest messages. Both sides of a comparison pass through it, so two
// different non-ASCII characters compare equal here.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    return out;
}

// Items as a compact text: words as they are, "_" a space item, "|" a break, "-" a rule,
// "[...]" a box with its children.
std::wstring Describe(const HtmlItems& items) {
    // Items are joined by single spaces, and boxes recurse. For example, a box holding the word
    // "one", a space item and the word "two" becomes "[one _ two]". Box is checked first, then
    // rule, break and space, and any other item shows its text.
    std::wstring out;
    for (const auto& item : items) {
        if (!out.empty()) out += L' ';
        if (item->kind == HtmlItem::kBox) out += L"[" + Describe(item->children) + L"]";
        else if (item->IsRule()) out += L"-";
        else if (item->kind == HtmlItem::kBreak) out += L"|";
        else if (item->IsSpace()) out += L"_";
        else out += item->text;
    }
    return out;
}

// Each test parses through one renderer that draws on a FixedCanvas and reports to a NullProgress.
// Every Load replaces the items the previous Load built.
class Parser : public testing::Test {
protected:
    // Every parse starts from the same base: face Tahoma, height kTestHeight and text colour
    // RGB(1, 2, 3). Unstyled words are later checked against those values. The file name decides
    // how the text is read, and a ".TXT" name turns on the plain-text mode.
    const HtmlItems& Load(const std::wstring& text, const wchar_t* file = L"/") {
        m_renderer.Load(text.c_str(), L"Tahoma", kTestHeight, RGB(1, 2, 3), file);
        return m_renderer.Items();
    }
    // Searches only the top-level items, never the children of boxes, and returns the first word
    // whose text matches. On a miss it records a failure and returns a shared default item, so the
    // test goes on without a null reference.
    const HtmlItem& Word(const wchar_t* text) {
        for (const auto& item : m_renderer.Items())
            if (item->text == text) return *item;
        ADD_FAILURE() << "no word " << Narrow(text);
        static HtmlItem none;
        return none;
    }

    // Declared before m_renderer so that both objects exist before the renderer gets their
    // addresses, and are destroyed only after it.
    FixedCanvas m_canvas;
    NullProgress m_progress;
    HtmlRenderer m_renderer{&m_progress, &m_canvas};
};

TEST_F(Parser, TextBecomesWordsSpacesAndBreaks) {
    // Each case pairs a source with its Describe form. "a < b > c" gives "a _ c" because "< b >"
    // is taken as a tag and dropped. "<br/>" with the slash attached is an unknown tag and
    // vanishes, while "<br />" makes a space and a break. The second group feeds constructs that
    // are never closed and expects the text before them to stay.
    struct Case {
        const wchar_t* text;
        const wchar_t* items;
    } cases[] = {
        {L"a < b > c", L"a _ c"},
        {L"one  two", L"one _ two"},
        {L"<pre>one  two</pre>", L"| [one _ _ two] |"},
        {L"left<br/>right", L"leftright"},
        {L"left<br />right", L"left _ | right"},
        {L"\r\n  lead and trail \t", L"lead _ and _ trail _"},
        {L"a<p>b", L"a _ | _ | b"},
        {L"<p>a", L"| a"},
        {L"a<div>b</div>c", L"a _ | b _ | c"},
        {L"a<hr>b", L"a _ - _ | b"},
        {L"x<unknown attr='1'>y", L"xy"},
        {L"<b>bold</b> <i>it</i>", L"bold _ it"},
        {L"<h1>Title</h1>text", L"| Title _ | text"},
        {L"a<script>b</script>c <style>d</style>e<!-- f --> g", L"ac _ e _ g"},
        {L"<body bgcolor=red>x", L"x"},
        {L"<blockquote>q</blockquote>", L"| [q] |"},
        {L"<table><tr><td>a<td>b</table>", L"| [a] [b] | |"},
        {L"<ul><li>one<li>two</ul>", L"| [ l ] [one] | [ l ] [two] |"},
        {L"<ol><li>x<li>y</ol>", L"| [   1.    ] [x] | [   2.    ] [y] |"},
        {L"<ol><li><ol><li>x<li>y</ol></ol>", L"| [   1.    ] [| [   a.    ] [x] | [   b.    ] [y] |] |"},
        {L"<ul><li><ul><li>in</ul></ul>", L"| [ l ] [| [ m ] [in] |] |"},
        // Left open: every construct stops at the end of the text.
        {L"a<script>b", L"a"},
        {L"a<!-- b", L"a"},
        {L"a<style", L"a"},
        {L"a<b", L"a"},
        {L"a<unknown", L"a"},
        {L"a<font face='x", L"a"},
        {L"a<title", L"a"},
        {L"a&", L"a&"},
        {L"a&#65", L"aA"},
        {L"<table><tr><td>open", L"| [open] | |"},
        {L"<ul><li>open", L"| [ l ] [open] |"},
    };
    // Each case loads its text afresh. The source goes into the failure message so a failing case
    // can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(c.items), Narrow(Describe(Load(c.text)))) << Narrow(c.text);
    }
}

// Markup still acts in a .TXT file: "<b>" makes "c" bold. The two spaces and the newline's own
// space give three "_", and the newline also gives a break.
TEST_F(Parser, PlainTextFilesArePreformattedInCourier) {
    const HtmlItems& items = Load(L"a  <b>\nc", L"notes.TXT");
    EXPECT_EQ("a _ _ _ | c", Narrow(Describe(items)));
    EXPECT_TRUE(items.back()->bold);
    EXPECT_EQ(L"Courier New", items[0]->face);
    EXPECT_TRUE(items[0]->pre);
}

// Tabs pad to the next multiple of five columns. "ab" ends at column 2, so the first tab adds 3
// spaces and reaches 5. "c" ends at 6, so the next tab adds 4 and reaches 10, and the second tab
// adds 5 and reaches 15. "\r\n" and "\n" each give one space and one break.
TEST_F(Parser, PreformattedTabsReachTheNextFifthCharacter) {
    EXPECT_EQ("| [ab _ _ _ c _ _ _ _ _ _ _ _ _ d] |", Narrow(Describe(Load(L"<pre>ab\tc\t\td</pre>"))));
    EXPECT_EQ("| [a _ | b _ | c] |", Narrow(Describe(Load(L"<pre>a\r\nb\nc</pre>"))));
}

TEST_F(Parser, StylesReachTheWords) {
    // One document holds every style, so each word can be checked with Word() alone.
    Load(L"<b>b</b> <i>i</i> <u>u</u> <strike>s</strike> <a href='x'>link</a> <center>mid</center> "
         L"<font color=#102030 face='Arial, Helvetica'>f</font> n");
    EXPECT_TRUE(Word(L"b").bold);
    EXPECT_TRUE(Word(L"i").italic);
    EXPECT_EQ(HtmlItem::kBottom, Word(L"u").frame);
    EXPECT_EQ(HtmlItem::kStrike, Word(L"s").frame);
    EXPECT_EQ(1, Word(L"s").frameWidth);
    EXPECT_EQ(HtmlItem::kBottom, Word(L"link").frame);
    // A link word is underlined and blue, and it carries index 0, the first entry in the link
    // list. Words outside a link keep -1.
    EXPECT_EQ(RGB(0, 0, 255), Word(L"link").textColor);
    EXPECT_EQ(0, Word(L"link").link);
    // Centre alignment is 2, right is 1 (see AlignedBlocksAreNestedRuns) and the default is 0.
    EXPECT_EQ(2, Word(L"mid").align);
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), Word(L"f").textColor);
    // Only the first family of the comma list "Arial, Helvetica" is kept.
    EXPECT_EQ(L"Arial", Word(L"f").face);
    // Once the font element closes, face, colour, alignment and link all return to the base
    // values.
    EXPECT_EQ(L"Tahoma", Word(L"n").face);
    EXPECT_EQ(RGB(1, 2, 3), Word(L"n").textColor);
    EXPECT_EQ(0, Word(L"n").align);
    EXPECT_EQ(-1, Word(L"n").link);
    // Headings make their words bold, and the text after them is not bold.
    Load(L"<h1>head</h1> <h3>sub</h3> body");
    EXPECT_TRUE(Word(L"head").bold);
    EXPECT_TRUE(Word(L"sub").bold);
    EXPECT_FALSE(Word(L"body").bold);
}

TEST_F(Parser, FontSizesChangeTheMagnitudeAndAreBounded) {
    struct Case {
        const wchar_t* tag;
        int height;
    } cases[] = {
        {L"<font size=+2>", -14}, {L"<font size=-2>", -10}, {L"<font size=3>", 20}, {L"<font size=0>", -12},
        {L"<font size=-50>", -1}, {L"<font size=+99999999999>", -HtmlRenderer::kMaxFontHeight},
        {L"<font size=99999>", HtmlRenderer::kMaxFontHeight}, {L"<big>", -16}, {L"<small>", -8},
        {L"<h1>", -24}, {L"<h2>", -18}, {L"<h3>", -16}, {L"<sub>", -8},
        {L"<big><big><big><big><big><big><big><big><big><big><big><big><big><big><big><big><big><big><big>",
         -HtmlRenderer::kMaxFontHeight},
    };
    // The word "w" follows the tag directly, so it is the only word and Word() finds it.
    for (const Case& c : cases) {
        Load(std::wstring(c.tag) + L"w");
        EXPECT_EQ(c.height, Word(L"w").fontHeight) << Narrow(c.tag);
    }
    // Header cells are larger than the base font, never smaller.
    const HtmlItems& items = Load(L"<table><tr><th>h</th></tr></table>");
    // items[1] is the header cell's box; items[0] is the table's frame (see
    // TitleBackgroundAndTableSettings). The cell's word is 16 against the base 12, and the cell is
    // centred (align 2).
    ASSERT_EQ(HtmlItem::kBox, items[1]->kind);
    EXPECT_EQ(-16, items[1]->children[0]->fontHeight);
    EXPECT_EQ(2, items[1]->align);
    // Superscript is measured at the full height and drawn at two thirds.
    Load(L"<sup>s</sup>");
    EXPECT_EQ(-12, Word(L"s").fontHeight);
    // fontHeight keeps the full base of -12, and height is the measured magnitude 12. The sup flag
    // is what makes the drawing smaller.
    EXPECT_EQ(12, Word(L"s").height);
    EXPECT_TRUE(Word(L"s").sup);
}

TEST_F(Parser, EntitiesAreDecodedOnceAndNeverYieldNul) {
    struct Case {
        const wchar_t* text;
        // Each decoding is applied once, so "&amp;lt;" stays "&lt;". Names match by case, so
        // "&AMP;" is left alone. A number needs no ';', and "&#65x;y" gives "Ay". Zero, an empty
        // number, a surrogate (55296), anything above 1114111 and numbers that overflow all give
        // U+FFFD, never NUL. 128512 lies above the 16-bit range and becomes a surrogate pair.
        // &mdash; becomes a plain "-".
        std::wstring decoded;
    } cases[] = {
        {L"&amp;lt;", L"&lt;"},
        {L"&AMP;", L"&AMP;"},
        {L"&#65;", L"A"},
        {L"&#65", L"A"},
        {L"&#65x;y", L"Ay"},
        {L"&#0;", L"\xFFFD"},
        {L"&#;", L"\xFFFD"},
        {L"&#55296;", L"\xFFFD"},
        {L"&#1114112;", L"\xFFFD"},
        {L"&#99999999999999999999;", L"\xFFFD"},
        {L"&#128512;", L"\xD83D\xDE00"},
        {L"&nbsp;&copy;&yuml;&euro;&trade;&mdash;", L"\xA0\xA9\xFF\x20AC\x2122-"},
        {L"&", L"&"},
        {L"&nosuch;", L"&nosuch;"},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        HtmlRenderer::DecodeEntities(text);
        EXPECT_EQ(c.decoded, text) << Narrow(c.text);
        // The same on the items a document builds: one word holding the decoded text.
        const HtmlItems& items = Load(c.text);
        ASSERT_EQ(1u, items.size()) << Narrow(c.text);
        EXPECT_EQ(c.decoded, items[0]->text) << Narrow(c.text);
    }
}

TEST_F(Parser, ColoursByNameOrDigits) {
    // The name table is checked as a whole by its size. The cases then probe single names in any
    // case.
    EXPECT_EQ(140, html::NamedColorCount());
    struct Case {
        const wchar_t* text;
        COLORREF color;
    } cases[] = {
        {L"red", RGB(255, 0, 0)}, {L"ALICEBLUE", RGB(0xF0, 0xF8, 0xFF)}, {L"Gray", RGB(0x7F, 0x7F, 0x7F)},
        {L"BlanchedAlmond", RGB(0xFF, 0xFF, 0xCD)}, {L"YellowGreen", RGB(0x8B, 0xCD, 0x32)},
        {L"#0A0B0C", RGB(10, 11, 12)}, {L"0a0b0c", RGB(10, 11, 12)}, {L"#fff", RGB(0xFF, 0xF0, 0)},
        {L"#", RGB(0, 0, 0)}, {L"", RGB(0, 0, 0)}, {L"#12", RGB(0x12, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color, HtmlRenderer::ParseColor(c.text)) << Narrow(c.text);
        // The same value goes through a single-quoted font colour attribute, so the attribute path
        // must agree with ParseColor.
        Load(L"<font color='" + std::wstring(c.text) + L"'>w");
        EXPECT_EQ(c.color, Word(L"w").textColor) << Narrow(c.text);
    }
}

TEST_F(Parser, AttributesQuotedUnquotedAndCutOff) {
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;
    // Values may be unquoted, double-quoted or single-quoted, and a space may follow '='. A bare
    // name such as nowrap yields an empty value. The tag name itself is never a row.
    EXPECT_EQ((Rows{{L"a", L"1"}, {L"b", L"two words"}, {L"c", L"x"}, {L"nowrap", L""}}),
              HtmlRenderer::ParseAttributes(L"<td a=1  b=\"two words\" c= 'x' nowrap>"));
    // A quote that is never closed drops that attribute but keeps the ones read before it.
    EXPECT_EQ((Rows{{L"a", L"1"}}), HtmlRenderer::ParseAttributes(L"<td a=1 b='open"));
    EXPECT_EQ(Rows{}, HtmlRenderer::ParseAttributes(L"<td>"));
}

TEST_F(Parser, LinksShareTargetsIgnoringCase) {
    // Link targets are compared without case, so "Help.htm" and "HELP.HTM" share index 0 and the
    // list holds only two entries.
    Load(L"<a href='Help.htm'>one</a> <a href='other'>two</a> <a href='HELP.HTM'>three</a>");
    EXPECT_EQ(0, Word(L"one").link);
    EXPECT_EQ(1, Word(L"two").link);
    EXPECT_EQ(0, Word(L"three").link);
    EXPECT_EQ(2u, m_renderer.Links().size());
    // Fixed buffers: a face and a link target are cut to their bounds.
    Load(L"<a href='" + std::wstring(100000, L'h') + L"'><font face='" + std::wstring(5000, L'f') + L"'>w");
    EXPECT_EQ(static_cast<size_t>(HtmlRenderer::kMaxLink), m_renderer.Links()[0].size());
    EXPECT_EQ(static_cast<size_t>(HtmlRenderer::kMaxFace), Word(L"w").face.size());
}

TEST_F(Parser, TitleBackgroundAndTableSettings) {
    Load(L"<title> The &amp; title </title><body bgcolor=#010203>"
         L"<table border=2 bordercolor=blue cellpadding=3 cellspacing=1 width=50% height=99999 bgcolor=red>"
         L"<tr bgcolor=lime align=right><td colspan=5000 rowspan=0 valign=bottom width=80>c</td></tr></table>");
    // The title is decoded and trimmed of its surrounding spaces, then handed to the progress
    // object, not made into items.
    EXPECT_EQ(L"The & title", m_progress.title);
    // "#010203" is read as RGB(1, 2, 3), the same value as the base text colour.
    EXPECT_EQ(RGB(1, 2, 3), m_renderer.Background());
    const HtmlItems& items = m_renderer.Items();
    ASSERT_GE(items.size(), 2u);
    const HtmlItem& frame = *items[0];
    EXPECT_EQ(2, frame.frameWidth);
    EXPECT_EQ(RGB(0, 0, 255), frame.frameColor);
    EXPECT_EQ(RGB(255, 0, 0), frame.background);
    // A percentage width is kept as its negative, so 50% becomes -50. A height of 99999 is cut to
    // kMaxSize.
    EXPECT_EQ(-50, frame.tableWidth);
    EXPECT_EQ(HtmlRenderer::kMaxSize, frame.tableHeight);
    const HtmlItem& cell = *items[1];
    EXPECT_EQ(4, cell.padding) << "padding plus one for the border";
    EXPECT_EQ(1, cell.spacing);
    // colspan 5000 is cut to kMaxSpan, and rowspan 0 is raised to 1. valign=bottom and the row's
    // align=right both come out as 1, and the row's bgcolor reaches the cell.
    EXPECT_EQ(HtmlRenderer::kMaxSpan, cell.colSpan);
    EXPECT_EQ(1, cell.rowSpan);
    EXPECT_EQ(1, cell.valign);
    EXPECT_EQ(1, cell.align);
    EXPECT_EQ(80, cell.widthWanted);
    EXPECT_EQ(RGB(0, 255, 0), cell.background);
    // With a border the cell looks sunken and the frame raised. Each check loads the table again,
    // because each Load replaces the items.
    EXPECT_EQ(kHtmlSunken, Load(L"<table border=1><td>x</table>")[1]->frameColor);
    EXPECT_EQ(kHtmlRaised, Load(L"<table border=1><td>x</table>")[0]->frameColor);
    // Default padding 4, plus 1 for the border, gives 5.
    EXPECT_EQ(5, Load(L"<table border=1><td>x</table>")[1]->padding) << "default padding 4, spacing 4";
}

TEST_F(Parser, AlignedBlocksAreNestedRuns) {
    // Only the top-level words are looked up. "r", "b", "c", "e" and "f" are all top-level words
    // here.
    const HtmlItems& items = Load(L"a<p align=right>r</p>b<div align=center>c<div>d</div>e</div>f");
    EXPECT_EQ(1, Word(L"r").align);
    EXPECT_EQ(0, Word(L"b").align);
    EXPECT_EQ(2, Word(L"c").align);
    // The inner div has no align, so "d" and "e" keep the outer div's centring. Closing the outer
    // div brings "f" back to 0.
    EXPECT_EQ(2, Word(L"e").align);
    EXPECT_EQ(0, Word(L"f").align);
    EXPECT_FALSE(items.empty());
}

TEST_F(Parser, HostileNestingIsCut) {
    std::wstring deep;
    // 10000 list levels are opened and none is ever closed.
    for (int i = 0; i < 10000; ++i) deep += L"<ul><li>x";
    Load(deep);
    int depth = 0;
    const HtmlItems* level = &m_renderer.Items();
    while (true) {
        const HtmlItems* next = nullptr;
        for (const auto& item : *level)
            if (item->kind == HtmlItem::kBox && !item->children.empty() && item->column == 1) next = &item->children;
        if (!next) break;
        level = next;
        ++depth;
    }
    EXPECT_EQ(HtmlRenderer::kMaxDepth, depth);
    // Items beyond the document's bound are dropped.
    std::wstring words;
    for (int i = 0; i < 150000; ++i) words += L"w ";
    // The canvas counter is reset so that it counts only the measuring done by the next Load.
    m_canvas.measured = 0;
    // "w " repeated 150000 times would give 300000 items, a word and a space each time.
    Load(words);
    EXPECT_EQ(HtmlRenderer::kMaxItems, m_renderer.Items().size());
    // Items past the bound are never measured either, so the canvas counted exactly kMaxItems.
    EXPECT_EQ(HtmlRenderer::kMaxItems, static_cast<size_t>(m_canvas.measured)) << "nothing measured past it";
    std::wstring aligned;
    // 10000 alternating aligned divs that are never closed. The only check is that parsing ends
    // with items built.
    for (int i = 0; i < 10000; ++i) aligned += i % 2 ? L"<div align=left>x" : L"<div align=right>y";
    Load(aligned);
    EXPECT_FALSE(m_renderer.Items().empty());
}

// Counts the boxes themselves as well as every item below them. A box with two word children
// counts 3.
size_t CountItems(const HtmlItems& items) {
    size_t count = items.size();
    for (const auto& item : items) count += CountItems(item->children);
    return count;
}

TEST_F(Parser, ABoxThatReachesTheBoundKeepsWhatWasRead) {
    std::wstring words;
    for (int i = 0; i < 150000; ++i) words += L"w ";
    const struct Case {
        const wchar_t* open;
        const wchar_t* close;
    } cases[] = {
        {L"<pre>", L"</pre>"},
        {L"<blockquote>", L"</blockquote>"},
        {L"<table><tr><td>", L"</table>"},
        {L"<ul><li>", L"</ul>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.open));
        // "before", then the block, then 300000 word and space items, then the closing tag and
        // "after". The total over all levels must land exactly on kMaxItems.
        const HtmlItems& items = Load(L"before " + std::wstring(c.open) + words + c.close + L" after");
        EXPECT_EQ(HtmlRenderer::kMaxItems, CountItems(items));
        // The box that holds the words, the last one at the top level.
        const HtmlItem* box = nullptr;
        for (const auto& item : items)
            if (item->kind == HtmlItem::kBox) box = item.get();
        ASSERT_NE(nullptr, box) << "the block is kept";
        ASSERT_FALSE(box->children.empty());
        // The words box holds nearly all of the budget. The other top-level items and the block's
        // own wrapper items take only a few places.
        EXPECT_GT(box->children.size(), HtmlRenderer::kMaxItems - 10);
        EXPECT_EQ(L"w", box->children.front()->text);
        EXPECT_EQ(L"before", items.front()->text);
    }
}

}  // namespace
