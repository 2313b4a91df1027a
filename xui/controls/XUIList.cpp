/*
 * Builds a list view from the list element and its column children and keeps the two in step.
 * Create maps the element's flags to styles, swaps in centred check-box images and sets up the
 * icon image list. It then lets a host override each column's visibility, width and order through
 * "lst-requestcols" and inserts the visible columns. Each column keeps its list-view index in
 * m_columnIndex, which ToggleColumn, RenumberColumns and RewriteColumns update as columns are
 * shown or hidden. Arrange shares spare width among flex columns, and OnNotify maps list-view
 * notifications to events.
 */
#include "XUIList.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "DibSection.h"
#include "Handles.h"
#include "XUIControlKit.h"
#include "XUIEngine.h"
#include "XUIXml.h"

namespace {

// A list view whose check boxes are smaller than a small icon (Wine's are the theme's
// 13-pixel box) draws them flush against the item's icon and at the top of the row; Windows
// draws them in cells of a small icon, the box in the middle. This gives the list view such
// cells with its own boxes centred in them; null when its cells are as large already.
HIMAGELIST CheckBoxesInIconCells(HIMAGELIST own) {
    int width = 0, height = 0;
    if (!own || !ImageList_GetIconSize(own, &width, &height) || width <= 0 || height <= 0) return nullptr;
    const int cellWidth = std::max(width, GetSystemMetrics(SM_CXSMICON));
    const int cellHeight = std::max(height, GetSystemMetrics(SM_CYSMICON));
    // Returns null when the boxes already fill a small-icon cell, so the list view keeps its own
    // images.
    if (cellWidth == width && cellHeight == height) return nullptr;
    const int count = ImageList_GetImageCount(own);
    HIMAGELIST cells = ImageList_Create(cellWidth, cellHeight, ILC_COLOR32, count, 1);
    if (!cells) return nullptr;

    // Each box drawn on black and on white: the difference is what shows through it.
    void* blackBits = nullptr;
    void* whiteBits = nullptr;
    void* cellBits = nullptr;
    qln::UniqueBitmap onBlack = qln::CreateTopDownDib32(cellWidth, cellHeight, &blackBits);
    qln::UniqueBitmap onWhite = qln::CreateTopDownDib32(cellWidth, cellHeight, &whiteBits);
    qln::UniqueBitmap cell = qln::CreateTopDownDib32(cellWidth, cellHeight, &cellBits);
    qln::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
    // Centring offset: a 13 x 13 box in a 16 x 16 cell lands at (1, 1), since (16 - 13) / 2 is 1
    // in integer division.
    const int x = (cellWidth - width) / 2, y = (cellHeight - height) / 2;
    const size_t pixels = static_cast<size_t>(cellWidth) * static_cast<size_t>(cellHeight);
    bool ok = onBlack && onWhite && cell && dc;
    for (int image = 0; ok && image < count; ++image) {
        const RECT all = {0, 0, cellWidth, cellHeight};
        for (HBITMAP target : {onBlack.get(), onWhite.get()}) {
            qln::SelectedObject selected(dc.get(), target);
            FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(target == onBlack.get() ? BLACK_BRUSH : WHITE_BRUSH)));
            ImageList_Draw(own, image, dc.get(), x, y, ILD_NORMAL);
        }
        // GDI may batch drawing, so the flush is needed before the DIB bits are read.
        GdiFlush();
        const BYTE* black = static_cast<const BYTE*>(blackBits);
        const BYTE* white = static_cast<const BYTE*>(whiteBits);
        BYTE* out = static_cast<BYTE*>(cellBits);
        // Where black and white backgrounds differ, the box lets the background through. Opaque
        // red reads the same on both, giving alpha 255 and its own colour. A clear pixel reads 0
        // and 255, giving alpha 0. A pixel reading 64 on black and 191 on white has alpha 128, and
        // its colour is 64 * 255 / 128 = 127, which undoes the blend with black.
        for (size_t p = 0; p < pixels * 4; p += 4) {
            const int seen = std::max({white[p] - black[p], white[p + 1] - black[p + 1], white[p + 2] - black[p + 2], 0});
            const int alpha = 255 - std::min(seen, 255);
            for (int c = 0; c < 3; ++c)
                out[p + c] = static_cast<BYTE>(alpha ? std::min(255, black[p + c] * 255 / alpha) : 0);
            out[p + 3] = static_cast<BYTE>(alpha);
        }
        ok = ImageList_Add(cells, cell.get(), nullptr) >= 0;
    }
    // A failed bitmap or add discards the partly filled list, so the caller keeps the original
    // images.
    if (!ok) {
        ImageList_Destroy(cells);
        return nullptr;
    }
    return cells;
}

}  // namespace

