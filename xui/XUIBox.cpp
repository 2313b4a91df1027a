/*
 * Reads a box's direction and its four margins from the description, and reads nothing for a
 * spacer. Create then turns the margins, and a spacer's width and height, from dialog units into
 * pixels. Create uses whatever unit values ReadXML stored, and these are 0 when none were read.
 */
#include "XUIBox.h"

#include "XUIXml.h"

CXUIBox::CXUIBox(CXUIElement* parent, CXUIEngine* engine, int tagOrientation)
    : CXUIElement(parent, engine), m_tagOrientation(tagOrientation) {}

int CXUIBox::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"box", element); }

int CXUIBox::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    // A tag that fixes the direction (hbox, vbox) overrides the orientation the base element read.
    // Only the plain box keeps the attribute's value.
    if (m_tagOrientation != kOrientFromAttribute) m_orient = m_tagOrientation;
    m_marginUnitsLeft = xui::AttributeInt(node, L"marginLeft", 0);
    m_marginUnitsRight = xui::AttributeInt(node, L"marginRight", 0);
    m_marginUnitsTop = xui::AttributeInt(node, L"marginTop", 0);
    m_marginUnitsBottom = xui::AttributeInt(node, L"marginBottom", 0);
    return 1;
}

void CXUIBox::Create() {
    CXUIElement::Create();
    // Left and right use the horizontal conversion, and top and bottom the vertical one, because
    // dialog units differ by axis.
    m_marginLeft = HorizontalUnitsToPixels(m_marginUnitsLeft);
    m_marginRight = HorizontalUnitsToPixels(m_marginUnitsRight);
    m_marginTop = VerticalUnitsToPixels(m_marginUnitsTop);
    m_marginBottom = VerticalUnitsToPixels(m_marginUnitsBottom);
}

int CXUIBox::GetLayoutKind(int) { return 3; }

CXUISpacer::CXUISpacer(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}

int CXUISpacer::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"spacer", element);
}

void CXUISpacer::Create() {
    CXUIElement::Create();
    // The spacer has no ReadXML of its own, so its size comes from the width and height units the
    // base element holds.
    m_minWidth = HorizontalUnitsToPixels(m_widthUnits);
    m_minHeight = VerticalUnitsToPixels(m_heightUnits);
}
