// The toolbar's right-click menu on a real toolbar window with the stand-in launch bar:
// what it shows, what each command does to the toolbar, the store, the process and the
// Run value, and the language it is shown in.
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComQuery.h"
#include "HostApp.h"
#include "HostFakes.h"
#include "HostLanguage.h"
#include "HostProcess.h"
#include "HostTestPaths.h"
#include "HostWindow.h"
#include "KeyInput.h"
#include "StandinControl.h"
#include "ToolbarMenu.h"
#include "ToolbarPropsDlg.h"
#include "ToolbarsManager.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// Device names of the first and second monitor. Toolbars store one of these as their
// monitorDevice, and the tests compare against them after a dock command or a properties change.
const wchar_t kDisplay1[] = L"\\\\.\\DISPLAY1";
const wchar_t kDisplay2[] = L"\\\\.\\DISPLAY2";

// Converts to UTF-8 so that gtest can print failed menu comparisons readably. The first call with
// length -1 returns the size including the terminator, and the string is allocated to that size.
// For example, L"Top" gives 4. After the second call writes the text, pop_back drops that
// terminator.
std::string Narrow(const std::wstring& text) {
    std::string narrow(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.pop_back();
    return narrow;
}

// A menu as one line: "text*#id" (checked), "-" for a separator, "[...]" for a sub-menu.
std::wstring Describe(HMENU menu) {
    // Items are joined with "|". For example, a checked "Top" with id 51 followed by a separator
    // gives "Top*#51|-". A sub-menu is described recursively inside brackets in place of an id.
    std::wstring text;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t label[256] = {};
        MENUITEMINFOW item = {};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        item.dwTypeData = label;
        // One less than the 256-character buffer, which leaves room for the terminator. Longer
        // labels are cut short.
        item.cch = 255;
        // An item whose information cannot be read is left out of the line entirely, separator
        // included.
        if (!GetMenuItemInfoW(menu, i, TRUE, &item)) continue;
        if (!text.empty()) text += L"|";
        if (item.fType & MFT_SEPARATOR) {
            text += L"-";
            continue;
        }
        text += label;
        if (item.fState & MFS_CHECKED) text += L"*";
        text += item.hSubMenu ? L"[" + Describe(item.hSubMenu) + L"]" : L"#" + std::to_wstring(item.wID);
    }
    return text;
}

// Stands in for the pop-up menu: remembers what it was shown and picks a command.
class ScriptedMenu : public IMenuTracker {
public:
    // The command Track returns. Tests pass 0 when they only want to read the menu, so no command
    // is carried out.
    UINT command = 0;
    // Runs after the menu is described and before the command is returned. A test can use it to
    // destroy the owner and check that the command is then dropped.
    std::function<void(HWND owner)> whileOpen;  // runs while the menu is "open"
    std::wstring shown;
    // Counts calls to Track.
    int opened = 0;

    UINT Track(HMENU menu, POINT, HWND owner) override {
        ++opened;
        // Taken before whileOpen runs, so the text describes the menu as the toolbar built it.
        shown = Describe(menu);
        if (whileOpen) whileOpen(owner);
        return command;
    }
};

