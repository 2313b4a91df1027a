/*
 * Tests the host's toolbar windows (CQlnHostWindow) against the standin band, which is registered
 * from its DLL. The fixture's FakeHost supplies appbar, monitor and message fakes that record what
 * each toolbar asks of the shell. Each test writes a toolbar store and opens toolbars through
 * CQlnHostWindow::Open, CreateToolbars or StartToolbars. It then checks window rectangles, appbar
 * reservations, the band's answers to IOleCommandTarget::Exec in standin::kTestGroup, and which
 * bytes reach the store file. SetUp must run before any toolbar opens, and TearDown destroys every
 * toolbar window left on the thread and drops the store before OLE ends.
 */
#include <windows.h>
#include <process.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppBar.h"
#include "AutoHide.h"
#include "BandHost.h"
#include "ComQuery.h"
#include "HostApp.h"
#include "HostFakes.h"
#include "HostTestPaths.h"
#include "HostWindow.h"
#include "ShellMessages.h"
#include "StandinControl.h"
#include "ToolbarsManager.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

std::wstring BandText(IUnknown* band, DWORD command) {
    auto target = qln::QueryAs<IOleCommandTarget>(band, IID_IOleCommandTarget);
    VARIANT out;
    VariantInit(&out);
    if (!target || FAILED(target->Exec(&standin::kTestGroup, command, 0, nullptr, &out)) || V_VT(&out) != VT_BSTR)
        return L"<none>";
    std::wstring text = V_BSTR(&out) ? V_BSTR(&out) : L"";
    VariantClear(&out);
    return text;
}

// Sends one VT_I4 argument to the band in the test group. The ASSERTs only leave this helper, so a
// failure here is recorded but the calling test goes on.
void BandCommand(IUnknown* band, DWORD command, LONG value) {
    auto target = qln::QueryAs<IOleCommandTarget>(band, IID_IOleCommandTarget);
    VARIANT in;
    VariantInit(&in);
    V_VT(&in) = VT_I4;
    V_I4(&in) = value;
    ASSERT_TRUE(target);
    ASSERT_EQ(S_OK, target->Exec(&standin::kTestGroup, command, 0, &in, nullptr));
}

// EnumThreadWindows callback that counts windows whose class is exactly kToolbarWindowClass. The
// 16-character buffer truncates longer class names, so those never compare equal. It returns TRUE
// so that enumeration continues over every window.
BOOL CALLBACK CountToolbarWindow(HWND window, LPARAM count) {
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) && wcscmp(name, kToolbarWindowClass) == 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Same class match as the counter, but collects the handles so TearDown can destroy them after
// enumeration has finished rather than during it.
BOOL CALLBACK CollectToolbarWindow(HWND window, LPARAM list) {
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) && wcscmp(name, kToolbarWindowClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Counts this thread's toolbar windows. The tests use this after closing or exiting to see how
// many toolbar windows still exist.
int ToolbarWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountToolbarWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Removes a pending WM_QUIT if there is one. A leftover quit from one test would otherwise make a
// later QuitPosted check pass wrongly, which is why SetUp and TearDown also call it.
bool QuitPosted() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

RECT WindowRect(const CQlnHostWindow* toolbar) {
    RECT rect = {};
    GetWindowRect(toolbar->Window(), &rect);
    return rect;
}

// Gives each test OLE, the registered band, the toolbar window class, and a FakeHost whose single
// taskbar covers y 984..1024 on the bottom edge.
class HostWindowTest : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        ASSERT_TRUE(RegisterStandin());
        ASSERT_TRUE(CQlnHostWindow::RegisterWindowClass(GetModuleHandleW(nullptr)));
        appBar.AddTaskbar(ABE_BOTTOM, {0, 984, 1280, 1024});
        // Clears any WM_QUIT left on the thread before the test starts.
        QuitPosted();
    }
    void TearDown() override {
        // Collects the windows first and destroys them afterwards, so that nothing is destroyed
        // while EnumThreadWindows is still walking the list.
        std::vector<HWND> left;
        EnumThreadWindows(GetCurrentThreadId(), CollectToolbarWindow, reinterpret_cast<LPARAM>(&left));
        for (HWND window : left) DestroyWindow(window);
        // Lets messages posted by the destroyed windows run before the quit check and before COM
        // shuts down.
        qlntest::PumpMessages(20);
        QuitPosted();
        // A null value deletes the band flags variable, so a test that set flags does not affect
        // the next one.
        SetEnvironmentVariableW(standin::kFlagsVariable, nullptr);
        host.context.store.reset();  // its document is a COM object: released before COM ends
        OleUninitialize();
    }

    void WriteStore(const std::string& toolbarsXml) { ASSERT_TRUE(host.WriteStore(toolbarsXml)); }
    // Returns the frame thickness Windows reports for the toolbar window. Expected sizes add twice
    // these values, because the frame lies on both sides of the band.
    HitDepths Borders(const CQlnHostWindow* toolbar) {
        WINDOWINFO info = {};
        info.cbSize = sizeof(info);
        GetWindowInfo(toolbar->Window(), &info);
        return {static_cast<LONG>(info.cxWindowBorders), static_cast<LONG>(info.cyWindowBorders)};
    }
    // Measures the band's own child window through IOleWindow. The result is 0 by 0 when the band
    // has no window or GetWindow fails.
    SIZE BandWindowSize(const CQlnHostWindow* toolbar) {
        auto window = qln::QueryAs<IOleWindow>(toolbar->Band(), IID_IOleWindow);
        HWND band = nullptr;
        RECT rect = {};
        if (window && SUCCEEDED(window->GetWindow(&band))) GetWindowRect(band, &rect);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    // The reference members below alias parts of host. host is declared first, so it is built
    // before they bind to it.
    FakeHost host;
    FakeAppBar& appBar = host.appBar;
    FakeMonitors& monitors = host.monitors;
    CToolbarsManager& toolbars = host.toolbars;
    HostContext& context = host.context;
};

