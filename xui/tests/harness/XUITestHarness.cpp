/*
 * Implements the recording engine, the probe control and the logging dialog. The engine writes
 * each image draw and help request as a text line and builds a CProbeElement for the tag "probe",
 * passing every other tag to CXUIEngine. The probe reads its kind, value and access key, creates
 * an edit, button or list view window, and turns that window's notifications into XUI events.
 * CLoggingDialog writes each event as a "sender event argument" line. Its step timer starts in
 * OnInitDialog, and PreTranslate runs one scripted step per tick, then counts idle ticks and ends
 * a run that stays open too long.
 */
#include "XUITestHarness.h"

#include <cwchar>
#include <cwctype>

#include <commctrl.h>

#include "XUIXml.h"

namespace xuitest {
namespace {

// Timer id PreTranslate takes as the step timer; any other WM_TIMER is left to normal processing.
const UINT_PTR kStepTimer = 0x7E57;
// Idle ticks allowed after the last step before the run is ended; with the default stepMs of 50
// that is about 2 seconds (40 × 50 ms).
const int kTicksAfterSteps = 40;

}  // namespace

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
    return narrow;
}

CXUIElement* CRecordingEngine::CreateElement(const wchar_t* tag, CXUIElement* parent) {
    // The comparison ignores letter case, so "Probe" also makes a probe.
    if (xui::EqualsNoCase(tag, L"probe")) return new CProbeElement(parent, this);
    return CXUIEngine::CreateElement(tag, parent);
}

void CRecordingEngine::DrawImage(HDC, int x, int y, int cx, int cy, const wchar_t* imageName) {
    wchar_t line[512];
    // A null name is logged as "(null)"; a 48-pixel draw of "page" at 4,4 logs as "DrawImage page
    // 4 4 48 48".
    swprintf(line, 512, L"DrawImage %ls %d %d %d %d", imageName ? imageName : L"(null)", x, y, cx, cy);
    draws.push_back(line);
}

void CRecordingEngine::DrawImageEx(HDC, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                                   int frameIndex, BOOL horizontal) {
    wchar_t line[512];
    swprintf(line, 512, L"DrawImageEx %ls %d %d %d %d %d %d %d", imageName ? imageName : L"(null)", x, y, cx, cy,
             frameCount, frameIndex, horizontal ? 1 : 0);
    draws.push_back(line);
}

void CRecordingEngine::OpenHelp(HWND window, const wchar_t* topic, UINT flags) {
    wchar_t line[512];
    // The last field is 1 when a window was given and 0 when not.
    swprintf(line, 512, L"%ls %u %d", topic ? topic : L"(null)", flags, window ? 1 : 0);
    helps.push_back(line);
}

int CProbeElement::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"probe", element); }

int CProbeElement::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kKinds[] = {L"edit", L"button", L"listview"};
    // The keyword's index in kKinds is stored as the kind, so the list's order must match the enum
    // kEdit, kButton, kListView; an absent or unknown kind gives kEdit.
    m_kind = xui::AttributeKeyword(node, L"kind", kKinds, 3, kEdit);
    xui::OwnedText value = xui::AttributeText(node, L"value");
    m_text = value ? value.get() : L"";
    xui::OwnedText accessKey = xui::AttributeText(node, L"accesskey");
    // Only the first character of accesskey is kept; 0 means no access key, and OnMnemonic then
    // answers nothing.
    m_accessKey = accessKey ? accessKey[0] : 0;
    return 1;
}

void CProbeElement::Create() {
    DWORD style = WS_CHILD | WS_TABSTOP | (IsHidden() ? 0 : WS_VISIBLE) | (IsDisabled() ? WS_DISABLED : 0);
    const wchar_t* className = L"EDIT";
    if (m_kind == kButton) {
        className = L"BUTTON";
        style |= BS_PUSHBUTTON;
    } else if (m_kind == kListView) {
        // The list view class must be registered before CreateWindowExW can create a window of it.
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        className = WC_LISTVIEWW;
        style |= LVS_REPORT;
    } else {
        style |= ES_AUTOHSCROLL;
    }
    // While set, OnCommand ignores EN_CHANGE, so a notice raised as the window takes its initial
    // text is not reported as "changed".
    m_settingText = true;
    // Buttons get no client edge. The control id is passed as the child id, so WM_COMMAND from
    // this window carries it.
    m_window = CreateWindowExW(m_kind == kButton ? 0 : WS_EX_CLIENTEDGE, className, m_text.c_str(), style, m_left,
                               m_top, m_width, m_height, m_parent->GetWindow(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_controlId)), m_engine->GetModule(),
                               nullptr);
    m_settingText = false;
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()), FALSE);
    if (m_kind == kListView) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 60;
        column.pszText = const_cast<wchar_t*>(L"Column");
        SendMessageW(m_window, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    // A zero width or height in units falls back to 50 by 14 dialog units.
    m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 50);
    m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 14);
    CXUIElement::Create();
}

int CProbeElement::OnCommand(UINT code, UINT, HWND) {
    if (m_kind == kButton && code == BN_CLICKED) {
        RunChildren();
        FireEvent(L"clicked", 0, nullptr);
        return 1;
    }
    if (m_kind == kEdit && code == EN_CHANGE && !m_settingText) {
        RunChildren();
        FireEvent(L"changed", 0, nullptr);
        return 1;
    }
    return 0;
}

int CProbeElement::OnMnemonic(UINT key) {
    if (IsHidden() || !m_accessKey) return 0;
    // Both sides are upper-cased, so key 'a' matches access key 'A'.
    if (towupper(static_cast<wchar_t>(key)) != towupper(m_accessKey)) return 0;
    FireEvent(L"mnemonic", static_cast<LONG_PTR>(key), nullptr);
    return 1;
}