// Removes a pending WM_QUIT from this thread's queue and reports whether there was one. SetUp and
// TearDown call it to clear leftovers, so each test's check starts empty.
bool QuitPosted() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Collects only windows whose class name matches kToolbarWindowClass. The name is read into a
// 16-character buffer. Returning TRUE keeps the enumeration going over every window.
BOOL CALLBACK CollectToolbarWindow(HWND window, LPARAM list) {
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) && wcscmp(name, kToolbarWindowClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Counts only top-level windows of this thread, which are the toolbars opened in-process by the
// tests.
std::vector<HWND> ToolbarWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectToolbarWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::wstring BandState(IUnknown* band) {
    auto target = qln::QueryAs<IOleCommandTarget>(band, IID_IOleCommandTarget);
    VARIANT out;
    VariantInit(&out);
    if (!target || FAILED(target->Exec(&standin::kTestGroup, standin::kGetState, 0, nullptr, &out)) ||
        V_VT(&out) != VT_BSTR)
        return L"<none>";
    std::wstring text = V_BSTR(&out) ? V_BSTR(&out) : L"";
    // The text was copied into the std::wstring above, so the BSTR can be freed here.
    VariantClear(&out);
    return text;
}

// Owns the "qlnHost" value under the current user's Run key. The destructor deletes the value, so
// a test that sets it leaves nothing behind whether or not the host removed it.
class RunValue {
public:
    RunValue() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    ~RunValue() {
        RegDeleteValueW(m_key, L"qlnHost");
        RegCloseKey(m_key);
    }
    // The size is in bytes: L"qlnHost.exe" has 11 characters plus the terminator, 12 wide
    // characters, which is 24 bytes.
    void Set() { RegSetValueExW(m_key, L"qlnHost", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"qlnHost.exe"), 24); }
    // Only presence is checked; neither the type nor the data is read.
    bool Exists() const { return RegQueryValueExW(m_key, L"qlnHost", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; }

private:
    HKEY m_key = nullptr;
};

class HostMenuTest : public testing::Test {
protected:
    void SetUp() override {
        // COM must be up before RegisterStandin and before any toolbar creates its band.
        OleInitialize(nullptr);
        ASSERT_TRUE(RegisterStandin());
        ASSERT_TRUE(CQlnHostWindow::RegisterWindowClass(GetModuleHandleW(nullptr)));
        // Routes every WM_CONTEXTMENU of these tests to ScriptedMenu instead of a real pop-up. The
        // test for the system menu clears it.
        context.menuTracker = &menu;
        QuitPosted();
    }
    void TearDown() override {
        // Destroys every toolbar a test left open, then pumps so that the destruction messages run
        // before COM goes away.
        for (HWND window : ToolbarWindows()) DestroyWindow(window);
        qlntest::PumpMessages(20);
        // Destroying the last toolbar may post WM_QUIT; it is taken off the queue so the next test
        // does not see it.
        QuitPosted();
        host.context.store.reset();  // its document is a COM object: released before COM ends
        OleUninitialize();
    }

    void WriteStore(const std::string& toolbarsXml) { ASSERT_TRUE(host.WriteStore(toolbarsXml)); }
    // Right click on the toolbar; the scripted menu answers command.
    void Choose(CQlnHostWindow* toolbar, UINT command) {
        menu.command = command;
        // An lParam of (-1, -1) is how WM_CONTEXTMENU signals a keyboard request, with no pointer
        // position. SendMessageW returns only after the menu has been handled, so the command's
        // effects can be checked straight away.
        SendMessageW(toolbar->Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(toolbar->Window()), MAKELPARAM(-1, -1));
    }
    ToolbarSettings Stored(int id) {
        ToolbarRecord record;
        // A failed read is reported with the id, and the default settings of an empty record are
        // returned.
        EXPECT_TRUE(context.Store().ReadToolbar(id, &record)) << id;
        return record.settings;
    }

    FakeHost host;
    HostContext& context = host.context;
    ScriptedMenu menu;
};

// The toolbar's own items, shared by the expected menus. The trailing "|" joins the switches that
// follow, which vary with the settings.
const std::wstring kToolbarCommands =
    L"Close Toolbar#1|New Toolbar#2|Toolbar Properties#3|-|Auto-Hide#4|Show over full screen apps#10|";

TEST_F(HostMenuTest, BandItemsComeFirstAndRunTheBandsVerb) {
    // dockState 1 is the top, so "Top" is checked. Taskbar mode and always-on-top are on, so their
    // items are checked and "To the Edge" is missing.
    WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    // kBandCommandFirst is the band's first item, which the expected menu shows as id 1000.
    Choose(toolbar, kBandCommandFirst);  // the stand-in's "Add Button"
    EXPECT_EQ(Narrow(L"Add Button#1000|Remove Button#1001|-|Dock[Top*#51|Left#53|Right#54|Bottom#52]|" +
                     kToolbarCommands + L"Taskbar Mode*#7|Always On Top*#8|Lock the Toolbar#6|-|Exit#5"),
              Narrow(menu.shown));
    // After one "Add Button" the band reports five buttons. The "Remove Button" below takes it
    // back to four.
    EXPECT_NE(std::wstring::npos, BandState(toolbar->Band()).find(L"buttons=5"));
    // The band asked for a new size; the toolbar laid out again and saved the band's state.
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(1, &record));
    EXPECT_NE(std::wstring::npos, record.bandData.find(L"buttons=5"));

    Choose(toolbar, kBandCommandFirst + 1);
    EXPECT_NE(std::wstring::npos, BandState(toolbar->Band()).find(L"buttons=4"));
}

TEST_F(HostMenuTest, SecondMonitorDockCommandMovesThereAndStoresThatMonitor) {
    // The second monitor lies to the right of the first, from x 1280 to 2560 and down to y 1024.
    host.monitors.Add(kDisplay2, {1280, 0, 2560, 1024});
    WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"0\" AlwaysOnTop=\"1\" left=\"100\" right=\"200\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    // Each monitor has its own four dock ids. Display 1 uses 51 to 54 and Display 2 uses 56 to 59,
    // so DockCommand(1, kDockBottom) is 57.
    Choose(toolbar, DockCommand(1, kDockBottom));  // 57: Bottom of "Display 2"
    // With more than one monitor, "Dock" holds one sub-menu per monitor, and the current monitor
    // and side are checked. Taskbar mode is off, so "To the Edge" appears.
    EXPECT_EQ(Narrow(L"Add Button#1000|Remove Button#1001|-|"
                     L"Dock[Display 1*[Top*#51|Left#53|Right#54|Bottom#52]|Display 2[Top#56|Left#58|Right#59|Bottom#57]]|" +
                     kToolbarCommands + L"Taskbar Mode#7|To the Edge#9|Always On Top*#8|Lock the Toolbar#6|-|Exit#5"),
              Narrow(menu.shown));
    EXPECT_EQ(UINT(kDockBottom), toolbar->Settings().dockState);
    EXPECT_STREQ(kDisplay2, toolbar->Settings().monitorDevice);
    RECT rect;
    GetWindowRect(toolbar->Window(), &rect);
    // Docked at the bottom of the second monitor: the window's bottom is that monitor's bottom,
    // 1024, and the window starts at or right of its left edge, 1280.
    EXPECT_EQ(1024, rect.bottom);
    EXPECT_GE(rect.left, 1280);
    // The dock command writes the new side and monitor to the store at once.
    const ToolbarSettings stored = Stored(1);
    EXPECT_EQ(UINT(kDockBottom), stored.dockState);
    EXPECT_STREQ(kDisplay2, stored.monitorDevice);

    // The next menu checks the second monitor and its bottom side only.
    Choose(toolbar, 0);
    // Display 1 and its Top item lose their check marks; only Display 2 and its Bottom item are
    // checked.
    EXPECT_NE(std::wstring::npos,
              menu.shown.find(L"Dock[Display 1[Top#51|Left#53|Right#54|Bottom#52]|Display 2*[Top#56|Left#58|Right#59|Bottom*#57]]"))
        << Narrow(menu.shown);
}

