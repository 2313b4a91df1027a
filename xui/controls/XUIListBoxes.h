// Simple item lists: the check list (a one-column list view of check boxes filled from
// "checkitem" children) and the list box (a Win32 list box filled from "listitem"
// children, whose value is the selected item's).
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"
#include "XUILabels.h"

namespace xui {
// Minimum size of a multi-column list box: with `columns` (> 0) the rows follow from the
// items, else the columns from `rows`; 3 columns when neither is given.
SIZE MultiColumnListSize(int items, int columnWidth, int lineHeight, int columns, int rows);
}  // namespace xui

// "checkitem": a label and a value, read as a list item reads them; no window.
class CXUICheckItem : public CXUIListItem {
public:
    CXUICheckItem(CXUIElement* parent, CXUIEngine* engine) : CXUIListItem(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
};

// "checkslist": raises "changed" when an item is ticked or cleared and
// "lst-itemactivate" when its selection changes.
class CXUIChecksList : public CXUIElement {
public:
    CXUIChecksList(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;

private:
    int m_visibleItems = 10;
    bool m_mute = false;
};

// "listbox": with multiple or extended selection the value is the first selected item's.
class CXUIListBox : public CXUIElement {
public:
    CXUIListBox(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    void SetValue(int value) override;
    int GetValue() override;

private:
    enum Selection { kSingle, kMultiple, kExtended, kNone };
    bool IsMultiSelection() const { return m_selection == kMultiple || m_selection == kExtended; }

    int m_selection = kSingle;
    int m_ownerDraw = 0;  // 0 none, 1 fixed, 2 variable
    bool m_multicolumn = false;
    bool m_sort = false;
    bool m_noIntegralHeight = true;
    int m_colWidth = 0;
    int m_listRows = 0;
};
