// The host's engine, language and menu without a toolbar window: the menu's contents over
// monitors, taskbar mode and side; command identifiers taken apart; the language file's
// path, the server key and "options.xml"; the named images as drawn.
#include <windows.h>
#include <objbase.h>
#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostEngine.h"
#include "HostLanguage.h"
#include "ToolbarMenu.h"
#include "ToolbarSettings.h"
#include "XUIEngine.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

// Brackets a test's lifetime with COM initialisation; the tests that parse an XML file create one
// before anything is read.
class ComScope {
public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
};

// The menu as one line per item: "text*" for a checked item, "-" for a separator,
// "[...]" around a sub-menu's items; command numbers in "#".
std::wstring Describe(const std::vector<MenuEntry>& entries) {
    // Builds the text recursively: a sub-menu's children are described by the same function and
    // wrapped in brackets, so nesting shows up as nested brackets.
    std::wstring text;
    for (const MenuEntry& entry : entries) {
        // The bar only separates items, so the text has no leading or trailing bar, e.g.
        // "Top*#51|Left#53".
        if (!text.empty()) text += L"|";
        if (entry.kind == MenuEntry::kSeparator) {
            text += L"-";
            continue;
        }
        text += entry.text;
        // The star comes before the brackets or the command number, giving "Display 2*[...]" for a
        // checked sub-menu and "Bottom*#57" for a checked item.
        if (entry.checked) text += L"*";
        // A sub-menu item carries no command of its own, so only its children print numbers.
        if (entry.kind == MenuEntry::kSubmenu)
            text += L"[" + Describe(entry.children) + L"]";
        else
            text += L"#" + std::to_wstring(entry.command);
    }
    return text;
}

// Every expected text in these tests is plain ASCII, so casting each character loses nothing, and
// the strings compare and print as narrow text in failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The fixed part after the Dock item in every menu: commands 1 to 3, then a separator. The
// trailing bar lets each case append the rest of its items.
const wchar_t kTail[] = L"Close Toolbar#1|New Toolbar#2|Toolbar Properties#3|-|";

// One monitor puts the four sides directly under Dock. Two monitors put a sub-menu per display
// under it, with the sides on commands 51 to 54 and 56 to 59, and check the current display. "To
// the Edge" appears only when taskbar mode is off. The state's other fields keep their defaults,
// and under those the expected menus show Always On Top checked.
TEST(ToolbarMenuTest, ContentsFollowMonitorsTaskbarModeAndSide) {
    CXUIEngine strings(GetModuleHandleW(nullptr));
    struct Case {
        size_t monitors;
        size_t current;
        UINT side;
        bool taskbarMode;
        std::wstring expected;
    } cases[] = {
        {1, 0, kDockTop, true,
         L"Dock[Top*#51|Left#53|Right#54|Bottom#52]|" + std::wstring(kTail) +
             L"Auto-Hide#4|Show over full screen apps#10|Taskbar Mode*#7|Always On Top*#8|Lock the Toolbar#6|-|Exit#5"},
        {1, 0, kDockRight, false,
         L"Dock[Top#51|Left#53|Right*#54|Bottom#52]|" + std::wstring(kTail) +
             L"Auto-Hide#4|Show over full screen apps#10|Taskbar Mode#7|To the Edge#9|Always On Top*#8|"
             L"Lock the Toolbar#6|-|Exit#5"},
        {2, 1, kDockBottom, true,
         L"Dock[Display 1[Top#51|Left#53|Right#54|Bottom#52]|Display 2*[Top#56|Left#58|Right#59|Bottom*#57]]|" +
             std::wstring(kTail) +
             L"Auto-Hide#4|Show over full screen apps#10|Taskbar Mode*#7|Always On Top*#8|Lock the Toolbar#6|-|Exit#5"},
        {2, 0, kDockLeft, false,
         L"Dock[Display 1*[Top#51|Left*#53|Right#54|Bottom#52]|Display 2[Top#56|Left#58|Right#59|Bottom#57]]|" +
             std::wstring(kTail) +
             L"Auto-Hide#4|Show over full screen apps#10|Taskbar Mode#7|To the Edge#9|Always On Top*#8|"
             L"Lock the Toolbar#6|-|Exit#5"},
    };
    // The streamed values name the failing case, since every case compares against the same kind
    // of long string.
    for (const Case& c : cases) {
        ToolbarMenuState state;
        state.monitorCount = c.monitors;
        state.currentMonitor = c.current;
        state.dockState = c.side;
        state.taskbarMode = c.taskbarMode;
        EXPECT_EQ(Narrow(c.expected), Narrow(Describe(ToolbarMenuEntries(state, strings))))
            << c.monitors << " monitors, side " << c.side << ", taskbar mode " << c.taskbarMode;
    }
}

