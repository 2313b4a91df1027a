/*
 * Parses the colour text of skin files into 0xAARRGGBB values and turns colour stops into cairo
 * patterns. ParseColour picks a parser from the text's start: "#" goes to ParseHash, "rgb" to
 * ParseRgb (which splits the bracket's contents with Tokenize), a name in kNamedColours is parsed
 * again from its value, and anything else is read as bare hex. color_pattern::read gathers stops
 * from a node's "color" children; create caches what the subclass's build makes for one rectangle
 * and hands out extra references. PatternFactory chooses the subclass by name.
 */
#include "SkinColors.h"

#include <cairo.h>

#include <cwchar>
#include <cwctype>

#include "XUIXml.h"

namespace qlnhost {

namespace {

struct NamedColour {
    const wchar_t* name;
    const wchar_t* value;
};

// Searched in order; the names compare without case.
const NamedColour kNamedColours[] = {
    {L"transparent", L"rgba(0, 0, 0, 0)"},
    {L"AliceBlue", L"#F0F8FF"},
    {L"AntiqueWhite", L"#FAEBD7"},
    {L"Aqua", L"#00FFFF"},
    {L"Aquamarine", L"#7FFFD4"},
    {L"Azure", L"#F0FFFF"},
    {L"Beige", L"#F5F5DC"},
    {L"Bisque", L"#FFE4C4"},
    {L"Black", L"#000000"},
    {L"BlanchedAlmond", L"#FFEBCD"},
    {L"Blue", L"#0000FF"},
    {L"BlueViolet", L"#8A2BE2"},
    {L"Brown", L"#A52A2A"},
    {L"BurlyWood", L"#DEB887"},
    {L"CadetBlue", L"#5F9EA0"},
    {L"Chartreuse", L"#7FFF00"},
    {L"Chocolate", L"#D2691E"},
    {L"Coral", L"#FF7F50"},
    {L"CornflowerBlue", L"#6495ED"},
    {L"Cornsilk", L"#FFF8DC"},
    {L"Crimson", L"#DC143C"},
    {L"Cyan", L"#00FFFF"},
    {L"DarkBlue", L"#00008B"},
    {L"DarkCyan", L"#008B8B"},
    {L"DarkGoldenRod", L"#B8860B"},
    {L"DarkGray", L"#A9A9A9"},
    {L"DarkGrey", L"#A9A9A9"},
    {L"DarkGreen", L"#006400"},
    {L"DarkKhaki", L"#BDB76B"},
    {L"DarkMagenta", L"#8B008B"},
    {L"DarkOliveGreen", L"#556B2F"},
    {L"Darkorange", L"#FF8C00"},
    {L"DarkOrchid", L"#9932CC"},
    {L"DarkRed", L"#8B0000"},
    {L"DarkSalmon", L"#E9967A"},
    {L"DarkSeaGreen", L"#8FBC8F"},
    {L"DarkSlateBlue", L"#483D8B"},
    {L"DarkSlateGray", L"#2F4F4F"},
    {L"DarkSlateGrey", L"#2F4F4F"},
    {L"DarkTurquoise", L"#00CED1"},
    {L"DarkViolet", L"#9400D3"},
    {L"DeepPink", L"#FF1493"},
    {L"DeepSkyBlue", L"#00BFFF"},
    {L"DimGray", L"#696969"},
    {L"DimGrey", L"#696969"},
    {L"DodgerBlue", L"#1E90FF"},
    {L"FireBrick", L"#B22222"},
    {L"FloralWhite", L"#FFFAF0"},
    {L"ForestGreen", L"#228B22"},
    {L"Fuchsia", L"#FF00FF"},
    {L"Gainsboro", L"#DCDCDC"},
    {L"GhostWhite", L"#F8F8FF"},
    {L"Gold", L"#FFD700"},
    {L"GoldenRod", L"#DAA520"},
    {L"Gray", L"#808080"},
    {L"Grey", L"#808080"},
    {L"Green", L"#008000"},
    {L"GreenYellow", L"#ADFF2F"},
    {L"HoneyDew", L"#F0FFF0"},
    {L"HotPink", L"#FF69B4"},
    {L"IndianRed", L"#CD5C5C"},
    {L"Indigo", L"#4B0082"},
    {L"Ivory", L"#FFFFF0"},
    {L"Khaki", L"#F0E68C"},
    {L"Lavender", L"#E6E6FA"},
    {L"LavenderBlush", L"#FFF0F5"},
    {L"LawnGreen", L"#7CFC00"},
    {L"LemonChiffon", L"#FFFACD"},
    {L"LightBlue", L"#ADD8E6"},
    {L"LightCoral", L"#F08080"},
    {L"LightCyan", L"#E0FFFF"},
    {L"LightGoldenRodYellow", L"#FAFAD2"},
    {L"LightGray", L"#D3D3D3"},
    {L"LightGrey", L"#D3D3D3"},
    {L"LightGreen", L"#90EE90"},
    {L"LightPink", L"#FFB6C1"},
    {L"LightSalmon", L"#FFA07A"},
    {L"LightSeaGreen", L"#20B2AA"},
    {L"LightSkyBlue", L"#87CEFA"},
    {L"LightSlateGray", L"#778899"},
    {L"LightSlateGrey", L"#778899"},
    {L"LightSteelBlue", L"#B0C4DE"},
    {L"LightYellow", L"#FFFFE0"},
    {L"Lime", L"#00FF00"},
    {L"LimeGreen", L"#32CD32"},
    {L"Linen", L"#FAF0E6"},
    {L"Magenta", L"#FF00FF"},
    {L"Maroon", L"#800000"},
    {L"MediumAquaMarine", L"#66CDAA"},
    {L"MediumBlue", L"#0000CD"},
    {L"MediumOrchid", L"#BA55D3"},
    {L"MediumPurple", L"#9370D8"},
    {L"MediumSeaGreen", L"#3CB371"},
    {L"MediumSlateBlue", L"#7B68EE"},
    {L"MediumSpringGreen", L"#00FA9A"},
    {L"MediumTurquoise", L"#48D1CC"},
    {L"MediumVioletRed", L"#C71585"},
    {L"MidnightBlue", L"#191970"},
    {L"MintCream", L"#F5FFFA"},
    {L"MistyRose", L"#FFE4E1"},
    {L"Moccasin", L"#FFE4B5"},
    {L"NavajoWhite", L"#FFDEAD"},
    {L"Navy", L"#000080"},
    {L"OldLace", L"#FDF5E6"},
    {L"Olive", L"#808000"},
    {L"OliveDrab", L"#6B8E23"},
    {L"Orange", L"#FFA500"},
    {L"OrangeRed", L"#FF4500"},
    {L"Orchid", L"#DA70D6"},
    {L"PaleGoldenRod", L"#EEE8AA"},
    {L"PaleGreen", L"#98FB98"},
    {L"PaleTurquoise", L"#AFEEEE"},
    {L"PaleVioletRed", L"#DB7093"},
    {L"PapayaWhip", L"#FFEFD5"},
    {L"PeachPuff", L"#FFDAB9"},
    {L"Peru", L"#CD853F"},
    {L"Pink", L"#FFC0CB"},
    {L"Plum", L"#DDA0DD"},
    {L"PowderBlue", L"#B0E0E6"},
    {L"Purple", L"#800080"},
    {L"Red", L"#FF0000"},
    {L"RosyBrown", L"#BC8F8F"},
    {L"RoyalBlue", L"#4169E1"},
    {L"SaddleBrown", L"#8B4513"},
    {L"Salmon", L"#FA8072"},
    {L"SandyBrown", L"#F4A460"},
    {L"SeaGreen", L"#2E8B57"},
    {L"SeaShell", L"#FFF5EE"},
    {L"Sienna", L"#A0522D"},
    {L"Silver", L"#C0C0C0"},
    {L"SkyBlue", L"#87CEEB"},
    {L"SlateBlue", L"#6A5ACD"},
    {L"SlateGray", L"#708090"},
    {L"SlateGrey", L"#708090"},
    {L"Snow", L"#FFFAFA"},
    {L"SpringGreen", L"#00FF7F"},
    {L"SteelBlue", L"#4682B4"},
    {L"Tan", L"#D2B48C"},
    {L"Teal", L"#008080"},
    {L"Thistle", L"#D8BFD8"},
    {L"Tomato", L"#FF6347"},
    {L"Turquoise", L"#40E0D0"},
    {L"Violet", L"#EE82EE"},
    {L"Wheat", L"#F5DEB3"},
    {L"White", L"#FFFFFF"},
    {L"WhiteSmoke", L"#F5F5F5"},
    {L"Yellow", L"#FFFF00"},
    {L"YellowGreen", L"#9ACD32"},
};

// The -1 for a non-hex character is what makes HexValue stop there.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Base-16 value of up to `count` characters from text[0]; a non-hex character or the end
// of the text ends the number.
BYTE HexValue(const wchar_t* text, size_t count) {
    // Every caller passes count 2, so the value stays within a byte: "7f" gives 7*16+15 = 127,
    // while "7g" stops at the g and gives 7.
    unsigned value = 0;
    for (size_t i = 0; i < count && text[i]; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) break;
        value = value * 16 + unsigned(digit);
    }
    return BYTE(value);
}

// The low 8 bits of the token's leading decimal number (optional sign); 0 without digits.
BYTE DecimalByte(const std::wstring& token) {
    // Example: "300" gives 44 (300 mod 256) and "-1" gives 255, because 0u - 1 wraps and only the
    // low byte survives.
    size_t i = 0;
    while (i < token.size() && iswspace(token[i])) ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == L'-' || token[i] == L'+')) negative = token[i++] == L'-';
    unsigned value = 0;  // modulo 256 is all that is kept, so overflow cannot matter
    // Masking after each digit keeps value below 256, so value*10+9 cannot overflow and the result
    // still equals the full number modulo 256.
    for (; i < token.size() && token[i] >= L'0' && token[i] <= L'9'; ++i) value = (value * 10 + (token[i] - L'0')) & 0xFF;
    return BYTE(negative ? (0u - value) : value);
}

