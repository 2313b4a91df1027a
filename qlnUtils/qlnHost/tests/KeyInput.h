// Key presses as a user makes them, through SendInput: each key down in order, then up
// in reverse order.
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
