// The window-facing parts under a real (Wine) desktop: the hot key as a user presses it,
// the full-screen walk over real top-level windows, and the show/hide calls.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AutoHide.h"
#include "FullScreen.h"
#include "HotKey.h"
#include "KeyInput.h"
#include "OsLevel.h"
#include "TestWindow.h"
#include "qlntest.h"

using namespace qlnhost;

// Exported by user32 but missing from the MinGW headers.
extern "C" BOOL WINAPI SetShellWindow(HWND window);

namespace {

void PressCtrlShiftF9() { PressKeys({VK_CONTROL, VK_SHIFT, VK_F9}); }

TEST(HotKeyWindow, PressReachesTheWindowUnderItsAtomUntilUnregistered) {
    HotKeyRecorder recorder;
    TestWindow window(0, RECT{10, 10, 110, 60}, true);
    ASSERT_TRUE(window.Handle());
    SetWindowLongPtrW(window.Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&recorder));

    HotKeyRegistration hotKey;
    EXPECT_FALSE(hotKey.Register(window.Handle(), 0));
    EXPECT_EQ(0, hotKey.Atom());

    const WORD ctrlShiftF9 = 0x0300 | VK_F9;
    ASSERT_TRUE(hotKey.Register(window.Handle(), ctrlShiftF9));
    const ATOM atom = hotKey.Atom();
    ASSERT_NE(0, atom);
    wchar_t name[64] = {};
    GlobalGetAtomNameW(atom, name, 64);
    wchar_t expected[64];
    swprintf(expected, 64, L"qlnHostHK_%lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window.Handle())));
    EXPECT_STREQ(expected, name);

    PressCtrlShiftF9();
    EXPECT_TRUE(qlntest::PumpUntil([&] { return recorder.hotKeys == 1; }, 3000));
    EXPECT_TRUE(hotKey.IsOurs(recorder.lastId));

    // Registering again (after the properties dialog) replaces the registration.
    ASSERT_TRUE(hotKey.Register(window.Handle(), ctrlShiftF9));
    PressCtrlShiftF9();
    EXPECT_TRUE(qlntest::PumpUntil([&] { return recorder.hotKeys == 2; }, 3000));

    hotKey.Unregister();
    EXPECT_EQ(0, hotKey.Atom());
    EXPECT_EQ(0, GlobalFindAtomW(expected));
    PressCtrlShiftF9();
    qlntest::PumpMessages(300);
    EXPECT_EQ(2, recorder.hotKeys);
}

class FullScreenWindows : public testing::Test {
protected:
    void SetUp() override {
        const POINT origin = {0, 0};
        monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info = {sizeof(info)};
        ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
        monitorRect = info.rcMonitor;
    }
    HMONITOR monitor = nullptr;
    RECT monitorRect = {};
};

TEST_F(FullScreenWindows, TheTopCountingWindowDecides) {
    EXPECT_FALSE(IsMonitorFullScreen(monitor, HostOsLevel()));
    {
        TestWindow covering(0, monitorRect, true);
        EXPECT_TRUE(IsMonitorFullScreen(monitor, HostOsLevel()));
        {
            // A tool window in front (like a toolbar) does not count; the walk goes on.
            TestWindow tool(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, RECT{0, 0, 200, 30}, true);
            EXPECT_TRUE(IsMonitorFullScreen(monitor, HostOsLevel()));
        }
        {
            // An ordinary smaller window in front: that one decides.
            TestWindow front(WS_EX_TOPMOST, RECT{100, 100, 400, 300}, true);
            EXPECT_FALSE(IsMonitorFullScreen(monitor, HostOsLevel()));
        }
        {
            TestWindow hidden(WS_EX_TOPMOST, RECT{100, 100, 400, 300}, false);
            EXPECT_TRUE(IsMonitorFullScreen(monitor, HostOsLevel()));
        }
    }
    EXPECT_FALSE(IsMonitorFullScreen(monitor, HostOsLevel()));
}

TEST_F(FullScreenWindows, TheShellsDesktopIsNoFullScreenApplication) {
    HWND shell = GetShellWindow();
    std::unique_ptr<TestWindow> ownDesktop;
    if (!shell) {
        // No desktop shell in this session: stand one in as the shell registers itself.
        ownDesktop.reset(new TestWindow(0, monitorRect, true));
        ASSERT_TRUE(SetShellWindow(ownDesktop->Handle()));
        shell = ownDesktop->Handle();
    }
    RECT shellRect = {};
    GetWindowRect(shell, &shellRect);
    if (!EqualRect(&shellRect, &monitorRect)) {
        ASSERT_TRUE(SetWindowPos(shell, nullptr, monitorRect.left, monitorRect.top, monitorRect.right - monitorRect.left,
                                 monitorRect.bottom - monitorRect.top, SWP_NOZORDER | SWP_NOACTIVATE));
    }
    if (!IsWindowVisible(shell)) ShowWindow(shell, SW_SHOWNA);
    SetWindowPos(shell, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    qlntest::PumpMessages(50);
    EXPECT_FALSE(IsMonitorFullScreen(monitor, HostOsLevel()));
}

// Answers the full-screen check's queries from the system and counts them, and the walks;
// centre, when set, stands for whatever window is at a monitor's centre.
struct CountingQueries : IWindowQueries {
    void TopLevelWindows(std::vector<HWND>& windows) override {
        ++count;
        ++walks;
        system.TopLevelWindows(windows);
    }
    HWND Foreground() override { return ++count, system.Foreground(); }
    LONG_PTR Style(HWND window, int index) override { return ++count, system.Style(window, index); }
    bool Rect(HWND window, RECT* rect) override { return ++count, system.Rect(window, rect); }
    HMONITOR Monitor(HWND window) override { return ++count, system.Monitor(window); }
    bool HasParent(HWND window) override { return ++count, system.HasParent(window); }
    DWORD Thread(HWND window) override { return ++count, system.Thread(window); }
    bool HasClass(HWND window, const wchar_t* name) override { return ++count, system.HasClass(window, name); }
    HWND ShellWindow() override { return ++count, system.ShellWindow(); }
    bool MonitorRect(HMONITOR monitor, RECT* rect) override { return ++count, system.MonitorRect(monitor, rect); }
    HWND WindowAt(POINT point) override { return ++count, centre ? centre : system.WindowAt(point); }

    IWindowQueries& system = SystemWindowQueries();
    int count = 0;
    int walks = 0;
    HWND centre = nullptr;
};

TEST_F(FullScreenWindows, AnUnchangedDesktopCostsFewQueriesAndChangesStillShow) {
    // Hidden windows above, as every program keeps some, and a toolbar-like tool window.
    std::vector<std::unique_ptr<TestWindow>> hidden;
    for (int i = 0; i < 8; ++i) hidden.emplace_back(new TestWindow(WS_EX_TOPMOST, RECT{100, 100, 400, 300}, false));
    TestWindow covering(0, monitorRect, true);
    TestWindow tool(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, RECT{0, 0, 200, 30}, true);
    CountingQueries queries;
    FullScreenCheck check(queries);
    const std::vector<HMONITOR> asked = {monitor, monitor};
    const int level = HostOsLevel();
    ASSERT_EQ(std::vector<bool>({true, true}), check.Check(asked, level));

    // The foreground, the deciding window's style and rectangle, and the window at the centre.
    const int checks = FullScreenCheck::kWalkEvery - 2;
    queries.count = 0;
    for (int i = 0; i < checks; ++i) EXPECT_TRUE(check.Check(asked, level)[0]);
    EXPECT_LE(queries.count, 4 * checks);

    const HWND cover = covering.Handle();
    const RECT full = monitorRect;
    std::unique_ptr<TestWindow> front;
    struct Step {
        const char* name;
        std::function<void()> change;
        bool fullScreen;
    };
    // What programs do to their windows shows at the next check.
    const Step atOnce[] = {
        {"a smaller window shown in front",
         [&] {
             front.reset(new TestWindow(0, RECT{100, 100, 400, 300}, false));
             ShowWindow(front->Handle(), SW_SHOW);
         },
         false},
        {"it goes", [&] { front.reset(); }, true},
        {"one pixel short",
         [&] {
             SetWindowPos(cover, nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top - 1,
                          SWP_NOZORDER | SWP_NOACTIVATE);
         },
         false},
        {"covering again",
         [&] {
             SetWindowPos(cover, nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
         },
         true},
        {"hidden", [&] { ShowWindow(cover, SW_HIDE); }, false},
        {"shown", [&] { ShowWindow(cover, SW_SHOW); }, true},
    };
    for (const Step& step : atOnce) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(step.fullScreen, check.Check(asked, level)[0]);
    }
    // A window that comes without activation shows within a round of checks.
    const Step withinARound[] = {
        {"a topmost window shown in front without activation",
         [&] { front.reset(new TestWindow(WS_EX_TOPMOST, RECT{100, 100, 400, 300}, true)); }, false},
        {"it goes", [&] { front.reset(); }, true},
        {"one shown in place above",
         [&] {
             SetWindowPos(hidden[0]->Handle(), nullptr, 0, 0, 0, 0,
                          SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         },
         false},
    };
    for (const Step& step : withinARound) {
        SCOPED_TRACE(step.name);
        step.change();
        bool answer = !step.fullScreen;
        for (int i = 0; i < FullScreenCheck::kWalkEvery && answer != step.fullScreen; ++i)
            answer = check.Check(asked, level)[0];
        EXPECT_EQ(step.fullScreen, answer);
    }
}

TEST_F(FullScreenWindows, AnotherWindowAtAMonitorsCentreBringsAWalk) {
    // Windows that programs show without activation, and without a word from the system,
    // change the window at the centre of the monitor they cover.
    TestWindow other(0, RECT{100, 100, 400, 300}, false);
    CountingQueries queries;
    FullScreenCheck check(queries);
    const std::vector<HMONITOR> asked = {monitor};
    const int level = HostOsLevel();
    check.Check(asked, level);
    ASSERT_EQ(1, queries.walks);
    queries.centre = other.Handle();
    for (int i = 0; i < 2 && queries.walks == 1; ++i) check.Check(asked, level);
    EXPECT_EQ(2, queries.walks) << "within two checks";
    for (int i = 0; i < 2; ++i) check.Check(asked, level);
    EXPECT_EQ(2, queries.walks) << "the walk remembers the new centre window";
}

// Records the watch's answers; may take another client out of the watch from inside an
// answer, as a toolbar destroyed by its own relayout would.
struct WatchClient : IFullScreenClient {
    explicit WatchClient(HMONITOR m) : monitor(m) {}
    HMONITOR FullScreenMonitor() const override { return monitor; }
    void OnFullScreenChecked(bool fullScreen) override {
        ++checks;
        last = fullScreen;
        if (removeOnCheck) watch->Remove(removeOnCheck);
    }
    HMONITOR monitor;
    int checks = 0;
    bool last = false;
    FullScreenWatch* watch = nullptr;
    IFullScreenClient* removeOnCheck = nullptr;
};

// A full-screen program shows its window without activating it, and the system says so.
std::unique_ptr<TestWindow> ShowCoveringWithoutActivation(const RECT& monitorRect) {
    std::unique_ptr<TestWindow> covering(new TestWindow(0, monitorRect, false));
    ShowWindow(covering->Handle(), SW_SHOWNOACTIVATE);
    RaiseShownEvent(covering->Handle());
    return covering;
}

TEST_F(FullScreenWindows, OneWatchAnswersEveryToolbarAndRunsOnlyWhileFollowed) {
    const std::vector<HMONITOR> asked = {monitor, nullptr, monitor};
    EXPECT_EQ(std::vector<bool>({false, false, false}), AreMonitorsFullScreen(asked, HostOsLevel()));

    FullScreenWatch watch;
    const int threads = qlntest::ThreadsOfThisProcess();
    WatchClient first(monitor), second(monitor), elsewhere(nullptr);
    watch.Add(&first);
    watch.Add(&second);
    watch.Add(&elsewhere);
    EXPECT_EQ(threads + 1, qlntest::ThreadsOfThisProcess()) << "one worker for all";
    {
        TestWindow covering(0, monitorRect, true);
        EXPECT_EQ(std::vector<bool>({true, false, true}), AreMonitorsFullScreen(asked, HostOsLevel()));
        // The toolbars step back within the check's period, all from the one check.
        EXPECT_TRUE(qlntest::PumpUntil([&] { return first.last && second.last; }, 1000));
        EXPECT_FALSE(elsewhere.last);
    }
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !first.last && !second.last; }, 1000));

