/*
 * Draws a single-line link label in its own window class and turns mouse movement and clicks on it
 * into a hover look, a shell open or a "clicked" event. Create makes the window, whose WM_CREATE
 * makes a plain and an underlined font, then sizes the control from the text in the plain font.
 * Paint records the text's rectangle in m_link, and the hover, cursor and click code all test x
 * against it. A timer started on each hover change watches for the cursor leaving.
 */
#include "XUIUrl.h"

#include <cwchar>
#include <vector>

#include "LinkCheck.h"
#include "XUIXml.h"

const xui::BoundClass CXUIUrl::kClass = {L"XUI_URL_CLASS", L"XUIUrl_this", CS_HREDRAW | CS_VREDRAW | CS_PARENTDC,
                                         IDC_ARROW, COLOR_BTNFACE + 1};

int CXUIUrl::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"url", element); }

int CXUIUrl::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_text = GetLocalizedText(node, L"text");
    m_url = GetLocalizedText(node, L"url");
    static const wchar_t* const kAligns[] = {L"left", L"right"};
    // The keyword's index picks the side: "right" is 1, and anything else, including no attribute,
    // falls to 0 and left.
    m_alignRight = xui::AttributeKeyword(node, L"textalign", kAligns, 2, 0) == 1;
    return 1;
}

void CXUIUrl::Create() {
    // Hover is cleared for the new window; m_plainFont is made by its WM_CREATE before the
    // measuring below.
    m_hover = false;
    HWND window = xui::Kit::CreateBoundControl(this, kClass, xui::ControlSpec(nullptr, m_text.get(), 0));
    const SIZE text = xui::Kit::MeasureTextInFont(window, m_plainFont.get(), m_text.get());
    // The height never drops below 8 vertical units: 11-pixel text, with 8 units at 13 pixels,
    // gives 13.
    const int least = VerticalUnitsToPixels(8);
    m_minWidth = text.cx;
    m_minHeight = text.cy > least ? text.cy : least;
}

void CXUIUrl::Paint(HWND window) {
    qln::PaintScope paint(window);
    HDC dc = paint.dc();
    qln::SelectedObject plain(dc, m_plainFont.get());
    // The parent's background is painted first, so an empty label still clears its area.
    xui::Kit::PaintParentBackground(window, dc);
    if (!HasText()) return;
    RECT client;
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);
    const wchar_t* text = m_text.get();
    const int length = lstrlenW(text);
    // Every character is placed where it was measured: Wine draws some fonts narrower
    // than it measures them, and the underline, drawn over the measured width, would
    // run past the text.
    std::vector<int> advances(static_cast<size_t>(length));
    SIZE extent = {0, 0};
    if (!GetTextExtentExPointW(dc, text, length, 0, nullptr, advances.data(), &extent)) return;
    // The extents come back cumulative; walking down turns them into per-character steps, e.g. 7,
    // 14, 20 becomes 7, 7, 6.
    for (int i = length - 1; i > 0; --i) advances[i] -= advances[i - 1];
    // m_link spans the client height and exactly the measured width, on the side textalign chose;
    // mouse tests read it after each paint.
    m_link = client;
    if (m_alignRight)
        m_link.left = client.right - extent.cx;
    else
        m_link.right = client.left + extent.cx;
    // Centred vertically: a 20-pixel client with 13-pixel text starts at top 3.
    const int top = client.top + (client.bottom - client.top - extent.cy) / 2;
    // The underlined font is selected only while hovering.
    qln::SelectedObject underlined(dc, m_hover ? m_underlinedFont.get() : nullptr);
    SetTextColor(dc, RGB(0, 0, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    ExtTextOutW(dc, m_link.left, top, ETO_CLIPPED, &m_link, text, static_cast<UINT>(length), advances.data());
}

// Polls every 50 ms; while the cursor stays over the window, or a popup covers it, the timer keeps
// running.
void CALLBACK CXUIUrl::LeaveTimer(HWND window, UINT, UINT_PTR, DWORD) {
    const xui::Kit::CursorPlace place = xui::Kit::WhereIsCursor(window);
    // A tooltip or a menu over the link keeps the hover look.
    if ((place.inside && place.overWindow) || place.overPopup) return;
    KillTimer(window, kLeaveTimer);
    PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

LRESULT CXUIUrl::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        LOGFONTW font = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        m_plainFont.reset(CreateFontIndirectW(&font));
        font.lfUnderline = TRUE;
        m_underlinedFont.reset(CreateFontIndirectW(&font));
        return 0;
    }
    // The fonts go with the window, and the message still reaches DefWindowProcW.
    case WM_NCDESTROY:
        m_underlinedFont.reset();
        m_plainFont.reset();
        m_hover = false;
        break;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_MOUSEMOVE: {
        if (!HasText()) return 0;
        const int x = static_cast<short>(LOWORD(lParam));
        // Only the horizontal position counts, and the edges are outside: with m_link from 0 to
        // 80, x = 80 is not over.
        const bool over = m_link.left < x && x < m_link.right;
        if (over != m_hover) {
            m_hover = over;
            // The timer is set on each change of hover; reusing the same id replaces one already
            // running.
            SetTimer(window, kLeaveTimer, 50, LeaveTimer);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        KillTimer(window, kLeaveTimer);
        m_hover = false;
        // The background is erased as well, so the underline is cleared.
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SETCURSOR:
        // Outside the link, DefWindowProcW sets the class cursor.
        if (!m_hover) break;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN: {
        const int x = static_cast<short>(LOWORD(lParam));
        // Clicks count the edges as inside, unlike hover.
        if (!HasText() || x < m_link.left || x > m_link.right) return 0;
        // ":notify:", compared without regard to case, raises the event and skips the shell.
        if (m_url && xui::EqualsNoCase(m_url.get(), L":notify:")) {
            FireEvent(L"clicked", 0, nullptr);
        } else if (qln::MayOpenLink(m_url.get())) {
            // The url comes from a description or a language file: only a checked address
            // reaches the shell.
            xui::SystemCalls().shellExecute(window, L"open", m_url.get(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
