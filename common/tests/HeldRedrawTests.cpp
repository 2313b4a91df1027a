#include "HeldRedraw.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The WM_SETREDRAW flags a window received, in order. The message is not passed on: the
// default handling would show the hidden test window.
std::vector<WPARAM> g_redraw;

LRESULT CALLBACK RecordRedraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETREDRAW) {
        g_redraw.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeRecordingWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = RecordRedraw;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QlnHeldRedrawTest";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

TEST(HeldRedraw, NestedHoldsTurnRedrawingOffAndOnOnce) {
    HWND first = MakeRecordingWindow();
    HWND second = MakeRecordingWindow();
    ASSERT_TRUE(first && second);
    g_redraw.clear();
    {
        qln::HeldRedraw outer(first);
        {
            qln::HeldRedraw inner(first);
            qln::HeldRedraw other(second);  // another window is held on its own
        }
        EXPECT_EQ((std::vector<WPARAM>{FALSE, FALSE, TRUE}), g_redraw) << "the first window is redrawn half filled";
        qln::HeldRedraw again(first);
        qln::HeldRedraw none(nullptr);
    }
    EXPECT_EQ((std::vector<WPARAM>{FALSE, FALSE, TRUE, TRUE}), g_redraw);
    { qln::HeldRedraw later(first); }  // a hold after the others starts afresh
    EXPECT_EQ((std::vector<WPARAM>{FALSE, FALSE, TRUE, TRUE, FALSE, TRUE}), g_redraw);
    EXPECT_EQ(nullptr, GetPropW(first, L"QlnHeldRedraw")) << "the count is not left on the window";
    DestroyWindow(first);
    DestroyWindow(second);
}

}  // namespace
