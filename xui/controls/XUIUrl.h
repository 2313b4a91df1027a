// A hyperlink: blue text, underlined while the cursor is over it, that opens its web or
// mail address with the shell (one that passes qln::MayOpenLink), or raises "clicked" when its url is ":notify:".
#pragma once

#include "Handles.h"
#include "XUIControlKit.h"
#include "XUIElement.h"

class CXUIUrl : public CXUIElement {
public:
    static const xui::BoundClass kClass;
    static const UINT_PTR kLeaveTimer = 100;

    CXUIUrl(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsHovered() const { return m_hover; }
    RECT GetLinkRect() const { return m_link; }

private:
    static void CALLBACK LeaveTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
    void Paint(HWND window);
    bool HasText() const { return m_text && *m_text.get(); }

    xui::OwnedText m_text;
    xui::OwnedText m_url;
    bool m_alignRight = false;
    // Made when the window is created, freed when it goes: one pair per run.
    qln::UniqueFont m_plainFont;
    qln::UniqueFont m_underlinedFont;
    bool m_hover = false;
    RECT m_link = {0, 0, 0, 0};
};
