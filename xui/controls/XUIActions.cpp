/*
 * Implements three action elements that read their targets from attributes and act in Run when a
 * control hands itself in as the source. Disabler and sendcmd look their target up by id from the
 * root, so the target may sit anywhere in the dialog, and a target that is not found makes Run do
 * nothing.
 */
#include "XUIActions.h"

#include "XUIEngine.h"
#include "XUIXml.h"

// ---- disabler

int CXUIDisabler::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"disabler", element);
}

int CXUIDisabler::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_applyTo = xui::AttributeText(node, L"applyto");
    m_disable = xui::AttributeBool(node, L"disable", true);
    static const wchar_t* const kTypes[] = {L"int", L"emptystring", L"nonemptystring"};
    m_type = xui::AttributeKeyword(node, L"type", kTypes, 3, kInt);
    m_intValue = xui::AttributeInt(node, L"intval", 0);
    return 1;
}

void CXUIDisabler::Run(CXUIElement* source) {
    if (!source) return;
    bool condition = false;
    // The disabled state is condition == disable: with type int, intval 0 and disable true, a
    // source value of 0 disables the target and any other value enables it; disable false reverses
    // this.
    if (m_type == kInt) condition = source->GetValue() == m_intValue;
    else if (m_type == kEmptyString) condition = source->GetText() == nullptr;
    else condition = source->GetText() != nullptr;
    CXUIElement* target = GetRoot()->FindById(m_applyTo.get());
    if (target) target->SetDisabled(condition == m_disable);
}

// ---- send command

int CXUISendCMD::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"sendcmd", element);
}

int CXUISendCMD::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_sendTo = xui::AttributeText(node, L"sendto");
    m_command = xui::AttributeText(node, L"cmd");
    m_inViewerOnly = xui::AttributeBool(node, L"inViewerOnly", false);
    return 1;
}

void CXUISendCMD::Run(CXUIElement*) {
    if (!m_sendTo || !m_command) return;
    // With inViewerOnly set, the command is dropped when there is no engine or the engine reports
    // it is not in the viewer.
    if (m_inViewerOnly && !(m_engine && m_engine->IsInViewer())) return;
    if (CXUIElement* target = GetRoot()->FindById(m_sendTo.get())) target->DoCommand(m_command.get());
}

// ---- open help

int CXUIOpenHelp::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"openhelp", element);
}

int CXUIOpenHelp::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_topic = xui::AttributeText(node, L"topic");
    return 1;
}

void CXUIOpenHelp::Run(CXUIElement*) {
    if (!m_topic || !m_engine) return;
    m_engine->OpenHelp(GetRoot()->GetOwnWindow(), m_topic.get(), 0);
}
