/*
 * Builds the basic controls from their XML attributes and sizes them: ReadXML stores attributes,
 * Create makes the Win32 control through the kit and computes a minimum size in pixels, and
 * OnCommand turns notifications into runs of nested action elements followed by an event. Text
 * boxes and combo boxes keep a string member so GetText can return a pointer that stays valid
 * until the next call, and both hand out null for empty text. The free-draw surface forwards its
 * window messages as events and may paint through a buffer.
 */
#include "XUIBasic.h"

#include <cwchar>

#include "Handles.h"
#include "XUILabels.h"
#include "XUIXml.h"

// ---- window

int CXUIWindow::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"window", element); }

// ---- button

int CXUIButton::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"button", element); }

int CXUIButton::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    static const wchar_t* const kTypes[] = {L"button", L"accept", L"cancel", L"help", L"disclosure"};
    m_dialogType = xui::AttributeKeyword(node, L"dlgType", kTypes, 5, kButton);
    m_default = xui::AttributeBool(node, L"default", false);
    // Accept and cancel take IDOK and IDCANCEL as control ids, which is what lets an unanswered
    // click end the dialog.
    if (m_dialogType == kAccept) m_controlId = IDOK;
    if (m_dialogType == kCancel) m_controlId = IDCANCEL;
    return 1;
}

void CXUIButton::Create() {
    // An accept button is the default push button even without default="true".
    const bool isDefault = m_default || m_dialogType == kAccept;
    xui::Kit::CreateControl(this, xui::ControlSpec(L"BUTTON", m_label.get(),
                                                   WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)));
    const int textWidth = xui::Kit::MeasureText(this, m_label.get()).cx + 12;
    const int fixedWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 50);
    // An explicit width always wins; otherwise the text width plus 12 pixels is used when it
    // exceeds the 50-unit width: a label measuring 80 pixels against a 50-unit width of 75 pixels
    // gives 92.
    m_minWidth = (m_widthUnits || textWidth < fixedWidth) ? fixedWidth : textWidth;
    m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 14);
    CXUIElement::Create();
}

int CXUIButton::OnCommand(UINT code, UINT, HWND) {
    if (code != BN_CLICKED) return 0;
    RunChildren();
    // Unanswered, the click goes on to the dialog: "accept" and "cancel" end it there.
    return static_cast<int>(FireEvent(L"clicked", 0, nullptr));
}

void CXUIButton::SetText(const wchar_t* text) {
    // Stores the label first so a later Create uses it, then updates the live window if one
    // exists.
    m_label = xui::CopyText(text);
    if (m_window) SetWindowTextW(m_window, text ? text : L"");
}

// ---- text box

int CXUITextBox::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"textbox", element);
}

int CXUITextBox::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    using xui::AttributeBool;
    using xui::AttributeInt;
    // Keeps the value the base ReadXML left in m_minWidth as units, because Create later
    // overwrites m_minWidth with pixels.
    m_minWidthUnits = m_minWidth;
    m_value = GetLocalizedText(node, L"value");
    m_readOnly = AttributeBool(node, L"readonly", false);
    m_multiline = AttributeBool(node, L"multiline", false);
    m_maxLength = AttributeInt(node, L"maxlength", 0);
    m_textRows = AttributeInt(node, L"textrows", 1);
    m_textCols = AttributeInt(node, L"textcols", 10);
    m_size = AttributeInt(node, L"size", 10);
    m_numberOnly = AttributeBool(node, L"numberonly", false);
    m_password = AttributeBool(node, L"password", false);
    static const wchar_t* const kAligns[] = {L"left", L"right", L"center"};
    m_align = xui::AttributeKeyword(node, L"textalign", kAligns, 3, kLeft);
    m_wantReturn = AttributeBool(node, L"wantReturn", false);
    // Horizontal auto-scroll defaults to on for single-line boxes and off for multiline ones.
    m_autoHScroll = AttributeBool(node, L"autoHScroll", !m_multiline);
    m_autoVScroll = AttributeBool(node, L"autoVScroll", false);
    m_hScroll = AttributeBool(node, L"hScroll", false);
    m_vScroll = AttributeBool(node, L"vScroll", false);
    return 1;
}