// ---- column

int CXUIListCol::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"listcol", element); }

// The name falls back to the caption, and negative size or flex becomes 0. m_visibleRead keeps the
// XML value, so each Create starts from it before any host record applies.
int CXUIListCol::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_caption = GetLocalizedText(node, L"caption");
    m_name = GetLocalizedText(node, L"name");
    if (!m_name) m_name = xui::CopyText(m_caption.get());
    m_sizeLetters = std::max(0, xui::AttributeInt(node, L"size", 0));
    m_flex = std::max(0, xui::AttributeInt(node, L"flex", 0));
    m_icon = xui::AttributeText(node, L"icon");
    static const wchar_t* const kAligns[] = {L"left", L"right", L"center"};
    m_align = xui::AttributeKeyword(node, L"textalign", kAligns, 3, kLeft);
    m_hasImages = xui::AttributeBool(node, L"colHasImages", false);
    m_image = xui::AttributeBool(node, L"image", false);
    m_bitmapOnRight = xui::AttributeBool(node, L"bitmapOnRight", false);
    m_visibleRead = xui::AttributeBool(node, L"visible", true);
    m_visible = m_visibleRead;
    return 1;
}

// pszText points into m_caption, so the record is valid only while the caption lives. The width is
// set only when nonzero; a 0 width leaves the list view's default. m_align indexes the three
// formats in keyword order.
void CXUIListCol::BuildColumn(LVCOLUMNW* column) {
    std::memset(column, 0, sizeof *column);
    column->mask = LVCF_FMT;
    if (m_caption) {
        column->mask |= LVCF_TEXT;
        column->pszText = m_caption.get();
    }
    if (m_size) {
        column->mask |= LVCF_WIDTH;
        column->cx = m_size;
    }
    static const int kFormats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
    column->fmt = kFormats[m_align];
    if (m_hasImages) column->fmt |= LVCFMT_COL_HAS_IMAGES;
    if (m_image) column->fmt |= LVCFMT_IMAGE;
    if (m_bitmapOnRight) column->fmt |= LVCFMT_BITMAP_ON_RIGHT;
    CXUIElement* list = nullptr;
    // The column's icon comes from the parent list's small-image list; a result of -1 means no
    // image.
    if (m_icon && m_parent && m_parent->QueryTag(L"list", &list)) {
        const int image = static_cast<CXUIList*>(list)->GetImageIndex(m_icon.get(), 1);
        if (image >= 0) {
            column->mask |= LVCF_IMAGE;
            column->iImage = image;
        }
    }
}

// Only records the mark. UpdateSortMarks puts it on the header, where direction 1 shows as
// sort-down and any other value as sort-up.
void CXUIListCol::SetSortMark(bool marked, int direction) {
    m_sortMark = marked;
    m_sortDirection = direction;
}

// ---- list

CXUIList::~CXUIList() {
    // The run's image list goes before the members its release touches.
    RunResources().Release();
    ReleaseImages();
}

int CXUIList::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"list", element); }

// Images are released first because the cached names index the old image list. The minimum size as
// it stands after the base read is kept, so Create can pad it again on each run.
int CXUIList::ReadXML(IXMLDOMNode* node) {
    ReleaseImages();
    CXUIElement::ReadXML(node);
    using xui::AttributeBool;
    static const wchar_t* const kViews[] = {L"icon", L"smallicon", L"list", L"report"};
    m_view = xui::AttributeKeyword(node, L"view", kViews, 4, 0);
    m_noColumnHeader = AttributeBool(node, L"NoColHeader", false);
    m_autoArrange = AttributeBool(node, L"AutoArrange", false);
    m_showSelectionAlways = AttributeBool(node, L"AlwaysShowSelection", true);
    m_editLabels = AttributeBool(node, L"EditLabels", false);
    m_noSortHeader = AttributeBool(node, L"NoSortHeader", true);
    m_noLabelWrap = AttributeBool(node, L"NoLabelWrap", true);
    m_noScroll = AttributeBool(node, L"NoScroll", false);
    m_singleSelection = AttributeBool(node, L"SingleSelection", true);
    m_ownerDraw = AttributeBool(node, L"ownerDraw", false);
    m_checkBoxes = AttributeBool(node, L"CheckBoxes", false);
    m_fullRowSelect = AttributeBool(node, L"FullRowSelect", false);
    m_gridLines = AttributeBool(node, L"GridLines", false);
    m_headerDragDrop = AttributeBool(node, L"HeaderDragDrop", false);
    m_labelTip = AttributeBool(node, L"LabelTip", false);
    m_editColumns = AttributeBool(node, L"editColumns", false);
    m_useIcons = AttributeBool(node, L"useIcons", false);
    m_imageWidth = xui::AttributeInt(node, L"smallIconsWidth", 16);
    m_imageHeight = xui::AttributeInt(node, L"smallIconsHeight", 16);
    m_minWidthRead = m_minWidth;
    m_minHeightRead = m_minHeight;
    return 1;
}

