// The shadow window beside an owner window: placed behind it and larger by the shadow
// skin's margins, never active, transparent to clicks, following moves to negative
// coordinates and sizes, and gone with its owner.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "FakeDesktop.h"
#include "HostSkin.h"
#include "ShadowWindow.h"
#include "SkinTestSupport.h"
#include "ToolbarSettings.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// Walks down the z-order from the window, skipping hidden windows. This lets a test check that the
// shadow is the first visible window under its owner. It returns null when no visible window lies
// below.
HWND NextVisible(HWND window) {
    HWND next = GetWindow(window, GW_HWNDNEXT);
    while (next && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
    return next;
}

class ShadowWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // COM is started for every test and released in TearDown, so each test needs exactly one
        // SetUp/TearDown pair.
        CoInitialize(nullptr);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ShadowOwnerTest";
        // From the second test on, RegisterClassW fails because the class already exists. Its
        // result is ignored on purpose so later tests reuse the class.
        RegisterClassW(&wc);
        // The owner's window rect is 100,100,300,130. Every expected shadow edge below is one of
        // these numbers moved outward by a skin margin.
        owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"ShadowOwnerTest", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 30,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_TRUE(owner);
    }
    void TearDown() override {
        // The last test destroys the owner itself, so IsWindow guards against destroying it a
        // second time.
        if (IsWindow(owner)) DestroyWindow(owner);
        CoUninitialize();
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // that return void.
    std::unique_ptr<HostSkin> SampleShadow() {
        auto skin = std::make_unique<HostSkin>();
        EXPECT_TRUE(skin->Load((skintest::SampleSkinFolder() + L"qlnhost-skin.ini").c_str(), kDockTop, false, false,
                               kSkinShadow));
        return skin;
    }
    static RECT Rect(HWND window) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        return rect;
    }

    // Tests that build a ShadowWindow with this object read the layered frames it collected from
    // desktop.updates.
    hosttest::FakeDesktop desktop;
    HWND owner = nullptr;
};

TEST_F(ShadowWindowTest, LiesBehindItsOwnerGrownByTheMarginsAndNeverTakesFocusOrClicks) {
    auto skin = SampleShadow();
    // The metrics are read before the skin is moved into the shadow, which leaves this pointer
    // empty.
    const SkinMetrics m = skin->GetMetrics();
    // The owner is made foreground first so the test can show that creating the shadow does not
    // take activation from it.
    SetForegroundWindow(owner);
    ShadowWindow shadow(desktop);
    ASSERT_TRUE(shadow.Create(owner, std::move(skin)));
    const RECT rect = Rect(shadow.Window());
    EXPECT_EQ(100 - m.contentLeft, rect.left);
    EXPECT_EQ(100 - m.contentTop, rect.top);
    EXPECT_EQ(300 + m.contentRight, rect.right);
    EXPECT_EQ(130 + m.contentBottom, rect.bottom);
    EXPECT_TRUE(IsWindowVisible(shadow.Window()));
    EXPECT_EQ(owner, GetForegroundWindow());
    EXPECT_EQ(shadow.Window(), NextVisible(owner));  // directly behind
    const LONG_PTR exStyle = GetWindowLongPtrW(shadow.Window(), GWL_EXSTYLE);
    EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW,
              exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW));
    // The shadow answers WM_MOUSEACTIVATE with MA_NOACTIVATE, so a click that reaches it would
    // still not activate it.
    EXPECT_EQ(MA_NOACTIVATE, SendMessageW(shadow.Window(), WM_MOUSEACTIVATE, WPARAM(owner), 0));
    // The skin reached the layered window with its alpha.
    ASSERT_FALSE(desktop.updates.empty());
    const hosttest::LayeredUpdate& frame = desktop.updates.back();
    EXPECT_EQ(rect.right - rect.left, frame.size.cx);
    EXPECT_EQ(rect.bottom - rect.top, frame.size.cy);
    // The constant alpha is fully opaque, so all of the shadow's translucency must come from the
    // alpha of each pixel.
    EXPECT_EQ(255, frame.alpha);
    int partial = 0;
    // Counts pixels whose top byte is strictly between 0 and 255. The skin must yield at least one
    // partly transparent pixel.
    for (DWORD pixel : frame.pixels) partial += (pixel >> 24) > 0 && (pixel >> 24) < 255;
    EXPECT_GT(partial, 0);
}

