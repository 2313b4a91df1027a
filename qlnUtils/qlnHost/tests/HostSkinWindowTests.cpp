// A toolbar window with a stored skin: the skin of its state is loaded at start and
// again when the toolbar docks to another side or is locked.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostFakes.h"
#include "HostPaths.h"
#include "HostSkin.h"
#include "HostTestPaths.h"
#include "HostWindow.h"
#include "SkinCatalog.h"
#include "SkinTestSupport.h"
#include "ToolbarMenu.h"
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

// The X screen as it shows layered windows (a capture through GDI leaves them out), as
// <name>-x.png among the screenshots, and the colour it shows at (x, y) as 0xRRGGBB;
// -1 when the capture tool or the folder is missing.
long SaveXScreen(const std::wstring& name, POINT at) {
    const std::wstring folder = ScreenshotFolder();
    if (folder.empty() || !ImportXScreen(L"", folder + L"/" + name + L"-x.png")) return -1;
    const std::wstring pixel = folder + L"/" + name + L"-x-pixel.txt";
    if (!ImportXScreen(L"-crop 1x1+" + std::to_wstring(at.x) + L"+" + std::to_wstring(at.y), pixel)) return -1;
    // "0,0: (r,g,b)  #...  name" after a comment line, channels of 16 bits.
    HANDLE file = CreateFileW((L"Z:" + pixel).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    char text[512] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    const char* values = strstr(text, "0,0: (");
    int r = 0, g = 0, b = 0;
    if (!values || sscanf(values, "0,0: (%d,%d,%d)", &r, &g, &b) != 3) return -1;
    return (long(r / 257) << 16) | ((g / 257) << 8) | (b / 257);
}

// What a user sees: a skinned toolbar with its shadow on each side, then hidden behind
// its tag (screenshots skinned-side-N.png and skinned-tag.png).
TEST_F(HostSkinWindowTest, ASkinnedToolbarCastsItsShadowOnEachSideAndLeavesItsTagWhenHidden) {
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
        RECT rect;
        GetWindowRect(window, &rect);
        // The toolbar's middle shows its skin, not the shadow's black lying over it.
        const long colour =
            SaveXScreen(L"skinned-side-" + std::to_wstring(side), {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        if (colour >= 0) EXPECT_GT((colour >> 16) + ((colour >> 8) & 0xFF) + (colour & 0xFF), 0x60) << side;
    }
    toolbar->DockTo(kDockTop);
    // Auto-hide with the tag: the pointer leaves, the toolbar hides, the pointer comes
    // back to the edge and the tag shows instead of the toolbar.
    SetCursorPos(640, 600);
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    toolbar->SetAutoHide(true);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return !IsWindowVisible(window); }, 5000));
    EXPECT_FALSE(IsWindowVisible(toolbar->Shadow()->Window()));
    RECT rect;
    GetWindowRect(window, &rect);
    SetCursorPos(rect.left + 20, 1);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return toolbar->Tag().IsVisible(); }, 5000));
    EXPECT_FALSE(IsWindowVisible(window));
    SaveXScreen(L"skinned-tag", {0, 0});
}

}  // namespace
