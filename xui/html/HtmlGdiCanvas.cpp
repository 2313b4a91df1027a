/*
 * Implements the GDI canvas: text is drawn and measured in fonts from a bounded cache, and
 * rectangles and lines use a brush or pen made for the call. FontFor looks fonts up by face,
 * height and style, makes missing ones and, once 32 are kept, replaces slots in turn. Without a
 * caller DC, MeasureText measures on a memory DC made on first use and leaves its font selected;
 * FontFor deselects that font before replacing it.
 */
#include "HtmlCanvas.h"

#include "Handles.h"

namespace {

HFONT MakeFont(const HtmlFont& font) {
    // Wingdings, matched without regard to case, asks for the symbol charset; other faces take the
    // default charset.
    const bool symbol = font.face && lstrcmpiW(font.face, L"Wingdings") == 0;
    return CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline,
                       font.strike, symbol ? SYMBOL_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, font.face ? font.face : L"");
}

}  // namespace

HFONT HtmlGdiCanvas::FontFor(const HtmlFont& font) {
    // A null face is cached as the empty face, so null and "" share an entry.
    const wchar_t* face = font.face ? font.face : L"";
    for (const CachedFont& cached : m_fonts) {
        if (cached.height == font.height && cached.bold == font.bold && cached.italic == font.italic &&
            cached.underline == font.underline && cached.strike == font.strike && cached.face == face)
            return cached.font.get();
    }
    qln::UniqueFont made(MakeFont(font));
    // A font GDI cannot make is not cached, and callers get null.
    if (!made) return nullptr;
    CachedFont entry = {face, font.height, font.bold, font.italic, font.underline, font.strike, std::move(made)};
    if (m_fonts.size() < kMaxFonts) {
        m_fonts.push_back(std::move(entry));
        return m_fonts.back().font.get();
    }
    // Full: the slots are reused in turn. A font still selected cannot be deleted.
    CachedFont& slot = m_fonts[m_nextVictim];
    // Round robin: with 32 kept, the 33rd new font replaces slot 0, the 34th slot 1, and after
    // slot 31 it wraps back to 0.
    m_nextVictim = (m_nextVictim + 1) % kMaxFonts;
    // Only the measure DC keeps a font selected between calls.
    if (m_measureDc && m_measureFont == slot.font.get()) {
        SelectObject(m_measureDc.get(), GetStockObject(SYSTEM_FONT));
        m_measureFont = nullptr;
    }
    slot = std::move(entry);
    return slot.font.get();
}

SIZE HtmlGdiCanvas::MeasureText(const HtmlFont& font, const wchar_t* text, int length) {
    SIZE size = {0, 0};
    if (length <= 0) return size;
    // Measured without underline or strike-through, as the text is laid out.
    HtmlFont plain = font;
    // Underline and strike-through are dropped, so decorated and plain text share one cached font
    // for measuring.
    plain.underline = plain.strike = false;
    HFONT made = FontFor(plain);
    if (m_dc) {
        qln::SelectedObject selected(m_dc, made);
        GetTextExtentPoint32W(m_dc, text, length, &size);
        return size;
    }
    // A memory DC of our own measures as the screen does, without taking a screen DC
    // for every text; its font stays selected until another is needed.
    if (!m_measureDc) m_measureDc.reset(CreateCompatibleDC(nullptr));
    if (!m_measureDc) return size;
    // Selecting only on a change saves a SelectObject for each word.
    if (made && made != m_measureFont) {
        SelectObject(m_measureDc.get(), made);
        m_measureFont = made;
    }
    GetTextExtentPoint32W(m_measureDc.get(), text, length, &size);
    return size;
}

void HtmlGdiCanvas::DrawText(const HtmlFont& font, COLORREF color, int x, int y, const wchar_t* text, int length) {
    if (!m_dc || length <= 0) return;
    // Drawing uses the full font, with underline and strike-through.
    qln::SelectedObject selected(m_dc, FontFor(font));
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