TEST_F(ShadowWindowTest, StaysDirectlyBehindItsOwnerWhenReallyUpdated) {
    // The real desktop pushes the picture with UpdateLayeredWindow, which may raise it.
    ShadowWindow shadow;
    ASSERT_TRUE(shadow.Create(owner, SampleShadow()));
    EXPECT_EQ(shadow.Window(), NextVisible(owner));
    // Only the size changes, which makes the shadow redraw. The order is checked again after that
    // redraw.
    SetWindowPos(owner, nullptr, 0, 0, 260, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);  // redraws
    EXPECT_EQ(shadow.Window(), NextVisible(owner));
    shadow.Hide();
    shadow.Show();
    EXPECT_EQ(shadow.Window(), NextVisible(owner));
}

TEST_F(ShadowWindowTest, FollowsMovesToNegativeCoordinatesAndResizes) {
    auto skin = SampleShadow();
    const SkinMetrics m = skin->GetMetrics();
    ShadowWindow shadow(desktop);
    ASSERT_TRUE(shadow.Create(owner, std::move(skin)));
    // A move without a resize keeps the 200 x 30 size, so the owner spans -700,-20 to -500,10.
    SetWindowPos(owner, nullptr, -700, -20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rect = Rect(shadow.Window());
    EXPECT_EQ(-700 - m.contentLeft, rect.left);
    EXPECT_EQ(-20 - m.contentTop, rect.top);
    const size_t before = desktop.updates.size();
    // Resizing in place at -700,-20 to 400 x 50 gives right -300 and bottom 30, which the
    // expectations use.
    SetWindowPos(owner, nullptr, 0, 0, 400, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    rect = Rect(shadow.Window());
    EXPECT_EQ(-300 + m.contentRight, rect.right);
    EXPECT_EQ(30 + m.contentBottom, rect.bottom);
    ASSERT_GT(desktop.updates.size(), before);
    EXPECT_EQ(rect.right - rect.left, desktop.updates.back().size.cx);
    EXPECT_EQ(rect.right - rect.left, desktop.updates.back().size.cx);
    // After a resize-only change, the last frame still sits at the moved left edge minus the left
    // margin.
    EXPECT_EQ(-700 - m.contentLeft, desktop.updates.back().position.x);
}

TEST_F(ShadowWindowTest, HostileMarginsAreClamped) {
    skintest::SkinFolder folder(
        "<qlnhostskin><top><floating><shadow-unlocked content-left='100000' content-right='-40' content-top='-2147483648'"
        " content-bottom='7'><rectangle><fill><solid><color value='#80000000'/></solid></fill></rectangle>"
        "</shadow-unlocked></floating></top></qlnhostskin>");
    auto skin = std::make_unique<HostSkin>();
    ASSERT_TRUE(skin->Load(folder.EntryPath().c_str(), kDockTop, false, false, kSkinShadow));
    ShadowWindow shadow(desktop);
    ASSERT_TRUE(shadow.Create(owner, std::move(skin)));
    const RECT rect = Rect(shadow.Window());
    // content-left 100000 is cut to kMaxShadowMargin. A negative right margin and INT_MIN on top
    // add nothing, so right stays 300 and top stays 100. content-bottom 7 turns 130 into 137.
    EXPECT_EQ(100 - kMaxShadowMargin, rect.left);
    EXPECT_EQ(300, rect.right);
    EXPECT_EQ(100, rect.top);
    EXPECT_EQ(137, rect.bottom);
}

TEST_F(ShadowWindowTest, GoesWithItsOwnerAndWithoutASkinIsNotMade) {
    ShadowWindow shadow(desktop);
    ASSERT_TRUE(shadow.Create(owner, SampleShadow()));
    const HWND window = shadow.Window();
    shadow.Hide();
    EXPECT_FALSE(IsWindowVisible(window));
    shadow.Show();
    EXPECT_TRUE(IsWindowVisible(window));
    // Destroying the owner takes the shadow window with it, and the object then reports a null
    // handle.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, shadow.Window());

    ShadowWindow none(desktop);
    // The owner handle is now stale, so Create refuses it. A null owner with no skin is refused
    // too, and no window is left behind.
    EXPECT_FALSE(none.Create(owner, SampleShadow()));  // the owner is gone
    EXPECT_FALSE(none.Create(nullptr, nullptr));
    EXPECT_EQ(nullptr, none.Window());
}

}  // namespace
