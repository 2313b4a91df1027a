/*
 * Wraps the progress bar and the date-time picker. ReadXML stores the attributes, and Create turns
 * them into window styles and minimum sizes. The progress bar keeps its own copy of range and
 * position, so SetRange and SetPos work with or without a window.
 */
#include "XUIProgress.h"

#include <commctrl.h>

#include "XUIControlKit.h"
#include "XUIXml.h"

#ifndef PBS_SMOOTHREVERSE
// Defined here for headers that lack this style bit.
#define PBS_SMOOTHREVERSE 0x10
#endif

// ---- progress bar

int CXUIProgress::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"progress", element); }

int CXUIProgress::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_marquee = xui::AttributeBool(node, L"marquee", false);
    m_smooth = xui::AttributeBool(node, L"smooth", false);
    m_smoothReverse = xui::AttributeBool(node, L"smoothreverse", false);
    m_vertical = xui::AttributeBool(node, L"vertical", false);
    m_low = xui::AttributeInt(node, L"lowLimit", 0);
    m_high = xui::AttributeInt(node, L"highLimit", 100);
    m_position = xui::AttributeInt(node, L"pos", 0);
    return 1;
}

void CXUIProgress::Create() {
    DWORD style = 0;
    if (m_marquee) style |= PBS_MARQUEE;
    if (m_smooth) style |= PBS_SMOOTH;
    if (m_smoothReverse) style |= PBS_SMOOTHREVERSE;
    if (m_vertical) style |= PBS_VERTICAL;
    xui::ControlSpec spec(PROGRESS_CLASSW, nullptr, style);
    spec.setFont = false;
    xui::Kit::CreateControl(this, spec);
    // Pushes the stored range and position into the new window. If creation failed, they are only
    // kept.
    SetRange(m_low, m_high);
    SetPos(m_position);
    // Unset sizes default to 80 by 14 dialog units.
    m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 80);
    m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 14);
}

void CXUIProgress::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    // The values are stored before sending, so a later Create shows them.
    if (m_window) SendMessageW(m_window, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

void CXUIProgress::SetPos(int position) {
    m_position = position;
    if (m_window) SendMessageW(m_window, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// ---- date picker

int CXUIDatePicker::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"datepicker", element);
}

int CXUIDatePicker::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kFormats[] = {L"shortDate", L"longDate", L"time"};
    m_format = xui::AttributeKeyword(node, L"format", kFormats, 3, 0);
    m_showNone = xui::AttributeBool(node, L"showNone", false);
    m_useSpin = xui::AttributeBool(node, L"useSpin", false);
    return 1;
}

void CXUIDatePicker::Create() {
    static const DWORD kFormatStyles[] = {DTS_SHORTDATEFORMAT, DTS_LONGDATEFORMAT, DTS_TIMEFORMAT};
    // m_format indexes this table in the keyword order of ReadXML, so "longDate" gives
    // DTS_LONGDATEFORMAT.
    DWORD style = WS_TABSTOP | kFormatStyles[m_format];
    if (m_showNone) style |= DTS_SHOWNONE;
    if (m_useSpin) style |= DTS_UPDOWN;
    xui::Kit::CreateControl(this, xui::ControlSpec(DATETIMEPICK_CLASSW, nullptr, style));
    m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 100);
    m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 14);
    // The base Create runs only after this control's own window is made.
    CXUIElement::Create();
}

int CXUIDatePicker::OnNotify(WPARAM, NMHDR* header) {
    if (!header || header->code != static_cast<UINT>(DTN_DATETIMECHANGE)) return 0;
    // Only a date change is handled. The notification header is passed to FireEvent, and 1 is
    // returned when it reports the event handled.
    return FireEvent(L"changed", 0, header) ? 1 : 0;
}

HWND CXUIDatePicker::GetWindow() { return m_parent ? m_parent->GetWindow() : nullptr; }