// The stand-in band's minimum: four buttons of 56 plus 4, by 30.
// The stand-in's four buttons in a row, or stacked in a vertical bar.
constexpr LONG kBandLength = 4 * 56 + 4;
constexpr LONG kBandThickness = 30;
// Worked sizes: kBandLength is 228 and kBandThickness is 30. A vertical band is 4*26+4 = 108 long
// and 56+4 = 60 thick.
constexpr LONG kVerticalBandLength = 4 * 26 + 4;
constexpr LONG kVerticalBandThickness = 56 + 4;

TEST_F(HostWindowTest, EachSideLiesOnItsMonitorEdgeWithTheBandMinimumSize) {
    for (UINT side : {kDockTop, kDockBottom, kDockLeft, kDockRight}) {
        // Side docks use view mode 1 and top or bottom docks use view mode 0, so the band is laid
        // out along the edge it sits on.
        const std::string view = (side == kDockLeft || side == kDockRight) ? "1" : "0";
        WriteStore(StoredToolbar(1, "dockState=\"" + std::to_string(side) + "\" viewMode=\"" + view +
                                        "\" taskbarmode=\"1\" left=\"300\" top=\"300\" right=\"310\" bottom=\"310\""));
        // The stored rectangle is only 10 by 10, so the window is expected to grow to the band's
        // minimum size.
        CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
        ASSERT_NE(nullptr, toolbar) << side;
        const RECT rect = WindowRect(toolbar);
        const HitDepths b = Borders(toolbar);
        const bool vertical = side == kDockLeft || side == kDockRight;
        // Horizontal example with frame widths of 1: the width is 228 + 10 + 3 + 2 = 243 and the
        // height is 30 + 2 = 32. The extra 13 pixels lie along the band's length only.
        const LONG width =
            vertical ? kVerticalBandThickness + 2 * b.horizontal : kBandLength + 10 + 3 + 2 * b.horizontal;
        const LONG height = vertical ? kVerticalBandLength + 10 + 3 + 2 * b.vertical : kBandThickness + 2 * b.vertical;
        EXPECT_EQ(width, rect.right - rect.left) << side;
        EXPECT_EQ(height, rect.bottom - rect.top) << side;
        switch (side) {
            // Only the coordinate on the docked edge is forced. The other coordinate keeps the
            // stored 300.
            case kDockTop: EXPECT_EQ(0, rect.top); EXPECT_EQ(300, rect.left); break;
            case kDockBottom: EXPECT_EQ(984, rect.bottom); EXPECT_EQ(300, rect.left); break;  // above the taskbar
            case kDockLeft: EXPECT_EQ(0, rect.left); EXPECT_EQ(300, rect.top); break;
            case kDockRight: EXPECT_EQ(1280, rect.right); EXPECT_EQ(300, rect.top); break;
        }
        const SIZE band = BandWindowSize(toolbar);
        EXPECT_EQ(vertical ? kVerticalBandThickness : kBandLength, band.cx) << side;
        EXPECT_EQ(vertical ? kVerticalBandLength : kBandThickness, band.cy) << side;
        // Taskbar mode reserves exactly the toolbar's rectangle on its edge.
        ASSERT_EQ(1u, appBar.reserved.count(toolbar->Window()));
        EXPECT_TRUE(EqualRect(&rect, &appBar.reserved[toolbar->Window()].rect)) << side;
        EXPECT_EQ(AppBarEdge(side), appBar.reserved[toolbar->Window()].edge);
        if (side == kDockTop) {
            qlntest::PumpMessages(300);  // let the band's buttons paint
            qlntest::SaveScreenshot(nullptr, L"host-toolbar-top");
        }
        // Destroying the toolbar must remove its appbar registration, which leaves the fake's
        // registered set empty again for the next side.
        DestroyWindow(toolbar->Window());
        EXPECT_TRUE(appBar.registered.empty());
    }
}

// Toolbar 1 is a top toolbar with taskbar mode on. Toolbar 2 is a left toolbar with taskbar mode
// off. Both have fullRow set.
TEST_F(HostWindowTest, FullRowSpansTheSideAndTaskbarModeOffReservesNothing) {
    WriteStore(StoredToolbar(1, "dockState=\"1\" fullRow=\"1\" taskbarmode=\"1\" left=\"300\" right=\"400\"") +
               StoredToolbar(2, "dockState=\"3\" viewMode=\"1\" fullRow=\"1\" top=\"200\" bottom=\"300\""));
    CQlnHostWindow* top = CQlnHostWindow::Open(&context, 1);
    CQlnHostWindow* left = CQlnHostWindow::Open(&context, 2);
    ASSERT_TRUE(top && left);
    const RECT topRect = WindowRect(top), leftRect = WindowRect(left);
    // A full row ignores the stored left of 300 and right of 400 and spans the whole width, 0 to
    // 1280.
    EXPECT_EQ(0, topRect.left);
    EXPECT_EQ(1280, topRect.right);
    EXPECT_EQ(0, leftRect.left);
    EXPECT_EQ(topRect.bottom, leftRect.top);  // below the reserved top toolbar
    EXPECT_EQ(984, leftRect.bottom);          // above the taskbar
    // Without taskbar mode the space is given up: an empty rectangle on the left edge.
    ASSERT_EQ(1u, appBar.reserved.count(left->Window()));
    EXPECT_TRUE(IsRectEmpty(&appBar.reserved[left->Window()].rect));
}