// The properties dialog as the user leaves it: the chosen settings, then OK or Cancel.
class ChangeProperties : public IPropertiesRunner {
public:
    // Edits the settings the dialog would return. Run shows no window and returns result, as if
    // the user pressed that button.
    std::function<void(ToolbarSettings*)> change;
    INT_PTR result = IDOK;
    INT_PTR Run(CToolbarPropsDlg& dialog, HWND parent) override {
        // Recorded so that a test can check the dialog gets the toolbar as its owner window.
        owner = parent;
        if (change) change(&dialog.settings);
        return result;
    }
    HWND owner = nullptr;
};

TEST_F(HostMenuTest, PropertiesOkChangesTheRunningToolbarAndTheStoreCancelNeither) {
    host.monitors.Add(kDisplay2, {1280, 0, 2560, 1024});
    WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"0\" AlwaysOnTop=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    const ToolbarSettings before = Stored(1);
    ChangeProperties properties;
    context.propertiesRunner = &properties;
    // Ctrl+K, in the packed form the settings keep: the virtual key in the low byte and the
    // modifier flags in the high byte.
    const WORD hotKey = MAKEWORD('K', HOTKEYF_CONTROL);
    properties.change = [&](ToolbarSettings* s) {
        s->dockState = kDockBottom;
        wcscpy(s->monitorDevice, kDisplay2);
        s->timing[0] = 900;
        s->showHotkey = hotKey;
        wcscpy(s->tag.imagePath, L"C:\\tag.png");
    };

    // Cancel first. The same edits are made to the dialog's settings but must reach neither the
    // running toolbar nor the store.
    properties.result = IDCANCEL;
    Choose(toolbar, kCmdProperties);
    EXPECT_EQ(toolbar->Window(), properties.owner);
    EXPECT_EQ(UINT(kDockTop), toolbar->Settings().dockState);
    EXPECT_EQ(before.timing[0], toolbar->Settings().timing[0]);
    const ToolbarSettings afterCancel = Stored(1);
    EXPECT_EQ(before.dockState, afterCancel.dockState);
    EXPECT_EQ(before.timing[0], afterCancel.timing[0]);

    properties.result = IDOK;
    // OK: the toolbar moves to the bottom of the second monitor. The timing, hot key and tag image
    // are applied, and all of them are stored.
    Choose(toolbar, kCmdProperties);
    RECT rect;
    GetWindowRect(toolbar->Window(), &rect);
    EXPECT_EQ(1024, rect.bottom);
    EXPECT_GE(rect.left, 1280);
    EXPECT_STREQ(kDisplay2, toolbar->Settings().monitorDevice);
    EXPECT_EQ(900, toolbar->Settings().timing[0]);
    EXPECT_EQ(hotKey, toolbar->Settings().showHotkey);
    const ToolbarSettings stored = Stored(1);
    EXPECT_EQ(UINT(kDockBottom), stored.dockState);
    EXPECT_STREQ(kDisplay2, stored.monitorDevice);
    EXPECT_EQ(900, stored.timing[0]);
    EXPECT_EQ(hotKey, stored.showHotkey);
    EXPECT_STREQ(L"C:\\tag.png", stored.tag.imagePath);
}