// Each switch in the state must check exactly its own item. A floating dock state checks no side,
// and with taskbar mode off "To the Edge" is listed and checked.
TEST(ToolbarMenuTest, SwitchesAreCheckedFromTheToolbar) {
    CXUIEngine strings(GetModuleHandleW(nullptr));
    ToolbarMenuState state;
    state.autoHide = true;
    state.onFullScreen = true;
    state.taskbarMode = false;
    state.forceToEdge = true;
    state.alwaysOnTop = false;
    state.locked = true;
    state.dockState = kFloating;  // no side checked
    const std::wstring menu = Describe(ToolbarMenuEntries(state, strings));
    EXPECT_NE(std::wstring::npos,
              menu.find(L"Dock[Top#51|Left#53|Right#54|Bottom#52]|Close Toolbar#1|New Toolbar#2|Toolbar Properties#3|-|"
                        L"Auto-Hide*#4|Show over full screen apps*#10|Taskbar Mode#7|To the Edge*#9|"
                        L"Always On Top#8|Lock the Toolbar*#6|-|Exit#5"))
        << Narrow(menu);
}

// The table replaces three menu texts. The fourth entry carries an attr and is counted as loaded,
// yet the menu keeps its built-in "Close Toolbar", so menu lookups use only entries without attr.
TEST(ToolbarMenuTest, TextsComeFromTheStringTable) {
    ComScope com;
    qlntest::TempDir dir(L"hostmenu");
    const std::wstring file = dir.File(L"de.xml");
    ASSERT_TRUE(qlntest::WriteFileBytes(file,
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><strings>"
                                        "<string id=\"XUI_STR_DOCKETO\" loc=\"Andocken\"/>"
                                        "<string id=\"XUI_STR_DISPLAY\" loc=\"Bildschirm\"/>"
                                        "<string id=\"XUI_STR_EXIT\" loc=\"Beenden\"/>"
                                        "<string id=\"XUI_STR_CLOSE\" attr=\"caption\" loc=\"not for the menu\"/>"
                                        "</strings>"));
    CXUIEngine strings(GetModuleHandleW(nullptr));
    // The returned count includes the attr entry: all four string elements are read.
    ASSERT_EQ(4, strings.LoadStrings(file.c_str()));
    ToolbarMenuState state;
    state.monitorCount = 2;
    const std::vector<MenuEntry> menu = ToolbarMenuEntries(state, strings);
    EXPECT_EQ(L"Andocken", menu.front().text);
    // The display label is the translated prefix plus the 1-based monitor number, so the second
    // child reads "Bildschirm 2".
    EXPECT_EQ(L"Bildschirm 2", menu.front().children[1].text);
    EXPECT_EQ(L"Close Toolbar", menu[1].text);  // only an entry without attr translates the menu
    EXPECT_EQ(L"Beenden", menu.back().text);
}

