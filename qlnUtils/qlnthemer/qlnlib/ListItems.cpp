// The row operations of the XUI list that the skins installer and the components
// manager fill their lists with: one list-view message each, on the list's own window.
#include "XUIList.h"

HWND CXUIList::ItemWindow() {
    // Before creation and after the dialog ended there is no window; a worker must
    // post to the user-interface thread instead of calling here.
    if (!m_window || !IsWindow(m_window)) return nullptr;
    if (GetWindowThreadProcessId(m_window, nullptr) != GetCurrentThreadId()) return nullptr;
    return m_window;
}

int CXUIList::AppendItem(const wchar_t* text, LPARAM data, int image) {
    HWND window = ItemWindow();
    if (!window) return -1;
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    item.lParam = data;
    if (image >= 0) {
        item.mask |= LVIF_IMAGE;
        item.iImage = image;
    }
    return static_cast<int>(SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int CXUIList::SetItemText(int item, int subItem, const wchar_t* text) {
    HWND window = ItemWindow();
    if (!window) return -1;
    LVITEMW record = {};
    record.iSubItem = subItem;
    record.pszText = const_cast<wchar_t*>(text ? text : L"");
    return static_cast<int>(SendMessageW(window, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(&record)));
}

int CXUIList::DeleteAllItems() {
    HWND window = ItemWindow();
    return window ? static_cast<int>(SendMessageW(window, LVM_DELETEALLITEMS, 0, 0)) : -1;
}

int CXUIList::GetItemCount() {
    HWND window = ItemWindow();
    return window ? static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

LPARAM CXUIList::GetItemData(int item) {
    HWND window = ItemWindow();
    if (!window) return -1;
    LVITEMW record = {};
    record.mask = LVIF_PARAM;
    record.iItem = item;
    if (!SendMessageW(window, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record))) return -1;
    return record.lParam;
}

HIMAGELIST CXUIList::SetImageList(int kind, HIMAGELIST images) {
    HWND window = ItemWindow();
    if (!window) return nullptr;
    return reinterpret_cast<HIMAGELIST>(
        SendMessageW(window, LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(images)));
}
