/*
 * Builds the two item lists from their children: ReadXML stores the attributes, and Create makes
 * the window, fills it from the "checkitem" or "listitem" children and derives the minimum size
 * from what it measured, falling back to dialog units when nothing was measured. The check list
 * turns list-view notifications into "changed" and "lst-itemactivate", and the list box turns
 * LBN_SELCHANGE and LBN_DBLCLK into "changed" and "dbl-click". The list box keeps each child's
 * value as item data, which SetValue searches and GetValue reads back from the selection.
 */
#include "XUIListBoxes.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "XUIXml.h"

namespace xui {

// Both divisions round up: 7 items in 3 columns need (7 + 2) / 3 = 3 lines, giving 3 column widths
// by 3 line heights; with no columns but 4 rows, 7 items take (7 + 3) / 4 = 2 columns.
SIZE MultiColumnListSize(int items, int columnWidth, int lineHeight, int columns, int rows) {
    // When neither count is positive it falls back to 3 columns, so neither division below can get
    // a zero or negative divisor.
    if (columns <= 0 && rows <= 0) columns = 3;
    if (columns > 0) return {columnWidth * columns, lineHeight * ((items + columns - 1) / columns)};
    return {columnWidth * ((items + rows - 1) / rows), lineHeight * rows};
}

}  // namespace xui

// ---- check item

int CXUICheckItem::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"checkitem", element);
}

// ---- check list

int CXUIChecksList::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"checkslist", element);
}

int CXUIChecksList::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    // The number of rows the minimum height is made to show, 10 when the attribute is absent.
    m_visibleItems = xui::AttributeInt(node, L"visibleItems", 10);
    return 1;
}

void CXUIChecksList::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    // The rectangle is always stored, but the window moves only once it exists and has a parent
    // element.
    if (m_window && m_parent) SetWindowPos(m_window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CXUIChecksList::Create() {
    HWND window = xui::Kit::CreateControl(
        this, xui::ControlSpec(WC_LISTVIEWW, nullptr,
                               WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                               WS_EX_CLIENTEDGE));
    // These are reset so that a failed window creation ends in the dialog-unit fallback below.
    m_minWidth = 0;
    m_minHeight = 0;
    int count = 0;
    if (window) {
        m_mute = true;  // filling the list is no user's change
        // Check boxes give every item a state image, 1 when cleared and 2 when ticked, which
        // OnNotify compares.
        SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        LVCOLUMNW column = {};
        // A single column with no text and no width; it is sized to its content after filling.
        SendMessageW(window, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        for (int i = 0; i < m_childCount; ++i) {
            CXUICheckItem* item = nullptr;
            if (!m_children[i]->QueryTag(L"checkitem", reinterpret_cast<CXUIElement**>(&item))) continue;
            LVITEMW record = {};
            record.mask = LVIF_TEXT | LVIF_PARAM;
            // The child index is the position, so skipped non-item children leave gaps, which the
            // list view closes by appending.
            record.iItem = i;
            record.pszText = const_cast<wchar_t*>(item->GetLabel() ? item->GetLabel() : L"");
            record.lParam = item->GetValue();
            SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&record));
            ++count;
        }
        m_mute = false;
        // Autosizing to the widest label gives the width the list needs without scrolling
        // sideways.
        SendMessageW(window, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
        m_minWidth = static_cast<int>(SendMessageW(window, LVM_GETCOLUMNWIDTH, 0, 0));
        // An empty list has no item to measure: it keeps the fallback below.
        const int last = std::min(m_visibleItems - 1, count - 1);
        RECT bounds = {};
        // LVM_GETITEMRECT reads the kind of rectangle from left on input, and LVIR_BOUNDS asks for
        // the whole item.
        bounds.left = LVIR_BOUNDS;
        if (last >= 0 && SendMessageW(window, LVM_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&bounds)))
            m_minHeight = bounds.bottom + (bounds.bottom - bounds.top) / 2;
    }
    // Both must be measured: an empty list, or visibleItems of 0, leaves the height at 0 and takes
    // the fallback even though the autosized width is positive.
    if (m_minWidth > 0 && m_minHeight > 0) {
        // Adds the vertical scroll bar's width and 14 horizontal dialog units of margin.
        m_minWidth += GetSystemMetrics(SM_CXVSCROLL) + HorizontalUnitsToPixels(14);
    } else {
        // 48 by 40 dialog units, unless the element gave its own size in units.
        m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 48);
        m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 40);
    }
}

int CXUIChecksList::OnNotify(WPARAM, NMHDR* header) {
    // Notifications while Create fills the list, and any other notification code, are ignored and
    // answer 0.
    if (!header || header->code != LVN_ITEMCHANGED || m_mute) return 0;
    NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
    // Bits 12 to 15 of the item state hold the state image index.
    const UINT oldImage = (change->uOldState & LVIS_STATEIMAGEMASK) >> 12;
    const UINT newImage = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
    // A tick or a clear: the state image changed and one side is the cleared image 1. A
    // notification that also changes the selection reports only this event.
    if ((change->uChanged & LVIF_STATE) && oldImage != newImage && (oldImage == 1 || newImage == 1))
        return static_cast<int>(FireEvent(L"changed", 0, nullptr));
    if ((change->uOldState ^ change->uNewState) & LVIS_SELECTED)
        return static_cast<int>(FireEvent(L"lst-itemactivate", 0, change));
    return 0;
}

// ---- list box

int CXUIListBox::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"listbox", element); }