TEST_F(HostWindowTest, ToolbarOfASecondMonitorIsPlacedThere) {
    // Adds a second monitor at x 1280..2560 with no taskbar on it.
    monitors.Add(L"\\\\.\\DISPLAY2", {1280, 0, 2560, 1024});
    WriteStore(StoredToolbar(1, "dockState=\"2\" taskbarmode=\"1\" monitorDevice=\"\\\\.\\DISPLAY2\" left=\"100\" "
                                "right=\"200\"") +
               StoredToolbar(2, "dockState=\"4\" viewMode=\"1\" monitorDevice=\"\\\\.\\DISPLAY9\" top=\"100\""));
    CQlnHostWindow* second = CQlnHostWindow::Open(&context, 1);
    // Toolbar 2 names a device that FakeMonitors does not know.
    CQlnHostWindow* missing = CQlnHostWindow::Open(&context, 2);
    ASSERT_TRUE(second && missing);
    RECT rect = WindowRect(second);
    EXPECT_EQ(1280, rect.left);     // pulled inside the second monitor
    EXPECT_EQ(1024, rect.bottom);   // the taskbar is on the first monitor only
    EXPECT_EQ(1280, WindowRect(missing).right);  // a monitor that is gone: the first one

    // Moving to another monitor docks there and stores the device name with the side.
    missing->MoveToMonitor(L"\\\\.\\DISPLAY2");
    EXPECT_EQ(2560, WindowRect(missing).right);
    missing->Save();
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(2, &record));
    EXPECT_STREQ(L"\\\\.\\DISPLAY2", record.settings.monitorDevice);
    RECT side = {};
    // Save writes both the toolbar's monitorDevice and a separate rectangle keyed by toolbar, side
    // and device.
    EXPECT_TRUE(context.Store().ReadSide(2, kDockRight, L"\\\\.\\DISPLAY2", &side));
    EXPECT_EQ(2560, side.right);
}

TEST_F(HostWindowTest, DockingKeepsSizeOnTheSameAxisAndUsesStoredSides) {
    // A vertical left toolbar 500 pixels tall, from y 200 to y 700.
    WriteStore(StoredToolbar(1, "dockState=\"3\" viewMode=\"1\" top=\"200\" bottom=\"700\" left=\"0\" right=\"60\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    const RECT asLeft = WindowRect(toolbar);
    // Docking to the other vertical side keeps the top of 200 and the height of 500, and only
    // moves the window to x 1280.
    toolbar->DockTo(kDockRight);
    RECT rect = WindowRect(toolbar);
    EXPECT_EQ(1280, rect.right);
    EXPECT_EQ(asLeft.top, rect.top);
    EXPECT_EQ(asLeft.bottom - asLeft.top, rect.bottom - rect.top);
    EXPECT_EQ(kVertical, toolbar->Settings().viewMode);
    toolbar->Save();  // a side record for the right edge

    // On the horizontal axis, the window falls back to the band's minimum of 228 at the monitor's
    // top-left corner and switches to horizontal view.
    toolbar->DockTo(kDockTop);  // other axis: the band's minimum at the monitor's left
    rect = WindowRect(toolbar);
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(kHorizontal, toolbar->Settings().viewMode);
    EXPECT_EQ(kBandLength, BandWindowSize(toolbar).cx);

    // The right-side rectangle saved earlier is restored instead of the band's minimum.
    toolbar->DockTo(kDockRight);  // back: the stored right-side rectangle wins
    rect = WindowRect(toolbar);
    EXPECT_EQ(asLeft.top, rect.top);
    EXPECT_EQ(asLeft.bottom - asLeft.top, rect.bottom - rect.top);
}

// The message filter callback is a plain function pointer with no context argument, so its record
// is kept in a global that the test clears before use.
std::vector<std::pair<HWND, UINT>> g_allowed;

// Records every message the toolbar allows and reports success without calling the real filter.
BOOL WINAPI RecordAllowed(HWND window, UINT message, DWORD action, void*) {
    if (action == MSGFLT_ALLOW) g_allowed.emplace_back(window, message);
    return TRUE;
}

TEST_F(HostWindowTest, WindowMessagesFollowThePlacementRules) {
    WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" left=\"300\" right=\"700\""));
    g_allowed.clear();
    // The filter is only replaced around Open, so g_allowed holds just the calls made while the
    // window is being created.
    const qln::WindowMessageFilter previous = qln::SetWindowMessageFilter(RecordAllowed);
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    qln::SetWindowMessageFilter(previous);
    ASSERT_NE(nullptr, toolbar);
    HWND window = toolbar->Window();
    // Started elevated, the toolbar still hears the shell's restart.
    ASSERT_NE(0u, context.taskbarCreatedMessage);
    // The toolbar allows exactly one message, the shell's taskbar-created message, and allows it
    // on its own window.
    EXPECT_EQ((std::vector<std::pair<HWND, UINT>>{{window, context.taskbarCreatedMessage}}), g_allowed);
    const RECT placed = WindowRect(toolbar);

    // A window dragged to y 500 and beyond x 1280 is snapped back to top 0, and its right edge is
    // clamped to 1280.
    RECT dragged = {1200, 500, 1600, 540};  // dragged down and off the right: back to the top, inside
    EXPECT_EQ(TRUE, SendMessageW(window, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&dragged)));
    EXPECT_EQ(0, dragged.top);
    EXPECT_EQ(1280, dragged.right);
    RECT shrunk = {300, 0, 310, 5};
    // Resizing from the bottom-right corner is clamped to the placed height and to the band's
    // minimum width measured from left 300. With frame widths of 1 the right edge becomes 300 +
    // 228 + 13 + 2 = 543.
    EXPECT_EQ(TRUE, SendMessageW(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&shrunk)));
    EXPECT_EQ(placed.bottom - placed.top, shrunk.bottom);
    EXPECT_EQ(300 + kBandLength + 13 + 2 * Borders(toolbar).horizontal, shrunk.right);

    const POINT inside = {placed.left + 100, placed.top + 10};
    // Clicks on the window body return HTCAPTION, so the whole toolbar can be dragged.
    EXPECT_EQ(HTCAPTION, SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)));
    // There is only a bottom resize edge to hit when the window has a vertical frame.
    if (Borders(toolbar).vertical > 0) {
        EXPECT_EQ(HTBOTTOM, SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(inside.x, placed.bottom - 1)));
    }

    // Another appbar takes the top: the shell's notice moves the toolbar below it.
    appBar.reserved[reinterpret_cast<HWND>(0x7FFE0)] = {ABE_TOP, {0, 0, 1280, 40}};
    // ABN_POSCHANGED makes the toolbar ask for its edge again. The fake now holds a 40-pixel top
    // reservation for another window, so the toolbar moves to y 40.
    SendMessageW(window, kAppBarCallbackMessage, ABN_POSCHANGED, 0);
    EXPECT_EQ(40, WindowRect(toolbar).top);
    // ABN_WINDOWARRANGE hides the window while the shell arranges windows (TRUE) and shows it
    // again afterwards (FALSE).
    SendMessageW(window, kAppBarCallbackMessage, ABN_WINDOWARRANGE, TRUE);
    EXPECT_FALSE(IsWindowVisible(window));
    SendMessageW(window, kAppBarCallbackMessage, ABN_WINDOWARRANGE, FALSE);
    EXPECT_TRUE(IsWindowVisible(window));

    // A restarted shell forgets the appbars: the toolbar registers again.
    appBar.registered.clear();
    // The taskbar-created message causes a single new registration with the appbar.
    SendMessageW(window, context.taskbarCreatedMessage, 0, 0);
    EXPECT_EQ(1u, appBar.registered.size());
}

