// What the control tests share besides the description fixture: text sizes in the
// dialog font and the class and text of windows.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "XUITestFixture.h"
#include "XUITestHarness.h"
#include "qlntest.h"

namespace controltest {

using xuitest::CLoggingDialog;

using ControlTest = xuitest::DescriptionTest;
using xuitest::Horizontal;
using xuitest::Vertical;

// A text's extent in the default GUI font, on one line or wrapped at a width.
inline SIZE TextSize(const wchar_t* text, int wrapWidth = 0) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT rect = {0, 0, wrapWidth > 0 ? wrapWidth : 3, 3};
    DrawTextW(dc, text, -1, &rect, DT_CALCRECT | DT_EDITCONTROL | (wrapWidth > 0 ? DT_WORDBREAK : 0));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {rect.right, rect.bottom};
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

}  // namespace controltest
