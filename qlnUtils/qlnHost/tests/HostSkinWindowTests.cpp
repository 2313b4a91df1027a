// A toolbar window with a stored skin: the skin of its state is loaded at start and
// again when the toolbar docks to another side or is locked; a skin too large for the
// monitor is refused; the band's buttons show on the skin and take clicks.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "BandHost.h"
#include "HostFakes.h"
#include "HostPaths.h"
#include "HostSkin.h"
#include "HostTestPaths.h"
#include "HostWindow.h"
#include "PaintContext.h"
#include "SkinCatalog.h"
#include "SkinTestSupport.h"
#include "ToolbarMenu.h"
#include "ToolbarPainter.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

class PickCommand : public IMenuTracker {
public:
    UINT command = 0;
    UINT Track(HMENU, POINT, HWND) override { return command; }
};

BOOL CALLBACK CollectToolbarWindow(HWND window, LPARAM list) {
    wchar_t name[16] = {};
    if (GetClassNameW(window, name, 16) && wcscmp(name, kToolbarWindowClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::wstring NodeOf(const HostSkin* skin) { return skin ? skin->NodePath() : L"<none>"; }

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

class HostSkinWindowTest : public testing::Test {
protected:
    void SetUp() override {
        OleInitialize(nullptr);
        ASSERT_TRUE(RegisterStandin());
        ASSERT_TRUE(CQlnHostWindow::RegisterWindowClass(GetModuleHandleW(nullptr)));
        context.menuTracker = &menu;
        const SkinFolders folders = SkinFoldersOf(context.programFolder, context.profileFolder);
        ASSERT_TRUE(CreateFolderTree(folders.user));
        ASSERT_TRUE(skintest::CopySampleSkin(folders.user + L"Slate"));
    }
    void TearDown() override {
        std::vector<HWND> left;
        EnumThreadWindows(GetCurrentThreadId(), CollectToolbarWindow, reinterpret_cast<LPARAM>(&left));
        for (HWND window : left) DestroyWindow(window);
        qlntest::PumpMessages(20);
        MSG message;
        PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        OleUninitialize();
    }
    void Choose(CQlnHostWindow* toolbar, UINT command) {
        menu.command = command;
        SendMessageW(toolbar->Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(toolbar->Window()), MAKELPARAM(-1, -1));
    }

    // Installs a user skin of the sample's files with this definition and opens a toolbar
    // stored with it at (200, 0)-(700, 40) on the top edge; null when that fails.
    CQlnHostWindow* OpenTopToolbarWith(const std::wstring& name, const std::string& definition) {
        const std::wstring folder = SkinFoldersOf(context.programFolder, context.profileFolder).user + name;
        const std::string reference = "{user}\\" + std::string(name.begin(), name.end()) + "\\qlnhost-skin.ini";
        if (!skintest::CopySampleSkin(folder) || !qlntest::WriteFileBytes(folder + L"\\qlnhost.xml", definition) ||
            !host.WriteStore(StoredToolbar(1, "dockState=\"1\" left=\"200\" right=\"700\" top=\"0\" bottom=\"40\" "
                                              "taskbarmode=\"0\" skin=\"" + reference + "\"")))
            return nullptr;
        return CQlnHostWindow::Open(&context, 1);
    }

    FakeHost host;
    HostContext& context = host.context;
    PickCommand menu;
};

TEST_F(HostSkinWindowTest, TheStoredSkinFollowsStartDockAndLock) {
    ASSERT_TRUE(host.WriteStore(StoredToolbar(1, "dockState=\"1\" skin=\"{USER}\\Slate\\qlnhost-skin.ini\"")));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(L"qlnhostskin/top/floating/unlocked", NodeOf(toolbar->Skin()));
    EXPECT_EQ(L"qlnhostskin/top/floating/shadow-unlocked", NodeOf(toolbar->ShadowSkin()));

    toolbar->DockTo(kDockLeft);
    EXPECT_EQ(L"qlnhostskin/left/floating/unlocked", NodeOf(toolbar->Skin()));
    EXPECT_EQ(L"qlnhostskin/left/floating/shadow-unlocked", NodeOf(toolbar->ShadowSkin()));

    Choose(toolbar, kCmdLock);
    ASSERT_TRUE(toolbar->Settings().locked);
    EXPECT_EQ(L"qlnhostskin/left/floating/locked", NodeOf(toolbar->Skin()));
    EXPECT_EQ(L"qlnhostskin/left/floating/shadow-locked", NodeOf(toolbar->ShadowSkin()));
    Choose(toolbar, kCmdLock);
    EXPECT_EQ(L"qlnhostskin/left/floating/unlocked", NodeOf(toolbar->Skin()));
}

TEST_F(HostSkinWindowTest, AToolbarWithoutAUsableSkinHasNone) {
    // No skin, a skin that is not installed, and one whose state node is missing.
    const SkinFolders folders = SkinFoldersOf(context.programFolder, context.profileFolder);
    ASSERT_TRUE(skintest::CopySampleSkin(folders.user + L"Bare"));
    ASSERT_TRUE(qlntest::WriteFileBytes(folders.user + L"Bare\\qlnhost.xml",
                                        "<qlnhostskin><top><floating><unlocked><rectangle/></unlocked></floating>"
                                        "</top></qlnhostskin>"));
    ASSERT_TRUE(host.WriteStore(StoredToolbar(1, "dockState=\"1\"") +
                                StoredToolbar(2, "dockState=\"1\" skin=\"{user}\\Gone\\qlnhost-skin.ini\"") +
                                StoredToolbar(3, "dockState=\"2\" skin=\"{user}\\Bare\\qlnhost-skin.ini\"")));
    for (int id : {1, 2, 3}) {
        CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, id);
        ASSERT_NE(nullptr, toolbar) << id;
        EXPECT_EQ(nullptr, toolbar->Skin()) << id;
        EXPECT_EQ(nullptr, toolbar->ShadowSkin()) << id;
    }
}

TEST_F(HostSkinWindowTest, ASkinTooLargeForTheMonitorIsRefusedForThePlainLook) {
    // Every margin and size at the largest value a skin may give.
    const std::string huge =
        "content-left='32767' content-right='32767' content-top='32767' content-bottom='32767' border='32767' "
        "side-border='32767' width='32767' height='32767'";
    const std::string item = "<rectangle><fill><solid><color value='#f00'/></solid></fill></rectangle>";
    CQlnHostWindow* toolbar = OpenTopToolbarWith(
        L"Huge", "<qlnhostskin><top><floating><unlocked " + huge + ">" + item + "</unlocked><shadow-unlocked>" + item +
                     "</shadow-unlocked></floating></top></qlnhostskin>");
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(nullptr, toolbar->Skin());
    EXPECT_EQ(nullptr, toolbar->Shadow());
    EXPECT_FALSE(GetWindowLongPtrW(toolbar->Window(), GWL_EXSTYLE) & WS_EX_LAYERED);
    // The plain toolbar where it was stored, not a window over the whole screen.
    const RECT rect = WindowRect(toolbar->Window());
    EXPECT_EQ(200, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_LT(rect.bottom, 100);
    EXPECT_LT(rect.right, 1000);
}

TEST_F(HostSkinWindowTest, LockingASkinnedToolbarResizesItByTheMarginsChange) {
    // Unlocked, the skin leaves more room below the band and less on its left.
    const std::string item = "<rectangle><fill><solid><color value='#456'/></solid></fill></rectangle>";
    CQlnHostWindow* toolbar = OpenTopToolbarWith(
        L"Margins", "<qlnhostskin><top><floating>"
                    "<unlocked content-left='2' content-right='2' content-top='2' content-bottom='8'>" + item +
                        "</unlocked><locked content-left='6' content-right='2' content-top='2' content-bottom='2'>" +
                        item + "</locked></floating></top></qlnhostskin>");
    ASSERT_NE(nullptr, toolbar);
    ASSERT_NE(nullptr, toolbar->Skin());
    const RECT unlocked = WindowRect(toolbar->Window());
    ASSERT_EQ(40, unlocked.bottom - unlocked.top);

    Choose(toolbar, kCmdLock);
    ASSERT_EQ(L"qlnhostskin/top/floating/locked", NodeOf(toolbar->Skin()));
    const RECT locked = WindowRect(toolbar->Window());
    EXPECT_EQ(unlocked.left - 4, locked.left);  // the left margin grew by 4
    EXPECT_EQ(unlocked.right, locked.right);
    EXPECT_EQ(0, locked.top);                   // still on the monitor's top edge
    EXPECT_EQ(unlocked.bottom - 6, locked.bottom);  // the bottom margin shrank by 6
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(1, &record));
    EXPECT_TRUE(EqualRect(&locked, &record.settings.rect));

    Choose(toolbar, kCmdLock);
    const RECT again = WindowRect(toolbar->Window());
    EXPECT_TRUE(EqualRect(&unlocked, &again));
}

// Runs ImageMagick's import on the X screen into Unix path `file` and waits for the file:
// Wine starts a Unix program without a process to wait on. False when nothing came.
bool ImportXScreen(const std::wstring& arguments, const std::wstring& file) {
    const std::wstring windowsFile = L"Z:" + file;
    DeleteFileW(windowsFile.c_str());
    DWORD code = 0;
    qlntest::RunProcess(L"Z:\\usr\\bin\\import -window root " + arguments + L" " + file, 20000, &code);
    LONGLONG lastSize = -1;
    for (int waited = 0; waited < 10000; waited += 100) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(windowsFile.c_str(), GetFileExInfoStandard, &data)) {
            const LONGLONG size = (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            if (size > 0 && size == lastSize) return true;  // written in full
            lastSize = size;
        }
        Sleep(100);
    }
    return false;
}

std::wstring ScreenshotFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"QLN_SCREENSHOT_DIR", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || folder[0] != L'/') return L"";
    return folder;
}