// The label is prefix, space and number. A 1000-character prefix is cut so the result is exactly
// kMonitorLabelChars long, and a null prefix leaves only " 3".
TEST(ToolbarMenuTest, MonitorLabelIsBounded) {
    EXPECT_EQ(L"Display 12", MonitorLabel(L"Display", 12));
    const std::wstring label = MonitorLabel(std::wstring(1000, L'x').c_str(), 3);
    EXPECT_EQ(kMonitorLabelChars, label.size());
    EXPECT_EQ(L" 3", MonitorLabel(nullptr, 3));
}

// The table pins down the number ranges. Zero means the menu was dismissed. Toolbar commands run
// from 1 to 10, and 11 is nothing. Each monitor takes a block of five starting at 50, whose first
// number is unused (50, 55, 60 decode to nothing), and a block past the monitor count is rejected.
// Band verbs cover 1000 to 2000, with verb equal to the command minus 1000.
TEST(ToolbarMenuTest, CommandsAreTakenApart) {
    struct Case {
        UINT command;
        size_t monitors;
        MenuCommand::Kind kind;
        UINT value;  // toolbar command, side or band verb
        size_t monitor;
    } cases[] = {
        {0, 1, MenuCommand::kNone, 0, 0},          // menu dismissed
        {1, 1, MenuCommand::kToolbar, kCmdClose, 0},
        {10, 1, MenuCommand::kToolbar, kCmdOverFullScreen, 0},
        {11, 1, MenuCommand::kNone, 0, 0},
        {51, 1, MenuCommand::kDock, kDockTop, 0},
        {52, 1, MenuCommand::kDock, kDockBottom, 0},
        {54, 1, MenuCommand::kDock, kDockRight, 0},
        {50, 1, MenuCommand::kNone, 0, 0},          // side 0 is no menu item
        {56, 1, MenuCommand::kNone, 0, 0},          // a monitor that is not there
        {57, 2, MenuCommand::kDock, kDockBottom, 1},
        {55, 2, MenuCommand::kNone, 0, 0},
        {60, 2, MenuCommand::kNone, 0, 0},          // index 2 of 2
        {1000, 1, MenuCommand::kBand, 0, 0},
        {1001, 1, MenuCommand::kBand, 1, 0},
        {2000, 1, MenuCommand::kBand, 1000, 0},
        {2001, 1, MenuCommand::kNone, 0, 0},
    };
    for (const Case& c : cases) {
        const MenuCommand decoded = DecodeMenuCommand(c.command, c.monitors);
        EXPECT_EQ(c.kind, decoded.kind) << c.command;
        // Compares only the field that belongs to the decoded kind. For kNone the expected value
        // is 0, so those cases check just the kind and the monitor index.
        const UINT value = c.kind == MenuCommand::kToolbar ? decoded.toolbarCommand
                           : c.kind == MenuCommand::kBand  ? decoded.bandVerb
                           : c.kind == MenuCommand::kDock  ? decoded.side
                                                           : 0;
        EXPECT_EQ(c.value, value) << c.command;
        EXPECT_EQ(c.monitor, decoded.monitorIndex) << c.command;
    }
    // DockCommand is the inverse of the decoding: monitor 1, bottom side, gives 57, the same
    // number decoded to that pair above.
    EXPECT_EQ(57u, DockCommand(1, kDockBottom));
}

// The handle is matched first. With a null handle the device name decides, and "display2" matches
// "DISPLAY2", so the comparison ignores case. With neither matching, the first monitor's index 0
// comes back.
TEST(ToolbarMenuTest, MonitorOfTheToolbarByHandleThenName) {
    std::vector<MonitorRecord> monitors(3);
    const wchar_t* names[] = {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY3"};
    for (size_t i = 0; i < monitors.size(); ++i) {
        wcscpy(monitors[i].info.szDevice, names[i]);
        monitors[i].handle = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x100 + i));
    }
    // A copy of the third record keeps its handle 0x102, so it is found by handle alone.
    MonitorRecord current = monitors[2];
    EXPECT_EQ(2u, MonitorIndexOf(monitors, current));
    current.handle = nullptr;
    wcscpy(current.info.szDevice, L"\\\\.\\display2");
    EXPECT_EQ(1u, MonitorIndexOf(monitors, current));
    wcscpy(current.info.szDevice, L"\\\\.\\DISPLAY9");
    EXPECT_EQ(0u, MonitorIndexOf(monitors, current));
}

