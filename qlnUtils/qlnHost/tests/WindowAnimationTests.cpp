// The host's own show and hide animations: frame counts and pacing, the fade's alpha
// sequence, the slide's geometry toward each side, the carrier window, the system shadow
// and glass put back, and no handles left behind over many runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "GuiCounts.h"
#include "WindowAnimation.h"
#include "qlntest.h"

using namespace qlnhost;
using hosttest::FakeDesktop;
using hosttest::LayeredUpdate;

namespace {

// Size of the test window and of its snapshot. The pixel positions and slide extents below are
// worked out from 40 by 20.
constexpr int kWidth = 40, kHeight = 20;

// Each test gets a layered tool window at (200, 300) and a snapshot filled with opaque red. A
// class named SysShadow is registered too, so a test can place a window of that class behind the
// animated one.
class WindowAnimationTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = L"AnimatedTest";
        RegisterClassW(&wc);
        // The same class record is registered a second time under the shadow's class name, reusing
        // the window procedure and brush.
        wc.lpszClassName = L"SysShadow";
        RegisterClassW(&wc);
        window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED, L"AnimatedTest", L"", WS_POPUP, 200, 300, kWidth,
                                 kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_TRUE(window);
        ASSERT_TRUE(snapshot.Create(kWidth, kHeight));
        // Every pixel is opaque red, so a pixel's alpha in a pushed frame shows directly how far
        // the animation has gone.
        for (int i = 0; i < kWidth * kHeight; ++i) reinterpret_cast<DWORD*>(snapshot.Bits())[i] = 0xFFFF0000;
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        // Lets messages queued by the destroyed window and by any carrier windows be handled
        // before the next test starts.
        qlntest::PumpMessages(20);
    }
    // Shows the window without moving, resizing, reordering or activating it, so it stays at (200,
    // 300) as the expectations need.
    void Show() { SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }
    static BYTE AlphaAt(const LayeredUpdate& frame, int x, int y) { return frame.AlphaAt(x, y); }

    FakeDesktop desktop;
    HWND window = nullptr;
    PaintBuffer snapshot;
};

// The expected counts follow duration / 20 + 1, with negative durations giving one frame: 19 gives
// 1, 20 gives 2, 500 gives 26. A huge duration is held to kMaxDurationMs first, and INT_MIN must
// not overflow into a bad count.
TEST(WindowAnimationFrames, CountsAndTheCapOnLongOrNegativeDurations) {
    const struct { int duration, frames; } cases[] = {
        {0, 1}, {19, 1}, {20, 2}, {500, 26}, {-25, 1}, {INT_MIN, 1}, {1000000000, wndanim::kMaxDurationMs / 20 + 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.frames, wndanim::FrameCount(c.duration)) << c.duration;
}

TEST_F(WindowAnimationTest, FadeOutStepsDownToNothingAndPacesEachFrame) {
    Show();
    // Each frame is made to cost 5 ms of drawing, so the pacing should sleep only the remaining 15
    // ms of each 20 ms frame.
    desktop.frameCost = 5;
    wndanim::blend fade(window, &snapshot, 100, desktop);
    fade.run(false);
    ASSERT_EQ(6u, desktop.updates.size());
    // A 100 ms fade gives 6 frames, and frame i carries 255 × (5 − i) / 6. For example, the first
    // frame is 255 × 5 / 6 ≈ 212 and the last is 0, each within one step of rounding.
    const int expected[] = {212, 170, 127, 85, 42, 0};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(expected[i], AlphaAt(desktop.updates[i], 5, 5), 1) << i;
        EXPECT_EQ(window, desktop.updates[i].window);
        EXPECT_EQ(200, desktop.updates[i].position.x);
        EXPECT_EQ(kHeight, desktop.updates[i].size.cy);
    }
    EXPECT_EQ(std::vector<DWORD>(6, 15), desktop.sleeps);  // 20 ms frames, 5 of them spent drawing
    EXPECT_FALSE(IsWindowVisible(window));
    // The caller's buffer is still the caller's.
    ASSERT_TRUE(snapshot.IsReady());
    EXPECT_EQ(0xFFFF0000u, reinterpret_cast<DWORD*>(snapshot.Bits())[0]);
}

