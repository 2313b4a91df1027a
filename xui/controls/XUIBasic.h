// The basic controls: a windowless grouping element, push buttons, text boxes, combo
// boxes and a free-drawing surface the program paints through events.
#pragma once

#include <windows.h>

#include <string>

#include "XUIControlKit.h"
#include "XUIElement.h"

// "window": groups its children like the base element; no window of its own.
class CXUIWindow : public CXUIElement {
public:
    CXUIWindow(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
};

// "button": raises "clicked" after running its nested action elements. dlgType "accept"
// and "cancel" take the ids IDOK and IDCANCEL, so they end the dialog when no handler
// takes the click.
class CXUIButton : public CXUIElement {
public:
    CXUIButton(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    void SetText(const wchar_t* text) override;

private:
    enum DialogType { kButton, kAccept, kCancel, kHelp, kDisclosure };
    xui::OwnedText m_label;
    int m_dialogType = kButton;
    bool m_default = false;
};

// "textbox": an edit control. Typing raises "changed"; SetText does not. Its text is
// null when empty.
class CXUITextBox : public CXUIElement {
public:
    CXUITextBox(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    HWND GetWindow() override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetText(const wchar_t* text) override;
    const wchar_t* GetText() override;

private:
    enum Align { kLeft, kRight, kCenter };
    xui::OwnedText m_value;
    bool m_readOnly = false, m_multiline = false, m_numberOnly = false, m_password = false;
    bool m_wantReturn = false, m_autoHScroll = true, m_autoVScroll = false, m_hScroll = false, m_vScroll = false;
    int m_maxLength = 0;
    int m_textRows = 1, m_textCols = 10, m_size = 10;
    int m_align = kLeft;
    int m_minWidthUnits = 0;  // "minwidth": dialog units for a text box
    bool m_settingText = false;
    std::wstring m_text;  // the last text handed out by GetText
};

// "combobox": a drop-down list (or an editable drop-down) filled from its "listitem"
// children; the value is the selected item's data.
class CXUIComboBox : public CXUIElement {
public:
    CXUIComboBox(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetText(const wchar_t* text) override;
    const wchar_t* GetText() override;

    // Appends an item with its data; -1 when the control refuses it.
    int AddItem(LPARAM data, const wchar_t* text);

private:
    void Complete();
    // The text of item `index` read in full, empty when there is none.
    std::wstring ItemText(int index);

    bool m_editable = false, m_sorted = false, m_autoComplete = false;
    int m_size = 10;
    int m_ownerDraw = 0;  // 0 no, 1 fixed, 2 variable
    std::wstring m_typed;  // the edit text autocomplete last saw
    std::wstring m_text;   // the last text handed out by GetText
};

// "freedraw": a window the program paints on through the "freedraw" event, optionally
// through an off-screen bitmap that already holds the parent's background.
class CXUIFreeDraw : public CXUIElement {
public:
    static const xui::BoundClass kClass;

    CXUIFreeDraw(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Invalidate(bool erase);

private:
    void Paint(HWND window);

    bool m_doubleBuffered = false;
    int m_minWidthAttribute = 0, m_minHeightAttribute = 0;
};
