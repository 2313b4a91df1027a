/*
 * Builds a common-controls status window from a "statusbar" element and splits it into parts, one
 * for each "sbpart" child. Create numbers the parts in child order and takes the bar's own height
 * as its minimum. Arrange turns each part's size or flex into right edges with StatusPartEdges and
 * hands them to the window. A part's SetText then writes to the bar under its number.
 */
#include "XUIStatusBar.h"

#include <windows.h>
#include <commctrl.h>

#include "XUIXml.h"

namespace xui {

// Flex shares are of the whole width, not of what the fixed parts leave. For example, parts {size
// 100}, {flex 1} and {flex 3} at width 400 give edges 100, 200 and 500.
std::vector<int> StatusPartEdges(const std::vector<StatusPart>& parts, int width) {
    long long totalFlex = 0;
    for (const StatusPart& part : parts) totalFlex += part.flex;
    std::vector<int> edges;
    int edge = 0;
    for (const StatusPart& part : parts) {
        int partWidth = part.size;
        if (part.flex != 0 && totalFlex != 0)
            partWidth = static_cast<int>(static_cast<double>(part.flex) / static_cast<double>(totalFlex) * width);
        edge += partWidth;
        edges.push_back(edge);
    }
    return edges;
}

}  // namespace xui

// ---- part

int CXUISBPart::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"sbpart", element); }

int CXUISBPart::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_flex = xui::AttributeInt(node, L"flex", 0);
    m_size = xui::AttributeInt(node, L"size", 0);
    return 1;
}

void CXUISBPart::SetText(const wchar_t* text) {
    HWND bar = m_parent ? m_parent->GetOwnWindow() : nullptr;
    // A part has no window, so its text goes to the bar (the parent's own window) under the number
    // Create gave it; null text sends an empty string.
    if (bar) SendMessageW(bar, SB_SETTEXTW, static_cast<WPARAM>(m_index), reinterpret_cast<LPARAM>(text ? text : L""));
}

// ---- bar

int CXUIStatusBar::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"statusbar", element);
}

int CXUIStatusBar::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_sizeGrip = xui::AttributeBool(node, L"sizeGrip", false);
    m_hFlex = 1;
    return 1;
}

void CXUIStatusBar::Create() {
    xui::Kit::InitCommonControlsOnce();
    const DWORD style = WS_CHILD | WS_VISIBLE | CCS_BOTTOM | (m_sizeGrip ? SBARS_SIZEGRIP : 0);
    // Hidden and disabled do not apply to the bar.
    m_window = CreateStatusWindowW(static_cast<LONG>(style), L"", m_parent ? m_parent->GetWindow() : nullptr,
                                   static_cast<UINT>(m_controlId));
    // Only "sbpart" children take numbers, so with another element between two parts the parts
    // still get 0 and 1, the indexes SetText sends with SB_SETTEXTW.
    int index = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUISBPart* part = nullptr;
        if (m_children[i]->QueryTag(L"sbpart", reinterpret_cast<CXUIElement**>(&part))) part->SetIndex(index++);
    }
    RECT rect = {0, 0, 0, 0};
    if (m_window) GetWindowRect(m_window, &rect);
    // The status window sizes itself on creation, so its height becomes the element's minimum.
    m_minHeight = rect.bottom - rect.top;
}

void CXUIStatusBar::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    if (!m_window) return;
    SetWindowPos(m_window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_DEFERERASE);
    std::vector<xui::StatusPart> parts;
    for (int i = 0; i < m_childCount; ++i) {
        CXUISBPart* part = nullptr;
        if (m_children[i]->QueryTag(L"sbpart", reinterpret_cast<CXUIElement**>(&part)))
            parts.push_back({part->GetFlex(), part->GetSize()});
    }
    // With no parts the window keeps its single default part.
    if (parts.empty()) return;
    std::vector<int> edges = xui::StatusPartEdges(parts, cx);
    SendMessageW(m_window, SB_SETPARTS, static_cast<WPARAM>(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
}