// Saves the X screen as it shows layered windows (a capture through GDI leaves them out)
// as <name>-x.png among the screenshots, and returns the pixels of `area` (screen
// coordinates) as 0xRRGGBB, row by row; empty when nothing could be captured.
std::vector<DWORD> CaptureXScreen(const std::wstring& name, const RECT& area) {
    const std::wstring folder = ScreenshotFolder();
    if (folder.empty() || !ImportXScreen(L"", folder + L"/" + name + L"-x.png")) return {};
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    const std::wstring text = folder + L"/" + name + L"-x-area.txt";
    if (width <= 0 || height <= 0 ||
        !ImportXScreen(L"-crop " + std::to_wstring(width) + L"x" + std::to_wstring(height) + L"+" +
                           std::to_wstring(area.left) + L"+" + std::to_wstring(area.top) + L" +repage -depth 8",
                       text))
        return {};
    // "x,y: (r,g,b)  #...  name", one pixel a line, after a comment line.
    FILE* file = _wfopen((L"Z:" + text).c_str(), L"rb");
    if (!file) return {};
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    size_t seen = 0;
    char line[256];
    while (fgets(line, sizeof line, file)) {
        int x = 0, y = 0, r = 0, g = 0, b = 0;
        if (sscanf(line, "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5 || x < 0 || y < 0 || x >= width || y >= height)
            continue;
        pixels[size_t(y) * size_t(width) + size_t(x)] = DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b);
        ++seen;
    }
    fclose(file);
    if (seen != pixels.size()) return {};
    return pixels;
}

// The toolbar's skin alone as X shows it (premultiplied, over black), 0xRRGGBB row by row.
std::vector<DWORD> BareSkin(const HostSkin& skin, LONG width, LONG height) {
    PaintContext context;
    if (!context.BeginOnSize(width, height)) return {};
    skin.Draw(context, RECT{0, 0, width, height}, nullptr);
    KeepClickable(context);
    cairo_surface_flush(cairo_get_target(context.Cairo()));
    const PaintBuffer& buffer = context.Buffer();
    std::vector<DWORD> pixels(size_t(width) * size_t(height));
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] =
                *reinterpret_cast<const DWORD*>(buffer.Bits() + size_t(y) * buffer.Stride() + size_t(x) * 4) & 0xFFFFFF;
    }
    return pixels;
}

