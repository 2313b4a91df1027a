// The toolbar: a common-controls toolbar whose buttons are its "toolbarbutton"
// children, with button images the engine draws into bitmaps the toolbar keeps.
#pragma once

#include <memory>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "Handles.h"
#include "XUIControlKit.h"
#include "XUIElement.h"

class CXUIToolbar;

// "toolbarbutton": no window; its command id is its child index + 100.
class CXUIToolbarButton : public CXUIElement {
public:
    CXUIToolbarButton(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void SetText(const wchar_t* text) override;
    void ApplyEnabled() override;

    // The toolbar's record of this button; the label only when wanted and shown.
    void FillButton(TBBUTTON* button, bool withLabel);
    int GetCommandId() const { return m_commandId; }
    void SetCommandId(int id) { m_commandId = id; }
    bool IsSeparator() const { return (m_style & BTNS_SEP) != 0; }
    const wchar_t* GetLabel() const { return m_label.get(); }
    const wchar_t* GetTip() const { return m_tip.get(); }

private:
    CXUIToolbar* Toolbar();

    BYTE m_style = 0;
    xui::OwnedText m_icon;
    xui::OwnedText m_label;
    xui::OwnedText m_tip;
    int m_iconWidth = 16, m_iconHeight = 16;
    int m_commandId = 0;
};

// "toolbar": "clicked", "toolbar-dropdown" and "toolbar-customdraw" come from its
// buttons, "toolbar-changed" from itself.
class CXUIToolbar : public CXUIElement {
public:
    CXUIToolbar(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;
    int OnCommand(UINT code, UINT id, HWND control) override;

    // The toolbar's image index of a named image, drawn once per toolbar window; -1 for
    // no name or when the image cannot be made.
    int GetImageIndex(const wchar_t* name);
    int GetCachedImageCount() const { return m_images ? static_cast<int>(m_images->size()) : 0; }

private:
    struct CachedImage {
        xui::OwnedText name;
        int index;
        qln::UniqueBitmap bitmap;
    };
    CXUIToolbarButton* ButtonByCommand(int id);
    void SetResult(LONG_PTR result);

    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    int m_buttonWidth = 20, m_buttonHeight = 20;
    // The images of one toolbar window: a new window (a second run) draws them again.
    std::shared_ptr<std::vector<CachedImage>> m_images;
};
