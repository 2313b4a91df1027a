// Colours and colour patterns of skin definition files: the colour syntax, the list
// tokenizer the skin reader also uses, and the gradients and solid colours that turn
// colour stops into cairo patterns.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_pattern cairo_pattern_t;

namespace qlnhost {

// 0xAARRGGBB (bytes in memory blue, green, red, alpha); alpha 255 is opaque.
using SkinColour = DWORD;

inline BYTE AlphaOf(SkinColour c) { return BYTE(c >> 24); }
inline BYTE RedOf(SkinColour c) { return BYTE(c >> 16); }
inline BYTE GreenOf(SkinColour c) { return BYTE(c >> 8); }
inline BYTE BlueOf(SkinColour c) { return BYTE(c); }
inline SkinColour MakeSkinColour(BYTE red, BYTE green, BYTE blue, BYTE alpha = 255) {
    return (DWORD(alpha) << 24) | (DWORD(red) << 16) | (DWORD(green) << 8) | blue;
}

// Never fails: null is opaque black; "#rgb", "#rrggbb", "rgb(r, g, b)", "rgba(r, g, b,
// a)" (a from 0 to 255), a colour name, or bare hex "rrggbb[aa]". Malformed text gives
// what its digits say, usually black; nothing past the text is read.
SkinColour ParseColour(const wchar_t* text);

// Splits text into tokens (the list is emptied first). Separators split and are
// dropped, kept separators split and become one-character tokens; a quote character
// opens a stretch that separators do not split, ending at the same character or, for
// "(", "[" and "{", at the partner bracket (brackets stay in the token, other quotes
// are dropped); an escape character adds the next character as it is. No empty tokens.
void Tokenize(const wchar_t* text, std::vector<std::wstring>* tokens, const wchar_t* separators,
              const wchar_t* keptSeparators, const wchar_t* quotes, const wchar_t* escapes);

struct ColourStop {
    int location;  // percent of the gradient's length
    SkinColour colour;
};

// A real gradient has a handful of stops; each one costs every pixel the pattern paints.
constexpr size_t kMaxColourStops = 64;

class color_pattern {
public:
    color_pattern() = default;
    virtual ~color_pattern();
    color_pattern(const color_pattern&) = delete;
    color_pattern& operator=(const color_pattern&) = delete;

    // One stop per "color" child with a "value", in document order; the first
    // kMaxColourStops of them.
    virtual void read(IXMLDOMNode* node);
    // The pattern for the rectangle, a reference the caller releases with
    // cairo_pattern_destroy; null on failure. It is built once and kept while the
    // rectangle stays the same, so repainting a toolbar builds nothing.
    cairo_pattern_t* create(int x0, int y0, int x1, int y1) const;

    const std::vector<ColourStop>& stops() const { return m_stops; }
    // How many patterns were built from the stops.
    int builds() const { return m_builds; }

protected:
    // A new pattern for the rectangle; null on failure.
    virtual cairo_pattern_t* build(int x0, int y0, int x1, int y1) const = 0;

    std::vector<ColourStop> m_stops;

private:
    mutable cairo_pattern_t* m_built = nullptr;
    mutable RECT m_builtFor = {};
    mutable int m_builds = 0;
};

class v_gradient : public color_pattern {
protected:
    cairo_pattern_t* build(int x0, int y0, int x1, int y1) const override;
};

class h_gradient : public color_pattern {
protected:
    cairo_pattern_t* build(int x0, int y0, int x1, int y1) const override;
};

// The first stop's colour; transparent without stops.
class solid_pattern : public color_pattern {
protected:
    cairo_pattern_t* build(int x0, int y0, int x1, int y1) const override;
};

// "v-gradient", "h-gradient" or "solid" (any case); null for other names.
std::unique_ptr<color_pattern> PatternFactory(const wchar_t* name);

}  // namespace qlnhost
