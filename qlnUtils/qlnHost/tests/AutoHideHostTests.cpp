// The real host with the stand-in band under the test desktop: a top toolbar with
// auto-hide hides, comes back from its strip, its hot key and a click on its tag, and
// yields to a full-screen window; the autorun value lives through "Exit" but not through closing
// the last toolbar.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Autorun.h"
#include "HostFakes.h"
#include "HostProcess.h"
#include "HostTestPaths.h"
#include "HostWindow.h"
#include "KeyInput.h"
#include "StandinControl.h"
#include "ToolbarMenu.h"
#include "TestWindow.h"
#include "ToolbarsManager.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

constexpr WORD kCtrlShiftF9 = 0x0300 | VK_F9;
const POINT kAway = {640, 600};

std::string Store(const std::string& toolbars) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"9\"><toolbars>" + toolbars +
           "</toolbars></qlnhost>";
}

// A top toolbar with auto-hide: short delays, quick animations and a hot key.
const std::string kAutoHideTop = StoredToolbar(1,
    "dockState=\"1\" autohide=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\" alpha=\"255\" themeType=\"2\" "
    "hideDelay=\"200\" showDelay=\"200\" hideStyle=\"262144\" showStyle=\"262144\" showTime=\"50\" hideTime=\"50\" "
    "showHotkey=\"" + std::to_string(kCtrlShiftF9) + "\"");

// A portable copy of the host beside the stand-in band, with its store.
class PortableHost {
public:
    explicit PortableHost(const std::string& store) {
        m_ready = CopyFileW(HostExePath().c_str(), m_folder.File(L"qlnHost.exe").c_str(), FALSE) &&
                  CopyFileW(StandinDllPath().c_str(), m_folder.File(L"qln.dll").c_str(), FALSE) &&
                  qlntest::WriteFileBytes(m_folder.File(L"portable"), "") &&
                  CreateDirectoryW(m_folder.File(L"profile").c_str(), nullptr) &&
                  qlntest::WriteFileBytes(m_folder.File(L"profile\\standalone.xml"), store);
    }
    bool Ready() const { return m_ready; }
    std::wstring Exe() const { return m_folder.File(L"qlnHost.exe"); }

private:
    qlntest::TempDir m_folder{L"hostautohide"};
    bool m_ready = false;
};

