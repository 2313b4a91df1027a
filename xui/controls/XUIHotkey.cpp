/*
 * Keeps the field's hot-key word in step with the keys the user presses and shows it as text. Each
 * key message goes through KeyMessage, which decodes the scan code, folds the key into the word
 * with Hotkey::AfterKeyDown or AfterKeyUp, rebuilds the text with Hotkey::Text, moves the caret
 * and fires "changed". Paint draws a themed or hand-drawn edit frame, the text and the clear
 * button at the right. The mouse messages keep the button's state (0 normal, 1 hot, 2 pressed),
 * and a press and release both on the button sets the value to 0. The theme functions are looked
 * up once per process.
 */
#include "XUIHotkey.h"

#include <cwchar>

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include "Handles.h"
#include "XUIEngine.h"
#include "XUIXml.h"

namespace xui {

// Only the generic Shift, Control and Menu codes and the listed Windows-key codes give a bit; the
// left/right codes such as VK_LSHIFT give 0.
int Hotkey::ModifierBit(UINT virtualKey) {
    switch (virtualKey) {
    case VK_SHIFT: return kShift;
    case VK_CONTROL: return kCtrl;
    case VK_MENU: return kAlt;
    case VK_LWIN:
    case VK_RWIN:
    case 234:
    case 241: return kWin;
    default: return 0;
    }
}

// Worked example from 0: Ctrl down gives 0x200; 'A' (0x41) down gives 0x41 | (0x200 & 0xF700) =
// 0x241. The 0xF700 mask keeps the modifier bits and drops the old key byte and the kExtended bit
// 0x800. Shift down after that finds a key byte, so it starts over at 0x100.
int Hotkey::AfterKeyDown(int value, UINT virtualKey, bool extended) {
    if (const int bit = ModifierBit(virtualKey)) {
        if (value & 0xFF) value = 0;  // a modifier after a whole combination starts a new one
        return value | bit;
    }
    // A key message whose scan code maps to no virtual key leaves the word as it is.
    if (virtualKey == 0) return value;
    return static_cast<int>(virtualKey & 0xFF) | (value & 0xF700) | (extended ? kExtended : 0);
}

// Releasing a modifier removes its bit only while no key is in the word, so Ctrl down then up
// returns to 0, but once 0x241 is reached, releasing A and Ctrl leaves 0x241 shown.
int Hotkey::AfterKeyUp(int value, UINT virtualKey) {
    const int bit = ModifierBit(virtualKey);
    if (bit && !(value & 0xFF)) value &= ~bit;
    return value;
}

// GetKeyNameTextW takes the scan code in bits 16-23 and the extended flag in bit 24. A result that
// fills the whole capacity may be cut, so it counts as no name.
int Hotkey::SystemKeyName(UINT virtualKey, bool extended, wchar_t* name, int capacity) {
    LONG scan = static_cast<LONG>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    if (extended) scan |= 1 << 24;
    const int length = GetKeyNameTextW(scan, name, capacity);
    return length > 0 && length < capacity ? length : 0;
}

namespace {

// wcsnlen stops at capacity, so an unterminated buffer still bounds the work. Nothing is added
// when at most one slot remains.
void Append(wchar_t* buffer, size_t capacity, const wchar_t* text) {
    const size_t used = wcsnlen(buffer, capacity);
    if (used + 1 >= capacity) return;
    CopyBounded(buffer + used, capacity - used, text);
}

}  // namespace

// The prefixes always come in the order Ctrl, Shift, Alt, Win. For example, 0x641 with a name
// function returning "A" gives "Ctrl + Alt + A", and 0x41 with no name function gives "#65". When
// the key byte is 0 and no name comes back, only the prefixes remain, so 0x200 gives "Ctrl + ".
void Hotkey::Text(int value, wchar_t* buffer, size_t capacity, KeyNameFunction keyName) {
    if (!buffer || capacity == 0) return;
    buffer[0] = 0;
    if (value == 0) {
        Append(buffer, capacity, L"None");
        return;
    }
    if (value & kCtrl) Append(buffer, capacity, L"Ctrl + ");
    if (value & kShift) Append(buffer, capacity, L"Shift + ");
    if (value & kAlt) Append(buffer, capacity, L"Alt + ");
    if (value & kWin) Append(buffer, capacity, L"Win + ");
    const UINT key = static_cast<UINT>(value & 0xFF);
    wchar_t name[256] = {};
    const int length = keyName ? keyName(key, (value & kExtended) != 0, name, 256) : 0;
    if (length > 0) {
        // Terminates the name even if the name function left it unterminated.
        name[255] = 0;
        Append(buffer, capacity, name);
    } else if (key != 0) {
        wchar_t code[16];
        swprintf(code, 16, L"#%d", static_cast<int>(key));
        Append(buffer, capacity, code);
    }
}

}  // namespace xui

