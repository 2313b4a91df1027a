// Two-state and multi-choice controls: the check box, the radio button and the radio
// group, a windowless container whose value is the checked radio's "value".
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"

// "checkbox": runs its action children whenever its state changes, then raises
// "changed" for a click.
class CXUICheckbox : public CXUIElement {
public:
    CXUICheckbox(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    void SetValue(int state) override;
    int GetValue() override;

private:
    xui::OwnedText m_label;
    bool m_auto = true;
    bool m_triState = false;
};

class CXUIRadio : public CXUIElement {
public:
    CXUIRadio(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    void SetValue(int state) override;
    int GetValue() override;
    void MeasureText(int width) override;

    int GetRadioValue() const { return m_value; }
    void SetFirstInGroup(bool first) { m_firstInGroup = first; }

private:
    xui::OwnedText m_label;
    bool m_firstInGroup = false;
    bool m_multiline = false;
    int m_value = 0;
    int m_vAlign = 0;  // default, top, bottom, center
    int m_hAlign = 0;  // default, left, right, center
};

// "radiogroup": its radios' "changed" becomes one "changed" from the group.
class CXUIRadioGroup : public CXUIElement {
public:
    CXUIRadioGroup(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Create() override;
    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    void SetValue(int value) override;
    int GetValue() override;
};