SkinColour ParseRgb(const wchar_t* text) {
    // Only what lies between the first "(" and the last ")" after it; a missing or
    // misplaced bracket leaves nothing (or the rest of the text) rather than a negative span.
    const wchar_t* open = wcschr(text, L'(');
    std::wstring inner;
    if (open) {
        const wchar_t* start = open + 1;
        const wchar_t* close = wcsrchr(start, L')');
        inner.assign(start, close ? close : start + wcslen(start));
    }
    std::vector<std::wstring> tokens;
    // Tokens split on commas, spaces and tabs; a double quote groups and a backslash escapes, and
    // there are no kept separators.
    Tokenize(inner.c_str(), &tokens, L", \t", L"", L"\"", L"\\");
    // Missing channels keep these defaults, so "rgb(255)" is opaque red and "rgb(1,2,3)" is opaque
    // because alpha stays 255.
    BYTE channel[4] = {0, 0, 0, 255};
    // Tokens past the fourth are ignored.
    for (size_t i = 0; i < tokens.size() && i < 4; ++i) channel[i] = DecimalByte(tokens[i]);
    return MakeSkinColour(channel[0], channel[1], channel[2], channel[3]);
}

SkinColour ParseHash(const wchar_t* digits) {
    const size_t count = wcslen(digits);
    // Each digit of the short form is doubled: "#abc" reads as "aa", "bb", "cc".
    if (count == 3) {
        const wchar_t red[] = {digits[0], digits[0], 0}, green[] = {digits[1], digits[1], 0},
                      blue[] = {digits[2], digits[2], 0};
        return MakeSkinColour(HexValue(red, 2), HexValue(green, 2), HexValue(blue, 2));
    }
    if (count == 6) return MakeSkinColour(HexValue(digits, 2), HexValue(digits + 2, 2), HexValue(digits + 4, 2));
    // Any other length, such as "#abcd" or a bare "#", is opaque black; the "#" forms never carry
    // alpha.
    return MakeSkinColour(0, 0, 0);
}

