/*
 * Tests the host's rectangle and value helpers without creating any window: minimum size, docking
 * to a monitor edge, full rows, moving and sizing limits, dock proposals, hit testing, app-bar
 * edges, layout margins, hot-key modifiers and monitor lookup. Most tests run a table of cases
 * through one function and compare the resulting rectangle with SameRect. kMonitor is shared by
 * the docking tests. Because it does not start at the origin, any code that assumes a monitor
 * begins at 0 gets a wrong answer.
 */
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include "HotKey.h"
#include "Monitors.h"
#include "Placement.h"
#include "ToolbarSettings.h"

using namespace qlnhost;

namespace {

// 1280 wide and 1024 high, starting at x 1280, so clamping must use the monitor's own left edge.
const RECT kMonitor = {1280, 0, 2560, 1024};  // a second monitor right of the first

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual) {
    // Returning an AssertionResult rather than a bool lets EXPECT_TRUE print both rectangles when
    // they differ.
    if (EqualRect(&expected, &actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected {" << expected.left << "," << expected.top << ","
                                         << expected.right << "," << expected.bottom << "} got {" << actual.left
                                         << "," << actual.top << "," << actual.right << "," << actual.bottom << "}";
}

TEST(PlacementTest, MinimumSizeGrowsAwayFromTheDockedEdge) {
    // With minimum {200, 40}, the top case {100,0,150,10} keeps its left and top and grows to
    // right 300 and bottom 40. The right case keeps right 550 and moves its left to 550-200=350.
    // The left case already meets the minimum, so nothing moves and the call returns false.
    struct Case { UINT dock; RECT in; RECT out; bool changed; } cases[] = {
        {kDockTop, {100, 0, 150, 10}, {100, 0, 300, 40}, true},
        {kDockRight, {500, 100, 550, 110}, {350, 100, 550, 140}, true},
        {kDockBottom, {0, 500, 50, 510}, {0, 470, 200, 510}, true},
        {kDockLeft, {0, 0, 400, 90}, {0, 0, 400, 90}, false},
    };
    for (const Case& c : cases) {
        RECT rect = c.in;
        EXPECT_EQ(c.changed, EnforceMinimumSize(&rect, {200, 40}, c.dock)) << c.dock;
        EXPECT_TRUE(SameRect(c.out, rect)) << c.dock;
    }
}

TEST(PlacementTest, DockedToTheMonitorEdgeAndInsideAlongTheSide) {
    // Each band keeps its size and is moved onto the docked edge, then slid inside along that
    // side. {2500..2700} docked at the bottom becomes right 2560, left 2360, top 1024-30=994. A
    // band 3000 wide is cut to the monitor's 1280. Floating rectangles are left alone and the call
    // reports no change.
    struct Case { UINT dock; RECT in; RECT out; bool changed; } cases[] = {
        {kDockTop, {1300, 50, 1500, 80}, {1300, 0, 1500, 30}, true},
        {kDockTop, {1300, 0, 1500, 30}, {1300, 0, 1500, 30}, false},
        {kDockTop, {1000, 0, 1200, 30}, {1280, 0, 1480, 30}, true},     // left of the monitor
        {kDockBottom, {2500, 10, 2700, 40}, {2360, 994, 2560, 1024}, true},  // past its right
        {kDockBottom, {0, 0, 3000, 30}, {1280, 994, 2560, 1024}, true},  // longer than the side
        {kDockLeft, {1400, 100, 1430, 300}, {1280, 100, 1310, 300}, true},
        {kDockRight, {1400, 900, 1430, 1100}, {2530, 824, 2560, 1024}, true},
        {kFloating, {5, 5, 50, 50}, {5, 5, 50, 50}, false},
    };
    for (const Case& c : cases) {
        RECT rect = c.in;
        EXPECT_EQ(c.changed, DockToMonitorEdge(&rect, kMonitor, c.dock)) << c.dock;
        EXPECT_TRUE(SameRect(c.out, rect)) << c.dock;
    }
}

TEST(PlacementTest, FullRowSpansTheSide) {
    // A full row stretches along the docked side while keeping its thickness. The second case
    // passes a monitor rectangle ending at 984, so the right band spans 0..984 and keeps its width
    // of 30.
    RECT top = {1300, 0, 1500, 30};
    ApplyFullRow(&top, kMonitor, kDockTop);
    EXPECT_TRUE(SameRect({1280, 0, 2560, 30}, top));
    RECT right = {2530, 100, 2560, 300};
    ApplyFullRow(&right, {1280, 0, 2560, 984}, kDockRight);
    EXPECT_TRUE(SameRect({2530, 0, 2560, 984}, right));
}

TEST(PlacementTest, MovingKeepsTheDockedEdgeAndSize) {
    // A dragged band is snapped back to its docked edge at its own size. The left-docked
    // {1500,-50,1530,150} gets x 1280 and is pushed down to top 0, keeping its height of 200. A
    // floating window may move even outside the monitor.
    struct Case { UINT dock; RECT in; RECT out; } cases[] = {
        {kDockTop, {1200, 300, 1400, 330}, {1280, 0, 1480, 30}},
        {kDockBottom, {2500, 300, 2700, 330}, {2360, 994, 2560, 1024}},
        {kDockLeft, {1500, -50, 1530, 150}, {1280, 0, 1310, 200}},
        {kDockRight, {1500, 1000, 1530, 1200}, {2530, 824, 2560, 1024}},
        {kFloating, {-40, -40, 0, 0}, {-40, -40, 0, 0}},
    };
    for (const Case& c : cases) {
        RECT rect = c.in;
        ConstrainMoving(&rect, kMonitor, c.dock);
        EXPECT_TRUE(SameRect(c.out, rect)) << c.dock;
    }
}

TEST(PlacementTest, SizingEnforcesTheMinimumOnTheDraggedEdge) {
    // Every case starts from the 10×10 {90,0,100,10} with minimum {100,20}. Only the dragged edge
    // moves: dragging left gives left 100-100=0, dragging top gives top 10-20=-10, and a corner
    // applies both of its edges.
    struct Case { UINT edge; RECT out; } cases[] = {
        {WMSZ_LEFT, {0, 0, 100, 10}},      {WMSZ_RIGHT, {90, 0, 190, 10}},
        {WMSZ_TOP, {90, -10, 100, 10}},    {WMSZ_BOTTOM, {90, 0, 100, 20}},
        {WMSZ_TOPLEFT, {0, -10, 100, 10}}, {WMSZ_BOTTOMRIGHT, {90, 0, 190, 20}},
    };
    for (const Case& c : cases) {
        RECT rect = {90, 0, 100, 10};
        ConstrainSizing(&rect, c.edge, {100, 20});
        EXPECT_TRUE(SameRect(c.out, rect)) << c.edge;
    }
}

TEST(PlacementTest, DockProposalKeepsSizeOnTheSameAxisOnly) {
    // Moving to the opposite side keeps the band's 40×300 size and its y, and places it at
    // 2560-40=2520. Moving to a crossing side, or from floating, uses the band minimum of 228×30
    // at the monitor's corner.
    const RECT left = {1280, 200, 1320, 500};
    const SIZE bandMinimum = {228, 30};
    EXPECT_TRUE(SameRect({2520, 200, 2560, 500}, DockProposal(left, kDockLeft, kDockRight, kMonitor, bandMinimum)));
    EXPECT_TRUE(SameRect({1280, 0, 1508, 30}, DockProposal(left, kDockLeft, kDockTop, kMonitor, bandMinimum)));
    EXPECT_TRUE(SameRect({1280, 994, 1508, 1024}, DockProposal(left, kDockLeft, kDockBottom, kMonitor, bandMinimum)));
    const RECT top = {1400, 0, 1700, 30};
    EXPECT_TRUE(SameRect({1400, 994, 1700, 1024}, DockProposal(top, kDockTop, kDockBottom, kMonitor, bandMinimum)));
    EXPECT_TRUE(SameRect({1280, 0, 1508, 30}, DockProposal(top, kFloating, kDockTop, kMonitor, bandMinimum)));
}

TEST(PlacementTest, HitTestByDockAndFullRow) {
    // Depths {4,4} make a 4-pixel border for sizing. The points sit just inside the edges and
    // corners of w, and middle is away from all of them.
    const RECT w = {100, 100, 300, 140};
    const HitDepths d = {4, 4};
    const POINT topLeft = {101, 101}, bottomRight = {298, 138}, bottom = {200, 138}, top = {200, 101},
                left = {101, 120}, right = {298, 120}, middle = {200, 120};
    // A side that lies against the screen never sizes, so a docked band returns a plain edge there
    // instead of a corner. A full row only sizes on its inner edge. Any other point is a caption,
    // which lets the band be dragged. A locked band returns client everywhere.
    struct Case { UINT dock; bool fullRow; bool locked; POINT p; LRESULT hit; } cases[] = {
        {kDockTop, false, false, topLeft, HTLEFT},  // no top corners on the top edge
        {kDockTop, false, false, bottomRight, HTBOTTOMRIGHT},
        {kDockTop, false, false, top, HTCAPTION},
        {kDockBottom, false, false, topLeft, HTTOPLEFT},
        {kDockBottom, false, false, bottom, HTCAPTION},
        {kDockTop, true, false, bottomRight, HTBOTTOM},  // full row: only the inner edge
        {kDockTop, true, false, left, HTCAPTION},
        {kDockBottom, true, false, top, HTTOP},
        {kDockLeft, true, false, right, HTRIGHT},
        {kDockRight, true, false, left, HTLEFT},
        {kDockRight, false, false, right, HTCAPTION},
        {kDockTop, false, false, middle, HTCAPTION},
        {kDockTop, false, true, bottomRight, HTCLIENT},  // locked answers client everywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, HitTest(w, c.p, d, c.dock, c.fullRow, c.locked)) << c.dock << " " << c.p.x << "," << c.p.y;
}

TEST(PlacementTest, EdgesLayoutValuesAndHotKeyModifiers) {
    // Each dock maps to the matching ABE_ edge, and floating falls back to ABE_LEFT.
    EXPECT_EQ(static_cast<UINT>(ABE_TOP), AppBarEdge(kDockTop));
    EXPECT_EQ(static_cast<UINT>(ABE_BOTTOM), AppBarEdge(kDockBottom));
    EXPECT_EQ(static_cast<UINT>(ABE_RIGHT), AppBarEdge(kDockRight));
    EXPECT_EQ(static_cast<UINT>(ABE_LEFT), AppBarEdge(kDockLeft));
    EXPECT_EQ(static_cast<UINT>(ABE_LEFT), AppBarEdge(kFloating));

    const LayoutValues horizontal = PlainLayoutValues(kHorizontal, false, false);
    EXPECT_EQ(10, horizontal.leftMargin);
    EXPECT_EQ(3, horizontal.rightMargin);
    const LayoutValues verticalLocked = PlainLayoutValues(kVertical, false, true);
    EXPECT_EQ(10, verticalLocked.topMargin);
    EXPECT_EQ(0, verticalLocked.bottomMargin);
    EXPECT_EQ(6, PlainLayoutValues(kHorizontal, true, false).leftMargin);  // no gripper in a full row

    // The high byte carries the flags and the low byte 0x41 is the key, which never adds a
    // modifier. A high byte of 0x27 gives all four modifiers, 0x02 gives only MOD_CONTROL and 0x00
    // gives none.
    EXPECT_EQ(static_cast<UINT>(MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_WIN), HotKeyModifiers(0x2741));
    EXPECT_EQ(static_cast<UINT>(MOD_CONTROL), HotKeyModifiers(0x0241));
    EXPECT_EQ(0u, HotKeyModifiers(0x0041));
}

TEST(PlacementTest, EachEdgeMovesByItsMarginsChange) {
    const LayoutValues unlocked = {0, 3, 2, 4, 6, 8, 3};
    const LayoutValues locked = {0, 2, 1, 4, 2, 3, 0};
    // Smaller margins pull every edge in, larger ones push it out; the band keeps its size.
    EXPECT_TRUE(SameRect({1301, 10, 1396, 31}, ResizeForMargins({1300, 6, 1396, 36}, unlocked, locked)));
    // Going back from locked to unlocked restores the original rectangle exactly, and equal values
    // leave it untouched.
    EXPECT_TRUE(SameRect({1300, 6, 1396, 36}, ResizeForMargins({1301, 10, 1396, 31}, locked, unlocked)));
    EXPECT_TRUE(SameRect({1300, 6, 1396, 36}, ResizeForMargins({1300, 6, 1396, 36}, locked, locked)));
}

TEST(PlacementTest, MonitorByNameElseTheFirst) {
    // Lookup ignores case, so display2 finds DISPLAY2. An unknown name falls back to the first
    // record, and only an empty list fails.
    std::vector<MonitorRecord> monitors(2);
    wcscpy(monitors[0].info.szDevice, L"\\\\.\\DISPLAY1");
    wcscpy(monitors[1].info.szDevice, L"\\\\.\\DISPLAY2");
    MonitorRecord found;
    ASSERT_TRUE(FindMonitor(monitors, L"\\\\.\\display2", &found));
    EXPECT_STREQ(L"\\\\.\\DISPLAY2", found.info.szDevice);
    ASSERT_TRUE(FindMonitor(monitors, L"\\\\.\\DISPLAY9", &found));  // gone: the first
    EXPECT_STREQ(L"\\\\.\\DISPLAY1", found.info.szDevice);
    EXPECT_FALSE(FindMonitor({}, L"", &found));
}

}  // namespace
