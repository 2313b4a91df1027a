// The hot-key field: records the key combination the user presses (modifiers and one
// key, the Windows key included), shows it as text and has a clear button at its right.
#pragma once

#include <cstddef>

#include "XUIControlKit.h"
#include "XUIElement.h"

namespace xui {

// The hot-key word as the common hot-key control keeps it.
struct Hotkey {
    static constexpr int kShift = 0x100;
    static constexpr int kCtrl = 0x200;
    static constexpr int kAlt = 0x400;
    static constexpr int kExtended = 0x800;
    static constexpr int kWin = 0x2000;
    // Four prefixes ("Ctrl + Shift + Alt + Win + ") and a key name of up to 255.
    static constexpr size_t kTextCapacity = 300;

    // The modifier bit of a virtual key, 0 for other keys.
    static int ModifierBit(UINT virtualKey);
    // The value after a key went down or up.
    static int AfterKeyDown(int value, UINT virtualKey, bool extended);
    static int AfterKeyUp(int value, UINT virtualKey);

    // The key's name; writes at most `capacity` characters with the terminator and
    // returns the length, 0 when the key has none.
    using KeyNameFunction = int (*)(UINT virtualKey, bool extended, wchar_t* name, int capacity);
    static int SystemKeyName(UINT virtualKey, bool extended, wchar_t* name, int capacity);
    // "None" for 0, else the prefixes and the key's name ("#<code>" when it has none),
    // cut to the buffer.
    static void Text(int value, wchar_t* buffer, size_t capacity, KeyNameFunction keyName = SystemKeyName);
};

}  // namespace xui

// "hotkey": its value is the hot-key word, 0 for none; WM_USER+1 sets it, WM_USER+2 reads it.
class CXUIHotkey : public CXUIElement {
public:
    static const xui::BoundClass kClass;
    static constexpr UINT kSetValue = WM_USER + 1;
    static constexpr UINT kGetValue = WM_USER + 2;

    CXUIHotkey(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) { UpdateText(); }
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void SetValue(int value) override;
    int GetValue() override { return m_value; }

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    const wchar_t* GetDisplayText() const { return m_text; }
    int GetButtonState() const { return m_buttonState; }

private:
    void UpdateText();
    void PlaceCaret();
    void Paint(HWND window);
    RECT ButtonRect(HWND window) const;
    void SetButtonState(HWND window, int state);
    void KeyMessage(HWND window, UINT message, LPARAM lParam);

    int m_value = 0;
    wchar_t m_text[xui::Hotkey::kTextCapacity] = {};
    xui::OwnedText m_background;
    xui::OwnedText m_icon;
    int m_minWidthUnits = 80, m_minHeightUnits = 14;
    int m_buttonState = 0;  // 0 normal, 1 hot, 2 pressed
    bool m_tracking = false;
};
