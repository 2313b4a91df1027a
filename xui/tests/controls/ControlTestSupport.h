// What the control tests share besides the description fixture: text sizes in the
// dialog font, the class and text of windows, the logging dialog's event list searched,
// and the system calls answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XUIControlKit.h"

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

inline size_t Count(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

inline std::wstring Id(CXUIElement* element) { return std::to_wstring(element ? element->GetControlId() : -1); }

// Windows of a class on this thread, top-level ones and their children.
int CountThreadWindows(const wchar_t* className);

// Posts the keys one by one to the next menu that opens on this thread; the menu's own
// message loop runs the timer that posts them.
void QueueMenuKeys(const std::vector<UINT>& keys);

// The system calls with every modal one answered here: the test sets what they return.
struct FakeSystem {
    static FakeSystem& Get();
    xui::SystemCallTable Table() const;
    void Reset() { *this = FakeSystem(); }

    // TrackPopupMenuEx: returns `menuCommand`, or runs the real menu with `menuKeys`
    // posted to it one by one when that list is not empty.
    int menuCommand = 0;
    std::vector<UINT> menuKeys;
    std::vector<HMENU> trackedMenus;
    std::vector<HWND> menuOwners;
    // ChooseColorW
    BOOL colourAnswer = FALSE;
    COLORREF colourResult = 0;
    int colourCalls = 0;
    bool customColoursGiven = false;
    // ShellExecuteW
    std::vector<std::wstring> opened;
};

}  // namespace controltest