int CProbeElement::OnNotify(WPARAM, NMHDR* header) {
    // Only the list view speaks: version 6 buttons send custom-draw notices on every paint.
    if (m_kind != kListView) return 0;
    FireEvent(L"notify", static_cast<LONG_PTR>(static_cast<int>(header->code)), header);
    // Returning 1 only for NM_CLICK reports that notice as handled; all others are logged as
    // events but left unhandled.
    return header->code == static_cast<UINT>(NM_CLICK) ? 1 : 0;
}

// The value is kept as decimal text, so SetValue(12) shows "12".
void CProbeElement::SetValue(int value) { SetText(std::to_wstring(value).c_str()); }

// GetText returns null for empty text, hence the "0" fallback; _wtoi reads leading digits, so
// "12abc" gives 12 and "abc" gives 0.
int CProbeElement::GetValue() { return _wtoi(GetText() ? GetText() : L"0"); }

void CProbeElement::SetText(const wchar_t* text) {
    m_text = text ? text : L"";
    m_settingText = true;
    // The flag is raised around SetWindowTextW so the EN_CHANGE it triggers is not reported as
    // typing.
    if (m_window) SetWindowTextW(m_window, m_text.c_str());
    m_settingText = false;
}

const wchar_t* CProbeElement::GetText() {
    if (m_window) {
        const int length = GetWindowTextLengthW(m_window);
        // The buffer holds length + 1 characters for the terminator GetWindowTextW writes, then is
        // cut back to the text's length.
        m_text.assign(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(m_window, &m_text[0], length + 1);
        m_text.resize(static_cast<size_t>(length));
    }
    return m_text.empty() ? nullptr : m_text.c_str();
}

namespace {

std::wstring LogLine(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument) {
    // A sender without an id is logged as "(none)"; a page "one" activating with argument 0 gives
    // "one tab-activate 0".
    std::wstring line = sender && sender->GetId() ? sender->GetId() : L"(none)";
    line += L' ';
    line += eventName ? eventName : L"(null)";
    line += L' ';
    line += std::to_wstring(static_cast<long long>(argument));
    return line;
}

}  // namespace

LONG_PTR CLoggingDialog::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void*) {
    events.push_back(LogLine(sender, eventName, argument));
    return 0;
}

void CLoggingDialog::OnUnhandledNotify(CXUIElement* element, WPARAM, NMHDR* header) {
    unhandled.push_back(LogLine(element, L"notify", static_cast<int>(header->code)));
}

int CLoggingDialog::OnUnhandledCommand(CXUIElement* element, UINT code, UINT id, HWND control) {
    unhandled.push_back(LogLine(element, L"command", id));
    // The command is logged and then still passed to CXUIDialog, whose return value is kept.
    return CXUIDialog::OnUnhandledCommand(element, code, id, control);
}

int CLoggingDialog::OnInitDialog() {
    ++initCount;
    CXUIDialog::OnInitDialog();
    // Resetting the step index and idle count on every initialisation makes each DoModal run
    // replay the steps from the first; TabSwitcherStartsEachRunAnew relies on this.
    m_nextStep = 0;
    m_idleTicks = 0;
    SetTimer(m_window, kStepTimer, stepMs, nullptr);
    return 1;
}

int CLoggingDialog::CanClose(int code) {
    // Every request is recorded, including ones refused while allowClose is false.
    closeRequests.push_back(code);
    return allowClose ? 1 : 0;
}

int CLoggingDialog::PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM, LONG_PTR* result) {
    // Tracked for every window whose WM_NCACTIVATE passes through here, before the timer filter.
    if (message == WM_NCACTIVATE) captionActive = wParam != FALSE;
    if (message != WM_TIMER || wParam != kStepTimer) return 0;
    if (m_nextStep < steps.size()) {
        // The index moves on before the step runs, so a tick arriving while a step is still
        // running, for example from a nested message loop, starts the next step instead of
        // repeating this one.
        steps[m_nextStep++](*this);
    } else if (++m_idleTicks > kTicksAfterSteps) {
        KillTimer(window, kStepTimer);
        EndWith(kScriptTimedOut);
    }
    *result = 0;
    // Returning 1 with result 0 consumes the step timer's message.
    return 1;
}

HWND CLoggingDialog::WindowOf(const wchar_t* id) {
    CXUIElement* element = FindById(id);
    return element ? element->GetOwnWindow() : nullptr;
}

RECT CLoggingDialog::ClientRectOf(const wchar_t* id) {
    RECT rect = {0, 0, 0, 0};
    HWND window = WindowOf(id);
    if (!window) return rect;
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates; mapping the rectangle's two corner points from the
    // screen to the dialog gives client coordinates.
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT CLoggingDialog::UnitsToPixels(int x, int y) {
    // A rectangle from the origin converted by MapDialogRect has its right and bottom equal to the
    // sizes in pixels, so Horizontal(d, 10) is UnitsToPixels(10, 0).x.
    RECT rect = {0, 0, x, y};
    MapDialogRect(m_window, &rect);
    return {rect.right, rect.bottom};
}

void CLoggingDialog::PressKey(UINT virtualKey) {
    HWND target = GetFocus();
    // When focus lies outside this dialog the keys go to the dialog itself.
    if (!target || (target != m_window && !IsChild(m_window, target))) target = m_window;
    // Posting leaves the key to the dialog's message loop after the current step returns, so its
    // effects can only be checked from a later step. lParam 1 is a repeat count of 1; 0xC0000001
    // adds the previous-state and transition bits a key release carries.
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
    PostMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
}

}  // namespace xuitest
