/*
 * Splits the stored 16-bit hot key into RegisterHotKey's virtual key and MOD_* flags, and ties one
 * registration to a global atom named after the window. Register first releases any earlier
 * registration, so an object holds at most one key.
 */
#include "HotKey.h"

#include <stdio.h>

namespace qlnhost {

UINT HotKeyVirtualKey(WORD hotKey) { return LOBYTE(hotKey); }

UINT HotKeyModifiers(WORD hotKey) {
    const BYTE stored = HIBYTE(hotKey);
    UINT modifiers = 0;
    if (stored & 0x01) modifiers |= MOD_SHIFT;
    if (stored & 0x02) modifiers |= MOD_CONTROL;
    if (stored & 0x04) modifiers |= MOD_ALT;
    if (stored & 0x20) modifiers |= MOD_WIN;
    return modifiers;
}

bool HotKeyRegistration::Register(HWND window, WORD hotKey) {
    Unregister();
    if (hotKey == 0 || !window) return false;
    wchar_t name[32];
    swprintf(name, 32, L"qlnHostHK_%lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
    m_atom = GlobalAddAtomW(name);
    if (!m_atom) return false;
    // The window is recorded even if RegisterHotKey then fails, so Unregister still frees the
    // atom.
    m_window = window;
    return RegisterHotKey(window, m_atom, HotKeyModifiers(hotKey), HotKeyVirtualKey(hotKey)) != FALSE;
}

void HotKeyRegistration::Unregister() {
    if (!m_atom) return;
    UnregisterHotKey(m_window, m_atom);
    GlobalDeleteAtom(m_atom);
    m_atom = 0;
    m_window = nullptr;
}

}  // namespace qlnhost