TEST_F(WindowAnimationTest, FadeInStartsTransparentAndEndsOnTheFullPictureWithGlassBack) {
    wndanim::blend fade(window, &snapshot, 60, desktop);
    fade.run(true);
    // A 60 ms fade gives 4 frames, the first at 255 × 1 / 4 ≈ 63. After the last fading frame, one
    // more update pushes the snapshot unchanged.
    ASSERT_EQ(5u, desktop.updates.size());  // 4 frames and the full picture
    EXPECT_NEAR(63, AlphaAt(desktop.updates[0], 0, 0), 1);
    for (size_t i = 1; i < 4; ++i) EXPECT_GT(AlphaAt(desktop.updates[i], 0, 0), AlphaAt(desktop.updates[i - 1], 0, 0));
    EXPECT_EQ(255, AlphaAt(desktop.updates[3], 0, 0));
    EXPECT_EQ(0xFFFF0000u, desktop.updates[4].At(kWidth - 1, kHeight - 1));
    EXPECT_TRUE(IsWindowVisible(window));
    // Exactly one blur call follows the fade-in, and its flag turns glass on.
    ASSERT_EQ(1u, desktop.blurCalls.size());
    EXPECT_TRUE(desktop.blurCalls[0].second);
}

TEST_F(WindowAnimationTest, HidingWithGlassSwitchesItOffAfterTheFullPicture) {
    Show();
    wndanim::blend fade(window, &snapshot, 0, desktop);
    // Whether a run shows or hides follows the window's current visibility, so this visible window
    // is hidden. With zero duration there is one full-alpha frame plus the final picture, and the
    // single blur call turns glass off.
    fade.run(true);
    ASSERT_EQ(2u, desktop.updates.size());
    EXPECT_EQ(255, AlphaAt(desktop.updates[0], 0, 0));
    ASSERT_EQ(1u, desktop.blurCalls.size());
    EXPECT_FALSE(desktop.blurCalls[0].second);
}

// The opaque extent of a frame: first and last opaque column and row.
RECT OpaqueExtent(const LayeredUpdate& frame) {
    // Starts inverted, with left and top at the far edge and right and bottom at 0, so the first
    // opaque pixel sets every side. A frame with no opaque pixel keeps it inverted, which
    // IsRectEmpty treats as empty.
    RECT extent = {frame.size.cx, frame.size.cy, 0, 0};
    for (int y = 0; y < frame.size.cy; ++y) {
        for (int x = 0; x < frame.size.cx; ++x) {
            if (!frame.AlphaAt(x, y)) continue;
            extent.left = std::min<LONG>(extent.left, x);
            extent.top = std::min<LONG>(extent.top, y);
            extent.right = std::max<LONG>(extent.right, x + 1);
            extent.bottom = std::max<LONG>(extent.bottom, y + 1);
        }
    }
    return extent;
}