CXUIListCol* CXUIList::ColumnAt(int childIndex) {
    CXUIElement* column = nullptr;
    CXUIElement* child = GetChild(childIndex);
    return child && child->QueryTag(L"listcol", &column) ? static_cast<CXUIListCol*>(column) : nullptr;
}

int CXUIList::VisibleColumnCount() {
    int count = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (column && column->m_visible) ++count;
    }
    return count;
}

// For example, {1, 0, 2} passes, while {0, 0, 2} and {0, 3, 1} fail for a count of 3. A count of 0
// passes.
bool CXUIList::IsPermutation(const int* order, int count) {
    std::vector<bool> seen(static_cast<size_t>(std::max(count, 0)), false);
    for (int i = 0; i < count; ++i) {
        if (order[i] < 0 || order[i] >= count || seen[order[i]]) return false;
        seen[order[i]] = true;
    }
    return true;
}

// The first record whose id matches, ignoring case, applies. A hidden column keeps its default
// order slot and its width, and a width is clamped to 0..kMaxColumnWidth. Columns without an id
// are never changed by records.
void CXUIList::ApplyLayoutRecords(CXUIListCol* column, const ColumnLayoutRecord* records, int count, int* order) {
    if (!column->GetId()) return;
    for (int r = 0; r < count; ++r) {
        if (StrCmpIW(records[r].id, column->GetId()) != 0) continue;
        column->m_visible = records[r].visible != 0;
        if (column->m_visible) {
            column->m_size = std::min(kMaxColumnWidth, std::max(0, static_cast<int>(records[r].width)));
            *order = records[r].order;
        }
        return;
    }
}

