#include "HtmlCanvas.h"

#include "Handles.h"

namespace {

HFONT MakeFont(const HtmlFont& font) {
    const bool symbol = font.face && lstrcmpiW(font.face, L"Wingdings") == 0;
    return CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline,
                       font.strike, symbol ? SYMBOL_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, font.face ? font.face : L"");
}

}  // namespace

SIZE HtmlGdiCanvas::MeasureText(const HtmlFont& font, const wchar_t* text, int length) {
    SIZE size = {0, 0};
    if (length <= 0) return size;
    // Measured without underline or strike-through, as the text is laid out.
    HtmlFont plain = font;
    plain.underline = plain.strike = false;
    qln::WindowDC screen(nullptr);
    HDC dc = m_dc ? m_dc : screen.get();
    if (!dc) return size;
    qln::UniqueFont made(MakeFont(plain));
    qln::SelectedObject selected(dc, made.get());
    GetTextExtentPoint32W(dc, text, length, &size);
    return size;
}

void HtmlGdiCanvas::DrawText(const HtmlFont& font, COLORREF color, int x, int y, const wchar_t* text, int length) {
    if (!m_dc || length <= 0) return;
    qln::UniqueFont made(MakeFont(font));
    qln::SelectedObject selected(m_dc, made.get());
    SetBkMode(m_dc, TRANSPARENT);
    SetTextAlign(m_dc, TA_LEFT | TA_TOP);
    SetTextColor(m_dc, color);
    TextOutW(m_dc, x, y, text, length);
}

void HtmlGdiCanvas::FillRect(const RECT& rect, COLORREF color) {
    if (!m_dc) return;
    qln::UniqueBrush brush(CreateSolidBrush(color));
    if (brush) ::FillRect(m_dc, &rect, brush.get());
}

void HtmlGdiCanvas::DrawLine(int x1, int y1, int x2, int y2, COLORREF color) {
    if (!m_dc) return;
    qln::UniquePen pen(CreatePen(PS_SOLID, 1, color));
    qln::SelectedObject selected(m_dc, pen.get());
    MoveToEx(m_dc, x1, y1, nullptr);
    LineTo(m_dc, x2, y2);
}