TEST_F(WindowAnimationTest, SlidesTowardAndFromEachEdge) {
    // 60 ms: 4 frames; after the first the picture covers three quarters.
    const struct {
        int direction;
        RECT hiding, showing;  // opaque extent after the first frame
    } cases[] = {
        {wndanim::slide::kTop, {0, 0, 40, 15}, {0, 0, 40, 5}},
        {wndanim::slide::kBottom, {0, 5, 40, 20}, {0, 15, 40, 20}},
        {wndanim::slide::kLeft, {0, 0, 30, 20}, {0, 0, 10, 20}},
        {wndanim::slide::kRight, {10, 0, 40, 20}, {30, 0, 40, 20}},
    };
    // Each side runs both ways on the same window: first hiding from a shown window, then showing
    // from the hidden state that run leaves behind.
    for (const auto& c : cases) {
        for (bool hiding : {true, false}) {
            SCOPED_TRACE(std::to_string(c.direction) + (hiding ? " hiding" : " showing"));
            if (hiding) Show();
            desktop.updates.clear();
            wndanim::slide slide(window, &snapshot, 60, c.direction, desktop);
            slide.run(false);
            // Showing pushes one more update than hiding: the final full picture after the 4
            // frames.
            ASSERT_EQ(hiding ? 4u : 5u, desktop.updates.size());
            const RECT want = hiding ? c.hiding : c.showing;
            const RECT got = OpaqueExtent(desktop.updates[0]);
            EXPECT_TRUE(EqualRect(&want, &got)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
            const RECT last = OpaqueExtent(desktop.updates[3]);
            // By the fourth frame of a hide nothing opaque is left, while a show still has pixels
            // there.
            EXPECT_EQ(hiding, IsRectEmpty(&last) != FALSE);
            EXPECT_EQ(!hiding, IsWindowVisible(window) != FALSE);
        }
    }
    // Toward the top the image leaves through the edge: its bottom rows stay last.
    Show();
    // Column 0 gets each row's index in its low byte, so a pixel names the snapshot row it came
    // from.
    for (int y = 0; y < kHeight; ++y) reinterpret_cast<DWORD*>(snapshot.Bits())[y * kWidth] = 0xFF000000 | y;
    desktop.updates.clear();
    wndanim::slide(window, &snapshot, 60, wndanim::slide::kTop, desktop).run(false);
    // After the first frame of a hide toward the top, 15 of the 20 rows remain. They are taken
    // from snapshot rows 5 to 19, so the top-left pixel carries row 5.
    EXPECT_EQ(0xFF000000u | 5, desktop.updates[0].At(0, 0));
}

TEST_F(WindowAnimationTest, ShowingWithoutAPictureUsesACarrierThatGoesAfterwards) {
    // Without WS_EX_LAYERED the window cannot take layered frames itself, so the animation must
    // push them through another window.
    SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW);  // an ordinary window
    bool carrierAbove = false;
    // Records whether any pushed frame went to a live window other than the animated one.
    desktop.onUpdate = [&](const LayeredUpdate& frame) {
        carrierAbove = carrierAbove || (frame.window != window && IsWindow(frame.window));
    };
    wndanim::slide slide(window, nullptr, 40, wndanim::slide::kLeft, desktop);
    slide.run(false);
    EXPECT_TRUE(carrierAbove);
    EXPECT_TRUE(IsWindowVisible(window));
    const HWND carrier = desktop.updates.at(0).window;
    EXPECT_TRUE(IsWindow(carrier));
    wchar_t name[64] = {};
    GetClassNameW(carrier, name, 64);
    EXPECT_STREQ(wndanim::kCarrierClass, name);
    // The carrier outlives the run and is destroyed later as messages are pumped; the test allows
    // up to 2000 ms for that.
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !IsWindow(carrier); }, 2000));

    // Hidden again before its time, the carrier goes at once.
    ShowWindow(window, SW_HIDE);
    desktop.updates.clear();
    wndanim::slide(window, nullptr, 40, wndanim::slide::kLeft, desktop).run(false);
    const HWND second = desktop.updates.at(0).window;
    // Hiding the window right after the run destroys the second carrier at once, with no message
    // pumping in between.
    ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(IsWindow(second));
    // Hiding an ordinary window makes it layered only for the run.
    EXPECT_EQ(0, GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(WindowAnimationTest, TheSystemShadowBehindIsHiddenDuringTheRunAndShownAfter) {
    Show();
    // A shadow-class window offset by 4 pixels and placed directly below the animated window in
    // z-order, the position the animation looks at for the system shadow.
    HWND shadow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"SysShadow", L"", WS_POPUP, 204, 304, kWidth,
                                  kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowPos(shadow, window, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(shadow, GetWindow(window, GW_HWNDNEXT));
    bool shownDuring = false;
    // Checked as each frame is pushed, so even a brief reappearance of the shadow during the run
    // is caught.
    desktop.onUpdate = [&](const LayeredUpdate&) { shownDuring = shownDuring || IsWindowVisible(shadow); };
    wndanim::blend(window, &snapshot, 40, desktop).run(false);
    EXPECT_FALSE(shownDuring);
    EXPECT_TRUE(IsWindowVisible(shadow));
    DestroyWindow(shadow);
}

TEST_F(WindowAnimationTest, HandleCountsStayFlatOverManyRuns) {
    qlntest::LoadSharedGuiObjects();
    SetWindowLongPtrW(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    // One cycle shows the window by sliding it in through a carrier, then hides it by fading, with
    // the window made layered only for that run.
    auto cycle = [&] {
        wndanim::slide(window, nullptr, 20, wndanim::slide::kTop, desktop).run(true);   // shows, with a carrier
        wndanim::blend(window, nullptr, 20, desktop).run(true);                          // hides, made layered
        desktop.updates.clear();
    };
    // Twenty warm-up cycles and the carriers' delayed destruction run before the baseline is
    // taken, so one-time allocations do not count as growth.
    for (int i = 0; i < 20; ++i) cycle();
    qlntest::PumpMessages(300);  // the carriers' 150 ms
    const qlntest::GuiCounts before = qlntest::CountGuiObjects();
    ASSERT_GE(before.gdiTotal, 0);
    for (int i = 0; i < 1000; ++i) cycle();  // 2,000 runs
    qlntest::PumpMessages(300);
    // A GDI or user handle left behind by each run would add up to a visible difference over these
    // 2,000 runs.
    EXPECT_EQ(before, qlntest::CountGuiObjects());
}

}  // namespace
