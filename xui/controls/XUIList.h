// The list view of the library ("list") with its columns ("listcol"): report, icon and
// list views, an optional small-image list filled through the engine, list-view
// notifications as "lst-" events, a column chooser on the header and columns that
// share the free width by their flex.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XUIElement.h"

// One record of "lst-requestcols": a host may fill the array the list hands out to
// restore its columns. The list checks what comes back.
struct ColumnLayoutRecord {
    wchar_t id[256];  // the column's element id
    int32_t width;    // pixels
    int32_t visible;
    int32_t order;    // position in the display order
};

class CXUIListCol : public CXUIElement {
public:
    CXUIListCol(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;

    // The column record of the list view: format, caption, width when set, header image.
    void BuildColumn(LVCOLUMNW* column);
    void SetSortMark(bool marked, int direction);

    const wchar_t* GetCaption() const { return m_caption.get(); }
    const wchar_t* GetName() const { return m_name.get(); }
    int GetSize() const { return m_size; }
    int GetFlex() const { return m_flex; }
    bool IsVisible() const { return m_visible; }
    int GetColumnIndex() const { return m_columnIndex; }

private:
    friend class CXUIList;
    enum Align { kLeft, kRight, kCenter };
    xui::OwnedText m_caption;
    xui::OwnedText m_name;
    xui::OwnedText m_icon;
    int m_sizeLetters = 0;  // "size": widths of "W"
    int m_size = 0;         // pixels, once the list made its columns
    int m_flex = 0;
    int m_align = kLeft;
    bool m_hasImages = false, m_image = false, m_bitmapOnRight = false;
    bool m_visibleRead = true;  // as described
    bool m_visible = true;
    int m_columnIndex = -1;
    bool m_sortMark = false;
    int m_sortDirection = 1;
};

class CXUIList : public CXUIElement {
public:
    static const int kMaxColumnWidth = 32767;  // LVM_SETCOLUMNWIDTH takes 16 bits

    CXUIList(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    ~CXUIList() override;
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;

    // Index of a named image in the small-image list (kind 1), added through the
    // engine the first time; -1 without a name or image list, or when it cannot be added.
    int GetImageIndex(const wchar_t* name, int kind);
    void SaveColumnWidths();
    void UpdateSortMarks();
    void ReleaseImages();
    // The answer to a notification the list raised an event for (custom draw): set on
    // the window that received it, which inside a tab panel is the panel, not the dialog.
    void AnswerNotify(LONG_PTR result);

    // Rows of the list view, for the programs' dialogs. With no list window, or called
    // from another thread than the window's, every operation answers -1.
    int AppendItem(const wchar_t* text, LPARAM data, int image);
    int SetItemText(int item, int subItem, const wchar_t* text);
    int DeleteAllItems();
    int GetItemCount();
    LPARAM GetItemData(int item);
    // Gives the list view an image list of a kind (LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE);
    // the caller keeps owning it. The list view's previous one of that kind, or null.
    HIMAGELIST SetImageList(int kind, HIMAGELIST images);

    HIMAGELIST GetImageList() const { return m_imageList; }
    int GetImageCount() const { return static_cast<int>(m_imageNames.size()); }

    // Widths of the visible columns: flexible ones share what the fixed ones leave of
    // `available` by their flex (never below 0); the others keep their size.
    static void SplitFlexWidths(int available, const int* sizes, const int* flex, int count, int* widths);
    // Whether order holds each of 0 .. count - 1 exactly once.
    static bool IsPermutation(const int* order, int count);

private:
    // The window of this thread the item operations may use, null when none.
    HWND ItemWindow();
    CXUIListCol* ColumnAt(int childIndex);
    int VisibleColumnCount();
    void ApplyLayoutRecords(CXUIListCol* column, const ColumnLayoutRecord* records, int count, int* order);
    void ApplyFlexWidths();
    void UpdateFlexFlag();
    int ChooseColumn();
    void ToggleColumn(int childIndex);
    // Writes every visible column again at consecutive indexes in child order.
    void RewriteColumns();
    void RenumberColumns();

    int m_view = 0;  // icon, smallicon, list, report
    bool m_noColumnHeader = false, m_autoArrange = false, m_showSelectionAlways = true, m_editLabels = false;
    bool m_noSortHeader = true, m_noLabelWrap = true, m_noScroll = false, m_singleSelection = true;
    bool m_ownerDraw = false;
    bool m_checkBoxes = false, m_fullRowSelect = false, m_gridLines = false, m_headerDragDrop = false;
    bool m_labelTip = false;
    bool m_editColumns = false;
    bool m_useIcons = false;
    int m_imageWidth = 16, m_imageHeight = 16;
    int m_minWidthRead = 0, m_minHeightRead = 0;  // pixels as described
    HIMAGELIST m_imageList = nullptr;
    std::vector<std::wstring> m_imageNames;  // position = index in the image list
    bool m_flexibleColumns = false;
};
