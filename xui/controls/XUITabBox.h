// A standard tab control whose pages are "tabpanel" children: each panel is a small child
// dialog of its own (themed page background, its own dialog procedure), one shown at a
// time. Page changes raise no events; the program reads the page with GetValue.
#pragma once

#include "XUIDialog.h"
#include "XUIElement.h"

class CXUITabPanel;

class CXUITabBox : public CXUIElement {
public:
    CXUITabBox(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Measure(SIZE* size) override;
    void Arrange(int x, int y, int cx, int cy) override;
    void Create() override;
    int OnMnemonic(UINT key) override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;
    // The panels' windows are siblings of the tab control.
    HWND GetWindow() override;
    void SetValue(int value) override;
    int GetValue() override;

    // The panel of tab `index` (from the tab's own data), null when none.
    CXUITabPanel* PanelOf(int index);

private:
    void ShowPage(int index);
};

class CXUITabPanel : public CXUIDialog {
public:
    CXUITabPanel(CXUIElement* parent, CXUIEngine* engine);
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnInitDialog() override;
    // Accept and cancel inside a page end the dialog that holds the tab box.
    int OnUnhandledCommand(CXUIElement* element, UINT code, UINT id, HWND control) override;
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override;

    const wchar_t* GetLabel() const { return m_label.get(); }

private:
    // The nearest dialog above that is not a page: the one a page's close requests go to.
    CXUIDialog* OwningDialog();

    xui::OwnedText m_label;
    int m_marginUnits[4] = {7, 7, 7, 7};  // left, right, top, bottom
};