int Difference(DWORD a, DWORD b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) sum += abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return sum;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

// What a user sees: a skinned toolbar with the band's buttons and its shadow on each side,
// a click on a button, then the toolbar hidden behind its tag (screenshots
// skinned-side-N-x.png and skinned-tag-x.png).
TEST_F(HostSkinWindowTest, ASkinnedToolbarShowsItsButtonsAndShadowOnEachSideAndLeavesItsTagWhenHidden) {
    ASSERT_TRUE(host.WriteStore(StoredToolbar(
        1, "dockState=\"1\" left=\"200\" right=\"700\" top=\"0\" bottom=\"28\" taskbarmode=\"0\" "
           "showOnClick=\"1\" hideDelay=\"0\" showDelay=\"0\" hideTime=\"100\" showTime=\"100\" skin=\"{USER}\\Slate\\qlnhost-skin.ini\"")));
    CQlnHostWindow* toolbar = CQlnHostWindow::Open(&context, 1);
    ASSERT_NE(nullptr, toolbar);
    const HWND window = toolbar->Window();
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    for (UINT side : {kDockTop, kDockRight, kDockBottom, kDockLeft}) {
        toolbar->DockTo(side);
        qlntest::PumpMessages(600);  // X shows a layered window's new picture a little later
        ASSERT_NE(nullptr, toolbar->Shadow()) << side;
        EXPECT_TRUE(IsWindowVisible(toolbar->Shadow()->Window())) << side;
        ASSERT_NE(nullptr, toolbar->Skin()) << side;
        const RECT rect = WindowRect(window);
        const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        const std::vector<DWORD> shown = CaptureXScreen(L"skinned-side-" + std::to_wstring(side), rect);
        ASSERT_EQ(size_t(width) * size_t(height), shown.size()) << "no capture of the X screen";
        const std::vector<DWORD> bare = BareSkin(*toolbar->Skin(), width, height);
        ASSERT_EQ(shown.size(), bare.size());
        // The toolbar's middle shows its skin, not the shadow's black lying over it.
        const DWORD middle = shown[size_t(height / 2) * width + width / 2];
        EXPECT_GT((middle >> 16) + ((middle >> 8) & 0xFF) + (middle & 0xFF), 0x60u) << side;

        // Every button lies whole inside the toolbar and shows over the skin.
        const HWND band = BandWindow(toolbar->Band());
        ASSERT_NE(nullptr, band);
        const std::vector<HWND> buttons = ChildrenOf(band);
        ASSERT_EQ(4u, buttons.size()) << side;
        for (HWND button : buttons) {
            RECT at = WindowRect(button), inside;
            EXPECT_TRUE(IntersectRect(&inside, &at, &rect) && EqualRect(&inside, &at)) << side;
            const RECT bandRect = WindowRect(band);
            EXPECT_TRUE(IntersectRect(&inside, &at, &bandRect) && EqualRect(&inside, &at))
                << side << ": cut by the band";
            OffsetRect(&at, -rect.left, -rect.top);
            int differing = 0, pixels = 0;
            for (LONG y = std::max(at.top, 0L); y < std::min(at.bottom, height); ++y) {
                for (LONG x = std::max(at.left, 0L); x < std::min(at.right, width); ++x, ++pixels) {
                    if (Difference(shown[size_t(y) * width + x], bare[size_t(y) * width + x]) > 48) ++differing;
                }
            }
            EXPECT_GT(differing * 3, pixels) << side << ": a button is not seen on the skin";
        }
    }
    toolbar->DockTo(kDockTop);
    qlntest::PumpMessages(300);

    // A click on the first button reaches it through the layered window.
    const std::vector<HWND> buttons = ChildrenOf(BandWindow(toolbar->Band()));
    ASSERT_FALSE(buttons.empty());
    qlntest::ClickWithMouse(buttons.front());
    qlntest::PumpMessages(300);
    toolbar->Save();
    ToolbarRecord record;
    ASSERT_TRUE(context.Store().ReadToolbar(1, &record));
    EXPECT_EQ(L"standin;buttons=4;clicks=1", record.bandData);

    // Auto-hide with the tag: the pointer leaves, the toolbar hides, the pointer comes
    // back to the edge and the tag shows instead of the toolbar.
    SetCursorPos(640, 600);
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    toolbar->SetAutoHide(true);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return !IsWindowVisible(window); }, 5000));
    EXPECT_FALSE(IsWindowVisible(toolbar->Shadow()->Window()));
    const RECT rect = WindowRect(window);
    SetCursorPos(rect.left + 20, 1);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return toolbar->Tag().IsVisible(); }, 5000));
    EXPECT_FALSE(IsWindowVisible(window));
    CaptureXScreen(L"skinned-tag", RECT{0, 0, 1, 1});
}

}  // namespace