void CXUITextBox::Create() {
    DWORD style = WS_TABSTOP;
    if (m_readOnly) style |= ES_READONLY;
    if (m_multiline) style |= ES_MULTILINE;
    if (m_numberOnly) style |= ES_NUMBER;
    if (m_password) style |= ES_PASSWORD;
    if (m_align == kRight) style |= ES_RIGHT;
    if (m_align == kCenter) style |= ES_CENTER;
    if (m_wantReturn) style |= ES_WANTRETURN;
    if (m_autoHScroll) style |= ES_AUTOHSCROLL;
    if (m_autoVScroll) style |= ES_AUTOVSCROLL;
    if (m_hScroll) style |= WS_HSCROLL;
    if (m_vScroll) style |= WS_VSCROLL;
    // The flag makes OnCommand ignore any EN_CHANGE the initial text raises, so creating the box
    // does not fire "changed".
    m_settingText = true;
    xui::Kit::CreateControl(this, xui::ControlSpec(L"EDIT", m_value.get(), style, WS_EX_CLIENTEDGE));
    m_settingText = false;
    if (m_window && m_maxLength > 0) SendMessageW(m_window, EM_LIMITTEXT, static_cast<WPARAM>(m_maxLength), 0);

    // Only a multiline box uses textrows, with values below 1 counted as one line.
    const int lines = m_multiline ? (m_textRows > 0 ? m_textRows : 1) : 1;
    if (m_minWidthUnits > 0) {
        m_minWidth = HorizontalUnitsToPixels(m_minWidthUnits);
        m_minHeight = VerticalUnitsToPixels(lines * 14);
    } else {
        // Without a minimum width the box is sized from a sample of W characters: size 10
        // single-line measures "WWWWWWWWWW" plus 6 pixels; textrows 3 and textcols 20 measure
        // three lines of 20. Characters are clamped to 1..1024 and lines to 256.
        int chars = m_multiline ? m_textCols : m_size;
        if (chars < 1) chars = 1;
        if (chars > 1024) chars = 1024;
        std::wstring sample;
        for (int line = 0; line < lines && line < 256; ++line) {
            if (line) sample += L'\n';
            sample.append(static_cast<size_t>(chars), L'W');
        }
        const SIZE size = xui::Kit::MeasureText(this, sample.c_str());
        m_minWidth = size.cx + 6;
        m_minHeight = size.cy + 6;
    }
    // A single-line box is always 14 units high, overriding the height from both branches above.
    if (!m_multiline) m_minHeight = VerticalUnitsToPixels(14);
    CXUIElement::Create();
}

int CXUITextBox::OnCommand(UINT code, UINT, HWND) {
    // EN_CHANGE raised while m_settingText is set comes from code, not typing, and is left
    // unanswered.
    if (code != EN_CHANGE || m_settingText) return 0;
    RunChildren();
    FireEvent(L"changed", 0, nullptr);
    return 1;
}

HWND CXUITextBox::GetWindow() { return m_parent ? m_parent->GetWindow() : nullptr; }

void CXUITextBox::SetValue(int value) {
    SetText(std::to_wstring(value).c_str());
    RunChildren();
}

int CXUITextBox::GetValue() {
    const wchar_t* text = GetText();
    // _wtoi gives 0 for non-numeric text, the same result as an empty box.
    return text ? _wtoi(text) : 0;
}

void CXUITextBox::SetText(const wchar_t* text) {
    m_value = xui::CopyText(text);
    if (m_window) {
        m_settingText = true;
        SetWindowTextW(m_window, text ? text : L"");
        m_settingText = false;
    }
    // Children run after the stored and shown text change, so dependent actions see the new value;
    // no "changed" event fires.
    RunChildren();
}

const wchar_t* CXUITextBox::GetText() {
    if (m_window) {
        // Reads the live edit text when the window exists, otherwise the stored initial value.
        m_text = xui::Kit::WindowText(m_window);
    } else {
        m_text = m_value ? m_value.get() : L"";
    }
    // Empty is no text: "emptystring" disablers rely on it.
    return m_text.empty() ? nullptr : m_text.c_str();
}

// ---- combo box

int CXUIComboBox::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"combobox", element);
}

int CXUIComboBox::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_editable = xui::AttributeBool(node, L"editable", false);
    m_sorted = xui::AttributeBool(node, L"sorted", false);
    m_autoComplete = xui::AttributeBool(node, L"autoComplete", false);
    m_size = xui::AttributeInt(node, L"size", 10);
    static const wchar_t* const kOwnerDraw[] = {L"no", L"fixed", L"variable"};
    m_ownerDraw = xui::AttributeKeyword(node, L"ownerdraw", kOwnerDraw, 3, 0);
    return 1;
}

