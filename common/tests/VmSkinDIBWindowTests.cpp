// A window paints a nine-slice frame over a striped background; the screenshot
// (vmskindib_frame.png) shows the rounded translucent frame at two sizes.
#include "VmSkinDIB.h"

#include <gtest/gtest.h>

#include <string>

#include "VmDIBTestSupport.h"
#include "qlntest.h"

namespace {

// The class is registered and unregistered within the test.
const wchar_t kClassName[] = L"VmSkinDIBFrameTestWindow";
const RECT kLargeFrame = {20, 20, 300, 180};
// 10 x 10 against 8-pixel margins on every side, so opposite corners overlap.
const RECT kSmallFrame = {230, 190, 240, 200};  // smaller than its 8-pixel margins

// Passed as the creation parameter and read back by the window procedure from GWLP_USERDATA.
struct FramePainter {
    CVmSkinDIB skin;
};

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // WM_NCCREATE arrives before any WM_PAINT, so the painter pointer is stored before it is
        // used.
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    } else if (message == WM_PAINT) {
        const auto* painter = reinterpret_cast<const FramePainter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // Alternating 10-pixel stripes of light grey and white, over which the translucent parts
        // of the frame blend.
        for (int x = 0; x < client.right; x += 20) {
            RECT stripe = {x, 0, x + 10, client.bottom};
            FillRect(dc, &stripe, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
            stripe = {x + 10, 0, x + 20, client.bottom};
            FillRect(dc, &stripe, HBRUSH(GetStockObject(WHITE_BRUSH)));
        }
        // Clipping to rcPaint repaints only the invalid area; the stripes were filled over the
        // whole client area.
        painter->skin.Draw(dc, kLargeFrame, &paint.rcPaint);
        painter->skin.Draw(dc, kSmallFrame, &paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST(VmSkinDIBWindow, PaintsANineSliceFrame) {
    FramePainter painter;
    CVmDIB frame;
    // The frame image comes from an embedded PNG resource of the test module.
    ASSERT_TRUE(frame.LoadFromResource(vmdibtest::FindImageResource(L"frame.png"), GetModuleHandleW(nullptr)));
    ASSERT_TRUE(painter.skin.Slice(&frame, {8, 8, 8, 8}, false, false));

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = FrameWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(0, RegisterClassW(&windowClass));
    RECT bounds = {0, 0, 320, 210};
    // Grows the outer size so the client area is 320 x 210, which holds both frames and the sample
    // just below the small one (y 201).
    AdjustWindowRect(&bounds, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(kClassName, L"Nine-slice frame", WS_OVERLAPPEDWINDOW, 40, 40,
                                bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), &painter);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // Lets WM_PAINT run before the pixels are sampled.
    qlntest::PumpMessages(500);

    EXPECT_FALSE(qlntest::SaveScreenshot(window, L"vmskindib_frame").empty());
    HDC dc = GetDC(window);
    // The frame's opaque dark border on its left edge, the stripes outside it.
    const COLORREF border = GetPixel(dc, kLargeFrame.left + 1, 100);
    // x 19 is one pixel left of the large frame, where only a stripe should show.
    const COLORREF outside = GetPixel(dc, kLargeFrame.left - 1, 100);
    // One pixel below the small frame, so no overlapping corner may have drawn past its bottom.
    const COLORREF belowSmall = GetPixel(dc, kSmallFrame.left + 2, kSmallFrame.bottom + 1);
    ReleaseDC(window, dc);
    EXPECT_EQ(RGB(20, 50, 120), border);
    // The light grey stock brush paints RGB(192, 192, 192), so either stripe colour is accepted.
    EXPECT_TRUE(outside == RGB(255, 255, 255) || outside == RGB(192, 192, 192)) << std::hex << outside;
    EXPECT_TRUE(belowSmall == RGB(255, 255, 255) || belowSmall == RGB(192, 192, 192)) << std::hex << belowSmall;

    DestroyWindow(window);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}
