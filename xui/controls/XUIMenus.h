// Menus described in XML: a popup run at the cursor by the element that owns it, a menu
// bar set on the dialog window, and their entries. None has a window; the Win32 menu is
// assembled from the children, each describing itself through "get-menu-item".
#pragma once

#include <memory>

#include "Handles.h"
#include "XUIControlKit.h"
#include "XUIElement.h"

namespace xui {
// True for the elements a menu is built from (items, separators, popups).
bool IsMenuEntry(CXUIElement* element);
// Inserts one entry per menu child, in child order; a popup child that went in now
// belongs to `menu` and is destroyed with it.
void InsertMenuEntries(CXUIElement* container, HMENU menu);
}  // namespace xui

// "menupopup": a popup menu, or a submenu with its label inside another popup or a bar.
class CXUIMenuPopup : public CXUIElement {
public:
    CXUIMenuPopup(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void Run(CXUIElement* source) override;
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;

    HMENU GetMenu() const { return m_menu; }
    // The menu now belongs to the parent menu it was inserted into.
    void GiveMenuAway();

private:
    xui::OwnedText m_label;
    HMENU m_menu = nullptr;
    // Owner of m_menu until a parent menu takes it; shared with the run's resources,
    // which free it when the dialog's windows have gone.
    std::shared_ptr<qln::UniqueMenu> m_owned;
};

// "menuitem": an entry raising "clicked" when chosen; its command id is its control id.
class CXUIMenuItem : public CXUIElement {
public:
    CXUIMenuItem(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    // Non-zero checks the entry, 0 unchecks it.
    void SetValue(int value) override;
    void ApplyEnabled() override;

private:
    xui::OwnedText m_label;
    bool m_radio = false;
    bool m_default = false;
};

// "menubar": the menu bar of the nearest window above it (normally the dialog).
class CXUIMenuBar : public CXUIElement {
public:
    CXUIMenuBar(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Create() override;
    HMENU GetMenu() const { return m_menu; }

private:
    HMENU m_menu = nullptr;
};

// "menuseparator": a separator line.
class CXUIMenuSeparator : public CXUIElement {
public:
    CXUIMenuSeparator(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
};