void CXUIComboBox::Create() {
    // Editable boxes use CBS_DROPDOWN so typing is possible; otherwise CBS_DROPDOWNLIST allows
    // choosing only.
    DWORD style = WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | (m_editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (m_sorted) style |= CBS_SORT;
    if (m_ownerDraw == 1) style |= CBS_OWNERDRAWFIXED;
    if (m_ownerDraw == 2) style |= CBS_OWNERDRAWVARIABLE;
    xui::Kit::CreateControl(this, xui::ControlSpec(L"COMBOBOX", nullptr, style));
    // Clears the last-seen autocomplete text so a recreated box starts fresh.
    m_typed.clear();

    int widest = 0;
    bool anyText = false;
    for (int i = 0; i < m_childCount; ++i) {
        CXUIListItem* item = nullptr;
        // Only children answering to "listitem" become items; their value becomes the item data
        // and their label the text.
        if (!m_children[i]->QueryTag(L"listitem", reinterpret_cast<CXUIElement**>(&item))) continue;
        AddItem(item->GetValue(), item->GetLabel());
        if (item->GetLabel() && *item->GetLabel()) {
            anyText = true;
            const int width = xui::Kit::MeasureText(this, item->GetLabel()).cx;
            if (width > widest) widest = width;
        }
    }
    // With no labelled item the width comes from size W characters, clamped to 1..1024; either way
    // 18 units are added unless a width is given.
    if (!anyText) {
        const int chars = m_size < 1 ? 1 : (m_size > 1024 ? 1024 : m_size);
        widest = xui::Kit::MeasureText(this, std::wstring(static_cast<size_t>(chars), L'W').c_str()).cx;
    }
    m_minHeight = VerticalUnitsToPixels(14);
    m_minWidth = m_widthUnits ? HorizontalUnitsToPixels(m_widthUnits) : widest + HorizontalUnitsToPixels(18);
}

void CXUIComboBox::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    // A box that its owner places, or one without a window or parent, only records the cell.
    if (!m_window || !m_parent || m_ownerPlaced) return;
    // Room for the open list; the closed box is centred in its cell.
    SetWindowPos(m_window, nullptr, x, y, cx, 5 * cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    RECT closed;
    GetWindowRect(m_window, &closed);
    const int closedHeight = closed.bottom - closed.top;
    SetWindowPos(m_window, nullptr, x, y + cy / 2 - closedHeight / 2, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

int CXUIComboBox::AddItem(LPARAM data, const wchar_t* text) {
    if (!m_window) return -1;
    // Null text is added as an empty string; CB_ADDSTRING returns a negative error code on
    // failure, and on a sorted box the returned index is the sorted position the data must be
    // attached to.
    const LRESULT index = SendMessageW(m_window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L""));
    if (index < 0) return -1;
    SendMessageW(m_window, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return static_cast<int>(index);
}

std::wstring CXUIComboBox::ItemText(int index) {
    if (!m_window || index < 0) return std::wstring();
    // Sized from this item's own length, asked right before reading it.
    const LRESULT length = SendMessageW(m_window, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(m_window, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&text[0]));
    if (copied < 0) return std::wstring();
    // Trims at the first 0 within the reported length, so a shorter copy leaves no trailing zeros
    // in the string.
    text.resize(wcsnlen(text.c_str(), static_cast<size_t>(length)));
    return text;
}

void CXUIComboBox::Complete() {
    wchar_t typed[256] = {};
    // Reads at most 255 characters of the edit text.
    GetWindowTextW(m_window, typed, 256);
    // Skips the work when the text matches, ignoring case, what was seen last, so repeated
    // notifications for the same text do nothing.
    if (xui::EqualsNoCase(typed, m_typed.c_str())) return;
    m_typed = typed;
    if (!*typed) return;
    // CB_FINDSTRING with -1 searches all items for one starting with the typed text, ignoring
    // case.
    const LRESULT found = SendMessageW(m_window, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed));
    if (found < 0) return;
    SendMessageW(m_window, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    // Selecting the rest of the item's text after the typed characters lets the next keystroke
    // replace the completion: typing "ab" over "abcde" selects "cde".
    SendMessageW(m_window, CB_SETEDITSEL, 0, MAKELPARAM(wcslen(typed), -1));
}

int CXUIComboBox::OnCommand(UINT code, UINT, HWND) {
    if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return 0;
    if (code == CBN_EDITCHANGE && m_editable && m_autoComplete) Complete();
    RunChildren();
    FireEvent(L"changed", 0, nullptr);
    return 1;
}

void CXUIComboBox::SetValue(int value) {
    if (m_window) {
        const LRESULT count = SendMessageW(m_window, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // The first item whose data equals the value is selected; with no match the selection
            // is unchanged.
            if (SendMessageW(m_window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == static_cast<LRESULT>(value)) {
                SendMessageW(m_window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                break;
            }
        }
    }
    RunChildren();
}

int CXUIComboBox::GetValue() {
    if (!m_window) return -1;
    const LRESULT selected = SendMessageW(m_window, CB_GETCURSEL, 0, 0);
    if (selected < 0) return -1;
    return static_cast<int>(SendMessageW(m_window, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}

void CXUIComboBox::SetText(const wchar_t* text) {
    if (m_window) {
        if (m_editable) {
            // An editable box drops its selection first so the free text is not tied to an item; a
            // list-only box can show only an exact item match, found ignoring case, and a null
            // text leaves its selection.
            SendMessageW(m_window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            SetWindowTextW(m_window, text ? text : L"");
        } else if (text) {
            const LRESULT found =
                SendMessageW(m_window, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
            if (found >= 0) SendMessageW(m_window, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        }
    }
    RunChildren();
}

const wchar_t* CXUIComboBox::GetText() {
    m_text.clear();
    if (m_window) {
        const LRESULT selected = SendMessageW(m_window, CB_GETCURSEL, 0, 0);
        // A selected item's text wins; an editable box with no selection falls back to the typed
        // text.
        if (selected >= 0) {
            m_text = ItemText(static_cast<int>(selected));
        } else if (m_editable) {
            m_text = xui::Kit::WindowText(m_window);
        }
    }
    return m_text.empty() ? nullptr : m_text.c_str();
}

// ---- free drawing

const xui::BoundClass CXUIFreeDraw::kClass = {L"XUI_FREEDRAW_CLASS", L"CXUIFreeDrawThis", CS_HREDRAW | CS_VREDRAW,
                                              IDC_ARROW, COLOR_BTNFACE + 1};

int CXUIFreeDraw::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"freedraw", element);
}

int CXUIFreeDraw::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_minWidthAttribute = m_minWidth;
    m_minHeightAttribute = m_minHeight;
    m_doubleBuffered = xui::AttributeBool(node, L"doubleBuffered", false);
    return 1;
}

void CXUIFreeDraw::Create() {
    xui::Kit::CreateBoundControl(this, kClass, xui::ControlSpec(nullptr, nullptr, 0));
    // Each side takes width or height units first, then the minwidth or minheight attribute, then
    // 14, all converted from units to pixels.
    const int width = m_widthUnits ? m_widthUnits : (m_minWidthAttribute ? m_minWidthAttribute : 14);
    const int height = m_heightUnits ? m_heightUnits : (m_minHeightAttribute ? m_minHeightAttribute : 14);
    m_minWidth = HorizontalUnitsToPixels(width);
    m_minHeight = VerticalUnitsToPixels(height);
    CXUIElement::Create();
}

void CXUIFreeDraw::Invalidate(bool erase) {
    if (m_window) InvalidateRect(m_window, nullptr, erase ? TRUE : FALSE);
}

void CXUIFreeDraw::Paint(HWND window) {
    qln::PaintScope paint(window);
    if (m_doubleBuffered) {
        // The buffered handler gets the buffer's dc and its own copy of the client rectangle, so a
        // handler that changes the rectangle does not affect the painter.
        xui::Kit::PaintBuffered(window, paint.dc(), [this](HDC dc, const RECT& client) {
            RECT rect = client;
            FireEvent(L"freedraw", reinterpret_cast<LONG_PTR>(dc), &rect);
        });
        return;
    }
    RECT client;
    GetClientRect(window, &client);
    FireEvent(L"freedraw", reinterpret_cast<LONG_PTR>(paint.dc()), &client);
}

LRESULT CXUIFreeDraw::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const wchar_t* mouseEvent = nullptr;
    switch (message) {
    case WM_SIZE:
        FireEvent(L"size", static_cast<LONG_PTR>(wParam), reinterpret_cast<void*>(lParam));
        break;
    case WM_PAINT:
        Paint(window);
        return 1;
    case WM_ERASEBKGND:
        // Returning 1 tells Windows the background is handled; the buffered paint supplies it.
        if (m_doubleBuffered) return 1;
        break;
    case WM_MOUSEMOVE: mouseEvent = L"mousemove"; break;
    case WM_LBUTTONDOWN: mouseEvent = L"lbuttondown"; break;
    case WM_LBUTTONUP: mouseEvent = L"lbuttonup"; break;
    case WM_RBUTTONDOWN: mouseEvent = L"rbuttondown"; break;
    case WM_RBUTTONUP: mouseEvent = L"rbuttonup"; break;
    default: break;
    }
    // A mouse event answered with nonzero is consumed with 0; unanswered events and WM_SIZE go on
    // to DefWindowProcW.
    if (mouseEvent && FireEvent(mouseEvent, static_cast<LONG_PTR>(wParam), reinterpret_cast<void*>(lParam))) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}