TEST_F(HostMenuTest, AutoHideSwitchedInThePropertiesWorksAsTheMenusAutoHide) {
    ChangeProperties properties;
    bool on = false;
    // The value written to autoHide follows `on`, which the loop sets before each flip. The same
    // lambda therefore switches auto-hide on in one pass and off in the next.
    properties.change = [&](ToolbarSettings* s) { s->autoHide = on ? 1 : 0; };
    const struct {
        const char* way;
        std::function<void(CQlnHostWindow*)> flip;
    } ways[] = {
        {"menu", [&](CQlnHostWindow* toolbar) { Choose(toolbar, kCmdAutoHide); }},
        {"properties", [&](CQlnHostWindow* toolbar) {
             // The test runner is put in place only for this one command, then the host's own
             // runner is restored for the rest of the test.
             context.propertiesRunner = &properties;
             Choose(toolbar, kCmdProperties);
             context.propertiesRunner = &host.properties;
         }},
    };
    for (const auto& way : ways) {
        // Each pass starts from the same stored toolbar: a horizontal bar from x 200 to 600, with
        // auto-hide off.
        WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\" autohide=\"0\" "
                                    "hideDelay=\"100\" showDelay=\"100\" hideStyle=\"262144\" showStyle=\"262144\" "
                                    "showTime=\"50\" hideTime=\"50\" left=\"200\" right=\"600\""));
        CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
        ASSERT_NE(nullptr, toolbar) << way.way;
        const HWND window = toolbar->Window();
        // The pointer is kept well below the toolbar so that, once auto-hide is on, nothing holds
        // it shown.
        SetCursorPos(640, 600);

        on = true;
        way.flip(toolbar);
        EXPECT_EQ(1u, toolbar->Settings().autoHide) << way.way;
        EXPECT_EQ(1u, Stored(1).autoHide) << way.way;
        // Turning auto-hide on gives up the reserved screen space; the reservation recorded for
        // the window becomes an empty rectangle.
        EXPECT_TRUE(IsRectEmpty(&host.appBar.reserved[window].rect)) << way.way << ": the space is given up";
        EXPECT_TRUE(qlntest::PumpUntil([&] { return !IsWindowVisible(window); }, 3000)) << way.way << ": it hides";

        RECT rect;
        GetWindowRect(window, &rect);
        // The pointer on the top edge, at the middle of the hidden toolbar's rectangle, brings it
        // back into view.
        SetCursorPos((rect.left + rect.right) / 2, rect.top);
        ASSERT_TRUE(qlntest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 3000)) << way.way;
        on = false;
        way.flip(toolbar);
        // Switching off is saved at once, whichever way it was done.
        EXPECT_EQ(0u, Stored(1).autoHide) << way.way;
        GetWindowRect(window, &rect);
        // The space reserved again matches the window rectangle exactly.
        EXPECT_TRUE(EqualRect(&rect, &host.appBar.reserved[window].rect)) << way.way << ": the space is reserved";
        // KillTimer answers whether the timer was running: nothing ticks for a toolbar that stays.
        EXPECT_FALSE(KillTimer(window, kAutoHideTimer)) << way.way;
        SetCursorPos(640, 600);
        // With auto-hide off, moving the pointer away and waiting must not hide the toolbar.
        qlntest::PumpMessages(500);
        EXPECT_TRUE(IsWindowVisible(window)) << way.way;
        // The window is destroyed so the next pass opens a fresh toolbar from the rewritten store.
        DestroyWindow(window);
    }
}

TEST_F(HostMenuTest, SwitchesFlipAndAreSavedAsTheirCommandsSay) {
    struct Case {
        UINT command;
        // A pointer to the ToolbarSettings field that the command flips, so one loop can check
        // every switch.
        UINT ToolbarSettings::*field;
        // Whether the command writes the store at once. If false, the store keeps the old value
        // until Save.
        bool savedAtOnce;
    } cases[] = {
        {kCmdAutoHide, &ToolbarSettings::autoHide, true},
        {kCmdOverFullScreen, &ToolbarSettings::onFullScreen, true},
        {kCmdTaskbarMode, &ToolbarSettings::taskbarMode, true},
        {kCmdLock, &ToolbarSettings::locked, true},
        {kCmdAlwaysOnTop, &ToolbarSettings::alwaysOnTop, false},  // written with the next save
        {kCmdToEdge, &ToolbarSettings::forceToEdge, false},
    };
    for (const Case& c : cases) {
        WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\""));
        CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
        ASSERT_NE(nullptr, toolbar) << c.command;
        // The value is read before the command, so one table works for switches that start on and
        // switches that start off.
        const UINT before = toolbar->Settings().*c.field;
        Choose(toolbar, c.command);
        EXPECT_EQ(!before, toolbar->Settings().*c.field != 0) << c.command;
        // For a switch saved at once, the store already holds the new value. Otherwise it still
        // holds the old one until the Save below.
        EXPECT_EQ(c.savedAtOnce ? !before : before, Stored(1).*c.field != 0) << c.command;
        toolbar->Save();
        EXPECT_EQ(!before, Stored(1).*c.field != 0) << c.command;
        DestroyWindow(toolbar->Window());
    }
}

