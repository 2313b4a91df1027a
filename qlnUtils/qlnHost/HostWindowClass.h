// Registration of the host's own window classes: once per module, no icon, no brush.
#pragma once

#include <windows.h>

namespace qlnhost {

// True when the class is registered (also when it already was).
inline bool RegisterHostWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, UINT style,
                                    const wchar_t* cursor) {
    WNDCLASSW existing = {};
    if (GetClassInfoW(instance, name, &existing)) return true;
    WNDCLASSW wc = {};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, cursor);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

}  // namespace qlnhost