// Turns the entry tree into a real popup menu and reads it back through the Windows menu calls.
TEST(ToolbarMenuTest, EntriesBecomeAMenuWithSubmenus) {
    CXUIEngine strings(GetModuleHandleW(nullptr));
    ToolbarMenuState state;
    state.monitorCount = 2;
    state.currentMonitor = 1;
    state.dockState = kDockBottom;
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(AppendMenuEntries(menu, ToolbarMenuEntries(state, strings)));
    // Twelve is the top-level count of the taskbar-mode menus above, which leave out "To the
    // Edge".
    EXPECT_EQ(12, GetMenuItemCount(menu));
    HMENU dock = GetSubMenu(menu, 0);
    ASSERT_TRUE(dock);
    EXPECT_EQ(2, GetMenuItemCount(dock));
    // Position 1 of the Dock sub-menu is Display 2, the current monitor, so it carries the check.
    EXPECT_EQ(MF_CHECKED, GetMenuState(dock, 1, MF_BYPOSITION) & MF_CHECKED);
    // Lookup by command also searches sub-menus, so 57 is found inside Display 2's items.
    EXPECT_EQ(MF_CHECKED, GetMenuState(menu, 57, MF_BYCOMMAND) & MF_CHECKED);
    // Command 52 is the bottom side of Display 1, which is not the current monitor.
    EXPECT_EQ(0u, GetMenuState(menu, 52, MF_BYCOMMAND) & MF_CHECKED);  // bottom of the other monitor
    wchar_t text[64] = {};
    GetMenuStringW(dock, 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"Display 2", text);
    // Position 4 is the separator that follows Toolbar Properties.
    EXPECT_EQ(MF_SEPARATOR, GetMenuState(menu, 4, MF_BYPOSITION) & MF_SEPARATOR);
    // Destroying the popup also destroys the sub-menus attached to it.
    DestroyMenu(menu);
}

// Language ------------------------------------------------------------------------------

TEST(HostLanguageTest, LanguageFileBesideTheServer) {
    // The expected file is the server's folder, then langs, the language number in decimal and the
    // file name. A forward-slash folder is kept as written. 0 and the largest unsigned number
    // print in full. A bare name, a relative or drive-relative path, an unexpanded variable, an
    // empty path, and a file name that is empty or climbs out of the folder all load nothing.
    struct Case {
        const wchar_t* server;
        unsigned lcid;
        const wchar_t* file;
        const wchar_t* expected;  // null: nothing is loaded
    } cases[] = {
        {L"C:\\Program Files\\Quillon\\qln.dll", 1031, L"qlnhost.xml", L"C:\\Program Files\\Quillon\\langs\\1031\\qlnhost.xml"},
        {L"C:\\qln.dll", 0, L"qlnhost.xml", L"C:\\langs\\0\\qlnhost.xml"},
        {L"\\\\server\\share\\qln.dll", 4294967295u, L"qlnupd.xml", L"\\\\server\\share\\langs\\4294967295\\qlnupd.xml"},
        {L"D:/Quillon/qln.dll", 1036, L"qlnhost.xml", L"D:/Quillon\\langs\\1036\\qlnhost.xml"},
        {L"qln.dll", 1031, L"qlnhost.xml", nullptr},              // no folder: would be the current folder
        {L"Quillon\\qln.dll", 1031, L"qlnhost.xml", nullptr},     // relative
        {L"\\Quillon\\qln.dll", 1031, L"qlnhost.xml", nullptr},   // relative to the current drive
        {L"%ProgramFiles%\\qln.dll", 1031, L"qlnhost.xml", nullptr},
        {L"", 1031, L"qlnhost.xml", nullptr},
        {L"C:\\Quillon\\qln.dll", 1031, L"..\\qlnhost.xml", nullptr},
        {L"C:\\Quillon\\qln.dll", 1031, L"", nullptr},
    };
    for (const Case& c : cases) {
        // Seeded with text so each failing case also proves that the output is emptied.
        std::wstring path = L"stale";
        EXPECT_EQ(c.expected != nullptr, LanguageFilePath(c.server, c.lcid, c.file, &path)) << Narrow(c.server);
        EXPECT_EQ(Narrow(c.expected ? c.expected : L""), Narrow(path)) << Narrow(c.server);
    }
}