void CXUIList::Create() {
    // LVS_SHAREIMAGELISTS means the list view never destroys its image lists. That is why each
    // list is destroyed here, by the run's end actions or by ReleaseImages.
    DWORD style = WS_TABSTOP | LVS_SHAREIMAGELISTS;
    static const DWORD kViewStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    style |= kViewStyles[m_view];
    if (m_noColumnHeader) style |= LVS_NOCOLUMNHEADER;
    if (m_autoArrange) style |= LVS_AUTOARRANGE;
    if (m_showSelectionAlways) style |= LVS_SHOWSELALWAYS;
    if (m_editLabels) style |= LVS_EDITLABELS;
    if (m_noSortHeader) style |= LVS_NOSORTHEADER;
    if (m_noLabelWrap) style |= LVS_NOLABELWRAP;
    if (m_noScroll) style |= LVS_NOSCROLL;
    if (m_singleSelection) style |= LVS_SINGLESEL;
    if (m_ownerDraw) style |= LVS_OWNERDRAWFIXED;
    HWND window = xui::Kit::CreateControl(this, xui::ControlSpec(WC_LISTVIEWW, nullptr, style, WS_EX_CLIENTEDGE));

    ReleaseImages();
    DWORD extended = LVS_EX_SUBITEMIMAGES | LVS_EX_DOUBLEBUFFER;
    if (m_checkBoxes) extended |= LVS_EX_CHECKBOXES;
    if (m_fullRowSelect) extended |= LVS_EX_FULLROWSELECT;
    if (m_gridLines) extended |= LVS_EX_GRIDLINES;
    if (m_headerDragDrop) extended |= LVS_EX_HEADERDRAGDROP;
    if (m_labelTip) extended |= LVS_EX_LABELTIP;
    if (window) SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, extended);
    // Check boxes come with a state image list that a list view sharing its image lists
    // never frees either.
    HIMAGELIST states = window ? reinterpret_cast<HIMAGELIST>(SendMessageW(window, LVM_GETIMAGELIST, LVSIL_STATE, 0))
                               : nullptr;
    // The old state list is destroyed only after the list view holds the replacement.
    if (HIMAGELIST cells = CheckBoxesInIconCells(states)) {
        SendMessageW(window, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(cells));
        ImageList_Destroy(states);
        states = cells;
    }
    if (states) RunResources().AtEnd([states]() { ImageList_Destroy(states); });
    if (window && m_useIcons) {
        // The icon list starts empty and grows 20 images at a time; GetImageIndex fills it by
        // name.
        m_imageList = ImageList_Create(m_imageWidth, m_imageHeight, ILC_COLOR32, 0, 20);
        SendMessageW(window, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_imageList));
    }
    // The list view shares the image list and never frees it: it goes with the run.
    RunResources().AtEnd([this]() { ReleaseImages(); });

    m_flexibleColumns = false;
    if (m_childCount > 0) {
        // Widths in letters become pixels before any column reaches the list view.
        const int letter = xui::Kit::MeasureTextInFont(nullptr, GetFont(), L"W").cx;
        // The records and order are zero-filled. If either allocation fails, no columns are
        // inserted.
        std::unique_ptr<ColumnLayoutRecord[]> records(new (std::nothrow) ColumnLayoutRecord[m_childCount]());
        std::unique_ptr<int[]> order(new (std::nothrow) int[m_childCount]());
        if (records && order) {
            FireEvent(L"lst-requestcols", m_childCount, records.get());
            // What a host wrote is bounded here: every id ends inside its record.
            for (int r = 0; r < m_childCount; ++r) records[r].id[255] = 0;
            int visible = 0;
            for (int i = 0; i < m_childCount; ++i) {
                CXUIListCol* column = ColumnAt(i);
                if (!column) continue;
                column->m_visible = column->m_visibleRead;
                column->m_size = std::min(kMaxColumnWidth, column->m_sizeLetters * letter);
                column->m_columnIndex = -1;
                // Each column defaults to its visible position. A hidden column's slot is
                // overwritten by the next visible one, because visible does not advance for it.
                order[visible] = visible;
                ApplyLayoutRecords(column, records.get(), m_childCount, &order[visible]);
                if (!column->m_visible || !window) continue;
                LVCOLUMNW record;
                column->BuildColumn(&record);
                // The index that LVM_INSERTCOLUMNW returns, not the child index, is what later
                // messages address the column by.
                column->m_columnIndex =
                    static_cast<int>(SendMessageW(window, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&record)));
                ++visible;
                if (column->m_flex) m_flexibleColumns = true;
            }
            // An order that is no permutation of the columns would scramble them.
            if (!IsPermutation(order.get(), visible))
                for (int k = 0; k < visible; ++k) order[k] = k;
            if (window && visible) SendMessageW(window, LVM_SETCOLUMNORDERARRAY, visible, reinterpret_cast<LPARAM>(order.get()));
        }
    }
    // A minimum from the XML gets 10 and 20 pixels of padding. Otherwise the list defaults to 48 x
    // 40 dialog units or its given units.
    if (m_minWidthRead) {
        m_minWidth = m_minWidthRead + 10;
        m_minHeight = m_minHeightRead + 20;
    } else {
        m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 48);
        m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 40);
    }
    CXUIElement::Create();
}

// Fixed columns keep their size, and flex columns share what is left in proportion to flex,
// ignoring their own size. For example, available 300, sizes {100, 50, 0} and flex {0, 1, 2} give
// free 200 and widths {100, 66, 133}. The shares round down, and long long keeps flex * free from
// overflowing.
void CXUIList::SplitFlexWidths(int available, const int* sizes, const int* flex, int count, int* widths) {
    int fixed = 0;
    int totalFlex = 0;
    for (int i = 0; i < count; ++i) {
        if (flex[i] > 0)
            totalFlex += flex[i];
        else
            fixed += sizes[i];
    }
    const int free = std::max(0, available - fixed);
    for (int i = 0; i < count; ++i) {
        widths[i] = sizes[i];
        if (flex[i] > 0 && totalFlex > 0)
            widths[i] = static_cast<int>(static_cast<long long>(flex[i]) * free / totalFlex);
    }
}

