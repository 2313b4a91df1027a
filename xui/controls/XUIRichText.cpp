/*
 * Hosts a rich edit control built from XML style attributes and turns its change and link
 * notifications into element behaviour. A programmatic SetText raises no "changed". The library is
 * loaded before the window is created. OpenLink checks the reported range against the text and
 * hands an allowed link to the shell.
 */
#include "XUIRichText.h"

#include <windows.h>
#include <richedit.h>

#include "LinkCheck.h"
#include "XUIXml.h"

bool CXUIRTF::LoadRichEdit() {
    // Kept for the process: the window class lives as long as the library.
    static HMODULE module = LoadLibraryW(L"riched20.dll");
    return module != nullptr;
}

int CXUIRTF::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"rtf", element); }

int CXUIRTF::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    using xui::AttributeBool;
    m_style = WS_CHILD | WS_TABSTOP;
    if (AttributeBool(node, L"autoHScroll", true)) m_style |= ES_AUTOHSCROLL;
    if (AttributeBool(node, L"autoVScroll", true)) m_style |= ES_AUTOVSCROLL;
    // Scrolling, multiline and return handling default to on; readonly and savesel default to off.
    if (AttributeBool(node, L"multiline", true)) m_style |= ES_MULTILINE;
    if (AttributeBool(node, L"hScroll", true)) m_style |= WS_HSCROLL;
    if (AttributeBool(node, L"vScroll", true)) m_style |= WS_VSCROLL;
    if (AttributeBool(node, L"wantReturn", true)) m_style |= ES_WANTRETURN;
    if (AttributeBool(node, L"readonly", false)) m_style |= ES_READONLY;
    if (AttributeBool(node, L"savesel", false)) m_style |= ES_SAVESEL;
    static const wchar_t* const kAligns[] = {L"left", L"right", L"center"};
    static const DWORD kAlignStyles[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    // The keyword's index selects the matching ES_ alignment, with "left" when the attribute is
    // absent.
    m_style |= kAlignStyles[xui::AttributeKeyword(node, L"textalign", kAligns, 3, 0)];
    return 1;
}

void CXUIRTF::Create() {
    LoadRichEdit();
    HWND window = xui::Kit::CreateControl(this, xui::ControlSpec(RICHEDIT_CLASSW, nullptr, m_style, WS_EX_CLIENTEDGE));
    if (window) {
        // Without these the control sends neither EN_CHANGE nor EN_LINK.
        SendMessageW(window, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_LINK);
        SendMessageW(window, EM_AUTOURLDETECT, TRUE, 0);
    }
    CXUIElement::Create();
}

void CXUIRTF::OpenLink(LONG start, LONG end) {
    // The range comes with the notification: it must lie inside the text before any of
    // it is read.
    GETTEXTLENGTHEX count = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    // The length is counted in UTF-16 characters (code page 1200), the same units as the range.
    const LONG length = static_cast<LONG>(SendMessageW(m_window, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&count), 0));
    if (start < 0 || end <= start || end > length || end - start > static_cast<LONG>(qln::kLongestLink)) return;
    // The buffer has three spare characters beyond the range, and the last is forced to 0 below,
    // so the text is terminated whatever the control writes.
    std::wstring link(static_cast<size_t>(end - start) + 3, L'\0');
    TEXTRANGEW range = {};
    range.chrg.cpMin = start;
    range.chrg.cpMax = end;
    range.lpstrText = &link[0];
    SendMessageW(m_window, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    link[link.size() - 1] = 0;
    if (!qln::MayOpenLink(link.c_str())) return;
    xui::SystemCalls().shellExecute(m_window, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int CXUIRTF::OnNotify(WPARAM, NMHDR* header) {
    if (!header || header->code != EN_LINK || !m_window) return 0;
    const ENLINK* link = reinterpret_cast<const ENLINK*>(header);
    // Only a left button press opens the link; moves and other clicks over it are left to the
    // control.
    if (link->msg != WM_LBUTTONDOWN) return 0;
    OpenLink(link->chrg.cpMin, link->chrg.cpMax);
    return 1;
}

int CXUIRTF::OnCommand(UINT code, UINT, HWND) {
    // m_mute is set only around SetText, so text set by the program raises no event. Nested
    // children run before "changed" fires.
    if (code != EN_CHANGE || m_mute) return 0;
    RunChildren();
    return static_cast<int>(FireEvent(L"changed", 0, nullptr));
}

void CXUIRTF::SetText(const wchar_t* text) {
    if (!m_window) return;
    m_mute = true;
    SetWindowTextW(m_window, text ? text : L"");
    m_mute = false;
}

const wchar_t* CXUIRTF::GetText() {
    m_text = xui::Kit::WindowText(m_window);
    // The copy lives in m_text, so the pointer stays valid until the next GetText.
    return m_text.empty() ? nullptr : m_text.c_str();
}