TEST_F(HostMenuTest, SwitchesReachTheWindowAndTheShell) {
    WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    HWND window = toolbar->Window();
    RECT rect;
    GetWindowRect(window, &rect);
    // In taskbar mode the whole window rectangle is reserved from the shell.
    ASSERT_TRUE(EqualRect(&rect, &host.appBar.reserved[window].rect));

    Choose(toolbar, kCmdTaskbarMode);  // off: the space is given up, "To the Edge" appears
    EXPECT_TRUE(IsRectEmpty(&host.appBar.reserved[window].rect));
    Choose(toolbar, 0);
    EXPECT_NE(std::wstring::npos, menu.shown.find(L"Taskbar Mode#7|To the Edge#9|")) << Narrow(menu.shown);
    Choose(toolbar, kCmdTaskbarMode);  // on again: reserved again
    EXPECT_TRUE(EqualRect(&rect, &host.appBar.reserved[window].rect));

    Choose(toolbar, kCmdAlwaysOnTop);
    // Always-on-top was stored as on, so the first command clears WS_EX_TOPMOST and the second
    // sets it again.
    EXPECT_EQ(0, GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    Choose(toolbar, kCmdAlwaysOnTop);
    EXPECT_NE(0, GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Properties taken as they stand: nothing moves, and the hot key, let go while the
    // dialog runs, is registered again afterwards.
    WriteStore(StoredToolbar(2, "dockState=\"2\" showHotkey=\"577\""));
    CQlnHostWindow* withKey = CQlnHostWindow::Open(&context, 2);
    ASSERT_NE(nullptr, withKey);
    Choose(withKey, kCmdProperties);
    // A nonzero atom shows that the hot key is registered once the dialog has returned.
    EXPECT_NE(0, withKey->HotKeyAtom());
    // dockState 2 is stored and is still kDockBottom after the dialog, so nothing moved.
    EXPECT_EQ(UINT(kDockBottom), withKey->Settings().dockState);
}

TEST_F(HostMenuTest, NewToolbarOpensOneMore) {
    WriteStore(StoredToolbar(1, "dockState=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    Choose(toolbar, kCmdNewToolbar);
    // The new toolbar is opened in this process, next to the first.
    EXPECT_EQ(2u, ToolbarWindows().size());
    // It is stored at once, with id 50.
    EXPECT_EQ((std::vector<int>{1, 50}), context.Store().ToolbarIds());
}

TEST_F(HostMenuTest, CloseToolbarForgetsItExitKeepsEverything) {
    RunValue run;
    run.Set();
    WriteStore(StoredToolbar(1, "dockState=\"1\"") + StoredToolbar(2, "dockState=\"2\"") + StoredToolbar(3, "dockState=\"3\""));
    // CreateToolbars opens one toolbar for each stored record and returns the count.
    ASSERT_EQ(3, CreateToolbars(&context));

    // Close on one of several: that toolbar goes from the store; the host runs on.
    Choose(host.toolbars.At(1), kCmdClose);
    EXPECT_EQ(2u, ToolbarWindows().size());
    EXPECT_EQ((std::vector<int>{1, 3}), context.Store().ToolbarIds());
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(run.Exists());

    // Exit from a toolbar that is not the first: every toolbar goes, the host ends, and
    // the store and the Run value stay as they were.
    Choose(host.toolbars.At(1), kCmdExit);
    EXPECT_TRUE(ToolbarWindows().empty());
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(0, context.liveToolbars);
    EXPECT_EQ((std::vector<int>{1, 3}), context.Store().ToolbarIds());
    EXPECT_TRUE(run.Exists());

    // Close on the last toolbar: the host ends and no longer starts with Windows.
    ASSERT_EQ(2, CreateToolbars(&context));
    Choose(host.toolbars.At(0), kCmdClose);
    EXPECT_FALSE(QuitPosted());
    // Closing the only toolbar left empties the store, posts WM_QUIT and deletes the Run value.
    Choose(host.toolbars.At(0), kCmdClose);
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(context.Store().ToolbarIds().empty());
    EXPECT_FALSE(run.Exists());
}

TEST_F(HostMenuTest, WindowDestroyedWhileTheMenuRunsTakesNoCommand) {
    WriteStore(StoredToolbar(1, "dockState=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    // As when "QLNHOST_EXIT" arrives while the menu is open.
    menu.whileOpen = [](HWND owner) { DestroyWindow(owner); };
    Choose(toolbar, kCmdAutoHide);
    EXPECT_TRUE(ToolbarWindows().empty());
    // The toolbar was saved as it stood when destroyed, and the auto-hide command that arrived
    // later was not applied.
    EXPECT_EQ(0u, Stored(1).autoHide);  // saved as it was, the command not carried out
}

// The language --------------------------------------------------------------------------

class LanguageFolder {
public:
    // langs\ beside the stand-in launch bar, which the server key names.
    LanguageFolder() {
        // The langs folder sits beside the DLL that RegisterStandin registers, so it must run
        // first.
        std::wstring dll = StandinDllPath();
        m_langs = dll.substr(0, dll.find_last_of(L'\\')) + L"\\langs";
        // Created if missing. Only the per-language folders below it are removed afterwards.
        CreateDirectoryW(m_langs.c_str(), nullptr);
    }
    ~LanguageFolder() {
        for (const std::wstring& folder : m_made) qlntest::RemoveTree(folder);
    }
    // Writes a language file holding only XUI_STR_CLOSE, the text of "Close Toolbar" (id 1). Every
    // other item falls back to its English text.
    bool Write(unsigned lcid, const std::string& closeText) {
        return WriteFile(lcid, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n"
                               "  <string id=\"XUI_STR_CLOSE\" loc=\"" + closeText + "\"/>\n</strings>\n");
    }
    bool WriteFile(unsigned lcid, const std::string& contents) {
        // Each language gets its own folder named by its decimal LCID, which holds qlnhost.xml.
        const std::wstring folder = m_langs + L"\\" + std::to_wstring(lcid);
        CreateDirectoryW(folder.c_str(), nullptr);
        // Remembered so the destructor removes it. A folder written twice is listed twice.
        m_made.push_back(folder);
        return qlntest::WriteFileBytes(folder + L"\\qlnhost.xml", contents);
    }

private:
    std::wstring m_langs;
    std::vector<std::wstring> m_made;
};

TEST_F(HostMenuTest, MenuSpeaksTheLaunchBarsLanguageAndFollowsItsChanges) {
    LanguageFolder langs;
    // The literal is split after \x9F because "\x9Fen" would read the "e" as another hex digit.
    // The bytes are the UTF-8 form of the ß.
    ASSERT_TRUE(langs.Write(1031, "Symbolleiste schlie\xC3\x9F" "en"));
    ASSERT_TRUE(langs.Write(1036, "Fermer la barre d'outils"));
    // The profile's options set LCID 1031, so the menu is built with the language from folder
    // 1031.
    ASSERT_TRUE(qlntest::WriteFileBytes(context.profileFolder + kOptionsFileName,
                                        "<?xml version=\"1.0\"?><quillon><qln LCID=\"1031\"/></quillon>"));
    WriteStore(StoredToolbar(1, "dockState=\"1\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);

    Choose(toolbar, 0);
    EXPECT_NE(std::wstring::npos, menu.shown.find(L"|Symbolleiste schlie\u00DFen#1|New Toolbar#2|")) << Narrow(menu.shown);

    const UINT changed = RegisterWindowMessageW(kLanguageChangedMessage);
    // The registered message carries the new LCID in wParam. The toolbar changes language when it
    // handles it, which the pump lets happen.
    PostMessageW(HWND_BROADCAST, changed, 1036, 0);
    qlntest::PumpMessages(100);
    Choose(toolbar, 0);
    EXPECT_NE(std::wstring::npos, menu.shown.find(L"|Fermer la barre d'outils#1|")) << Narrow(menu.shown);

    PostMessageW(HWND_BROADCAST, changed, 2052, 0);  // no such language file: English
    qlntest::PumpMessages(100);
    Choose(toolbar, 0);
    EXPECT_NE(std::wstring::npos, menu.shown.find(L"|Close Toolbar#1|")) << Narrow(menu.shown);
}

// The system's menu -------------------------------------------------------------------------

struct OpenMenuCapture {
    std::wstring screenshot;
    int items = -1;
};
OpenMenuCapture g_capture;

// Runs on a timer while the pop-up menu's modal loop is open. "#32768" is the system class of
// pop-up menu windows. Until that window is visible, the callback returns and waits for the next
// tick.
void CALLBACK CaptureOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    // Stopped first so that later ticks do not capture again while the menu is closing.
    KillTimer(nullptr, timer);
    // MN_GETHMENU gives the menu the pop-up window shows; -1 is recorded if there is none.
    HMENU shown = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    g_capture.items = shown ? GetMenuItemCount(shown) : -1;
    g_capture.screenshot = qlntest::SaveScreenshot(nullptr, L"host-context-menu");
    // Closes the menu without choosing anything, so the toolbar's WM_CONTEXTMENU returns without a
    // command.
    EndMenu();
}

TEST_F(HostMenuTest, SystemMenuOpensAtThePointer) {
    // With no tracker, the toolbar opens the real system pop-up menu.
    context.menuTracker = nullptr;
    host.monitors.Add(kDisplay2, {1280, 0, 2560, 1024});
    WriteStore(StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\" left=\"200\" right=\"300\""));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    qlntest::PumpMessages(200);
    // The pointer is placed over the toolbar, which is stored from x 200 to 300 at the top, so the
    // menu opens there.
    SetCursorPos(260, 20);
    // A thread timer with no window. Its callback runs inside the menu's modal loop, which
    // SendMessageW below blocks on until EndMenu.
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, CaptureOpenMenu);
    SendMessageW(toolbar->Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(toolbar->Window()), MAKELPARAM(-1, -1));
    KillTimer(nullptr, timer);
    // Taskbar mode is on, so "To the Edge" is absent from the twelve toolbar items.
    EXPECT_EQ(15, g_capture.items);  // the band's two items and separator, and the toolbar's twelve
    EXPECT_FALSE(g_capture.screenshot.empty());
    EXPECT_EQ(1u, ToolbarWindows().size());  // dismissed: nothing happened
}

// The program itself: its language from the profile's options, its menu, and "Exit" ------

// The open pop-up menu of a process, or null.
HWND OpenMenuOf(DWORD processId) { return ShownWindowOf(processId, L"#32768"); }

// A portable host beside the stand-in launch bar, set to German, with toolbar 1 stored at the top.
bool MakeGermanPortableHost(const qlntest::TempDir& folder, const std::string& toolbarAttributes) {
    // Builds the folder step by step: the host, the DLL copied as qln.dll, an empty "portable"
    // file, and the profile holding options.xml and standalone.xml. The && chain stops at the
    // first step that fails. toolbarAttributes is appended right after AlwaysOnTop, so it must be
    // empty or begin with a space.
    return CopyFileW(HostExePath().c_str(), folder.File(L"qlnHost.exe").c_str(), FALSE) &&
           CopyFileW(StandinDllPath().c_str(), folder.File(L"qln.dll").c_str(), FALSE) &&
           qlntest::WriteFileBytes(folder.File(L"portable"), "") &&
           CreateDirectoryW(folder.File(L"profile").c_str(), nullptr) &&
           qlntest::WriteFileBytes(folder.File(L"profile\\options.xml"),
                                   "<?xml version=\"1.0\"?><quillon><qln LCID=\"1031\"/></quillon>") &&
           qlntest::WriteFileBytes(folder.File(L"profile\\standalone.xml"),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"2\"><toolbars>" +
                                       StoredToolbar(1, "dockState=\"1\" taskbarmode=\"1\" AlwaysOnTop=\"1\"" + toolbarAttributes) +
                                       "</toolbars></qlnhost>");
}

TEST(HostMenuProcessTest, TranslatedMenuOfTheRunningHostAndItsExit) {
    OleInitialize(nullptr);
    ASSERT_TRUE(RegisterStandin());  // the server key names the folder of the languages
    LanguageFolder langs;
    ASSERT_TRUE(langs.Write(1031, "Symbolleiste schlie\xC3\x9F" "en"));
    qlntest::TempDir folder(L"hostmenurun");
    ASSERT_TRUE(MakeGermanPortableHost(folder, " left=\"200\""));
    RunValue run;
    run.Set();

    // The host runs as a separate process; its windows are found by process id.
    HostProcess host(folder.File(L"qlnHost.exe"));
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(host.Id()) == 1; }, 20000));
    HWND toolbar = ToolbarWindowsOf(host.Id()).front();
    qlntest::PumpMessages(300);
    RECT rect;
    GetWindowRect(toolbar, &rect);
    // The pointer is placed just inside the toolbar's top-left corner before the keyboard-style
    // WM_CONTEXTMENU is posted across processes.
    SetCursorPos(rect.left + 4, rect.top + 4);
    PostMessageW(toolbar, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(toolbar), MAKELPARAM(-1, -1));
    HWND popup = nullptr;
    // The pop-up belongs to the host process, so it is polled for rather than waited on.
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (popup = OpenMenuOf(host.Id())) != nullptr; }, 10000));
    qlntest::PumpMessages(300);
    qlntest::SaveScreenshot(nullptr, L"host-context-menu-1031");

    // "Exit" is the last item: up from the top wraps to it.
    PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(host.WaitExit(20000, &exitCode));
    // Exit ends the process with code 0 and leaves the stored toolbar and the Run value in place.
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ((std::vector<int>{1}), ToolbarStore(folder.File(L"profile\\standalone.xml")).ToolbarIds());
    EXPECT_TRUE(run.Exists());
    OleUninitialize();
}