// Pairs past the end of a short text count as absent digits.
SkinColour ParseBareHex(const wchar_t* text) {
    const size_t length = wcslen(text);
    // A pair starting past the end is 0, and one starting on the last character reads a single
    // digit: "ff8" gives red 0xff, green 8, blue 0.
    auto pair = [&](size_t at) { return at < length ? HexValue(text + at, 2) : BYTE(0); };
    // Alpha needs at least seven characters: "ff000080" gives alpha 0x80, while "ff0000" stays
    // opaque.
    const BYTE alpha = length >= 7 ? pair(6) : 255;
    return MakeSkinColour(pair(0), pair(2), pair(4), alpha);
}

double Channel(BYTE value) { return value / 255.0; }

cairo_pattern_t* LinearWithStops(double x0, double y0, double x1, double y1, const std::vector<ColourStop>& stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const ColourStop& stop : stops) {
        // A location in percent becomes cairo's offset along the gradient, so 50 becomes 0.5.
        cairo_pattern_add_color_stop_rgba(pattern, stop.location / 100.0, Channel(RedOf(stop.colour)),
                                          Channel(GreenOf(stop.colour)), Channel(BlueOf(stop.colour)),
                                          Channel(AlphaOf(stop.colour)));
    }
    // Cairo reports failure through the pattern's status rather than a null return, so a failed
    // pattern is destroyed here and callers see null instead.
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    return pattern;
}

}  // namespace