TEST_F(HostWindowTest, RealShellAppBarsStackOnOneEdge) {
    // Uses the real shell appbar and the real monitors in place of the fakes, with two new
    // toolbars on their default edge.
    ShellAppBar shell;
    SystemMonitors system;
    context.appBar = &shell;
    context.monitors = &system;
    CQlnHostWindow* first = CQlnHostWindow::Open(&context, 0);
    CQlnHostWindow* second = CQlnHostWindow::Open(&context, 0);
    ASSERT_TRUE(first && second);
    const RECT a = WindowRect(first), b = WindowRect(second);
    RECT screen = {};
    GetWindowRect(GetDesktopWindow(), &screen);
    EXPECT_EQ(screen.top, a.top);
    EXPECT_EQ(a.bottom, b.top);  // the shell keeps the second clear of the first
    DestroyWindow(first->Window());
    DestroyWindow(second->Window());
    // Both registrations are gone: a new toolbar takes the very top again.
    CQlnHostWindow* third = CQlnHostWindow::Open(&context, 0);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(screen.top, WindowRect(third).top);
    // The shell keeps a registration beyond the process; leave none for later tests.
    DestroyWindow(third->Window());
}

// Checks the COM site that the toolbar gives its band: which interfaces QueryInterface offers,
// which command groups QueryStatus and Exec accept, and what IOleWindow and the host interface
// report.
TEST_F(HostWindowTest, SiteAnswersQueryInterfaceQueryStatusExecAndWindow) {
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 0);
    ASSERT_NE(nullptr, toolbar);
    IUnknown* site = static_cast<IOleWindow*>(toolbar);

    const IID offered[] = {IID_IUnknown, IID_IInputObjectSite, IID_IOleCommandTarget, IID_IOleWindow, kQlnHostIID};
    for (const IID& iid : offered) {
        void* out = nullptr;
        EXPECT_EQ(S_OK, site->QueryInterface(iid, &out));
        ASSERT_NE(nullptr, out);
        static_cast<IUnknown*>(out)->Release();
    }
    // The pointer starts out non-null so the test can see that a failed QueryInterface sets it to
    // null.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(IID_IDispatch, &none));
    EXPECT_EQ(nullptr, none);

    auto target = qln::QueryAs<IOleCommandTarget>(site, IID_IOleCommandTarget);
    // Asks about command 2, command 1 and command 1 again. Only the private band group is known,
    // and in it only the first command 1 is marked supported.
    OLECMD commands[3] = {{2, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, target->QueryStatus(&kDeskBandGroup, 3, commands, nullptr));
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, target->QueryStatus(nullptr, 3, commands, nullptr));
    EXPECT_EQ(S_OK, target->QueryStatus(&kBandPrivateIID, 3, commands, nullptr));
    EXPECT_EQ(0u, commands[0].cmdf);
    EXPECT_EQ(static_cast<DWORD>(OLECMDF_SUPPORTED), commands[1].cmdf);
    EXPECT_EQ(0u, commands[2].cmdf);  // only the first command 1
    // Exec accepts command 5 of the private group and a null group, and does nothing that the test
    // can see.
    EXPECT_EQ(S_OK, target->Exec(&kBandPrivateIID, 5, 0, nullptr, nullptr));
    EXPECT_EQ(S_OK, target->Exec(nullptr, 0, 0, nullptr, nullptr));

    auto window = qln::QueryAs<IOleWindow>(site, IID_IOleWindow);
    HWND hwnd = nullptr;
    EXPECT_EQ(S_OK, window->GetWindow(&hwnd));
    EXPECT_EQ(toolbar->Window(), hwnd);
    EXPECT_EQ(E_NOTIMPL, window->ContextSensitiveHelp(TRUE));
    auto host = qln::QueryAs<IQLNHost>(site, kQlnHostIID);
    // A host opened through the fixture is neither portable nor painting layered.
    EXPECT_FALSE(host->IsPortable());
    EXPECT_FALSE(host->IsLayeredPainting());
    // The band learnt from QueryStatus that it runs in this host.
    EXPECT_NE(std::wstring::npos, BandText(toolbar->Band(), standin::kGetState).find(L";host"));

    // The band grows through its own menu and tells the site; the toolbar lays out and saves.
    const LONG before = WindowRect(toolbar).right - WindowRect(toolbar).left;
    auto menu = qln::QueryAs<IContextMenu>(toolbar->Band(), IID_IContextMenu);
    CMINVOKECOMMANDINFO invoke = {};
    invoke.cbSize = sizeof(invoke);
    // Verb 0 of the band's menu adds a button. The window grows by one button width, 56, and the
    // band's new state is stored with buttons=5.
    invoke.lpVerb = MAKEINTRESOURCEA(0);
    ASSERT_EQ(S_OK, menu->InvokeCommand(&invoke));
    EXPECT_EQ(before + 56, WindowRect(toolbar).right - WindowRect(toolbar).left);
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(toolbar->Settings().id, &record));
    EXPECT_EQ(L"standin;buttons=5;clicks=0", record.bandData);
}

