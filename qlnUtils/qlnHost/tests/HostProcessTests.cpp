/*
 * Runs the real host from a portable folder as a child process and drives it by posting commands
 * to its properties dialog. The first test accepts the first toolbar, starts the program again,
 * expects that second run to exit with 0 while the first instance shows another dialog, then ends
 * the host with a broadcast message and reads the store. The second test cancels the first dialog,
 * with no store and with an unloadable one, and checks that the host exits with 0 and leaves the
 * store as it was.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostProcess.h"
#include "HostTestPaths.h"
#include "HostWindow.h"
#include "ToolbarStore.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

using Unregister = HRESULT(STDAPICALLTYPE*)();

// The band class unregistered for the test's span: a portable host must not need it.
class WithoutRegisteredBand {
public:
    WithoutRegisteredBand() {
        HMODULE dll = LoadLibraryW(StandinDllPath().c_str());
        auto unregister = dll ? reinterpret_cast<Unregister>(GetProcAddress(dll, "DllUnregisterServer")) : nullptr;
        if (unregister) unregister();
        if (dll) FreeLibrary(dll);
    }
    ~WithoutRegisteredBand() { RegisterStandin(); }
};

TEST(HostProcessTest, SecondStartOpensOneMoreToolbarInThePortableHost) {
    qlntest::TempDir folder(L"hostrun");
    ASSERT_TRUE(MakePortableHost(folder));
    WithoutRegisteredBand unregistered;

    // Each new toolbar asks for its properties first, in the middle of the screen; OK
    // takes them as they stand.
    HostProcess first(folder.File(L"qlnHost.exe"));
    ASSERT_TRUE(first.Started());
    HWND dialog = nullptr;
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (dialog = DialogOf(first.Id())) != nullptr; }, 20000));
    EXPECT_TRUE(CentredOnWorkArea(dialog)) << "first start";
    ASSERT_TRUE(AcceptNewToolbar(first.Id()));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(first.Id()) == 1; }, 20000));

    DWORD secondExit = 1;
    // Only after this second run has ended is a new dialog looked for in the first process, so the
    // request of the second start reaches the first instance.
    ASSERT_TRUE(qlntest::RunProcess(L"\"" + folder.File(L"qlnHost.exe") + L"\"", 20000, &secondExit));
    EXPECT_EQ(0u, secondExit);
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (dialog = DialogOf(first.Id())) != nullptr; }, 20000));
    EXPECT_TRUE(CentredOnWorkArea(dialog)) << "second start";
    ASSERT_TRUE(AcceptNewToolbar(first.Id()));
    EXPECT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(first.Id()) == 2; }, 20000));
    qlntest::PumpMessages(300);
    qlntest::SaveScreenshot(nullptr, L"host-two-toolbars");

    // HWND_BROADCAST posts the registered message to every top-level window, so any running host
    // receives it.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD firstExit = 1;
    ASSERT_TRUE(first.WaitExit(20000, &firstExit));
    EXPECT_EQ(0u, firstExit);

    // The store lives in "profile\" beside the program and keeps both toolbars.
    ToolbarStore store(folder.File(L"profile\\standalone.xml"));
    // The two accepted toolbars got ids 1 and 2, and the next id to hand out is 3.
    EXPECT_EQ((std::vector<int>{1, 2}), store.ToolbarIds());
    EXPECT_EQ(3, store.ReadNextId());
}

TEST(HostProcessTest, CancelledFirstToolbarEndsTheHostWithNothingStored) {
    // No store yet, and a store whose only toolbar cannot be loaded (it names no band).
    const std::string unloadable =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"7\" last-tab=\"2\"><toolbars>"
        "<toolbar id=\"3\" dockState=\"2\"><data>x</data></toolbar></toolbars></qlnhost>\r\n";
    // The empty string stands for a store that does not exist; the unloadable text must come back
    // byte for byte.
    for (const std::string& before : {std::string(), unloadable}) {
        qlntest::TempDir folder(L"hostcancel");
        ASSERT_TRUE(MakePortableHost(folder));
        const std::wstring store = folder.File(L"profile\\standalone.xml");
        if (!before.empty()) {
            ASSERT_TRUE(CreateDirectoryW(folder.File(L"profile").c_str(), nullptr));
            ASSERT_TRUE(qlntest::WriteFileBytes(store, before));
        }
        WithoutRegisteredBand unregistered;

        HostProcess host(folder.File(L"qlnHost.exe"));
        ASSERT_TRUE(host.Started());
        HWND dialog = nullptr;
        ASSERT_TRUE(qlntest::PumpUntil([&] { return (dialog = DialogOf(host.Id())) != nullptr; }, 20000));
        qlntest::PumpMessages(300);  // its pages painted
        EXPECT_TRUE(CentredOnWorkArea(dialog));
        if (before.empty()) {
            qlntest::SaveScreenshot(dialog, L"host-first-start-properties");
            qlntest::SaveScreenshot(nullptr, L"host-first-start-screen");
        }
        // Cancelling the only new toolbar leaves the host with nothing to show, and it is expected
        // to exit.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        DWORD exitCode = 1;
        ASSERT_TRUE(host.WaitExit(20000, &exitCode));
        EXPECT_EQ(0u, exitCode);
        std::string after;
        if (before.empty()) {
            // INVALID_FILE_ATTRIBUTES means that no file exists at that path.
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(store.c_str())) << "a store was written";
        } else {
            EXPECT_TRUE(qlntest::ReadFileBytes(store, &after));
            EXPECT_EQ(before, after);
        }
    }
}

}  // namespace