SkinColour ParseColour(const wchar_t* text) {
    if (!text) return MakeSkinColour(0, 0, 0);
    if (text[0] == L'#') return ParseHash(text + 1);
    // This test is case-sensitive, so "RGB(...)" is not taken as rgb and falls through to the
    // names and then bare hex.
    if (wcsncmp(text, L"rgb", 3) == 0) return ParseRgb(text);
    for (const NamedColour& named : kNamedColours) {
        // The named value is parsed again; every value starts with "#" or "rgba", so this
        // recursion never goes more than one level deep.
        if (_wcsicmp(named.name, text) == 0) return ParseColour(named.value);
    }
    return ParseBareHex(text);
}

void Tokenize(const wchar_t* text, std::vector<std::wstring>* tokens, const wchar_t* separators,
              const wchar_t* keptSeparators, const wchar_t* quotes, const wchar_t* escapes) {
    if (!tokens) return;
    tokens->clear();
    if (!text) return;
    // Checking c rules out the terminator, which wcschr would otherwise find in any set, and a
    // null set matches nothing, so any of the four sets may be null.
    auto in = [](const wchar_t* set, wchar_t c) { return set && c && wcschr(set, c) != nullptr; };
    std::wstring token;
    auto flush = [&]() {
        if (!token.empty()) tokens->push_back(token);
        token.clear();
    };
    wchar_t closing = 0;  // the end of the open quoted stretch, 0 outside one
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t c = *p;
        if (in(escapes, c)) {
            // The escaped character is taken literally even when it is a separator or a quote; an
            // escape at the very end is dropped.
            if (p[1]) token += *++p;
            continue;
        }
        // Brackets do not nest: the first partner closes the stretch. Example: "f(a, b) c" with
        // "(" among the quotes and " ," as separators gives "f(a, b)" and "c".
        if (closing) {
            if (c == closing) {
                if (c == L')' || c == L']' || c == L'}') token += c;
                closing = 0;
            } else {
                token += c;
            }
            continue;
        }
        // An opening quote does not flush, so quoted text joins its neighbours: a"b c"d gives the
        // single token ab cd.
        if (in(quotes, c)) {
            if (c == L'(' || c == L'[' || c == L'{') {
                closing = c == L'(' ? L')' : c == L'[' ? L']' : L'}';
                token += c;
            } else {
                closing = c;
            }
            continue;
        }
        if (in(separators, c)) {
            flush();
            continue;
        }
        if (in(keptSeparators, c)) {
            // Example: "a+b" with "+" kept gives "a", "+", "b".
            flush();
            tokens->push_back(std::wstring(1, c));
            continue;
        }
        token += c;
    }
    // An unclosed quote is not an error: the rest of the text stays in the last token.
    flush();
}

