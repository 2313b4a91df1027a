// Action elements: windowless children of a control that act when it runs its children
// after a change or a click, with the control as the source.
#pragma once

#include "XUIElement.h"

// "disabler": enables or disables the element "applyto" by the source's value or text.
class CXUIDisabler : public CXUIElement {
public:
    CXUIDisabler(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Run(CXUIElement* source) override;

private:
    enum Condition { kInt, kEmptyString, kNonEmptyString };
    xui::OwnedText m_applyTo;
    bool m_disable = true;
    int m_type = kInt;
    int m_intValue = 0;
};

// "sendcmd": passes "cmd" to the DoCommand of the element "sendto".
class CXUISendCMD : public CXUIElement {
public:
    CXUISendCMD(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Run(CXUIElement* source) override;

private:
    xui::OwnedText m_sendTo;
    xui::OwnedText m_command;
    bool m_inViewerOnly = false;
};

// "openhelp": asks the engine to open "topic".
class CXUIOpenHelp : public CXUIElement {
public:
    CXUIOpenHelp(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Run(CXUIElement* source) override;

private:
    xui::OwnedText m_topic;
};