    // A client taken out while the others are answered is not called afterwards.
    first.watch = &watch;
    first.removeOnCheck = &second;
    const int secondChecks = second.checks;
    {
        auto covering = ShowCoveringWithoutActivation(monitorRect);
        EXPECT_TRUE(qlntest::PumpUntil([&] { return first.last; }, 1000));
    }
    EXPECT_EQ(secondChecks, second.checks);
    first.removeOnCheck = nullptr;

    watch.Remove(&first);
    EXPECT_EQ(threads + 1, qlntest::ThreadsOfThisProcess());
    watch.Remove(&elsewhere);
    EXPECT_EQ(threads, qlntest::ThreadsOfThisProcess()) << "nothing runs once no toolbar follows the check";
    const int firstChecks = first.checks;
    {
        auto covering = ShowCoveringWithoutActivation(monitorRect);
        qlntest::PumpMessages(300);
    }
    EXPECT_EQ(firstChecks, first.checks);
}

TEST_F(FullScreenWindows, TheWatchWakesItsThreadOnlyWhenAnAnswerChanges) {
    FullScreenWatch watch;
    WatchClient toolbar(nullptr);
    watch.Add(&toolbar);
    // The first answer, then nothing while the desktop stays as it is.
    qlntest::PumpMessages(8 * kFullScreenTimerMs);
    EXPECT_EQ(1, toolbar.checks);

    // The toolbar moved to the monitor: the checks ask that one from then on.
    toolbar.monitor = monitor;
    watch.MonitorsChanged();
    ASSERT_TRUE(qlntest::PumpUntil([&] { return toolbar.checks == 2; }, 5 * kFullScreenTimerMs));
    EXPECT_FALSE(toolbar.last);
    {
        // A window covering the monitor shown without activation: the system's word brings a
        // walk at once, long before the round of checks would.
        auto covering = ShowCoveringWithoutActivation(monitorRect);
        EXPECT_TRUE(qlntest::PumpUntil([&] { return toolbar.last; }, 3 * kFullScreenTimerMs));
        const int checks = toolbar.checks;
        qlntest::PumpMessages(5 * kFullScreenTimerMs);
        EXPECT_EQ(checks, toolbar.checks);
    }
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !toolbar.last; }, 5 * kFullScreenTimerMs));
}

