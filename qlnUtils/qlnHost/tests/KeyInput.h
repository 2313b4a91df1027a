// Key presses and mouse clicks as a user makes them, through SendInput: each key down in
// order, then up in reverse order; a click is the pointer moved there, then the button
// pressed and let go.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

inline void PressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs(keys.size() * 2);
    size_t i = 0;
    for (WORD key : keys) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = key;
        INPUT& up = inputs[inputs.size() - 1 - i];
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        ++i;
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

inline void ClickAt(POINT at, bool right = false) {
    SetCursorPos(at.x, at.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}