TEST_F(HostWindowTest, BandCallsComeInTheHostsOrder) {
    WriteStore(StoredToolbar(1, "dockState=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    // The click makes the band dirty, so that closing the window has to save it.
    BandCommand(toolbar->Band(), standin::kClickButton, 0);  // dirty, so closing saves it
    IUnknown* band = toolbar->Band();
    // An extra reference keeps the band alive after DestroyWindow releases it, so its call log can
    // still be read.
    band->AddRef();
    DestroyWindow(toolbar->Window());
    const std::wstring log = BandText(band, standin::kGetCallLog);
    band->Release();

    const wchar_t* order[] = {L"Load(520)", L"QueryPrivate", L"SetSite", L"SetCompositionState", L"Theme( )",
                              L"IsDirty", L"GetClassID", L"Save", L"CloseDW", L"SetSiteNull"};
    // Each call is searched for from the end of the previous match, so the log must contain these
    // calls as a subsequence in this order. Other calls may appear between them.
    size_t at = 0;
    for (const wchar_t* call : order) {
        const size_t found = log.find(call, at);
        ASSERT_NE(std::wstring::npos, found) << std::string(log.begin(), log.end()) << " lacks "
                                             << std::string(call, call + wcslen(call)) << " in order";
        at = found + wcslen(call);
    }
}

TEST_F(HostWindowTest, BandStateSurvivesCloseAndReopen) {
    // The third argument of StoredToolbar is the band data that the band loads when it opens.
    WriteStore(StoredToolbar(1, "dockState=\"1\"", "standin;buttons=3;clicks=2"));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    BandCommand(toolbar->Band(), standin::kClickButton, 0);
    // Closing saves the dirty band, so its click count goes from 2 to 3 in the store.
    DestroyWindow(toolbar->Window());
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(1, &record));
    EXPECT_EQ(L"standin;buttons=3;clicks=3", record.bandData);

    toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    // find returning 0 means the reopened band's state begins with the saved data.
    EXPECT_EQ(0u, BandText(toolbar->Band(), standin::kGetState).find(L"standin;buttons=3;clicks=3"));
}

TEST_F(HostWindowTest, NewToolbarKeepsItsBandEvenWhenTheBandSaysNotDirty) {
    // The band flag forces the band to report never dirty and to refuse auto-hide.
    SetEnvironmentVariableW(standin::kFlagsVariable, L"3");  // never dirty, vetoes auto-hide
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 0);
    ASSERT_NE(nullptr, toolbar);
    // With no store, the first toolbar gets identifier 1 and the store's next identifier becomes
    // 2.
    EXPECT_EQ(1, toolbar->Settings().id);  // no store yet
    EXPECT_EQ(2, context.Store().ReadNextId());
    EXPECT_FALSE(BandPermitsAutoHide(toolbar->Band()));
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(1, &record));
    EXPECT_EQ(kDefaultBandClass, record.bandClass);
    // The band's data is written even though IsDirty said no, because a new toolbar has never been
    // saved.
    EXPECT_EQ(L"standin;buttons=4;clicks=0", record.bandData);
    // Setting the flags to 0 clears the veto, and BandPermitsAutoHide follows at once.
    BandCommand(toolbar->Band(), standin::kSetFlags, 0);
    EXPECT_TRUE(BandPermitsAutoHide(toolbar->Band()));
}

TEST_F(HostWindowTest, NextIdentifierNeverReusesAStoredOne) {
    WriteStore(StoredToolbar(7, "") + StoredToolbar(3, ""));
    EXPECT_EQ(50, context.nextToolbarId);
    // The rewritten file claims nextID 2 although identifiers 7 and 3 are stored.
    ASSERT_TRUE(qlntest::WriteFileBytes(context.Store().Path(), "<qlnhost nextID=\"2\"><toolbars>" +
                                                                  StoredToolbar(7, "") + StoredToolbar(3, "") +
                                                                  "</toolbars></qlnhost>"));
    context.store.reset();
    // One past the highest stored identifier, 7 + 1 = 8, beats the smaller nextID of 2.
    EXPECT_EQ(8, NextToolbarId(context.Store()));
}

TEST_F(HostWindowTest, FailedStoredToolbarsLeaveNothingBehind) {
    // Record 1 has no class and record 3 names a class that is not registered, so neither can make
    // a band. Only record 2 opens.
    WriteStore("<toolbar id=\"1\"><data/></toolbar>" +
               StoredToolbar(2, "dockState=\"1\"") +
               "<toolbar id=\"3\"><guid>{01234567-89AB-CDEF-0123-456789ABCDEF}</guid><data/></toolbar>");
    // CreateToolbars returns the number of toolbars opened. The two failures must not leave a
    // window, a live count, an appbar registration or a posted quit behind.
    EXPECT_EQ(1, CreateToolbars(&context));
    EXPECT_EQ(1, ToolbarWindowsOfThisThread());
    EXPECT_EQ(1, context.liveToolbars);
    EXPECT_EQ(1u, appBar.registered.size());
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), context.Store().ToolbarIds());  // failed records stay
}

