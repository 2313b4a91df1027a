// The named colours and character entities a document may use.
#include "HtmlNames.h"

#include <cwchar>

namespace {

// One named colour: the name is compared without regard to case, and the value is turned into a
// COLORREF on lookup.
struct NamedColor {
    const wchar_t* name;
    unsigned rgb;  // 0xRRGGBB
};

// Values of the HTML and CSS standards, except BlanchedAlmond, Gray and YellowGreen,
// which documents written for this renderer expect as they are here.
const NamedColor kColors[] = {
    {L"AliceBlue", 0xF0F8FF}, {L"AntiqueWhite", 0xFAEBD7}, {L"Aqua", 0x00FFFF}, {L"Aquamarine", 0x7FFFD4},
    {L"Azure", 0xF0FFFF}, {L"Beige", 0xF5F5DC}, {L"Bisque", 0xFFE4C4}, {L"Black", 0x000000},
    {L"BlanchedAlmond", 0xFFFFCD}, {L"Blue", 0x0000FF}, {L"BlueViolet", 0x8A2BE2}, {L"Brown", 0xA52A2A},
    {L"Burlywood", 0xDEB887}, {L"CadetBlue", 0x5F9EA0}, {L"Chartreuse", 0x7FFF00}, {L"Chocolate", 0xD2691E},
    {L"Coral", 0xFF7F50}, {L"CornflowerBlue", 0x6495ED}, {L"Cornsilk", 0xFFF8DC}, {L"Crimson", 0xDC143C},
    {L"Cyan", 0x00FFFF}, {L"DarkBlue", 0x00008B}, {L"DarkCyan", 0x008B8B}, {L"DarkGoldenRod", 0xB8860B},
    {L"DarkGray", 0xA9A9A9}, {L"DarkGreen", 0x006400}, {L"DarkKhaki", 0xBDB76B}, {L"DarkMagenta", 0x8B008B},
    {L"DarkOliveGreen", 0x556B2F}, {L"DarkOrange", 0xFF8C00}, {L"DarkOrchid", 0x9932CC}, {L"DarkRed", 0x8B0000},
    {L"DarkSalmon", 0xE9967A}, {L"DarkSeaGreen", 0x8FBC8F}, {L"DarkSlateBlue", 0x483D8B},
    {L"DarkSlateGray", 0x2F4F4F}, {L"DarkTurquoise", 0x00CED1}, {L"DarkViolet", 0x9400D3},
    {L"DeepPink", 0xFF1493}, {L"DeepSkyBlue", 0x00BFFF}, {L"DimGray", 0x696969}, {L"DodgerBlue", 0x1E90FF},
    {L"FireBrick", 0xB22222}, {L"FloralWhite", 0xFFFAF0}, {L"ForestGreen", 0x228B22}, {L"Fuchsia", 0xFF00FF},
    {L"Gainsboro", 0xDCDCDC}, {L"GhostWhite", 0xF8F8FF}, {L"Gold", 0xFFD700}, {L"GoldenRod", 0xDAA520},
    {L"Gray", 0x7F7F7F}, {L"Green", 0x008000}, {L"GreenYellow", 0xADFF2F}, {L"HoneyDew", 0xF0FFF0},
    {L"HotPink", 0xFF69B4}, {L"IndianRed", 0xCD5C5C}, {L"Indigo", 0x4B0082}, {L"Ivory", 0xFFFFF0},
    {L"Khaki", 0xF0E68C}, {L"Lavender", 0xE6E6FA}, {L"LavenderBlush", 0xFFF0F5}, {L"Lawngreen", 0x7CFC00},
    {L"LemonChiffon", 0xFFFACD}, {L"LightBlue", 0xADD8E6}, {L"LightCoral", 0xF08080}, {L"LightCyan", 0xE0FFFF},
    {L"LightGoldenRodYellow", 0xFAFAD2}, {L"LightGreen", 0x90EE90}, {L"LightGrey", 0xD3D3D3},
    {L"LightPink", 0xFFB6C1}, {L"LightSalmon", 0xFFA07A}, {L"LightSeaGreen", 0x20B2AA},
    {L"LightSkyBlue", 0x87CEFA}, {L"LightSlateGray", 0x778899}, {L"LightSteelBlue", 0xB0C4DE},
    {L"LightYellow", 0xFFFFE0}, {L"Lime", 0x00FF00}, {L"LimeGreen", 0x32CD32}, {L"Linen", 0xFAF0E6},
    {L"Magenta", 0xFF00FF}, {L"Maroon", 0x800000}, {L"MediumAquamarine", 0x66CDAA}, {L"MediumBlue", 0x0000CD},
    {L"MediumOrchid", 0xBA55D3}, {L"MediumPurple", 0x9370DB}, {L"MediumSeaGreen", 0x3CB371},
    {L"MediumSlateBlue", 0x7B68EE}, {L"MediumSpringGreen", 0x00FA9A}, {L"MediumTurquoise", 0x48D1CC},
    {L"MediumVioletRed", 0xC71585}, {L"MidnightBlue", 0x191970}, {L"MintCream", 0xF5FFFA},
    {L"MistyRose", 0xFFE4E1}, {L"Moccasin", 0xFFE4B5}, {L"NavajoWhite", 0xFFDEAD}, {L"Navy", 0x000080},
    {L"OldLace", 0xFDF5E6}, {L"Olive", 0x808000}, {L"OliveDrab", 0x6B8E23}, {L"Orange", 0xFFA500},
    {L"OrangeRed", 0xFF4500}, {L"Orchid", 0xDA70D6}, {L"PaleGoldenRod", 0xEEE8AA}, {L"PaleGreen", 0x98FB98},
    {L"PaleTurquoise", 0xAFEEEE}, {L"PaleVioletRed", 0xDB7093}, {L"PapayaWhip", 0xFFEFD5},
    {L"PeachPuff", 0xFFDAB9}, {L"Peru", 0xCD853F}, {L"Pink", 0xFFC0CB}, {L"Plum", 0xDDA0DD},
    {L"PowderBlue", 0xB0E0E6}, {L"Purple", 0x800080}, {L"Red", 0xFF0000}, {L"RosyBrown", 0xBC8F8F},
    {L"RoyalBlue", 0x4169E1}, {L"SaddleBrown", 0x8B4513}, {L"Salmon", 0xFA8072}, {L"SandyBrown", 0xF4A460},
    {L"SeaGreen", 0x2E8B57}, {L"SeaShell", 0xFFF5EE}, {L"Sienna", 0xA0522D}, {L"Silver", 0xC0C0C0},
    {L"SkyBlue", 0x87CEEB}, {L"SlateBlue", 0x6A5ACD}, {L"SlateGray", 0x708090}, {L"Snow", 0xFFFAFA},
    {L"SpringGreen", 0x00FF7F}, {L"SteelBlue", 0x4682B4}, {L"Tan", 0xD2B48C}, {L"Teal", 0x008080},
    {L"Thistle", 0xD8BFD8}, {L"Tomato", 0xFF6347}, {L"Turquoise", 0x40E0D0}, {L"Violet", 0xEE82EE},
    {L"Wheat", 0xF5DEB3}, {L"White", 0xFFFFFF}, {L"WhiteSmoke", 0xF5F5F5}, {L"Yellow", 0xFFFF00},
    {L"YellowGreen", 0x8BCD32},
};

// U+00A0 to U+00FF in order.
const wchar_t* const kLatin1[] = {
    L"&nbsp;", L"&iexcl;", L"&cent;", L"&pound;", L"&curren;", L"&yen;", L"&brvbar;", L"&sect;",
    L"&uml;", L"&copy;", L"&ordf;", L"&laquo;", L"&not;", L"&shy;", L"&reg;", L"&macr;",
    L"&deg;", L"&plusmn;", L"&sup2;", L"&sup3;", L"&acute;", L"&micro;", L"&para;", L"&middot;",
    L"&cedil;", L"&sup1;", L"&ordm;", L"&raquo;", L"&frac14;", L"&frac12;", L"&frac34;", L"&iquest;",
    L"&Agrave;", L"&Aacute;", L"&Acirc;", L"&Atilde;", L"&Auml;", L"&Aring;", L"&AElig;", L"&Ccedil;",
    L"&Egrave;", L"&Eacute;", L"&Ecirc;", L"&Euml;", L"&Igrave;", L"&Iacute;", L"&Icirc;", L"&Iuml;",
    L"&ETH;", L"&Ntilde;", L"&Ograve;", L"&Oacute;", L"&Ocirc;", L"&Otilde;", L"&Ouml;", L"&times;",
    L"&Oslash;", L"&Ugrave;", L"&Uacute;", L"&Ucirc;", L"&Uuml;", L"&Yacute;", L"&THORN;", L"&szlig;",
    L"&agrave;", L"&aacute;", L"&acirc;", L"&atilde;", L"&auml;", L"&aring;", L"&aelig;", L"&ccedil;",
    L"&egrave;", L"&eacute;", L"&ecirc;", L"&euml;", L"&igrave;", L"&iacute;", L"&icirc;", L"&iuml;",
    L"&eth;", L"&ntilde;", L"&ograve;", L"&oacute;", L"&ocirc;", L"&otilde;", L"&ouml;", L"&divide;",
    L"&oslash;", L"&ugrave;", L"&uacute;", L"&ucirc;", L"&uuml;", L"&yacute;", L"&thorn;", L"&yuml;",
};

// An entity name, with its leading '&' and closing ';', and the character it stands for.
struct Entity {
    const wchar_t* name;
    wchar_t character;
};

// MatchEntity tries the first four entries before the Latin-1 table and the rest after it, so
// those four must stay at the front.
const Entity kOthers[] = {
    {L"&quot;", L'"'}, {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'},
    {L"&OElig;", L'E'}, {L"&oelig;", L'e'}, {L"&Scaron;", L'S'}, {L"&scaron;", L's'},
    {L"&Yuml;", 0x00FF}, {L"&fnof;", L'f'}, {L"&circ;", L'^'}, {L"&tilde;", L'~'},
    {L"&ndash;", L'-'}, {L"&mdash;", L'-'}, {L"&lsquo;", 0x2018}, {L"&rsquo;", 0x2019},
    {L"&sbquo;", L','}, {L"&ldquo;", L'"'}, {L"&rdquo;", L'"'}, {L"&bdquo;", 0x201E},
    {L"&dagger;", 0x2020}, {L"&Dagger;", 0x2021}, {L"&bull;", 0x2022}, {L"&hellip;", 0x2026},
    {L"&permil;", 0x2030}, {L"&lsaquo;", 0x2039}, {L"&rsaquo;", 0x203A}, {L"&euro;", 0x20AC},
    {L"&trade;", 0x2122},
};

// Case-sensitive, and it never compares more than length characters. matched is written only when
// the prefix fits and matches.
bool StartsWith(const wchar_t* text, size_t length, const wchar_t* prefix, size_t* matched) {
    const size_t n = wcslen(prefix);
    if (n > length || wcsncmp(text, prefix, n) != 0) return false;
    *matched = n;
    return true;
}

}  // namespace

namespace html {

// Counted from the table's size, so it follows any entries that are added or removed.
int NamedColorCount() { return static_cast<int>(sizeof kColors / sizeof kColors[0]); }

// Linear search in table order using lstrcmpiW, so case is ignored and the first matching name
// wins. color is left untouched when no name matches.
bool FindNamedColor(const wchar_t* name, COLORREF* color) {
    for (const NamedColor& entry : kColors) {
        if (lstrcmpiW(entry.name, name) == 0) {
            *color = RGB((entry.rgb >> 16) & 0xFF, (entry.rgb >> 8) & 0xFF, entry.rgb & 0xFF);
            return true;
        }
    }
    return false;
}

// Matches an entity at the start of text, reading at most length characters, so text need not be
// null-terminated. Since every name ends with ';', no name is a prefix of another, and the search
// order only decides the cost. On failure both outputs are left as they were.
bool MatchEntity(const wchar_t* text, size_t length, wchar_t* character, size_t* matched) {
    // "&quot;" to "&gt;" come first, then the Latin-1 names, then the rest.
    for (int i = 0; i < 4; ++i) {
        if (StartsWith(text, length, kOthers[i].name, matched)) {
            *character = kOthers[i].character;
            return true;
        }
    }
    // The index gives the character: entry i stands for 0xA0 + i, so the table has to keep its 96
    // entries in that order.
    for (size_t i = 0; i < sizeof kLatin1 / sizeof kLatin1[0]; ++i) {
        if (StartsWith(text, length, kLatin1[i], matched)) {
            *character = static_cast<wchar_t>(0xA0 + i);
            return true;
        }
    }
    // Starts at 4 because the first four entries were tried before the Latin-1 names.
    for (size_t i = 4; i < sizeof kOthers / sizeof kOthers[0]; ++i) {
        if (StartsWith(text, length, kOthers[i].name, matched)) {
            *character = kOthers[i].character;
            return true;
        }
    }
    return false;
}

}  // namespace html