bool Shown(HWND window) { return IsWindowVisible(window) != FALSE; }
bool Topmost(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

bool Below(HWND window, HWND above) {
    for (HWND next = GetWindow(above, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
        if (next == window) return true;
    return false;
}

void PointAt(POINT point) {
    SetCursorPos(point.x, point.y);
    qlntest::PumpMessages(20);
}

// A window covering the toolbar's monitor, shown without activation as programs may; with
// the show event Windows raises, or without it, as Wine is.
std::unique_ptr<TestWindow> ShowFullScreen(HWND toolbar, bool raiseShownEvent) {
    MONITORINFO monitor = {sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(toolbar, MONITOR_DEFAULTTONEAREST), &monitor);
    std::unique_ptr<TestWindow> fullScreen(new TestWindow(0, monitor.rcMonitor, false));
    ShowWindow(fullScreen->Handle(), SW_SHOWNOACTIVATE);
    if (raiseShownEvent) RaiseShownEvent(fullScreen->Handle());
    return fullScreen;
}

constexpr DWORD kYieldsWithinMs = 250;

class RealHostAutoHide : public testing::Test {
protected:
    void SetUp() override { PointAt(kAway); }
    void TearDown() override {
        SetEnvironmentVariableW(standin::kFlagsVariable, nullptr);
        RemoveAutorun();
    }

    // Starts a portable host over the store and waits for its one toolbar window, shown
    // or not.
    HWND Launch(const std::string& store) {
        folder.reset(new PortableHost(store));
        if (!folder->Ready()) return nullptr;
        host.reset(new HostProcess(folder->Exe()));
        HWND toolbar = nullptr;
        qlntest::PumpUntil([&] {
            const auto windows = ToolbarWindowsOf(host->Id());
            toolbar = windows.empty() ? nullptr : windows.front();
            return toolbar != nullptr;
        }, 20000);
        qlntest::PumpMessages(300);  // placement settles
        return toolbar;
    }

    static POINT InStrip(HWND toolbar) {
        RECT rect;
        GetWindowRect(toolbar, &rect);
        return {(rect.left + rect.right) / 2, rect.top + 1};
    }

    std::unique_ptr<PortableHost> folder;
    std::unique_ptr<HostProcess> host;  // ends before its folder goes
};

TEST_F(RealHostAutoHide, StripHotKeyAndFullScreenWindow) {
    HWND toolbar = Launch(Store(kAutoHideTop));
    ASSERT_TRUE(toolbar);
    EXPECT_FALSE(Shown(toolbar)) << "an auto-hide toolbar starts hidden";

    // Resting in the top 2 pixels shows it; leaving hides it again.
    PointAt(InStrip(toolbar));
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Shown(toolbar); }, 3000));
    qlntest::SaveScreenshot(nullptr, L"autohide-shown-from-strip");
    PointAt(kAway);
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !Shown(toolbar); }, 3000));
    PointAt({InStrip(toolbar).x, 4});  // below the strip of hotSpot 0
    qlntest::PumpMessages(800);
    EXPECT_FALSE(Shown(toolbar));

    // The hot key shows it, and it stays until the hot key hides it.
    PointAt(kAway);
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F9});
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Shown(toolbar); }, 3000));
    qlntest::PumpMessages(600);
    EXPECT_TRUE(Shown(toolbar));
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F9});
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !Shown(toolbar); }, 3000));

    // A full-screen window on its monitor, shown without activation as programs may: the
    // toolbar steps down within a few of its checks' periods, every time, and stays hidden.
    for (int round = 0; round < 2; ++round) {
        auto fullScreen = ShowFullScreen(toolbar, true);
        EXPECT_TRUE(qlntest::PumpUntil([&] { return !Topmost(toolbar); }, kYieldsWithinMs)) << "round " << round;
        fullScreen.reset();
        ASSERT_TRUE(qlntest::PumpUntil([&] { return Topmost(toolbar); }, 2000));
    }
    {
        auto fullScreen = ShowFullScreen(toolbar, true);
        ASSERT_TRUE(fullScreen->Handle());
        EXPECT_TRUE(qlntest::PumpUntil([&] { return !Topmost(toolbar); }, kYieldsWithinMs));
        EXPECT_TRUE(Below(toolbar, fullScreen->Handle()));
        PointAt(InStrip(toolbar));
        qlntest::PumpMessages(1000);
        EXPECT_FALSE(Shown(toolbar));
        qlntest::SaveScreenshot(nullptr, L"autohide-full-screen");
    }
    // Gone: topmost again, and the pointer still resting in the strip brings it back.
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Topmost(toolbar); }, 2000));
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Shown(toolbar); }, 3000));

    // "QLNHOST_EXIT" ends the host and keeps the autorun value.
    ASSERT_EQ(ERROR_SUCCESS, SetAutorun());
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(host->WaitExit(20000, &exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(QueryAutorun());
}

TEST_F(RealHostAutoHide, YieldsToAFullScreenWindowShownWithoutAnyEvent) {
    HWND toolbar = Launch(Store(kAutoHideTop));
    ASSERT_TRUE(toolbar);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return Topmost(toolbar); }, 2000));
    // Nobody says the window showed: the toolbar's own checks notice it, every time.
    for (int round = 0; round < 3; ++round) {
        auto fullScreen = ShowFullScreen(toolbar, false);
        EXPECT_TRUE(qlntest::PumpUntil([&] { return !Topmost(toolbar); }, kYieldsWithinMs)) << "round " << round;
        fullScreen.reset();
        ASSERT_TRUE(qlntest::PumpUntil([&] { return Topmost(toolbar); }, 2000));
    }
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(host->WaitExit(20000, &exitCode));
}

// The shown tag of a host process, or null.
HWND ShownTagOf(DWORD processId) { return ShownWindowOf(processId, kTagWindowClass); }

TEST_F(RealHostAutoHide, ClickOnTheDefaultTagShowsTheToolbar) {
    // Show on click with the tag as it comes: the whole edge, no hover.
    HWND toolbar = Launch(Store(StoredToolbar(1,
        "dockState=\"1\" autohide=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\" alpha=\"255\" themeType=\"2\" "
        "showOnClick=\"1\" hideDelay=\"200\" showDelay=\"200\" hideStyle=\"262144\" showStyle=\"262144\" "
        "showTime=\"50\" hideTime=\"50\"")));
    ASSERT_TRUE(toolbar);
    ASSERT_FALSE(Shown(toolbar));

    // Resting in the strip brings the tag, not the toolbar.
    PointAt(InStrip(toolbar));
    HWND tag = nullptr;
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (tag = ShownTagOf(host->Id())) != nullptr; }, 3000));
    qlntest::PumpMessages(400);
    EXPECT_FALSE(Shown(toolbar));
    qlntest::SaveScreenshot(nullptr, L"autohide-tag-shown");

    RECT rect;
    GetWindowRect(tag, &rect);
    ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Shown(toolbar); }, 3000)) << "the click shows the toolbar";
    EXPECT_TRUE(qlntest::PumpUntil([&] { return ShownTagOf(host->Id()) == nullptr; }, 3000)) << "and the tag goes";

    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(host->WaitExit(20000, &exitCode));
}

