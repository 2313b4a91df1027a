// A plain top-level window for the tests, destroyed at the end of its scope; it counts
// the WM_HOTKEY messages it gets in the HotKeyRecorder its user data points to.
#pragma once

#include <windows.h>

#include "qlntest.h"

inline constexpr wchar_t kTestWindowClass[] = L"QlnAutoHideTestWindow";

struct HotKeyRecorder {
    int hotKeys = 0;
    WPARAM lastId = 0;
};

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) {
        auto* recorder = reinterpret_cast<HotKeyRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (recorder) {
            ++recorder->hotKeys;
            recorder->lastId = wParam;
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Windows raises EVENT_OBJECT_SHOW for every window it shows, whoever shows it; Wine raises
// none, so a test raises it for a window it showed, as the system would.
inline void RaiseShownEvent(HWND window) { NotifyWinEvent(EVENT_OBJECT_SHOW, window, OBJID_WINDOW, CHILDID_SELF); }

// A top-level window of the test, destroyed at the end of its scope.
class TestWindow {
public:
    TestWindow(DWORD exStyle, const RECT& rect, bool show) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kTestWindowClass;
        RegisterClassW(&wc);
        m_window = CreateWindowExW(exStyle, kTestWindowClass, L"test", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
        if (m_window && show) ShowWindow(m_window, SW_SHOWNA);
        qlntest::PumpMessages(50);
    }
    ~TestWindow() {
        if (m_window) DestroyWindow(m_window);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};
