// What the HTML renderer draws and measures through: the GDI back-end paints into a
// device context, tests use fixed metrics and record the calls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Handles.h"

struct HtmlFont {
    const wchar_t* face;
    int height;  // CreateFontW height: negative = character height
    bool bold;
    bool italic;
    bool underline;
    bool strike;
};

class HtmlCanvas {
public:
    virtual ~HtmlCanvas() = default;
    // The pixel extent of `length` characters in the font.
    virtual SIZE MeasureText(const HtmlFont& font, const wchar_t* text, int length) = 0;
    // Text with its top-left corner at (x, y), transparent background.
    virtual void DrawText(const HtmlFont& font, COLORREF color, int x, int y, const wchar_t* text, int length) = 0;
    virtual void FillRect(const RECT& rect, COLORREF color) = 0;
    // A 1-pixel solid line from (x1, y1) up to but not including (x2, y2).
    virtual void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) = 0;
};

// Draws into a device context (null: only measures, on a memory DC of the screen).
// Fonts are made once per face, height and style and kept until the canvas goes: a
// document of many words measures in few fonts, and making a font costs far more
// than measuring with it. Pens and brushes are made for their call.
class HtmlGdiCanvas : public HtmlCanvas {
public:
    explicit HtmlGdiCanvas(HDC dc = nullptr) : m_dc(dc) {}
    HtmlGdiCanvas(const HtmlGdiCanvas&) = delete;
    HtmlGdiCanvas& operator=(const HtmlGdiCanvas&) = delete;
    SIZE MeasureText(const HtmlFont& font, const wchar_t* text, int length) override;
    void DrawText(const HtmlFont& font, COLORREF color, int x, int y, const wchar_t* text, int length) override;
    void FillRect(const RECT& rect, COLORREF color) override;
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) override;

    // A hostile document may name any number of fonts: at most this many are kept.
    static constexpr size_t kMaxFonts = 32;
    size_t CachedFonts() const { return m_fonts.size(); }

private:
    struct CachedFont {
        std::wstring face;
        int height;
        bool bold, italic, underline, strike;
        qln::UniqueFont font;
    };
    // The font, from the cache or made now; null when GDI makes none.
    HFONT FontFor(const HtmlFont& font);

    HDC m_dc;
    std::vector<CachedFont> m_fonts;
    size_t m_nextVictim = 0;
    // Declared after the fonts, so it goes first and lets go of the font selected in it;
    // the caller's DC gets a font only for the length of a call.
    qln::UniqueMemoryDC m_measureDc;
    HFONT m_measureFont = nullptr;
};