void CXUIList::ApplyFlexWidths() {
    if (!m_window || !m_flexibleColumns) return;
    RECT client;
    GetClientRect(m_window, &client);
    std::vector<CXUIListCol*> columns;
    std::vector<int> sizes, flex;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (!column || !column->m_visible) continue;
        columns.push_back(column);
        sizes.push_back(column->m_size);
        flex.push_back(column->m_flex);
    }
    std::vector<int> widths(columns.size());
    // The vertical scroll bar's width is always held back, whether or not the bar shows, so flex
    // columns do not push out a horizontal bar when it appears.
    SplitFlexWidths(client.right - client.left - GetSystemMetrics(SM_CXVSCROLL), sizes.data(), flex.data(),
                    static_cast<int>(columns.size()), widths.data());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int width = std::min(kMaxColumnWidth, widths[i]);
        SendMessageW(m_window, LVM_SETCOLUMNWIDTH, columns[i]->m_columnIndex, MAKELPARAM(width, 0));
    }
}

// The window is moved only when there is a parent. The flex widths follow every size change.
void CXUIList::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    if (m_window && m_parent) SetWindowPos(m_window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyFlexWidths();
}

void CXUIList::UpdateFlexFlag() {
    m_flexibleColumns = false;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (column && column->m_visible && column->m_flex) m_flexibleColumns = true;
    }
}

// The name at position i is the image at index i, because a name is stored only when its image was
// added. Lookups ignore case, and only kind 1 with an existing icon list is served.
int CXUIList::GetImageIndex(const wchar_t* name, int kind) {
    if (!name || !m_imageList || kind != 1) return -1;
    for (size_t i = 0; i < m_imageNames.size(); ++i) {
        if (xui::EqualsNoCase(m_imageNames[i].c_str(), name)) return static_cast<int>(i);
    }
    qln::UniqueBitmap bitmap = xui::Kit::DrawNamedImage(this, name, m_imageWidth, m_imageHeight);
    if (!bitmap) return -1;
    const int index = ImageList_Add(m_imageList, bitmap.get(), nullptr);
    if (index >= 0) m_imageNames.push_back(name);
    return index;
}

// The names go with the list, since their positions are indexes into it.
void CXUIList::ReleaseImages() {
    if (m_imageList) ImageList_Destroy(m_imageList);
    m_imageList = nullptr;
    m_imageNames.clear();
}

// Reads widths the user may have dragged back into the columns, so rebuilding the columns keeps
// them.
void CXUIList::SaveColumnWidths() {
    if (!m_window) return;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (column && column->m_visible)
            column->m_size = static_cast<int>(SendMessageW(m_window, LVM_GETCOLUMNWIDTH, column->m_columnIndex, 0));
    }
}

void CXUIList::UpdateSortMarks() {
    HWND header = m_window ? reinterpret_cast<HWND>(SendMessageW(m_window, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header) return;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (!column || !column->m_visible) continue;
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        if (!SendMessageW(header, HDM_GETITEMW, column->m_columnIndex, reinterpret_cast<LPARAM>(&item))) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column->m_sortMark) item.fmt |= column->m_sortDirection == 1 ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(header, HDM_SETITEMW, column->m_columnIndex, reinterpret_cast<LPARAM>(&item));
    }
}

// In a dialog, the return value for WM_NOTIFY goes through DWLP_MSGRESULT of the list's parent.
void CXUIList::AnswerNotify(LONG_PTR result) {
    HWND receiver = m_window ? ::GetParent(m_window) : nullptr;
    if (receiver) SetWindowLongPtrW(receiver, DWLP_MSGRESULT, result);
}

// Visible columns get consecutive indexes in child order and hidden ones get -1. This holds after
// deleting a column other than 0, which keeps the others in order.
void CXUIList::RenumberColumns() {
    int index = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (column) column->m_columnIndex = column->m_visible ? index++ : -1;
    }
}

// Writes each visible column's settings into list-view slots 0, 1, 2, and so on, so the list
// view's columns match the child order after an insert or a shift.
void CXUIList::RewriteColumns() {
    int index = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (!column) continue;
        if (!column->m_visible) {
            column->m_columnIndex = -1;
            continue;
        }
        LVCOLUMNW record;
        column->BuildColumn(&record);
        SendMessageW(m_window, LVM_SETCOLUMNW, index, reinterpret_cast<LPARAM>(&record));
        column->m_columnIndex = index++;
    }
}