TEST(HostMenuProcessTest, ARightClickAnywhereOutsideTheBandOpensTheMenu) {
    qlntest::TempDir folder(L"hostrclick");
    ASSERT_TRUE(MakePortableHost(folder));
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"profile").c_str(), nullptr));
    ASSERT_TRUE(qlntest::WriteFileBytes(
        folder.File(L"profile\\standalone.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"3\"><toolbars>" +
            StoredToolbar(1, "dockState=\"2\" taskbarmode=\"1\" AlwaysOnTop=\"1\" alpha=\"255\" themeType=\"2\" "
                             "left=\"200\" right=\"700\"") +
            StoredToolbar(2, "dockState=\"4\" taskbarmode=\"1\" AlwaysOnTop=\"1\" alpha=\"255\" themeType=\"2\" "
                             "top=\"200\" bottom=\"700\"") +
            "</toolbars></qlnhost>"));
    HostProcess host(folder.File(L"qlnHost.exe"));
    ASSERT_TRUE(host.Started());
    // Two toolbars: one docked at dockState 2 running from x 200 to 700, and one at dockState 4
    // running from y 200 to 700.
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(host.Id()) == 2; }, 20000));
    qlntest::PumpMessages(300);

    // On each toolbar: its sizing edge, its gripper and the last pixel before the band,
    // all outside the band window.
    std::vector<POINT> points;
    for (HWND toolbar : ToolbarWindowsOf(host.Id())) {
        RECT rect, band;
        GetWindowRect(toolbar, &rect);
        // The band is the toolbar's first child window; the points below lie to its left.
        HWND bandWindow = GetWindow(toolbar, GW_CHILD);
        ASSERT_NE(nullptr, bandWindow);
        GetWindowRect(bandWindow, &band);
        const LONG y = (band.top + band.bottom) / 2;
        // More than 3 pixels are needed for the three points to differ. With a 4-pixel gap from
        // rect.left 0, they are x 1, 2 and 3; with 3 pixels, the first two would both be 1.
        ASSERT_GT(band.left - rect.left, 3);
        for (LONG x : {rect.left + 1, (rect.left + band.left) / 2, band.left - 1}) points.push_back({x, y});
    }
    for (const POINT& at : points) {
        // The flag argument of ClickAt is passed as true; the menu that opens in the host is then
        // waited for.
        ClickAt(at, true);
        HWND popup = nullptr;
        EXPECT_TRUE(qlntest::PumpUntil([&] { return (popup = OpenMenuOf(host.Id())) != nullptr; }, 5000))
            << "no menu at " << at.x << "," << at.y;
        if (!popup) continue;
        // points[1] is the gripper point of the first toolbar, the only one captured to a
        // screenshot.
        if (at.x == points[1].x && at.y == points[1].y) qlntest::SaveScreenshot(nullptr, L"host-menu-from-gripper");
        // Escape closes the menu without running a command.
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(qlntest::PumpUntil([&] { return OpenMenuOf(host.Id()) == nullptr; }, 5000));
    }
    EXPECT_EQ(2, ToolbarsOf(host.Id())) << "closing the menus ran no command";

    // The host ends when it receives this registered broadcast message.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(host.WaitExit(20000, &exitCode));
}

