// The GUI counting helper must see objects come and go by type, or every leak test built
// on it passes for nothing.
#include <gtest/gtest.h>

#include "GuiCounts.h"
#include "qlntest.h"

namespace {

// The first screen DC and the first window of a thread leave caches behind (the DC cache
// entry with its region, the thread's input-method window): make them before counting.
void WarmUp() {
    ReleaseDC(nullptr, GetDC(nullptr));
    DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
}

using qlntest::CountGuiObjects;
using qlntest::GuiCounts;

TEST(GuiCounts, GdiObjectsAreCountedByTypeAndReturnWhenFreed) {
    WarmUp();
    const GuiCounts before = CountGuiObjects();
    ASSERT_GT(before.gdiTotal, 0) << before;  // the stock objects at least

    HBRUSH brushes[] = {CreateSolidBrush(RGB(1, 2, 3)), CreateHatchBrush(HS_CROSS, RGB(4, 5, 6))};
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(7, 8, 9));
    LOGFONTW lf = {};
    lf.lfHeight = -13;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT fonts[] = {CreateFontIndirectW(&lf), CreateFontIndirectW(&lf), CreateFontIndirectW(&lf)};
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HDC memory = CreateCompatibleDC(nullptr);
    HRGN region = CreateRectRgn(0, 0, 10, 10);

    GuiCounts during = CountGuiObjects();
    EXPECT_EQ(before.brush + 2, during.brush) << during;
    EXPECT_EQ(before.pen + 1, during.pen) << during;
    EXPECT_EQ(before.font + 3, during.font) << during;
    EXPECT_EQ(before.bitmap + 1, during.bitmap) << during;
    EXPECT_EQ(before.dc + 1, during.dc) << during;
    EXPECT_EQ(before.region + 1, during.region) << during;
    EXPECT_EQ(before.gdiTotal + 9, during.gdiTotal) << during;

    for (HBRUSH b : brushes) DeleteObject(b);
    for (HFONT f : fonts) DeleteObject(f);
    DeleteObject(pen);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteObject(region);
    EXPECT_EQ(before, CountGuiObjects());
}

TEST(GuiCounts, WindowsOfEveryKindAreCounted) {
    // The thread's input-method window lives while the thread has a window: one stays up.
    HINSTANCE module = GetModuleHandleW(nullptr);
    HWND anchor = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
    const int before = CountGuiObjects().windows;
    HWND top = CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, module, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 10, 10, top, nullptr, module, nullptr);
    HWND grandchild = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, child, nullptr, module, nullptr);
    HWND messageOnly = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
    ASSERT_TRUE(top && child && grandchild && messageOnly);

    EXPECT_EQ(before + 4, CountGuiObjects().windows);
    DestroyWindow(messageOnly);
    DestroyWindow(top);
    EXPECT_EQ(before, CountGuiObjects().windows);
    DestroyWindow(anchor);
}

}  // namespace
