// Static elements: the group box frame, the text label that measures and wraps its
// text, and the list item record that combo boxes and list boxes turn into entries.
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"

// "groupbox": a framed caption around its children, whose windows are the frame's
// siblings.
class CXUIGroupbox : public CXUIElement {
public:
    CXUIGroupbox(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    HWND GetWindow() override;

private:
    xui::OwnedText m_label;
};

// "label": static text; a multi-line label takes the height its text needs at the width
// the layout gives it.
class CXUILabel : public CXUIElement {
public:
    CXUILabel(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void SetText(const wchar_t* text) override;
    const wchar_t* GetText() override;
    void MeasureText(int width) override;

private:
    enum Align { kLeft, kRight, kCenter };
    xui::OwnedText m_text;
    bool m_vcenter = true;
    bool m_multiline = false;
    int m_align = kLeft;
    // The minimum Create gave: every MeasureText starts again from it, so the label
    // shrinks back when it gets more width.
    int m_createdMinWidth = 0, m_createdMinHeight = 0;
};

// "listitem": a label and an integer value; no window.
class CXUIListItem : public CXUIElement {
public:
    CXUIListItem(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    int GetValue() override { return m_value; }
    const wchar_t* GetLabel() const { return m_label.get(); }

private:
    xui::OwnedText m_label;
    int m_value = 0;
};