// Menu ids are the child index plus 1, so 0 means the menu was dismissed (TPM_RETURNCMD returns 0
// then).
int CXUIList::ChooseColumn() {
    qln::UniqueMenu menu(CreatePopupMenu());
    if (!menu) return 0;
    const bool lastVisible = VisibleColumnCount() <= 1;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListCol* column = ColumnAt(i);
        if (!column) continue;
        UINT flags = MF_STRING | (column->m_visible ? MF_CHECKED : MF_UNCHECKED);
        // The last visible column cannot go: a list view without columns shows nothing.
        if (column->m_visible && lastVisible) flags |= MF_GRAYED;
        AppendMenuW(menu.get(), flags, static_cast<UINT_PTR>(i) + 1, column->GetName() ? column->GetName() : L"");
    }
    POINT cursor;
    GetCursorPos(&cursor);
    return static_cast<int>(xui::SystemCalls().trackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x,
                                                                 cursor.y, m_window, nullptr));
}

// Widths are saved first, so rewritten columns keep the user's widths. For example, with A, B and
// C visible, hiding A deletes list-view column 1 and then rewrites B into slot 0 and C into slot
// 1. Showing a column inserts it at its child index and rewrites every slot.
void CXUIList::ToggleColumn(int childIndex) {
    CXUIListCol* column = ColumnAt(childIndex);
    if (!column || !m_window) return;
    if (column->m_visible && VisibleColumnCount() <= 1) return;
    SaveColumnWidths();
    if (column->m_visible) {
        column->m_visible = false;
        if (column->m_columnIndex != 0) {
            SendMessageW(m_window, LVM_DELETECOLUMN, column->m_columnIndex, 0);
            RenumberColumns();
        } else {
            // Column 0 of a list view stays; the next one goes and the data moves left.
            SendMessageW(m_window, LVM_DELETECOLUMN, 1, 0);
            RewriteColumns();
        }
    } else {
        column->m_visible = true;
        LVCOLUMNW record;
        column->BuildColumn(&record);
        SendMessageW(m_window, LVM_INSERTCOLUMNW, childIndex, reinterpret_cast<LPARAM>(&record));
        RewriteColumns();
    }
    UpdateFlexFlag();
    ApplyFlexWidths();
}

// A header right-click is handled only when editColumns is set, and it reports 1 even when the
// menu was dismissed. List notifications return what FireEvent gives for the mapped event, and
// unmapped codes return 0.
int CXUIList::OnNotify(WPARAM, NMHDR* header) {
    if (!header || !m_window) return 0;
    HWND columnHeader = reinterpret_cast<HWND>(SendMessageW(m_window, LVM_GETHEADER, 0, 0));
    if (header->hwndFrom == columnHeader && columnHeader) {
        if (header->code != static_cast<UINT>(NM_RCLICK) || !m_editColumns) return 0;
        const int chosen = ChooseColumn();
        if (chosen <= 0) return 1;
        ToggleColumn(chosen - 1);
        UpdateSortMarks();
        FireEvent(L"lst-colchanged", 0, nullptr);
        return 1;
    }
    if (header->hwndFrom != m_window) return 0;
    struct Mapping {
        UINT code;
        const wchar_t* event;
    };
    static const Mapping kEvents[] = {
        {static_cast<UINT>(NM_CLICK), L"lst-click"},
        {static_cast<UINT>(NM_RCLICK), L"lst-rclick"},
        {static_cast<UINT>(NM_DBLCLK), L"lst-dblclk"},
        {static_cast<UINT>(LVN_ITEMCHANGED), L"lst-itemchanged"},
        {static_cast<UINT>(LVN_ITEMACTIVATE), L"lst-itemactivate"},
        {static_cast<UINT>(LVN_COLUMNCLICK), L"lst-columnclick"},
        {static_cast<UINT>(NM_CUSTOMDRAW), L"lst-customdraw"},
        {static_cast<UINT>(LVN_KEYDOWN), L"lst-keydown"},
    };
    for (const Mapping& mapping : kEvents) {
        if (mapping.code == header->code) return FireEvent(mapping.event, 0, header) ? 1 : 0;
    }
    return 0;
}
