// What the HTML renderer draws and measures through: the GDI back-end paints into a
// device context, tests use fixed metrics and record the calls.
#pragma once

#include <windows.h>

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

// Draws into a device context (null: only measures, on the screen's DC). Every font
// and pen is made for its call and deleted before the call returns.
class HtmlGdiCanvas : public HtmlCanvas {
public:
    explicit HtmlGdiCanvas(HDC dc = nullptr) : m_dc(dc) {}
    SIZE MeasureText(const HtmlFont& font, const wchar_t* text, int length) override;
    void DrawText(const HtmlFont& font, COLORREF color, int x, int y, const wchar_t* text, int length) override;
    void FillRect(const RECT& rect, COLORREF color) override;
    void DrawLine(int x1, int y1, int x2, int y2, COLORREF color) override;

private:
    HDC m_dc;
};