TEST_F(RealHostAutoHide, HiddenToolbarComesBackThoughTheBandVetoes) {
    SetEnvironmentVariableW(standin::kFlagsVariable, L"1");  // the host inherits it
    HWND toolbar = Launch(Store(kAutoHideTop));
    ASSERT_TRUE(toolbar);
    ASSERT_FALSE(Shown(toolbar));

    PointAt(InStrip(toolbar));
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Shown(toolbar); }, 3000));
    PointAt(kAway);
    qlntest::PumpMessages(800);
    EXPECT_TRUE(Shown(toolbar)) << "the band's veto keeps the shown toolbar up";

    PressKeys({VK_CONTROL, VK_SHIFT, VK_F9});
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !Shown(toolbar); }, 3000));
    PressKeys({VK_CONTROL, VK_SHIFT, VK_F9});
    EXPECT_TRUE(qlntest::PumpUntil([&] { return Shown(toolbar); }, 3000));

    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(host->WaitExit(20000, &exitCode));
}

// In this process, with the host's own classes: which ways out keep the autorun value.
class HostEndings : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        ASSERT_TRUE(RegisterStandin());
        ASSERT_TRUE(CQlnHostWindow::RegisterWindowClass(GetModuleHandleW(nullptr)));
        ASSERT_TRUE(host.WriteStore(StoredToolbar(1, "dockState=\"1\"") + StoredToolbar(2, "dockState=\"2\"")));
        ASSERT_EQ(ERROR_SUCCESS, SetAutorun());
    }
    void TearDown() override {
        RemoveAutorun();
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        host.context.store.reset();  // its document is a COM object: released before COM ends
        OleUninitialize();
    }

    FakeHost host;
};

TEST_F(HostEndings, ClosingTheLastToolbarRemovesAutorun) {
    CQlnHostWindow* first = CQlnHostWindow::Open(&host.context, 1);
    CQlnHostWindow* second = CQlnHostWindow::Open(&host.context, 2);
    ASSERT_TRUE(first && second);
    first->CloseByUser();
    EXPECT_TRUE(QueryAutorun()) << "another toolbar still runs";
    second->CloseByUser();
    EXPECT_EQ(0, host.context.liveToolbars);
    EXPECT_FALSE(QueryAutorun());
}

TEST_F(HostEndings, ExitKeepsAutorun) {
    ASSERT_TRUE(CQlnHostWindow::Open(&host.context, 1));
    ASSERT_TRUE(CQlnHostWindow::Open(&host.context, 2));
    CQlnHostWindow::ExitAll();
    EXPECT_EQ(0, host.context.liveToolbars);
    EXPECT_TRUE(QueryAutorun());
}

// A menu that stays open for a while with the pointer away from the toolbar, the way a
// user reads it, and notes whether the toolbar was still shown when it closed.
class SlowMenu : public IMenuTracker {
public:
    UINT Track(HMENU, POINT, HWND owner) override {
        PointAt(kAway);
        qlntest::PumpMessages(800);  // four times the hide delay; the timers keep running
        shownWhenClosed = Shown(owner);
        ++runs;
        return 0;
    }
    bool shownWhenClosed = false;
    int runs = 0;
};

TEST_F(HostEndings, NeverHidesWhileItsMenuIsOpen) {
    ASSERT_TRUE(host.WriteStore(kAutoHideTop));
    SlowMenu menu;
    host.context.menuTracker = &menu;
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&host.context, 1);
    ASSERT_TRUE(toolbar);
    const HWND window = toolbar->Window();
    RECT rect;
    GetWindowRect(window, &rect);
    PointAt({(rect.left + rect.right) / 2, rect.top});
    ASSERT_TRUE(qlntest::PumpUntil([&] { return Shown(window); }, 3000));

    SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(rect.left + 5, rect.top + 5));
    EXPECT_EQ(1, menu.runs);
    EXPECT_TRUE(menu.shownWhenClosed);
    // Closed: the hide delay starts with the next tick.
    EXPECT_TRUE(qlntest::PumpUntil([&] { return !Shown(window); }, 3000));
    DestroyWindow(window);
}

}  // namespace
