/*
 * Reads and creates the static elements: the group box, the label and the list item. Each ReadXML
 * runs the base read first and then takes its own attributes. Create makes the native control and
 * sets the minimum size from measured text or from dialog units. For a multi-line label,
 * MeasureText later recomputes the size for the width the layout offers.
 */
#include "XUILabels.h"

#include <algorithm>

#include "XUIXml.h"

// ---- group box

int CXUIGroupbox::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"groupbox", element);
}

int CXUIGroupbox::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    return 1;
}

// The minimum size is the caption plus 12 pixels each way. The margins, in dialog units, keep
// children clear of the frame and the caption.
void CXUIGroupbox::Create() {
    CXUIElement::Create();
    xui::Kit::CreateControl(this, xui::ControlSpec(L"BUTTON", m_label.get(), BS_GROUPBOX, WS_EX_TRANSPARENT));
    const SIZE text = xui::Kit::MeasureText(this, m_label.get());
    m_minWidth = text.cx + 12;
    m_minHeight = text.cy + 12;
    m_marginLeft = HorizontalUnitsToPixels(7);
    m_marginRight = HorizontalUnitsToPixels(8);
    m_marginTop = VerticalUnitsToPixels(11);
    m_marginBottom = VerticalUnitsToPixels(7);
}

// Null when the group box has no parent.
HWND CXUIGroupbox::GetWindow() { return m_parent ? m_parent->GetWindow() : nullptr; }

// ---- label

int CXUILabel::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"label", element); }

int CXUILabel::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_text = GetLocalizedText(node, L"value");
    m_vcenter = xui::AttributeBool(node, L"vcenter", true);
    m_multiline = xui::AttributeBool(node, L"multiline", false);
    // A multi-line label is never centred vertically, even when vcenter is given as true.
    if (m_multiline) m_vcenter = false;
    static const wchar_t* const kAligns[] = {L"left", L"right", L"center"};
    m_align = xui::AttributeKeyword(node, L"textalign", kAligns, 3, kLeft);
    return 1;
}

// There are three sizing cases. A multi-line label takes its given units, defaulting to 7 x 7. A
// single-line label with a width takes that width and is as tall as its text wrapped to that
// width, at least 8 units or its given height. With no width, the label takes the unwrapped text's
// width.
void CXUILabel::Create() {
    DWORD style = 0;
    if (m_vcenter) style |= SS_CENTERIMAGE;
    if (m_align == kRight) style |= SS_RIGHT;
    if (m_align == kCenter) style |= SS_CENTER;
    xui::Kit::CreateControl(this, xui::ControlSpec(L"STATIC", m_text.get(), style));
    if (m_multiline) {
        m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 7);
        m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 7);
    } else if (m_widthUnits) {
        const int width = HorizontalUnitsToPixels(m_widthUnits);
        const int height = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 8);
        m_minWidth = width;
        m_minHeight = std::max(height, static_cast<int>(xui::Kit::MeasureText(this, m_text.get(), width).cy));
    } else {
        const SIZE text = xui::Kit::MeasureText(this, m_text.get());
        m_minWidth = text.cx;
        m_minHeight = std::max(VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 8), static_cast<int>(text.cy));
    }
    m_createdMinWidth = m_minWidth;
    m_createdMinHeight = m_minHeight;
}

// Null text is stored as given, but the window receives an empty string.
void CXUILabel::SetText(const wchar_t* text) {
    m_text = xui::CopyText(text);
    if (m_window) SetWindowTextW(m_window, text ? text : L"");
}

const wchar_t* CXUILabel::GetText() { return m_text.get(); }

// Only multi-line labels react. For example, a label created at 60 pixels wide, offered 40 with a
// 7-unit floor of 10, stays 60 wide. Its height is then the text's height at that width, but never
// below the created height or 7 units.
void CXUILabel::MeasureText(int width) {
    if (!m_multiline) return;
    const int least = HorizontalUnitsToPixels(7);
    const int leastHeight = VerticalUnitsToPixels(7);
    m_minWidth = std::max(m_createdMinWidth, std::max(width, least));
    const int textHeight = xui::Kit::MeasureText(this, m_text.get(), m_minWidth).cy;
    m_minHeight = std::max(m_createdMinHeight, std::max(textHeight, leastHeight));
}

// ---- list item

int CXUIListItem::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"listitem", element);
}

int CXUIListItem::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    m_value = xui::AttributeInt(node, L"value", 0);
    return 1;
}
