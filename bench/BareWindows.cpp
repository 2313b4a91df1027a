// A bare window program: N tool windows at the screen's top and bottom edges, painted
// plainly and doing nothing else. The baseline of the host's start-up and idle cost.
//   bench_bare_windows [N]     N from 1 to 4, default 1
#include <windows.h>

#include <stdlib.h>

namespace {

// Windows still open; the last one's WM_DESTROY ends the message loop.
int g_open = 0;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The class sets no background brush, so the button-face colour is painted here; returning
        // 1 marks the background as erased.
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_DESTROY:
            // Quits only once every window created has been destroyed.
            if (--g_open == 0) PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    // _wtoi gives 0 for an empty or non-numeric line, which the clamps turn into 1.
    int count = _wtoi(commandLine);
    if (count < 1) count = 1;
    if (count > 4) count = 4;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BareProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"QlnBenchBare";
    if (!RegisterClassW(&windowClass)) return 1;

    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const int depth = 30;
    for (int i = 0; i < count; ++i) {
        // Even indexes stack down from the top edge, odd ones up from the bottom: with a
        // 1080-pixel screen, i=0 at 0, i=1 at 1050, i=2 at 30, i=3 at 1020.
        const int y = i % 2 == 0 ? (i / 2) * depth : height - (i / 2 + 1) * depth;
        HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"QlnBenchBare", L"bench", WS_POPUP, 0, y,
                                      width, depth, nullptr, nullptr, instance, nullptr);
        if (!window) continue;
        ++g_open;
        // Shown without taking activation from the current window.
        ShowWindow(window, SW_SHOWNA);
        UpdateWindow(window);
    }
    // With no window open nothing would ever post WM_QUIT, so the loop below would never end.
    if (g_open == 0) return 1;

    MSG message;
    // Ends on WM_QUIT (0) and on an error (-1).
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
