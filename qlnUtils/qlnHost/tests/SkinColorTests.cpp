/*
 * Checks how skins read colours and paint fills. ParseColour is run against a table of hex, rgb(),
 * rgba(), named and bare-hex texts, including malformed ones. Tokenize is run against a table of
 * separators, kept characters, quotes and escapes. The pattern classes v_gradient, h_gradient and
 * solid_pattern, made by PatternFactory from element names, are read from XML nodes that
 * PatternNode builds. They are then painted over a PaintContext buffer and inspected pixel by
 * pixel. The pattern fixture wraps each test in COM set-up for the XML DOM.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "PaintContext.h"
#include "SkinColors.h"
#include "SkinTestSupport.h"
#include "XUIXml.h"

using namespace qlnhost;
using skintest::PixelAt;

namespace {

// expected is in 0xAARRGGBB form; for example, rgba(0,0,0,128) gives 0x80000000.
struct ColourCase {
    const wchar_t* text;
    SkinColour expected;
};

TEST(SkinColour, ReadsEveryFormAndFallsBackOnMalformedText) {
    // Some worked values from the table. "#abc" doubles each digit to AA, BB, CC. For "rgb(300,
    // -1, 7x)", 300 keeps its low 8 bits, 0x2C, -1 becomes 0xFF, and "7x" reads its leading 7. For
    // "1234567", the pairs 12, 34 and 56 are red, green and blue, and the lone 7 becomes alpha
    // 0x07. Anything unreadable falls back to opaque black.
    const ColourCase cases[] = {
        {nullptr, 0xFF000000},
        {L"#fff", 0xFFFFFFFF},
        {L"#abc", 0xFFAABBCC},
        {L"#1a2B3c", 0xFF1A2B3C},
        {L"#ffff", 0xFF000000},       // four digits are no form
        {L"#FF000080", 0xFF000000},   // nor are eight: "#" has no alpha
        {L"#", 0xFF000000},
        {L"#12", 0xFF000000},
        {L"#1x2y3z", 0xFF010203},     // a non-hex character ends a component
        {L"rgb(255, 0, 0)", 0xFFFF0000},
        {L"rgba(0,0,0,128)", 0x80000000},
        {L"rgb(1 2\t3)", 0xFF010203},
        {L"rgb(300, -1, 7x)", 0xFF2CFF07},  // low 8 bits, leading digits
        {L"rgb(\"1 2\" 3)", 0xFF010300},    // a quoted stretch is one value
        {L"rgb(10, 20", 0xFF0A1400},        // no closing bracket: to the end of the text
        {L"rgb(", 0xFF000000},
        {L"rgb)1(", 0xFF000000},            // brackets the wrong way round hold nothing
        {L"rgb", 0xFF000000},
        {L"transparent", 0x00000000},
        {L"AliceBlue", 0xFFF0F8FF},
        {L"aliceblue", 0xFFF0F8FF},
        {L"MediumPurple", 0xFF9370D8},
        {L"Darkorange", 0xFFFF8C00},
        {L"DarkGrey", 0xFFA9A9A9},
        {L"YellowGreen", 0xFF9ACD32},
        {L"FF000080", 0x80FF0000},          // bare hex with alpha
        {L"abcdef", 0xFFABCDEF},
        {L"1234567", 0x07123456},           // a seventh character starts the alpha pair
        {L"12", 0xFF120000},                // short bare hex stops at the end of the text
        {L"1", 0xFF010000},
        {L"", 0xFF000000},
    };
    for (const ColourCase& c : cases) {
        // The text is narrowed for the failure message, and a null text prints as "(null)".
        EXPECT_EQ(c.expected, ParseColour(c.text)) << std::hex << (c.text ? std::string(c.text, c.text + wcslen(c.text)) : "(null)");
    }
}

// Separators split the text and are dropped. Kept characters become tokens of their own. Quote
// characters open stretches in which separators do not split.
struct TokenCase {
    const wchar_t* text;
    const wchar_t* separators;
    const wchar_t* kept;
    const wchar_t* quotes;
    std::vector<std::wstring> expected;
};

TEST(SkinTokenize, SplitsQuotesBracketsAndEscapes) {
    const TokenCase cases[] = {
        {L"a, b,,c ", L", ", L"", L"\"", {L"a", L"b", L"c"}},
        {L"\"a b\" c", L" ", L"", L"\"", {L"a b", L"c"}},
        {L"f(a, b) c", L", ", L"", L"(", {L"f(a, b)", L"c"}},
        {L"[x y]{z w}", L" ", L"", L"[{", {L"[x y]{z w}"}},
        {L"a\\ b c\\", L" ", L"", L"\"", {L"a b", L"c"}},  // an escape at the end adds nothing
        {L"a\\\"b", L" ", L"", L"\"", {L"a\"b"}},
        {L"a+b++c", L" ", L"+", L"", {L"a", L"+", L"b", L"+", L"+", L"c"}},
        {L"\"open to the end", L" ", L"", L"\"", {L"open to the end"}},
        {L"\"\"", L" ", L"", L"\"", {}},
        {L"", L" ", L"", L"\"", {}},
    };
    for (const TokenCase& c : cases) {
        // Seeding the vector shows that Tokenize clears it before adding tokens.
        std::vector<std::wstring> tokens = {L"left over"};
        // A backslash is the escape character in every case. A "(" quote is closed by its matching
        // bracket, so "f(a, b)" stays one token.
        Tokenize(c.text, &tokens, c.separators, c.kept, c.quotes, L"\\");
        EXPECT_EQ(c.expected, tokens) << std::string(c.text, c.text + wcslen(c.text));
    }
    std::vector<std::wstring> tokens = {L"left over"};
    // A null text still clears the output.
    Tokenize(nullptr, &tokens, L" ", L"", L"", L"");
    EXPECT_TRUE(tokens.empty());
}

// The document element of the XML text.
xui::ComPtr<IXMLDOMNode> PatternNode(const std::wstring& xml) {
    xui::ComPtr<IXMLDOMDocument2> document;
    EXPECT_EQ(S_OK, xui::CreateDomDocument(&document));
    EXPECT_TRUE(xui::LoadDocumentText(document.Get(), xml.c_str()));
    xui::ComPtr<IXMLDOMElement> root;
    document->get_documentElement(root.GetAddressOf());
    xui::ComPtr<IXMLDOMNode> node;
    // Queries the element for its IXMLDOMNode interface.
    if (root) root.As(&node);
    return node;
}

class SkinPatternTest : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // Paints the pattern made for the whole buffer over it.
    void Paint(const color_pattern& pattern, int width, int height) {
        ASSERT_TRUE(context.BeginOnSize(width, height));
        cairo_pattern_t* source = pattern.create(0, 0, width, height);
        ASSERT_NE(nullptr, source);
        cairo_set_source(context.Cairo(), source);
        cairo_paint(context.Cairo());
        cairo_pattern_destroy(source);
    }

    PaintContext context;
};

TEST_F(SkinPatternTest, FactoryKnowsThreeNamesInAnyCase) {
    // Names match in any case, and an unknown or null name yields null.
    EXPECT_NE(nullptr, dynamic_cast<v_gradient*>(PatternFactory(L"v-gradient").get()));
    EXPECT_NE(nullptr, dynamic_cast<h_gradient*>(PatternFactory(L"H-Gradient").get()));
    EXPECT_NE(nullptr, dynamic_cast<solid_pattern*>(PatternFactory(L"SOLID").get()));
    EXPECT_EQ(nullptr, PatternFactory(L"radial"));
    EXPECT_EQ(nullptr, PatternFactory(nullptr));
}

TEST_F(SkinPatternTest, StopsComeFromColourElementsWithAValueInDocumentOrder) {
    // Only elements named "color", in any case, that carry a value attribute become stops. The
    // "colour" spelling, the comment, the valueless color and <other> are skipped.
    auto node = PatternNode(
        L"<v-gradient><!-- first --><colour value='#fff'/><color location='100' value='#fff'/>"
        L"<color location='50'/><COLOR location='0' value='red'/><other value='blue'/>"
        L"<color location='x' value='#000'/></v-gradient>");
    v_gradient gradient;
    gradient.read(node.Get());
    ASSERT_EQ(3u, gradient.stops().size());
    EXPECT_EQ(100, gradient.stops()[0].location);  // not sorted
    EXPECT_EQ(0xFFFFFFFFu, gradient.stops()[0].colour);
    EXPECT_EQ(0, gradient.stops()[1].location);
    EXPECT_EQ(0xFFFF0000u, gradient.stops()[1].colour);
    EXPECT_EQ(0, gradient.stops()[2].location);  // an unconvertible location is 0
}

TEST_F(SkinPatternTest, GradientsRunAlongTheirAxisAndSolidsTakeTheFirstStop) {
    const std::wstring stops = L"<color location='0' value='#f00'/><color location='100' value='#00f'/>";
    auto vertical = PatternFactory(L"v-gradient");
    vertical->read(PatternNode(L"<v-gradient>" + stops + L"</v-gradient>").Get());
    auto red = [](DWORD p) { return RedOf(p); };
    auto blue = [](DWORD p) { return BlueOf(p); };
    Paint(*vertical, 4, 100);
    // The stops at 0 and 100 span the height: red at the top row, blue at the bottom row, and each
    // row is one colour across.
    EXPECT_GT(red(PixelAt(context, 3, 0)), 0xF0);                // red at the top
    EXPECT_EQ(PixelAt(context, 0, 0), PixelAt(context, 3, 0));   // the same across
    EXPECT_GT(blue(PixelAt(context, 0, 99)), 0xF0);              // blue at the bottom

    auto horizontal = PatternFactory(L"h-gradient");
    horizontal->read(PatternNode(L"<h-gradient>" + stops + L"</h-gradient>").Get());
    Paint(*horizontal, 100, 4);
    EXPECT_GT(red(PixelAt(context, 0, 3)), 0xF0);
    EXPECT_EQ(PixelAt(context, 50, 0), PixelAt(context, 50, 3));
    EXPECT_GT(blue(PixelAt(context, 99, 0)), 0xF0);

    auto solid = PatternFactory(L"solid");
    solid->read(PatternNode(L"<solid><color location='70' value='rgba(0, 255, 0, 255)'/>"
                            L"<color value='#f00'/></solid>").Get());
    Paint(*solid, 2, 2);
    // A solid takes its first stop's colour and ignores that stop's location and every later stop.
    EXPECT_EQ(0xFF00FF00u, PixelAt(context, 1, 1));

    solid_pattern empty;
    Paint(empty, 2, 2);
    // A solid with no stops still creates a pattern, and it paints fully transparent zero.
    EXPECT_EQ(0u, PixelAt(context, 0, 0));
}

TEST_F(SkinPatternTest, StopsAreBoundedAndAPatternIsBuiltOncePerRectangle) {
    // 100,000 stops: the first ones are kept, in order, and the rest never cost a paint.
    std::wstring xml = L"<h-gradient>";
    // Locations cycle through 0 to 100, and colours alternate black for even i and white for odd
    // i.
    for (int i = 0; i < 100000; ++i)
        xml += L"<color location='" + std::to_wstring(i % 101) + L"' value='" + (i % 2 ? L"#fff" : L"#000") + L"'/>";
    xml += L"</h-gradient>";
    h_gradient gradient;
    gradient.read(PatternNode(xml).Get());
    // Reading stops at kMaxColourStops. The last kept stop's location, i % 101, equals its index.
    ASSERT_EQ(kMaxColourStops, gradient.stops().size());
    EXPECT_EQ(int(kMaxColourStops - 1), gradient.stops().back().location);
    // Index 1 is odd, so that stop is white.
    EXPECT_EQ(0xFFFFFFFFu, gradient.stops()[1].colour);
    Paint(gradient, 64, 1);
    EXPECT_EQ(0xFFu, PixelAt(context, 32, 0) >> 24);

    // Painting again over the same rectangle builds nothing; another rectangle builds anew.
    const std::wstring stops = L"<color location='0' value='#f00'/><color location='100' value='#00f'/>";
    for (const wchar_t* name : {L"v-gradient", L"h-gradient", L"solid"}) {
        auto pattern = PatternFactory(name);
        pattern->read(PatternNode(std::wstring(L"<") + name + L">" + stops + L"</" + name + L">").Get());
        EXPECT_EQ(0, pattern->builds()) << name;
        // Three paints over the same 8 x 8 rectangle build the cairo pattern only once.
        for (int i = 0; i < 3; ++i) Paint(*pattern, 8, 8);
        EXPECT_EQ(1, pattern->builds()) << name;
        const DWORD corner = PixelAt(context, 7, 7);
        Paint(*pattern, 8, 4);
        // A different rectangle makes it build again.
        EXPECT_EQ(2, pattern->builds()) << name;
        Paint(*pattern, 8, 8);
        // Back at 8 x 8, the corner matches the first 8 x 8 paint, so the 8 x 4 pattern is not
        // reused.
        EXPECT_EQ(corner, PixelAt(context, 7, 7)) << name;  // the rectangle's own pattern again
    }
}

}  // namespace