TEST_F(HostWindowTest, CloseToolbarRemovesItAndIsNotWrittenBack) {
    WriteStore(StoredToolbar(1, "dockState=\"1\"") + StoredToolbar(2, "dockState=\"2\""));
    ASSERT_EQ(2, CreateToolbars(&context));
    CQlnHostWindow* first = CQlnHostWindow::Open(&context, 0);  // a third, new one
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(3, ToolbarWindowsOfThisThread());
    // CloseByUser, unlike exit, removes the toolbar's record, so its identifier 3 is not written
    // back.
    first->CloseByUser();
    qlntest::PumpMessages(50);
    EXPECT_EQ((std::vector<int>{1, 2}), context.Store().ToolbarIds());
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(2, context.liveToolbars);

    // Closing the last one ends the host and stops it starting with Windows.
    HKEY run = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr));
    // The size of 4 bytes covers the wide "x" and its terminating null.
    RegSetValueExW(run, L"qlnHost", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
    // At(0) is taken again after each close because closing shrinks the manager's list.
    toolbars.At(0)->CloseByUser();
    EXPECT_FALSE(QuitPosted());
    toolbars.At(0)->CloseByUser();
    // The last close posts WM_QUIT, empties the store and deletes the Run value.
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(context.Store().ToolbarIds().empty());
    EXPECT_NE(ERROR_SUCCESS, RegQueryValueExW(run, L"qlnHost", nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(run);
}

TEST_F(HostWindowTest, AStoreShowsItsFirstToolbarsUpToTheBoundAndKeepsTheRest) {
    std::string stored;
    // Writes three more top toolbars than kMaxStoredToolbarsShown.
    for (int id = 1; id <= kMaxStoredToolbarsShown + 3; ++id) stored += StoredToolbar(id, "dockState=\"1\"");
    WriteStore(stored);
    // Only the first kMaxStoredToolbarsShown records are opened, in store order, so the last one
    // shown has identifier kMaxStoredToolbarsShown.
    EXPECT_EQ(kMaxStoredToolbarsShown, CreateToolbars(&context));
    EXPECT_EQ(kMaxStoredToolbarsShown, ToolbarWindowsOfThisThread());
    EXPECT_EQ(kMaxStoredToolbarsShown, toolbars.At(kMaxStoredToolbarsShown - 1)->Settings().id);
    CQlnHostWindow::ExitAll();  // saves every toolbar shown
    QuitPosted();

    std::string saved;
    ASSERT_TRUE(qlntest::ReadFileBytes(context.Store().Path(), &saved));
    // Saving rewrites a shown toolbar in a different form than the one StoredToolbar wrote. The
    // original text of record 1 being gone therefore shows that it was saved.
    EXPECT_EQ(std::string::npos, saved.find(StoredToolbar(1, "dockState=\"1\""))) << "the first was not saved";
    // Records that were never shown keep their exact original text and are not lost.
    for (int id = kMaxStoredToolbarsShown + 1; id <= kMaxStoredToolbarsShown + 3; ++id)
        EXPECT_NE(std::string::npos, saved.find(StoredToolbar(id, "dockState=\"1\""))) << id;
    EXPECT_EQ(static_cast<size_t>(kMaxStoredToolbarsShown + 3), ToolbarStore(context.Store().Path()).ToolbarIds().size());
}

TEST_F(HostWindowTest, DamagedStoreGetsANewToolbarButIsNeverWritten) {
    // The text stops inside a toolbar element, so the store cannot be parsed.
    const std::string damaged = "<qlnhost nextID=\"4\"><toolbars><toolbar id=\"1\"";
    ASSERT_TRUE(qlntest::WriteFileBytes(context.Store().Path(), damaged));
    EXPECT_EQ(1, CreateToolbars(&context));
    toolbars.At(0)->Save();
    CQlnHostWindow::ExitAll();
    std::string bytes;
    ASSERT_TRUE(qlntest::ReadFileBytes(context.Store().Path(), &bytes));
    // Neither an explicit Save nor ExitAll may touch a store that could not be read: the file
    // keeps its damaged bytes.
    EXPECT_EQ(damaged, bytes);
}

TEST_F(HostWindowTest, AStoredIdOpensOneToolbarOnItsFirstRecord) {
    // Two records share identifier 4. Only the first, a top toolbar with two buttons, is opened.
    WriteStore(StoredToolbar(4, "dockState=\"1\"", "standin;buttons=2;clicks=0") +
               StoredToolbar(4, "dockState=\"2\"", "standin;buttons=3;clicks=0"));
    EXPECT_EQ(1, CreateToolbars(&context));
    EXPECT_EQ(1, ToolbarWindowsOfThisThread());
    EXPECT_EQ(1u, toolbars.At(0)->Settings().dockState);
    EXPECT_EQ(0u, BandText(toolbars.At(0)->Band(), standin::kGetState).find(L"standin;buttons=2"));
}

TEST_F(HostWindowTest, TheLastIdentifierIsHandedOutOnceAndNeverWraps) {
    // After the highest stored identifier, 2147483646, the next one is INT_MAX, 2147483647.
    WriteStore(StoredToolbar(2147483646, "dockState=\"1\""));
    ASSERT_EQ(2147483647, context.nextToolbarId);
    CQlnHostWindow* last = CQlnHostWindow::Open(&context, 0);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(2147483647, last->Settings().id);
    // Once INT_MAX has been handed out, nextToolbarId becomes 0, meaning no identifier is left,
    // rather than wrapping to a negative number.
    EXPECT_EQ(0, context.nextToolbarId);
    EXPECT_EQ(nullptr, CQlnHostWindow::Open(&context, 0)) << "no identifier left: no toolbar takes a stored one";
    EXPECT_EQ(1, ToolbarWindowsOfThisThread());
    EXPECT_EQ((std::vector<int>{2147483646, 2147483647}), context.Store().ToolbarIds());
    context.store.reset();
    // Reloading the store gives 0 as well, because the stored INT_MAX has no successor.
    EXPECT_EQ(0, NextToolbarId(context.Store())) << "after a restart too";
}

TEST_F(HostWindowTest, AnUnreadableStoreIsNeverWrittenAndTheUserIsToldOnce) {
    const std::string stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"4\"><toolbars>" +
                               StoredToolbar(1, "dockState=\"1\"") + "</toolbars></qlnhost>";
    // Runs once with the file locked while the toolbars start and once with the file cut short by
    // 20 bytes, which breaks its closing tags.
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked at start-up" : "damaged");
        const std::string bytes = locked ? stored : stored.substr(0, stored.size() - 20);
        ASSERT_TRUE(qlntest::WriteFileBytes(context.Store().Path(), bytes));
        context.store.reset();
        host.messages.shown.clear();
        // Share mode 0 stops the store from even reading the file while this handle is open.
        HANDLE lock = locked ? CreateFileW(context.Store().Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr)
                             : INVALID_HANDLE_VALUE;
        ASSERT_EQ(locked, lock != INVALID_HANDLE_VALUE);

        // StartToolbars opens one new toolbar, as it does when there is no store, and shows one
        // message naming the store's path.
        ASSERT_EQ(1, StartToolbars(&context));  // a new toolbar, as without a store
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);  // the lock was only for a moment
        ASSERT_EQ(1u, host.messages.shown.size());
        const std::wstring& message = host.messages.shown[0];
        EXPECT_NE(std::wstring::npos, message.find(context.Store().Path())) << std::string(message.begin(), message.end());
        EXPECT_NE(std::wstring::npos, message.find(L"cannot be saved")) << std::string(message.begin(), message.end());

        // Nothing the new toolbar does reaches the file, and nothing is said again.
        toolbars.At(0)->Save();
        toolbars.At(0)->DockTo(kDockLeft);
        ASSERT_NE(nullptr, CQlnHostWindow::Open(&context, 0));
        toolbars.At(1)->CloseByUser();
        CQlnHostWindow::ExitAll();
        QuitPosted();
        EXPECT_EQ(1u, host.messages.shown.size());
        std::string after;
        ASSERT_TRUE(qlntest::ReadFileBytes(context.Store().Path(), &after));
        EXPECT_EQ(bytes, after);
    }
}

