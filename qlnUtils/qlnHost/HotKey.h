// A toolbar's show/hide hot key. The stored form is 16-bit: low byte the virtual key,
// high byte the modifiers 0x01 Shift, 0x02 Ctrl, 0x04 Alt, 0x20 Win; 0 is no hot key.
#pragma once

#include <windows.h>

namespace qlnhost {

UINT HotKeyVirtualKey(WORD hotKey);
// The MOD_* flags RegisterHotKey takes for the stored modifier byte.
UINT HotKeyModifiers(WORD hotKey);

// The registration of one window's hot key under a global atom "qlnHostHK_<window>",
// which is also the identifier WM_HOTKEY carries. Unregisters on destruction.
class HotKeyRegistration {
public:
    HotKeyRegistration() = default;
    ~HotKeyRegistration() { Unregister(); }
    HotKeyRegistration(const HotKeyRegistration&) = delete;
    HotKeyRegistration& operator=(const HotKeyRegistration&) = delete;

    // Nothing for hot key 0. A key another program holds leaves the atom registered
    // (nothing is reported to the user); the result tells whether the key is active.
    bool Register(HWND window, WORD hotKey);
    void Unregister();

    ATOM Atom() const { return m_atom; }
    bool IsOurs(WPARAM hotKeyId) const { return m_atom != 0 && hotKeyId == m_atom; }

private:
    HWND m_window = nullptr;
    ATOM m_atom = 0;
};

}  // namespace qlnhost