namespace {

// Visual styles looked up at run time: without them the frame is drawn by hand.
struct ThemeCalls {
    decltype(&OpenThemeData) open = nullptr;
    decltype(&CloseThemeData) close = nullptr;
    decltype(&DrawThemeBackground) draw = nullptr;
};

// The function-local static is built once, on first use. If any one of the three functions is
// missing, all are left null, so callers only need to test open.
const ThemeCalls& Themes() {
    static ThemeCalls calls = []() {
        ThemeCalls found;
        HMODULE module = LoadLibraryW(L"uxtheme.dll");  // kept for the process
        if (!module) return found;
        found.open = reinterpret_cast<decltype(&OpenThemeData)>(GetProcAddress(module, "OpenThemeData"));
        found.close = reinterpret_cast<decltype(&CloseThemeData)>(GetProcAddress(module, "CloseThemeData"));
        found.draw = reinterpret_cast<decltype(&DrawThemeBackground)>(GetProcAddress(module, "DrawThemeBackground"));
        if (!found.open || !found.close || !found.draw) found = ThemeCalls();
        return found;
    }();
    return calls;
}

// An open theme handle, closed on scope exit.
class ThemeScope {
public:
    // Holds null when the theme functions are unavailable or OpenThemeData finds no theme. Paint
    // then draws the frame by hand.
    ThemeScope(HWND window, const wchar_t* classes)
        : m_theme(Themes().open ? Themes().open(window, classes) : nullptr) {}
    ~ThemeScope() {
        if (m_theme) Themes().close(m_theme);
    }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;
    HTHEME get() const { return m_theme; }

private:
    HTHEME m_theme;
};

// Paint and PlaceCaret both measure with this font, so the caret lands at the end of the drawn
// text. DEFAULT_GUI_FONT is the fallback when there is no parent or the parent reports no font.
HFONT ParentFont(HWND window) {
    HWND parent = GetParent(window);
    HFONT font = parent ? reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

// CS_HREDRAW | CS_VREDRAW repaint the whole field on resize, because the button follows the right
// edge and the text is centred vertically.
const xui::BoundClass CXUIHotkey::kClass = {L"XUI_HOTKEY_CLASS", L"qlnhotkey_this", CS_HREDRAW | CS_VREDRAW,
                                            IDC_ARROW, COLOR_WINDOW + 1};

int CXUIHotkey::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"hotkey", element); }

int CXUIHotkey::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    // Dialog units for this field, kept apart so a second run maps them again.
    m_minWidthUnits = xui::AttributeInt(node, L"minwidth", 80);
    m_minHeightUnits = xui::AttributeInt(node, L"minheight", 14);
    m_background = xui::AttributeText(node, L"background");
    m_icon = xui::AttributeText(node, L"icon");
    return 1;
}

// The button state and mouse tracking are reset, so a second Create starts unhovered. The minimum
// size is mapped again from the kept dialog units.
void CXUIHotkey::Create() {
    m_buttonState = 0;
    m_tracking = false;
    xui::Kit::CreateBoundControl(this, kClass, xui::ControlSpec(nullptr, nullptr, WS_TABSTOP));
    m_minWidth = HorizontalUnitsToPixels(m_minWidthUnits);
    m_minHeight = VerticalUnitsToPixels(m_minHeightUnits);
    CXUIElement::Create();
}

void CXUIHotkey::UpdateText() { xui::Hotkey::Text(m_value, m_text, xui::Hotkey::kTextCapacity); }

// Only the low 16 bits are kept: the key byte and the modifier and extended bits. For example,
// 0x10241 becomes 0x0241.
void CXUIHotkey::SetValue(int value) {
    m_value = value & 0xFFFF;
    UpdateText();
    PlaceCaret();
    if (m_window) InvalidateRect(m_window, nullptr, TRUE);
}

void CXUIHotkey::PlaceCaret() {
    // The caret is the focused window's; moving it from here would move another's.
    if (!m_window || GetFocus() != m_window) return;
    const SIZE extent = xui::Kit::MeasureTextInFont(m_window, ParentFont(m_window), m_text);
    // The x offset of 4 matches the text inset in Paint. A y of 2 with the caret height of
    // client.bottom - 4 from WM_SETFOCUS centres the caret.
    SetCaretPos(4 + extent.cx, 2);
}

// The button is a square as tall as the client area, at its right edge. A 120 x 20 client gives
// {100, 0, 120, 20}.
RECT CXUIHotkey::ButtonRect(HWND window) const {
    RECT client;
    GetClientRect(window, &client);
    return {client.right - client.bottom, client.top, client.right, client.bottom};
}