TEST_F(HostWindowTest, AFailedSaveIsToldOnceAndTheNextChangeSavesEverything) {
    std::string stored;
    for (int id = 1; id <= 4; ++id) stored += StoredToolbar(id, "dockState=\"1\"");
    WriteStore(stored);
    ASSERT_EQ(4, CreateToolbars(&context));
    const std::wstring path = context.Store().Path();
    // Another process holds the file without share-write or share-delete: it can be read
    // but not replaced.
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);

    // Adding a toolbar triggers a save. That save fails and shows one "could not be saved" message
    // naming the path.
    CQlnHostWindow* added = CQlnHostWindow::Open(&context, 0);
    ASSERT_NE(nullptr, added);
    ASSERT_EQ(1u, host.messages.shown.size());
    const std::string message(host.messages.shown[0].begin(), host.messages.shown[0].end());
    EXPECT_NE(std::string::npos, message.find("could not be saved")) << message;
    EXPECT_NE(std::wstring::npos, host.messages.shown[0].find(path)) << message;
    // Every further save fails too, and nothing more is said.
    toolbars.At(0)->Save();
    added->DockTo(kDockLeft);
    // At(2) is the toolbar with identifier 3. Its removal only takes effect in the file once a
    // save succeeds.
    toolbars.At(2)->CloseByUser();
    EXPECT_EQ(1u, host.messages.shown.size());
    EXPECT_EQ(4u, ToolbarStore(path).ToolbarIds().size()) << "the old file stays";

    CloseHandle(lock);
    // Once the lock is gone, one Save writes every pending change: toolbar 3 is removed, and the
    // added toolbar is stored docked left.
    toolbars.At(0)->Save();  // the next change writes everything that was not saved
    ToolbarStore restarted(path);
    EXPECT_EQ((std::vector<int>{1, 2, 4, added->Settings().id}), restarted.ToolbarIds());
    ToolbarRecord record;
    ASSERT_TRUE(restarted.ReadToolbar(added->Settings().id, &record));
    EXPECT_EQ(static_cast<UINT>(kDockLeft), record.settings.dockState);
    EXPECT_EQ(1u, host.messages.shown.size());
}

TEST_F(HostWindowTest, HotKeyLivesWithTheWindow) {
    WriteStore(StoredToolbar(1, "dockState=\"1\" showHotkey=\"577\""));  // Ctrl+A
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    // The window registers its hot key under a global atom.
    const ATOM atom = toolbar->HotKeyAtom();
    ASSERT_NE(0, atom);
    wchar_t name[64] = {};
    ASSERT_NE(0u, GlobalGetAtomNameW(atom, name, 64));
    wchar_t expected[64];
    // The atom's name is qlnHostHK_ followed by the window handle in hexadecimal, so each window
    // has its own atom.
    swprintf(expected, 64, L"qlnHostHK_%lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(toolbar->Window())));
    EXPECT_STREQ(expected, name);
    DestroyWindow(toolbar->Window());
    // Destroying the window deletes the atom again.
    EXPECT_EQ(0, GlobalFindAtomW(expected));
}

TEST_F(HostWindowTest, TimersRunOnlyForWhatTheToolbarsNeed) {
    // Two toolbars without auto-hide: no auto-hide timer, one full-screen check for both.
    const int threads = qlntest::ThreadsOfThisProcess();
    WriteStore(StoredToolbar(1, "dockState=\"1\" autohide=\"0\"") + StoredToolbar(2, "dockState=\"2\" autohide=\"0\""));
    CQlnHostWindow* first = CQlnHostWindow::Open(&context, 1);
    CQlnHostWindow* second = CQlnHostWindow::Open(&context, 2);
    ASSERT_TRUE(first && second);
    const int withToolbars = qlntest::ThreadsOfThisProcess();
    EXPECT_GT(withToolbars, threads);
    // KillTimer answers whether the timer was running (and ends it).
    EXPECT_FALSE(KillTimer(first->Window(), kAutoHideTimer));
    EXPECT_FALSE(KillTimer(second->Window(), kAutoHideTimer));

    first->SetAutoHide(true);
    first->SetAutoHide(false);
    EXPECT_FALSE(KillTimer(first->Window(), kAutoHideTimer)) << "auto-hide off stops it";
    first->SetAutoHide(true);
    EXPECT_TRUE(KillTimer(first->Window(), kAutoHideTimer)) << "auto-hide on starts it";
    EXPECT_FALSE(KillTimer(second->Window(), kAutoHideTimer));

    DestroyWindow(first->Window());
    // The first toolbar's destruction leaves the shared check running, because the second toolbar
    // still needs it.
    EXPECT_EQ(withToolbars, qlntest::ThreadsOfThisProcess());
    DestroyWindow(second->Window());
    EXPECT_EQ(withToolbars - 1, qlntest::ThreadsOfThisProcess()) << "the full-screen check ends without toolbars";
}

// A thread that makes a toolbar the way the host's thread does, with its own manager,
// and ends while the toolbar still follows the manager's full-screen watch.
struct ToolbarThread {
    // Shared with the test thread, which reads opened after the worker thread has ended.
    HostContext* context;
    CToolbarsManager* afterwards;  // the manager the context goes back to
    // Set by the worker thread when Open returns a toolbar.
    bool opened = false;
};

unsigned __stdcall MakeToolbarAndEnd(void* parameter) {
    // Builds a manager that lives only in this thread. The context points at it while Open runs,
    // and is then pointed back before the manager is destroyed at the end of the block.
    auto* run = static_cast<ToolbarThread*>(parameter);
    OleInitialize(nullptr);
    {
        CToolbarsManager toolbars;
        run->context->toolbars = &toolbars;
        run->opened = CQlnHostWindow::Open(run->context, 1) != nullptr;
        run->context->toolbars = run->afterwards;
    }
    return 0;  // the toolbar's window goes with the thread
}

// The worker's toolbar still follows the manager's full-screen watch when its thread returns. The
// wait fails after 5 seconds if the thread hangs while ending.
TEST_F(HostWindowTest, AThreadWhoseToolbarFollowsTheWatchStillEnds) {
    WriteStore(StoredToolbar(1, "dockState=\"1\" autohide=\"0\""));
    ToolbarThread run = {&context, &toolbars};
    qln::UniqueKernelHandle thread(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, MakeToolbarAndEnd, &run, 0, nullptr)));
    ASSERT_TRUE(thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), 5000)) << "the thread never ended";
    EXPECT_TRUE(run.opened);
}