int CXUIListBox::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kSelections[] = {L"single", L"multiple", L"extended", L"none"};
    static const wchar_t* const kOwnerDraw[] = {L"none", L"fixed", L"variable"};
    // A keyword's position in its table is the index Create uses in its style tables, so both
    // orders must stay alike.
    m_selection = xui::AttributeKeyword(node, L"selection", kSelections, 4, kSingle);
    m_ownerDraw = xui::AttributeKeyword(node, L"ownerDraw", kOwnerDraw, 3, 0);
    m_multicolumn = xui::AttributeBool(node, L"multicolumn", false);
    m_sort = xui::AttributeBool(node, L"sort", false);
    // Defaults to true, so the box keeps the height it was given instead of shrinking to whole
    // lines.
    m_noIntegralHeight = xui::AttributeBool(node, L"nointegralheight", true);
    m_colWidth = xui::AttributeInt(node, L"colWidth", 0);
    m_listRows = xui::AttributeInt(node, L"listRows", 0);
    return 1;
}

void CXUIListBox::Create() {
    static const DWORD kSelectionStyles[] = {0, LBS_MULTIPLESEL, LBS_EXTENDEDSEL, LBS_NOSEL};
    static const DWORD kOwnerDrawStyles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE};
    DWORD style = WS_TABSTOP | LBS_NOTIFY | kSelectionStyles[m_selection] | kOwnerDrawStyles[m_ownerDraw];
    // A multi-column box scrolls sideways, a single-column one downwards.
    style |= m_multicolumn ? (LBS_MULTICOLUMN | WS_HSCROLL) : WS_VSCROLL;
    if (m_sort) style |= LBS_SORT;
    if (m_noIntegralHeight) style |= LBS_NOINTEGRALHEIGHT;
    HWND window = xui::Kit::CreateControl(this, xui::ControlSpec(L"LISTBOX", nullptr, style, WS_EX_CLIENTEDGE));

    // Measuring runs even without a window, so the minimum size does not depend on the window
    // being created.
    int items = 0, widest = 0, heights = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListItem* item = nullptr;
        if (!m_children[i]->QueryTag(L"listitem", reinterpret_cast<CXUIElement**>(&item))) continue;
        const wchar_t* label = item->GetLabel() ? item->GetLabel() : L"";
        if (window) {
            // LB_ADDSTRING returns where the string landed, which with sorting is not the child
            // order, so the value goes to that index; a negative answer is a failure and leaves
            // the value unset.
            const LRESULT index = SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
            if (index >= 0) SendMessageW(window, LB_SETITEMDATA, static_cast<WPARAM>(index), item->GetValue());
        }
        // An empty label still takes a line.
        const SIZE extent = xui::Kit::MeasureText(this, *label ? label : L" ");
        widest = std::max(widest, static_cast<int>(extent.cx));
        heights += extent.cy;
        ++items;
    }
    if (m_multicolumn) {
        // Without colWidth, each column fits the widest label plus 4 pixels.
        const int columnWidth = m_colWidth ? m_colWidth : widest + 4;
        // The height of one line, measured on letters with an ascender and a descender.
        const int lineHeight = xui::Kit::MeasureText(this, L"Wq").cy;
        const SIZE size = xui::MultiColumnListSize(items, columnWidth, lineHeight, m_columns, m_rows);
        m_minWidth = size.cx;
        m_minHeight = size.cy;
        if (window) SendMessageW(window, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(columnWidth), 0);
    } else {
        m_minWidth = widest;
        m_minHeight = heights;
    }
    // Pads the measured size by 10 and 20 pixels; a width of 0 means no label was measured.
    if (m_minWidth > 0) {
        m_minWidth += 10;
        m_minHeight += 20;
    } else {
        m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 48);
        m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 40);
    }
}

int CXUIListBox::OnCommand(UINT code, UINT, HWND) {
    // In both cases RunChildren comes before the event, so the children have been run when a
    // handler sees it.
    if (code == LBN_SELCHANGE) {
        RunChildren();
        return static_cast<int>(FireEvent(L"changed", 0, nullptr));
    }
    if (code == LBN_DBLCLK) {
        RunChildren();
        return static_cast<int>(FireEvent(L"dbl-click", 0, nullptr));
    }
    return 0;
}

void CXUIListBox::SetValue(int value) {
    if (m_window) {
        const LRESULT count = SendMessageW(m_window, LB_GETCOUNT, 0, 0);
        // Searches by item data, not by position: the first item carrying the value is selected,
        // and when none does, the selection stays as it was.
        for (LRESULT i = 0; i < count; ++i) {
            if (SendMessageW(m_window, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) != static_cast<LRESULT>(value))
                continue;
            if (IsMultiSelection()) {
                // LB_SETCURSEL fails on these boxes: the selection is set item by item.
                SendMessageW(m_window, LB_SETSEL, FALSE, -1);
                SendMessageW(m_window, LB_SETSEL, TRUE, i);
                // Moves the focus rectangle to the match as well.
                SendMessageW(m_window, LB_SETCARETINDEX, static_cast<WPARAM>(i), FALSE);
            } else {
                SendMessageW(m_window, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            }
            break;
        }
    }
    // Runs even without a window or a match.
    RunChildren();
}

int CXUIListBox::GetValue() {
    if (!m_window) return -1;
    LRESULT selected = LB_ERR;
    if (IsMultiSelection()) {
        // With room for 1, LB_GETSELITEMS writes only the first selected index and returns how
        // many it wrote, 0 when nothing is selected.
        int first = -1;
        if (SendMessageW(m_window, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first)) == 1) selected = first;
    } else {
        // LB_ERR, which is -1, when nothing is selected.
        selected = SendMessageW(m_window, LB_GETCURSEL, 0, 0);
    }
    // Nothing selected answers -1.
    if (selected < 0) return -1;
    return static_cast<int>(SendMessageW(m_window, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}