// Repaints only on a real change, so moving the mouse within one state does not redraw.
void CXUIHotkey::SetButtonState(HWND window, int state) {
    if (state == m_buttonState) return;
    m_buttonState = state;
    InvalidateRect(window, nullptr, TRUE);
}

void CXUIHotkey::Paint(HWND window) {
    qln::PaintScope paint(window);
    HDC dc = paint.dc();
    RECT client;
    GetClientRect(window, &client);
    ThemeScope theme(window, L"EDIT");
    if (theme.get()) {
        Themes().draw(theme.get(), dc, EP_EDITTEXT, ETS_NORMAL, &client, nullptr);
    } else {
        qln::UniquePen grey(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT)));
        qln::SelectedObject pen(dc, grey.get());
        qln::SelectedObject brush(dc, GetSysColorBrush(COLOR_WINDOW));
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
    }
    const RECT button = ButtonRect(window);
    // The text runs from 4 pixels inside the left edge to 4 pixels short of the button, so a long
    // name is clipped before the button.
    RECT text = {client.left + 4, client.top, button.left - 4, client.bottom};
    qln::SelectedObject font(dc, ParentFont(window));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, m_text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    const int side = button.right - button.left;
    if (m_engine && m_background)
        m_engine->DrawImageEx(dc, button.left, button.top, side, side, m_background.get(), 3, m_buttonState, FALSE);
    if (m_engine && m_icon) m_engine->DrawImage(dc, button.left, button.top, side, client.bottom, m_icon.get());
}

// The virtual key is rebuilt from the scan code in bits 16-23 rather than taken from wParam.
// MAPVK_VSC_TO_VK gives the generic Shift, Control and Menu codes that ModifierBit recognises.
// WM_SYSKEYDOWN counts as a key down, so combinations with Alt and F10 are recorded too.
void CXUIHotkey::KeyMessage(HWND window, UINT message, LPARAM lParam) {
    const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    const UINT key = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
    const bool extended = (lParam & (1 << 24)) != 0;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        m_value = xui::Hotkey::AfterKeyDown(m_value, key, extended);
    else
        m_value = xui::Hotkey::AfterKeyUp(m_value, key);
    UpdateText();
    PlaceCaret();
    InvalidateRect(window, nullptr, TRUE);
    FireEvent(L"changed", 0, nullptr);
}

LRESULT CXUIHotkey::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        break;  // then the default procedure
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Returning 0 keeps the system keys away from DefWindowProc, so Alt does not start menu
        // handling.
        KeyMessage(window, message, lParam);
        return 0;
    case WM_GETDLGCODE:
        // DLGC_WANTALLKEYS makes the dialog manager hand Tab, Enter, Escape and the arrow keys to
        // the field instead of using them for navigation.
        return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case kSetValue:
        SetValue(static_cast<int>(wParam));
        return 0;
    case kGetValue:
        return m_value;
    case WM_SETFOCUS: {
        RECT client;
        GetClientRect(window, &client);
        // A thread has one caret, so it is made on each focus gain and destroyed on each focus
        // loss.
        CreateCaret(window, nullptr, GetSystemMetrics(SM_CXBORDER), client.bottom - 4);
        PlaceCaret();
        ShowCaret(window);
        return 0;
    }
    case WM_KILLFOCUS:
        DestroyCaret();
        return 0;
    case WM_MOUSEMOVE: {
        // Leave tracking is asked for once per entry, so WM_MOUSELEAVE can reset the button. While
        // the button is pressed (state 2), moving the mouse does not change the state.
        if (!m_tracking) {
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
            m_tracking = TrackMouseEvent(&track) != FALSE;
        }
        const RECT button = ButtonRect(window);
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (m_buttonState != 2) SetButtonState(window, PtInRect(&button, point) ? 1 : 0);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        const RECT button = ButtonRect(window);
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        SetButtonState(window, PtInRect(&button, point) ? 2 : 0);
        return 0;
    }
    case WM_LBUTTONUP: {
        const RECT button = ButtonRect(window);
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (!PtInRect(&button, point)) {
            SetButtonState(window, 0);
            return 0;
        }
        // The value is cleared only when the press also began on the button. A press that began
        // elsewhere and is released on the button just makes it hot.
        if (m_buttonState == 2) {
            SetValue(0);
            FireEvent(L"changed", 0, nullptr);
        }
        SetButtonState(window, 1);
        return 0;
    }
    case WM_MOUSELEAVE:
        m_tracking = false;
        SetButtonState(window, 0);
        return 0;
    case WM_SETCURSOR:
        // The arrow shows over the button (hot or pressed); elsewhere the I-beam shows. Returning
        // 1 stops further cursor handling.
        SetCursor(LoadCursorW(nullptr, m_buttonState != 0 ? IDC_ARROW : IDC_IBEAM));
        return 1;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