TEST(HostLanguageTest, OverLongResultLoadsNothing) {
    // The longest folder that still fits, then one character more.
    const std::wstring tail = L"\\langs\\1031\\qlnhost.xml";
    // The tail is 23 characters, so the folder is "C:\" plus 233 q's, 236 characters in all. With
    // the tail that makes 259, MAX_PATH minus one, the longest accepted. One more q makes 260 and
    // is refused.
    const std::wstring folder = L"C:\\" + std::wstring(MAX_PATH - 1 - tail.size() - 3, L'q');
    std::wstring path;
    ASSERT_TRUE(LanguageFilePath(folder + L"\\qln.dll", 1031, L"qlnhost.xml", &path));
    EXPECT_EQ(size_t(MAX_PATH - 1), path.size());
    EXPECT_FALSE(LanguageFilePath(folder + L"q\\qln.dll", 1031, L"qlnhost.xml", &path));
    EXPECT_TRUE(path.empty());
}

// A scratch registry root that holds the server key as the test writes it.
class ServerKeyTest : public testing::Test {
protected:
    // Creates a scratch key under the current user. The functions under test receive it as their
    // root instead of the real location, and TearDown deletes the whole tree.
    void SetUp() override {
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &root, nullptr));
    }
    void TearDown() override {
        RegCloseKey(root);
        RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    }
    // Stores the bytes as they are: the native call, since Wine's RegSetValueExW adds a
    // terminator that a registry written by other programs need not have.
    void SetServer(DWORD type, const void* data, DWORD bytes) {
        using SetValueKey = LONG(NTAPI*)(HANDLE, UNICODE_STRING*, ULONG, ULONG, const void*, ULONG);
        auto setValue = reinterpret_cast<SetValueKey>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetValueKey"));
        ASSERT_TRUE(setValue);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(root, kLaunchBarServerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // A name of length zero addresses the key's default value.
        UNICODE_STRING defaultValue = {0, 0, nullptr};
        // Zero is the success status of the native call, which writes exactly the given byte
        // count.
        EXPECT_EQ(0, setValue(key, &defaultValue, 0, type, data, bytes));
        RegCloseKey(key);
    }
    void SetServer(const std::wstring& path) {
        // The byte count includes the terminator, as an ordinary string value would.
        SetServer(REG_SZ, path.c_str(), static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }

    static constexpr const wchar_t* kRoot = L"Software\\QlnHostMenuTests";
    HKEY root = nullptr;
};

TEST_F(ServerKeyTest, ServerPathIsReadTerminatedAndBounded) {
    std::wstring path;
    EXPECT_FALSE(ReadLaunchBarServerPath(&path, root));  // no key

    SetServer(L"C:\\Quillon\\qln.dll");
    ASSERT_TRUE(ReadLaunchBarServerPath(&path, root));
    EXPECT_EQ(L"C:\\Quillon\\qln.dll", path);

    // Stored without terminator, filling all 520 bytes: ends where the bytes end.
    std::wstring full = L"C:\\" + std::wstring(kServerPathBytes / 2 - 3, L'x');
    // Assuming kServerPathBytes is the 520 named above, full is 260 characters, so the value fills
    // every byte and has no terminator. The read must stop at the end of the data.
    SetServer(REG_SZ, full.data(), kServerPathBytes);
    ASSERT_TRUE(ReadLaunchBarServerPath(&path, root));
    EXPECT_EQ(full, path);

    // Longer than the key may hold: a cut path would name another folder.
    full += L"\\qln.dll";
    // Eight more characters plus a terminator exceed what the read accepts. It fails and empties
    // the path rather than returning a cut one.
    SetServer(full);
    EXPECT_FALSE(ReadLaunchBarServerPath(&path, root));
    EXPECT_TRUE(path.empty());

    const DWORD number = 5;
    // A number value is not a path and is refused.
    SetServer(REG_DWORD, &number, sizeof(number));
    EXPECT_FALSE(ReadLaunchBarServerPath(&path, root));
}

TEST_F(ServerKeyTest, LoadLanguageFillsTheTableOrLeavesItEmpty) {
    ComScope com;
    qlntest::TempDir dir(L"hostlang");
    const std::wstring langs = dir.File(L"langs");
    ASSERT_TRUE(CreateDirectoryW(langs.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((langs + L"\\1031").c_str(), nullptr));
    ASSERT_TRUE(qlntest::WriteFileBytes(langs + L"\\1031\\qlnhost.xml",
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><strings>"
                                        "<string id=\"XUI_STR_EXIT\" loc=\"Beenden\"/></strings>"));
    CXUIEngine engine(GetModuleHandleW(nullptr));

    // No server key: nothing, and nothing from the current folder either.
    const std::wstring previous = [] {
        wchar_t folder[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, folder);
        return std::wstring(folder);
    }();
    // Making the scratch folder current means a lookup relative to it would find langs\1031. The
    // zero results prove no such lookup happens.
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    EXPECT_EQ(0, LoadLanguage(engine, 1031, kHostLanguageFile, root));
    SetServer(L"qln.dll");  // relative: the same folder, but never taken
    EXPECT_EQ(0, LoadLanguage(engine, 1031, kHostLanguageFile, root));
    SetCurrentDirectoryW(previous.c_str());

    // Only the folder of this path matters: no server file is created, and the language file is
    // found beside it.
    SetServer(dir.File(L"qln.dll"));
    // Returns the number of strings loaded, one here.
    EXPECT_EQ(1, LoadLanguage(engine, 1031, kHostLanguageFile, root));
    EXPECT_STREQ(L"Beenden", engine.GetString(L"XUI_STR_EXIT", nullptr, L"Exit"));
    // Another language without a file: the old texts go, the defaults return.
    EXPECT_EQ(0, LoadLanguage(engine, 1036, kHostLanguageFile, root));
    EXPECT_EQ(0, engine.GetStringCount());
    EXPECT_STREQ(L"Exit", engine.GetString(L"XUI_STR_EXIT", nullptr, L"Exit"));
}

// The number is the LCID attribute of the qln element under a quillon root in the options file. A
// missing file, element, attribute or root, a value that is not a number, and broken XML all give
// 0.
TEST(HostLanguageTest, LanguageNumberFromOptions) {
    ComScope com;
    qlntest::TempDir dir(L"hostopts");
    const std::wstring profile = dir.Path() + L"\\";
    EXPECT_EQ(0u, ReadLanguageNumber(profile));  // no file
    struct Case {
        const char* xml;
        unsigned lcid;
    } cases[] = {
        {"<quillon><qln LCID=\"1031\"/></quillon>", 1031},
        {"<quillon><qln/></quillon>", 0},
        {"<quillon><other LCID=\"1031\"/></quillon>", 0},
        {"<settings><qln LCID=\"1031\"/></settings>", 0},  // another root
        {"<quillon><qln LCID=\"none\"/></quillon>", 0},
        {"<quillon><qln LCID=", 0},                        // broken file
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file in the same profile folder.
        ASSERT_TRUE(qlntest::WriteFileBytes(profile + kOptionsFileName, c.xml));
        EXPECT_EQ(c.lcid, ReadLanguageNumber(profile)) << c.xml;
    }
}

// Images ----------------------------------------------------------------------------------

// A white 64 x 64 32-bit drawing surface whose pixels the test reads.
class Canvas {
public:
    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kSize;
        // A negative height makes row 0 the top, so pixel (x, y) is m_bits[y * 64 + x].
        info.bmiHeader.biHeight = -kSize;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        // White with a zero top byte. Touched masks that byte off, so only a colour change counts
        // as drawing.
        for (int i = 0; i < kSize * kSize; ++i) m_bits[i] = 0xFFFFFF;
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    // GdiFlush makes pending GDI drawing reach the bits before they are read.
    bool Touched(int x, int y) const { GdiFlush(); return (m_bits[y * kSize + x] & 0xFFFFFF) != 0xFFFFFF; }
    // The smallest rectangle holding every pixel that is no longer white.
    RECT Painted() const {
        GdiFlush();
        // The box starts inverted, left at 64 and right at 0, so the first touched pixel sets both
        // sides.
        RECT box = {kSize, kSize, 0, 0};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Touched(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        // A right edge still at 0 means no pixel was touched, and an empty rectangle is returned.
        return box.right ? box : RECT{0, 0, 0, 0};
    }
    static constexpr int kSize = 64;

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

// Widths of 32 and up get the 24-pixel icon, 28 to 31 the 20-pixel one, and anything narrower,
// down to 0, the 16-pixel one.
TEST(HostEngineTest, ClearIconSizeFollowsTheWidth) {
    struct Case {
        int cx;
        const wchar_t* resource;
        int size;
    } cases[] = {{40, kClearIconImage, 24}, {32, kClearIconImage, 24}, {31, kClearIconImage20, 20},
                 {28, kClearIconImage20, 20}, {27, kClearIconImage16, 16}, {0, kClearIconImage16, 16}};
    for (const Case& c : cases) {
        EXPECT_STREQ(c.resource, ClearIconForWidth(c.cx).resource) << c.cx;
        EXPECT_EQ(c.size, ClearIconForWidth(c.cx).size) << c.cx;
    }
}

// The strip is split into equal frames along its height, or its width when horizontal. 72 / 3
// gives 24-pixel frames, so index 2 spans 48 to 72. 90 / 3 gives 30, so index 1 spans 30 to 60. A
// count of 0 returns the whole image whatever the index. An index out of range, a negative count,
// or frames of 2 / 3 = 0 pixels return an empty rectangle.
TEST(HostEngineTest, FramesOfAStrip) {
    struct Case {
        int width, height, count, index;
        bool horizontal;
        RECT frame;
    } cases[] = {
        {24, 72, 3, 0, false, {0, 0, 24, 24}},
        {24, 72, 3, 2, false, {0, 48, 24, 72}},
        {90, 10, 3, 1, true, {30, 0, 60, 10}},
        {24, 72, 0, 5, false, {0, 0, 24, 72}},  // no frames: the whole image
        {24, 72, 3, 3, false, {0, 0, 0, 0}},    // past the last frame
        {24, 72, 3, -1, false, {0, 0, 0, 0}},
        {24, 2, 3, 0, false, {0, 0, 0, 0}},     // frames of no pixels
        {24, 72, -2, 0, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT frame = ImageFrame(c.width, c.height, c.count, c.index, c.horizontal);
        EXPECT_TRUE(EqualRect(&c.frame, &frame)) << c.count << " " << c.index;
    }
    // Three for this image name, zero for any other.
    EXPECT_EQ(3, FrameMargin(L"DelHkBg.PNG"));
    EXPECT_EQ(0, FrameMargin(L"other.png"));
}

// The width alone picks the icon size, which is then centred in the rectangle. For 30 by 30 at
// (10, 10) the size is 20 and the square starts at 10 + 15 - 10 = 15. For 40 by 24 the size is 24
// and the top is 10 + 12 - 12 = 10.
TEST(HostEngineTest, ClearIconIsDrawnCentredAtItsSize) {
    CQlnHostEngine engine(GetModuleHandleW(nullptr));
    struct Case {
        int cx, cy;
        int size;
    } cases[] = {{30, 30, 20}, {40, 24, 24}, {20, 20, 16}};
    for (const Case& c : cases) {
        Canvas canvas;
        engine.DrawImage(canvas.dc(), 10, 10, c.cx, c.cy, L"DELHKICON.png");
        const RECT painted = canvas.Painted();
        const int left = 10 + c.cx / 2 - c.size / 2, top = 10 + c.cy / 2 - c.size / 2;
        // The icon's disc reaches close to its square but not past it.
        EXPECT_GE(painted.left, left) << c.cx;
        EXPECT_GE(painted.top, top) << c.cx;
        EXPECT_LE(painted.right, left + c.size) << c.cx;
        EXPECT_LE(painted.bottom, top + c.size) << c.cx;
        // The disc may leave its outermost columns white, so up to three pixels of width may stay
        // unpainted.
        EXPECT_GE(painted.right - painted.left, c.size - 3) << c.cx;
    }
}

// A plain named image is stretched over the whole 48 by 40 rectangle at (4, 4), reaching within
// two pixels of both side edges, unlike the centred clear icon. Unknown names draw nothing, with
// or without a frame index.
TEST(HostEngineTest, OtherImagesFillTheRectangleAndUnknownOnesDrawNothing) {
    CQlnHostEngine engine(GetModuleHandleW(nullptr));
    Canvas stretched;
    engine.DrawImage(stretched.dc(), 4, 4, 48, 40, L"delhkicon16.png");
    const RECT painted = stretched.Painted();
    EXPECT_LE(painted.left, 6);
    EXPECT_GE(painted.right, 50);
    Canvas nothing;
    engine.DrawImage(nothing.dc(), 0, 0, 64, 64, L"missing.png");
    engine.DrawImageEx(nothing.dc(), 0, 0, 64, 64, L"missing.png", 3, 0, FALSE);
    // Frame 7 lies past the three frames of the strip, so nothing is drawn.
    engine.DrawImageEx(nothing.dc(), 0, 0, 64, 64, kClearButtonBackground, 3, 7, FALSE);
    const RECT none = nothing.Painted();
    EXPECT_TRUE(IsRectEmpty(&none));
}

TEST(HostEngineTest, ButtonBackgroundFramesStretchIntoTheSquare) {
    CQlnHostEngine engine(GetModuleHandleW(nullptr));
    Canvas normal;  // frame 0 is see-through
    // Frame 0 leaves every pixel white, so it has no visible colour.
    engine.DrawImageEx(normal.dc(), 0, 0, 40, 30, kClearButtonBackground, 3, 0, FALSE);
    const RECT none = normal.Painted();
    EXPECT_TRUE(IsRectEmpty(&none));
    Canvas hot;
    // Frame 1 is stretched to exactly the 40 by 30 rectangle at (8, 6), so the painted box is 8 to
    // 48 by 6 to 36.
    engine.DrawImageEx(hot.dc(), 8, 6, 40, 30, kClearButtonBackground, 3, 1, FALSE);
    const RECT painted = hot.Painted();
    const RECT expected = {8, 6, 48, 36};
    EXPECT_TRUE(EqualRect(&expected, &painted))
        << painted.left << "," << painted.top << "," << painted.right << "," << painted.bottom;
    // The rounded corner stays a corner at the larger size: its outermost pixel is clear.
    EXPECT_FALSE(hot.Touched(8, 6));
    EXPECT_TRUE(hot.Touched(28, 6));
}

}  // namespace
