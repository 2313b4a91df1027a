#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostTestPaths.h"
#include "HostWindow.h"
#include "ToolbarStore.h"
#include "qlntest.h"

using namespace qlnhost;

namespace {

struct WindowsOfProcess {
    DWORD processId;
    int count;
};

BOOL CALLBACK CountProcessToolbars(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowsOfProcess*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    if (owner == search->processId && GetClassNameW(window, name, 16) && wcscmp(name, kToolbarWindowClass) == 0 &&
        IsWindowVisible(window))
        ++search->count;
    return TRUE;
}

int ToolbarsOf(DWORD processId) {
    WindowsOfProcess search = {processId, 0};
    EnumWindows(CountProcessToolbars, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

// A host started without waiting; killed at the end should a test fail half way.
class HostProcess {
public:
    explicit HostProcess(const std::wstring& exe) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + exe + L"\"";
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info))
            m_info = {};
    }
    ~HostProcess() {
        if (!m_info.hProcess) return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_info.hProcess, 99);
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool Started() const { return m_info.hProcess != nullptr; }
    DWORD Id() const { return m_info.dwProcessId; }
    bool WaitExit(DWORD ms, DWORD* code) const {
        if (WaitForSingleObject(m_info.hProcess, ms) != WAIT_OBJECT_0) return false;
        return GetExitCodeProcess(m_info.hProcess, code) != FALSE;
    }

private:
    PROCESS_INFORMATION m_info = {};
};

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
    ASSERT_TRUE(CopyFileW(HostExePath().c_str(), folder.File(L"qlnHost.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(StandinDllPath().c_str(), folder.File(L"qln.dll").c_str(), FALSE));
    ASSERT_TRUE(qlntest::WriteFileBytes(folder.File(L"portable"), ""));
    WithoutRegisteredBand unregistered;

    HostProcess first(folder.File(L"qlnHost.exe"));
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(first.Id()) == 1; }, 20000));

    DWORD secondExit = 1;
    ASSERT_TRUE(qlntest::RunProcess(L"\"" + folder.File(L"qlnHost.exe") + L"\"", 20000, &secondExit));
    EXPECT_EQ(0u, secondExit);
    EXPECT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(first.Id()) == 2; }, 20000));
    qlntest::PumpMessages(300);
    qlntest::SaveScreenshot(nullptr, L"host-two-toolbars");

    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLNHOST_EXIT"), 0, 0);
    DWORD firstExit = 1;
    ASSERT_TRUE(first.WaitExit(20000, &firstExit));
    EXPECT_EQ(0u, firstExit);

    // The store lives in "profile\" beside the program and keeps both toolbars.
    ToolbarStore store(folder.File(L"profile\\standalone.xml"));
    EXPECT_EQ((std::vector<int>{1, 2}), store.ToolbarIds());
    EXPECT_EQ(3, store.ReadNextId());
}

}  // namespace
