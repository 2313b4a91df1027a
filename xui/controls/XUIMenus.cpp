/*
 * Turns menu elements into Win32 menus. A popup or a menu bar creates its menu in Create, asks
 * each child that is a menu entry to fill a MENUITEMINFOW through the "get-menu-item" event, and
 * inserts the answer. Each new menu is held for the element's run and destroyed at its end, unless
 * a parent menu or the window took it over. A popup shown by Run fires "clicked" on the element
 * whose control id was chosen, and items change their check and enabled state through events sent
 * to their parent, which applies them by command id.
 */
#include "XUIMenus.h"

#include <cwchar>

#include "XUIXml.h"

namespace {

// The event by which a container asks an entry to describe itself into the MENUITEMINFOW passed as
// the result.
const wchar_t kGetMenuItem[] = L"get-menu-item";

// Fills the entry of a labelled item; an item without a label gets an empty text.
void DescribeLabel(MENUITEMINFOW* info, const wchar_t* label) {
    // Static, so the pointer stays valid after the call; cch counts the terminating zero, so an
    // empty text gives 1.
    static wchar_t empty[1] = {0};
    info->dwTypeData = label ? const_cast<wchar_t*>(label) : empty;
    info->cch = static_cast<UINT>(label ? wcslen(label) : 0) + 1;
}

// A fresh menu owned by the element's run: freed when the dialog's windows have gone,
// unless a parent menu or a window took it first.
std::shared_ptr<qln::UniqueMenu> KeepForRun(CXUIElement* element, HMENU menu) {
    auto owned = std::make_shared<qln::UniqueMenu>(menu);
    // The closure shares ownership, so the holder outlives this call and the run's end resets
    // whatever it still owns.
    element->RunResources().AtEnd([owned]() { owned->reset(); });
    return owned;
}

}  // namespace

namespace xui {

bool IsMenuEntry(CXUIElement* element) {
    return element && (element->QueryTag(L"menuitem", nullptr) || element->QueryTag(L"menuseparator", nullptr) ||
                       element->QueryTag(L"menupopup", nullptr));
}

void InsertMenuEntries(CXUIElement* container, HMENU menu) {
    if (!menu) return;
    for (int i = 0; i < container->GetChildCount(); ++i) {
        CXUIElement* child = container->GetChild(i);
        // Other children would pass the question on to the container, which would
        // then describe itself as its own submenu.
        if (!IsMenuEntry(child)) continue;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        // An entry that does not answer, or answers 0, is left out of the menu.
        if (!child->FireEvent(kGetMenuItem, 0, &info)) continue;
        // Inserted by position at the child's index, so the entries keep child order; a failed
        // insert skips the hand-over below.
        if (!InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        CXUIMenuPopup* popup = nullptr;
        // Once inserted, the popup's menu is a submenu that the parent menu destroys along with
        // itself, so the popup's run cleanup must no longer free it.
        if (child->QueryTag(L"menupopup", reinterpret_cast<CXUIElement**>(&popup))) popup->GiveMenuAway();
    }
}

}  // namespace xui

// ---- popup

int CXUIMenuPopup::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"menupopup", element);
}

int CXUIMenuPopup::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    return 1;
}

void CXUIMenuPopup::Create() {
    m_menu = CreatePopupMenu();
    m_owned = KeepForRun(this, m_menu);
    // The entries are described only after this step; a child popup gets its menu handle from its
    // own Create.
    CXUIElement::Create();
    xui::InsertMenuEntries(this, m_menu);
}

void CXUIMenuPopup::GiveMenuAway() {
    if (m_owned) m_owned->release();
}

void CXUIMenuPopup::Run(CXUIElement*) {
    if (!m_menu) return;
    POINT cursor = {0, 0};
    // The menu opens where the cursor is, owned by the root element's window.
    GetCursorPos(&cursor);
    // TPM_RETURNCMD returns the chosen command id instead of posting WM_COMMAND, so the element is
    // looked up here; 0 also covers a failed call.
    const int command = xui::SystemCalls().trackPopupMenuEx(m_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x,
                                                            cursor.y, GetRoot()->GetWindow(), nullptr);
    if (command == 0) return;  // dismissed
    CXUIElement* chosen = FindByControlId(command);
    // The popup's own id is skipped, as is an id no element has.
    if (chosen && chosen != this) chosen->FireEvent(L"clicked", 0, nullptr);
}