TEST_F(FullScreenWindows, ThePartsAndChildrenOfAWindowAreNoDesktopChange) {
    TestWindow top(0, RECT{100, 100, 400, 300}, true);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top.Handle(), nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(child);
    EXPECT_TRUE(IsTopLevelWindowEvent(top.Handle(), OBJID_WINDOW, CHILDID_SELF));
    EXPECT_FALSE(IsTopLevelWindowEvent(child, OBJID_WINDOW, CHILDID_SELF));
    EXPECT_FALSE(IsTopLevelWindowEvent(top.Handle(), OBJID_CLIENT, CHILDID_SELF));
    EXPECT_FALSE(IsTopLevelWindowEvent(top.Handle(), OBJID_WINDOW, 1));
    EXPECT_FALSE(IsTopLevelWindowEvent(nullptr, OBJID_CURSOR, CHILDID_SELF));
}

TEST(ShowHide, AnimationsEndInTheRequestedState) {
    TestWindow window(WS_EX_TOOLWINDOW, RECT{0, 0, 600, 30}, true);
    ASSERT_TRUE(IsWindowVisible(window.Handle()));
    AnimateHide(window.Handle(), kDockTop, kHideStyleSlide, 50);
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
    AnimateShow(window.Handle(), kDockTop, kHideStyleBlend, 50);
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    // A style AnimateWindow refuses still leaves the window hidden, not stuck.
    AnimateHide(window.Handle(), kDockTop, AW_CENTER | AW_BLEND | AW_ACTIVATE, 50);
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
}

}  // namespace
