/*
 * Sets up two common controls from XML and keeps them laid out. The up-down control gets its range
 * and position at Create and is reattached to its parent's text box on every Arrange. The
 * trackbar's value passes through an optional inversion in both SetValue and GetValue. ReadXML
 * must run before Create, which reads only the stored attributes.
 */
#include "XUINumbers.h"

#include <commctrl.h>

#include "XUIXml.h"

// ---- spin

int CXUISpin::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"spin", element); }

int CXUISpin::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kAligns[] = {L"left", L"right"};
    m_align = xui::AttributeKeyword(node, L"buddyalign", kAligns, 2, kRight);
    m_upper = xui::AttributeInt(node, L"upper", 2147483647);
    m_lower = xui::AttributeInt(node, L"lower", 0);
    // Without a "pos" attribute the spin starts at its lower bound, so lower 5 and no pos gives
    // position 5.
    m_position = xui::AttributeInt(node, L"pos", m_lower);
    return 1;
}

void CXUISpin::Create() {
    m_minWidth = HorizontalUnitsToPixels(11);
    m_minHeight = VerticalUnitsToPixels(14);
    m_width = m_minWidth;
    m_height = m_minHeight;
    const DWORD style = UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
                        (m_align == kLeft ? UDS_ALIGNLEFT : UDS_ALIGNRIGHT);
    xui::ControlSpec spec(UPDOWN_CLASSW, nullptr, style);
    spec.setFont = false;
    HWND window = xui::Kit::CreateControl(this, spec);
    if (!window) return;
    SendMessageW(window, UDM_SETRANGE32, static_cast<WPARAM>(m_lower), static_cast<LPARAM>(m_upper));
    SendMessageW(window, UDM_SETPOS32, 0, static_cast<LPARAM>(m_position));
}

void CXUISpin::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    if (!m_window || !m_parent) return;
    // The buddy is detached first so the resize below acts on the free control. It is looked up
    // again on every call and is null when the parent does not answer to "textbox", which leaves
    // the spin unattached.
    SendMessageW(m_window, UDM_SETBUDDY, 0, 0);
    CXUIElement* textBox = nullptr;
    HWND buddy = m_parent->QueryTag(L"textbox", &textBox) ? textBox->GetOwnWindow() : nullptr;
    // SWP_NOMOVE keeps x and y in the element only, because attaching decides where the arrows go.
    SetWindowPos(m_window, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Attaching places the arrows against the box's side and narrows the box for them.
    SendMessageW(m_window, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
}

// ---- slider

int CXUISlider::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"slider", element); }

int CXUISlider::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kTypes[] = {L"horizontal", L"vertical"};
    m_type = xui::AttributeKeyword(node, L"type", kTypes, 2, 0);
    m_autoTics = xui::AttributeBool(node, L"autoTics", false);
    m_noTics = xui::AttributeBool(node, L"noTics", false);
    m_invert = xui::AttributeBool(node, L"invert", false);
    m_minValue = xui::AttributeInt(node, L"minValue", 0);
    m_maxValue = xui::AttributeInt(node, L"maxValue", 100);
    return 1;
}

void CXUISlider::Create() {
    DWORD style = WS_TABSTOP;
    if (m_autoTics) style |= TBS_AUTOTICKS;
    if (m_noTics) style |= TBS_NOTICKS;
    if (m_type == 1) style |= TBS_VERT;
    HWND window = xui::Kit::CreateControl(this, xui::ControlSpec(TRACKBAR_CLASSW, nullptr, style));
    if (window) {
        // Only the second call redraws, so the new range is drawn once.
        SendMessageW(window, TBM_SETRANGEMIN, FALSE, m_minValue);
        SendMessageW(window, TBM_SETRANGEMAX, TRUE, m_maxValue);
    }
    m_minWidth = HorizontalUnitsToPixels(100);
    m_minHeight = VerticalUnitsToPixels(14);
}

void CXUISlider::SetValue(int value) {
    // Inversion counts down from maxValue only. With min 10 and max 100, value 30 puts the thumb
    // at 70, and GetValue maps 70 back to 30.
    if (m_window) SendMessageW(m_window, TBM_SETPOS, TRUE, m_invert ? m_maxValue - value : value);
}

int CXUISlider::GetValue() {
    if (!m_window) return 0;
    const int position = static_cast<int>(SendMessageW(m_window, TBM_GETPOS, 0, 0));
    return m_invert ? m_maxValue - position : position;
}
