/*
 * Implements three XML-described choice controls: a check box, a radio button and a radio group,
 * all built on system BUTTON windows except the group, which has no window of its own. ReadXML
 * stores the attributes, Create turns them into button styles and a minimum size, and a click
 * arrives through OnCommand as BN_CLICKED and is raised as "changed". The group forwards each
 * radio's "changed" as its own, after running its action children. The group's value is the
 * "value" attribute of its checked radio, and SetValue on the group checks whichever radios carry
 * that number.
 */
#include "XUIChoices.h"

#include "XUIXml.h"

namespace {

// Yields 0 while the control has no window; otherwise BM_GETCHECK gives 0 unchecked, 1 checked or
// 2 indeterminate.
int ButtonCheck(HWND window) {
    return window ? static_cast<int>(SendMessageW(window, BM_GETCHECK, 0, 0)) : 0;
}

}  // namespace

// ---- check box

int CXUICheckbox::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"checkbox", element);
}

int CXUICheckbox::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    m_auto = xui::AttributeBool(node, L"auto", true);
    m_triState = xui::AttributeBool(node, L"triState", false);
    return 1;
}

void CXUICheckbox::Create() {
    // With auto off, a click does not change the check mark, and only SetValue does; e.g.
    // auto=false, triState=true gives BS_3STATE.
    DWORD type = BS_CHECKBOX;
    if (m_auto && m_triState) type = BS_AUTO3STATE;
    else if (m_auto) type = BS_AUTOCHECKBOX;
    else if (m_triState) type = BS_3STATE;
    xui::Kit::CreateControl(this, xui::ControlSpec(L"BUTTON", m_label.get(), WS_TABSTOP | type));
    const int textWidth = xui::Kit::MeasureText(this, m_label.get()).cx;
    const int mx = HorizontalUnitsToPixels(7);
    const int my = VerticalUnitsToPixels(10);
    m_minHeight = my;
    // The box is taken as a square as wide as the row is tall (10 vertical units), then a 7-unit
    // gap, then the label's measured width.
    m_minWidth = my + mx + textWidth;
}

int CXUICheckbox::OnCommand(UINT code, UINT, HWND) {
    if (code != BN_CLICKED) return 0;
    // Actions run before "changed" is raised, so a handler of the event already sees their effect.
    RunChildren();
    return static_cast<int>(FireEvent(L"changed", 0, nullptr));
}

void CXUICheckbox::SetValue(int state) {
    // A state of 2 is the indeterminate mark; SetValue runs the actions too but raises no
    // "changed".
    if (m_window) SendMessageW(m_window, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    RunChildren();
}

int CXUICheckbox::GetValue() { return ButtonCheck(m_window); }

// ---- radio

int CXUIRadio::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"radio", element); }

int CXUIRadio::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    m_multiline = xui::AttributeBool(node, L"multiline", false);
    m_value = xui::AttributeInt(node, L"value", 0);
    // The index AttributeKeyword returns (0 when absent) indexes the style tables in Create, so
    // both lists must keep this order.
    static const wchar_t* const kVertical[] = {L"default", L"top", L"bottom", L"center"};
    static const wchar_t* const kHorizontal[] = {L"default", L"left", L"right", L"center"};
    m_vAlign = xui::AttributeKeyword(node, L"vAlign", kVertical, 4, 0);
    m_hAlign = xui::AttributeKeyword(node, L"hAlign", kHorizontal, 4, 0);
    return 1;
}

void CXUIRadio::Create() {
    static const DWORD kVerticalStyles[] = {0, BS_TOP, BS_BOTTOM, BS_VCENTER};
    static const DWORD kHorizontalStyles[] = {0, BS_LEFT, BS_RIGHT, BS_CENTER};
    // BS_AUTORADIOBUTTON lets the system clear the other radios of the same WS_GROUP run when this
    // one is clicked.
    DWORD style = WS_TABSTOP | BS_AUTORADIOBUTTON | kVerticalStyles[m_vAlign] | kHorizontalStyles[m_hAlign];
    // Set by the group's Create before this runs, because the style is fixed when the window is
    // made.
    if (m_firstInGroup) style |= WS_GROUP;
    if (m_multiline) style |= BS_MULTILINE;
    xui::Kit::CreateControl(this, xui::ControlSpec(L"BUTTON", m_label.get(), style));
    const int my = VerticalUnitsToPixels(10);
    m_minHeight = my;
    // A wrapping label gets a nominal width here; MeasureText later sets the real width and
    // height.
    if (m_multiline) {
        m_minWidth = my + HorizontalUnitsToPixels(10);
    } else {
        m_minWidth = my + HorizontalUnitsToPixels(1) + xui::Kit::MeasureText(this, m_label.get()).cx;
    }
}

int CXUIRadio::OnCommand(UINT code, UINT, HWND) {
    if (code != BN_CLICKED) return 0;
    // Unlike the check box, a radio runs no actions itself; its group does so when it receives
    // this event.
    return static_cast<int>(FireEvent(L"changed", 0, nullptr));
}

void CXUIRadio::SetValue(int state) {
    if (m_window) SendMessageW(m_window, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

int CXUIRadio::GetValue() { return ButtonCheck(m_window); }

void CXUIRadio::MeasureText(int width) {
    if (!m_multiline) return;
    m_minWidth = width;
    // 14 horizontal units are kept for the box and gap; a width too narrow for that is clamped to
    // 1 so the text measure gets a positive wrap width.
    const int wrap = width - HorizontalUnitsToPixels(14);
    m_minHeight = xui::Kit::MeasureText(this, m_label.get(), wrap > 1 ? wrap : 1).cy;
}

// ---- radio group

int CXUIRadioGroup::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"radiogroup", element);
}

void CXUIRadioGroup::Create() {
    m_cellSpaceXPixels = HorizontalUnitsToPixels(4);
    m_cellSpaceYPixels = VerticalUnitsToPixels(3);
    for (int i = 0; i < m_childCount; ++i) {
        CXUIElement* radio = nullptr;
        // Only the child at index 0, and only when it is a radio, starts a new WS_GROUP run.
        if (m_children[i]->QueryTag(L"radio", &radio)) static_cast<CXUIRadio*>(radio)->SetFirstInGroup(i == 0);
        m_children[i]->Create();
    }
}

LONG_PTR CXUIRadioGroup::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    CXUIElement* radio = nullptr;
    // Excluding the group itself keeps its own re-raised "changed" from being handled again here.
    if (sender && sender != this && sender->QueryTag(L"radio", &radio) && xui::EqualsNoCase(eventName, L"changed")) {
        RunChildren();
        return FireEvent(L"changed", 0, nullptr);
    }
    return CXUIElement::OnEvent(sender, eventName, argument, result);
}

void CXUIRadioGroup::SetValue(int value) {
    // Every radio whose value matches is checked and every other radio is cleared, so two radios
    // with the same value are both checked.
    for (int i = 0; i < m_childCount; ++i) {
        CXUIElement* radio = nullptr;
        if (m_children[i]->QueryTag(L"radio", &radio))
            radio->SetValue(static_cast<CXUIRadio*>(radio)->GetRadioValue() == value ? 1 : 0);
    }
    RunChildren();
}

int CXUIRadioGroup::GetValue() {
    for (int i = 0; i < m_childCount; ++i) {
        CXUIElement* radio = nullptr;
        if (m_children[i]->QueryTag(L"radio", &radio) && radio->GetValue())
            return static_cast<CXUIRadio*>(radio)->GetRadioValue();
    }
    // No checked radio reads as 0, the same as a checked radio whose value is 0.
    return 0;
}
