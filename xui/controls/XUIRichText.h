// The rich text box: a rich edit 2.0 field whose text is the element's text; typing
// raises "changed" after nested action elements ran, a click on a web or mail link in
// the text opens it with the shell.
#pragma once

#include <string>

#include "XUIControlKit.h"
#include "XUIElement.h"

class CXUIRTF : public CXUIElement {
public:
    CXUIRTF(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    void SetText(const wchar_t* text) override;
    // Null for an empty box.
    const wchar_t* GetText() override;

    // Loads the rich edit library once per process; false when it is missing.
    static bool LoadRichEdit();

private:
    void OpenLink(LONG start, LONG end);

    DWORD m_style = WS_CHILD | WS_TABSTOP;
    bool m_mute = false;
    std::wstring m_text;  // the last text handed out by GetText
};