LONG_PTR CXUIMenuPopup::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    if (xui::EqualsNoCase(eventName, kGetMenuItem)) {
        // Only the container asks a popup to describe itself; a question climbing from a
        // child is not the popup's to answer.
        if (sender != this || !result) return 0;
        MENUITEMINFOW* info = static_cast<MENUITEMINFOW*>(result);
        info->fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
        info->fType = MFT_STRING;
        DescribeLabel(info, m_label.get());
        // A popup's entry is a submenu carrying this popup's menu.
        info->hSubMenu = m_menu;
        info->wID = static_cast<UINT>(m_controlId);
        return 1;
    }
    // For the state events, the argument is the command id of an item in this menu, as items send
    // it from SetValue and ApplyEnabled.
    const UINT item = static_cast<UINT>(argument);
    if (xui::EqualsNoCase(eventName, L"enable-menu-item")) {
        EnableMenuItem(m_menu, item, MF_BYCOMMAND | MF_ENABLED);
        return 1;
    }
    if (xui::EqualsNoCase(eventName, L"disable-menu-item")) {
        EnableMenuItem(m_menu, item, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
        return 1;
    }
    if (xui::EqualsNoCase(eventName, L"check-menu-item")) {
        CheckMenuItem(m_menu, item, MF_BYCOMMAND | MF_CHECKED);
        return 1;
    }
    if (xui::EqualsNoCase(eventName, L"uncheck-menu-item")) {
        CheckMenuItem(m_menu, item, MF_BYCOMMAND | MF_UNCHECKED);
        return 1;
    }
    return CXUIElement::OnEvent(sender, eventName, argument, result);
}

// ---- item

int CXUIMenuItem::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"menuitem", element);
}

int CXUIMenuItem::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    m_radio = xui::AttributeBool(node, L"radio", false);
    m_default = xui::AttributeBool(node, L"default", false);
    return 1;
}

LONG_PTR CXUIMenuItem::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    if (!xui::EqualsNoCase(eventName, kGetMenuItem)) return CXUIElement::OnEvent(sender, eventName, argument, result);
    if (sender != this || !result) return 0;
    MENUITEMINFOW* info = static_cast<MENUITEMINFOW*>(result);
    info->fMask = MIIM_TYPE | MIIM_ID;
    // MFT_STRING is 0, so a radio item keeps its text and shows a bullet instead of a check mark
    // when checked.
    info->fType = m_radio ? MFT_RADIOCHECK : MFT_STRING;
    if (m_default) {
        // MFS_DEFAULT draws the item in bold as the menu's default.
        info->fMask |= MIIM_STATE;
        info->fState = MFS_DEFAULT;
    }
    DescribeLabel(info, m_label.get());
    info->wID = static_cast<UINT>(m_controlId);
    return 1;
}

void CXUIMenuItem::SetValue(int value) {
    if (!m_parent) return;
    // The parent applies the mark by command id: 0 clears it and any other value sets it.
    m_parent->OnEvent(m_parent, value ? L"check-menu-item" : L"uncheck-menu-item", m_controlId, nullptr);
}

void CXUIMenuItem::ApplyEnabled() {
    if (!m_parent) return;
    // m_disabled picks grey or enabled, which the parent applies by command id.
    m_parent->OnEvent(m_parent, m_disabled ? L"disable-menu-item" : L"enable-menu-item", m_controlId, nullptr);
}

// ---- menu bar

int CXUIMenuBar::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"menubar", element); }

void CXUIMenuBar::Create() {
    m_menu = CreateMenu();
    // A local holder: after the hand-over below, only the run's cleanup still refers to it.
    auto owned = KeepForRun(this, m_menu);
    CXUIElement::Create();
    xui::InsertMenuEntries(this, m_menu);
    // A window destroys its menu bar when it goes.
    HWND window = GetWindow();
    // The menu is handed over only if SetMenu attached it; otherwise the run's end frees it.
    if (m_menu && window && SetMenu(window, m_menu)) owned->release();
}

// ---- separator

int CXUIMenuSeparator::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"menuseparator", element);
}

LONG_PTR CXUIMenuSeparator::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument,
                                    void* result) {
    if (!xui::EqualsNoCase(eventName, kGetMenuItem)) return CXUIElement::OnEvent(sender, eventName, argument, result);
    if (sender != this || !result) return 0;
    MENUITEMINFOW* info = static_cast<MENUITEMINFOW*>(result);
    // Type only: a separator has no id and no text.
    info->fMask = MIIM_TYPE;
    info->fType = MFT_SEPARATOR;
    return 1;
}