TEST(HostMenuProcessTest, PropertiesFromTheRunningHostsMenuSpeakItsLanguageAndMoveItsToolbarOnOkOnly) {
    OleInitialize(nullptr);
    ASSERT_TRUE(RegisterStandin());
    LanguageFolder langs;
    std::string german;
    // The real German language file from the test language folder, copied into folder 1031, so the
    // dialog text comes from it.
    ASSERT_TRUE(qlntest::ReadFileBytes(qlntest::FromUnixPath(QLN_HOST_TEST_LANG_DIR "/qlnhost-1031.xml"), &german));
    ASSERT_TRUE(langs.WriteFile(1031, german));
    qlntest::TempDir folder(L"hostprops");
    ASSERT_TRUE(MakeGermanPortableHost(folder, ""));

    HostProcess host(folder.File(L"qlnHost.exe"));
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(host.Id()) == 1; }, 20000));
    HWND toolbar = ToolbarWindowsOf(host.Id()).front();
    qlntest::PumpMessages(300);
    // The primary screen's height, which is where a toolbar docked at the bottom must end.
    const int screenBottom = GetSystemMetrics(SM_CYSCREEN);
    // Bottom chosen in the dialog the menu opens, then the dialog ended with `button`.
    auto chooseBottom = [&](int button) {
        PostMessageW(toolbar, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(toolbar), MAKELPARAM(-1, -1));
        HWND popup = nullptr;
        ASSERT_TRUE(qlntest::PumpUntil([&] { return (popup = OpenMenuOf(host.Id())) != nullptr; }, 10000));
        // Two band items, "Dock", "Close Toolbar", "New Toolbar", then "Toolbar Properties".
        for (int i = 0; i < 6; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
        HWND dialog = nullptr;
        ASSERT_TRUE(qlntest::PumpUntil([&] { return (dialog = DialogOf(host.Id())) != nullptr; }, 10000));
        qlntest::PumpMessages(300);
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        EXPECT_STREQ(L"Eigenschaften der Quillon-Symbolleiste", caption);
        RECT shown, bar, overlap;
        GetWindowRect(dialog, &shown);
        GetWindowRect(toolbar, &bar);
        // The dialog's rectangle must not intersect the toolbar's.
        EXPECT_FALSE(IntersectRect(&overlap, &shown, &bar)) << "the dialog covers the toolbar it edits";
        if (button == IDOK) qlntest::SaveScreenshot(nullptr, L"host-properties-from-menu-1031");
        // The dock side combo box, found by its settings name. Index 1 is chosen and is expected
        // to give the bottom.
        HWND side = PropertiesControl(dialog, folder.File(L"qlnHost.exe"), L"dockState");
        ASSERT_NE(nullptr, side);
        SendMessageW(side, CB_SETCURSEL, 1, 0);
        // Posting the button's id as WM_COMMAND ends the dialog as a click would, with IDOK or
        // IDCANCEL.
        PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
        ASSERT_TRUE(qlntest::PumpUntil([&] { return !IsWindow(dialog); }, 10000));
        qlntest::PumpMessages(300);
    };
    const std::wstring storePath = folder.File(L"profile\\standalone.xml");
    ToolbarRecord record;
    RECT rect;

    chooseBottom(IDCANCEL);
    GetWindowRect(toolbar, &rect);
    // After Cancel the toolbar still sits at the top of the screen, and the store still says top.
    EXPECT_EQ(0, rect.top);
    ASSERT_TRUE(ToolbarStore(storePath).ReadToolbar(1, &record));
    EXPECT_EQ(UINT(kDockTop), record.settings.dockState);

    chooseBottom(IDOK);
    GetWindowRect(toolbar, &rect);
    EXPECT_EQ(screenBottom, rect.bottom);

    // The store is read only after the host has exited, and by then it holds the bottom side
    // chosen with OK.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(host.WaitExit(20000, &exitCode));
    ASSERT_TRUE(ToolbarStore(storePath).ReadToolbar(1, &record));
    EXPECT_EQ(UINT(kDockBottom), record.settings.dockState);
    OleUninitialize();
}

}  // namespace