TEST_F(HostWindowTest, OnlyTheFirstToolbarAnswersTheBroadcastMessages) {
    WriteStore(StoredToolbar(1, "dockState=\"1\"") + StoredToolbar(2, "dockState=\"2\""));
    ASSERT_EQ(2, CreateToolbars(&context));
    ASSERT_EQ(2u, toolbars.Count());
    HWND first = toolbars.At(0)->Window();
    HWND second = toolbars.At(1)->Window();
    // The second toolbar ignores the new-toolbar broadcast. Sent to the first toolbar, it opens a
    // third one.
    SendMessageW(second, context.newToolbarMessage, 0, 0);
    EXPECT_EQ(2, ToolbarWindowsOfThisThread());
    SendMessageW(first, context.newToolbarMessage, 0, 0);
    EXPECT_EQ(3, ToolbarWindowsOfThisThread());

    // The exit broadcast does the same: the second toolbar ignores it, and the first toolbar
    // closes all three windows and posts WM_QUIT.
    SendMessageW(second, context.exitMessage, 0, 0);
    EXPECT_EQ(3, ToolbarWindowsOfThisThread());
    SendMessageW(first, context.exitMessage, 0, 0);
    EXPECT_EQ(0, ToolbarWindowsOfThisThread());
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(0, context.liveToolbars);
    // Exit keeps every record, including the new toolbar's identifier 50 taken from nextToolbarId.
    EXPECT_EQ((std::vector<int>{1, 2, 50}), context.Store().ToolbarIds());  // exit keeps every toolbar
}

// A "QLNHOST" window of another thread cannot be destroyed from this one.
DWORD WINAPI HoldForeignToolbarWindow(LPVOID events) {
    // events[0] reports that the window exists, and events[1] tells the thread to destroy the
    // window and end.
    HANDLE* handles = static_cast<HANDLE*>(events);
    // This window has the toolbar class but is owned by this thread, so the test thread cannot
    // destroy it.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kToolbarWindowClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    SetEvent(handles[0]);
    while (WaitForSingleObject(handles[1], 0) == WAIT_TIMEOUT) qlntest::PumpMessages(10);
    DestroyWindow(window);
    return 0;
}

// ExitAll must finish although a window of the toolbar class belongs to another thread.
TEST_F(HostWindowTest, ExitEndsEvenWhenAToolbarWindowCannotBeDestroyed) {
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, HoldForeignToolbarWindow, events, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(events[0], 10000));
    ASSERT_NE(nullptr, FindWindowW(kToolbarWindowClass, nullptr));
    // Opens one toolbar of the test thread's own as well.
    ASSERT_NE(nullptr, CQlnHostWindow::Open(&context, 0));

    CQlnHostWindow::ExitAll();  // returns although the other thread's window stays
    // Only the other thread's window stays behind; every window of this thread is gone and the
    // quit is posted.
    EXPECT_EQ(0, ToolbarWindowsOfThisThread());
    EXPECT_TRUE(QuitPosted());
    SetEvent(events[1]);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

// CreateBand's second argument selects portable mode. In portable mode, the band comes from
// qln.dll in the folder given by the third argument, which ends in a backslash; otherwise the band
// comes from the registered class.
TEST(BandCreationTest, PortableModeTakesQlnDllBesideTheProgram) {
    OleInitialize(nullptr);
    ASSERT_TRUE(RegisterStandin());
    qlntest::TempDir portable(L"hostportable");
    // Before the copy there is no qln.dll in the folder, so portable creation returns null.
    EXPECT_EQ(nullptr, CreateBand(kDefaultBandClass, true, portable.Path() + L"\\"));  // no qln.dll yet
    const std::wstring beside = portable.File(L"qln.dll");
    ASSERT_TRUE(CopyFileW(StandinDllPath().c_str(), beside.c_str(), FALSE));
    auto band = CreateBand(kDefaultBandClass, true, portable.Path() + L"\\");
    ASSERT_NE(nullptr, band);
    // kGetModule returns the path of the module the band was loaded from, compared without regard
    // to case.
    EXPECT_EQ(0, _wcsicmp(beside.c_str(), BandText(band.Get(), standin::kGetModule).c_str()));

    band = CreateBand(kDefaultBandClass, false, portable.Path() + L"\\");  // installed: the registered one
    ASSERT_NE(nullptr, band);
    EXPECT_EQ(0, _wcsicmp(StandinDllPath().c_str(), BandText(band.Get(), standin::kGetModule).c_str()));
    band.Reset();
    // A class that is not registered returns null in installed mode.
    const CLSID unknown = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(nullptr, CreateBand(unknown, false, L""));
    OleUninitialize();
}

}  // namespace