color_pattern::~color_pattern() {
    // Only the cache's own reference is dropped; references handed out by create live on with
    // their holders.
    if (m_built) cairo_pattern_destroy(m_built);
}

void color_pattern::read(IXMLDOMNode* node) {
    m_stops.clear();
    // New stops make the cached pattern stale, so it goes before reading.
    if (m_built) cairo_pattern_destroy(m_built);
    m_built = nullptr;
    xui::ComPtr<IXMLDOMNode> child = xui::SelectNode(node, L"color");
    while (child && m_stops.size() < kMaxColourStops) {
        xui::OwnedText name = xui::NodeName(child.Get());
        // Siblings can be other elements, comments or text, so each one's name is checked again.
        if (name && _wcsicmp(name.get(), L"color") == 0) {
            xui::OwnedText value = xui::AttributeText(child.Get(), L"value");
            // A child without "value" adds no stop; a missing "location" means 0.
            if (value) m_stops.push_back({xui::AttributeInt(child.Get(), L"location", 0), ParseColour(value.get())});
        }
        xui::ComPtr<IXMLDOMNode> next;
        // At the last sibling MSXML returns S_FALSE rather than an error, which also ends the
        // walk.
        if (child->get_nextSibling(next.GetAddressOf()) != S_OK) break;
        child = next;
    }
}

cairo_pattern_t* color_pattern::create(int x0, int y0, int x1, int y1) const {
    const RECT wanted = {x0, y0, x1, y1};
    // Any change of a coordinate rebuilds the pattern and counts in m_builds. A failed build
    // leaves m_built null, so it is tried again on the next call.
    if (!m_built || !EqualRect(&wanted, &m_builtFor)) {
        if (m_built) cairo_pattern_destroy(m_built);
        m_built = build(x0, y0, x1, y1);
        m_builtFor = wanted;
        ++m_builds;
    }
    // The cache keeps its own reference; the caller gets one more and must destroy it.
    return m_built ? cairo_pattern_reference(m_built) : nullptr;
}

cairo_pattern_t* v_gradient::build(int x0, int y0, int, int y1) const {
    // Cairo paints every line perpendicular to the axis in the same colour, so a vertical axis
    // through x0 is enough and x1 is not needed.
    return LinearWithStops(x0, y0, x0, y1, m_stops);
}

cairo_pattern_t* h_gradient::build(int x0, int y0, int x1, int) const {
    return LinearWithStops(x0, y0, x1, y0, m_stops);
}

// The result does not depend on the rectangle, yet create still builds again whenever the
// rectangle changes.
cairo_pattern_t* solid_pattern::build(int, int, int, int) const {
    if (m_stops.empty()) return cairo_pattern_create_rgba(0, 0, 0, 0);
    const SkinColour c = m_stops.front().colour;
    return cairo_pattern_create_rgba(Channel(RedOf(c)), Channel(GreenOf(c)), Channel(BlueOf(c)), Channel(AlphaOf(c)));
}

std::unique_ptr<color_pattern> PatternFactory(const wchar_t* name) {
    if (!name) return nullptr;
    if (_wcsicmp(name, L"v-gradient") == 0) return std::make_unique<v_gradient>();
    if (_wcsicmp(name, L"h-gradient") == 0) return std::make_unique<h_gradient>();
    if (_wcsicmp(name, L"solid") == 0) return std::make_unique<solid_pattern>();
    return nullptr;
}

}  // namespace qlnhost
