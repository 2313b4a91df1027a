// The exit-host dialog: against the real toolbar host with the stand-in band (Cancel
// leaves it running, "Exit Quillon" ends it and the dialog ends holding its mutex, the
// host starts again once that is released), and tick by tick against a mutex of the
// test's own (a host that comes back between two ticks keeps its mutex).
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "ExitQlnDlg.h"
#include "HostProcess.h"
#include "HostTestPaths.h"
#include "XUIImageEngine.h"
#include "XUITimerScript.h"
#include "qlntest.h"

namespace {

using xuitest::TimerScript;

class ExitHostTest : public ::testing::Test {
protected:
    std::wstring Text(CXUIDialog* dialog, const wchar_t* id) {
        const wchar_t* text = dialog->FindById(id)->GetText();
        return text ? text : L"";
    }
    HWND Window(CXUIDialog* dialog, const wchar_t* id) { return dialog->FindById(id)->GetOwnWindow(); }
    void Shot(CXUIDialog* dialog, const wchar_t* name) {
        RedrawWindow(dialog->GetOwnWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        qlntest::PumpMessages(150);
        EXPECT_FALSE(qlntest::SaveScreenshot(dialog->GetOwnWindow(), name).empty());
    }

    struct Com {
        Com() { CoInitialize(nullptr); }
        ~Com() { CoUninitialize(); }
    } com;
    CMyXUIEngine engine{GetModuleHandleW(nullptr)};
};

TEST_F(ExitHostTest, CancelLeavesTheHostAndExitEndsItHoldingItsMutex) {
    // A portable host beside its band, so nothing of the prefix's registration counts.
    qlntest::TempDir folder(L"exithost");
    ASSERT_TRUE(MakePortableHost(folder));
    const std::wstring exe = folder.File(L"qlnHost.exe");
    ASSERT_FALSE(HostMutexExists());

    HostProcess host(exe);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(AcceptNewToolbar(host.Id()));  // the first toolbar's properties
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(host.Id()) == 1; }, 20000));
    ASSERT_TRUE(HostMutexExists());

    {
        CExitQlnDlg dialog(&engine);
        TimerScript script;
        script.Add("shown", [&] {
            if (!IsWindowVisible(dialog.GetOwnWindow())) return false;
            qlntest::PumpMessages(600);  // a few ticks: the host stays RUNNING
            EXPECT_EQ(L"RUNNING", Text(&dialog, L"status"));
            EXPECT_EQ(1, dialog.FindById(L"start")->GetValue());
            Shot(&dialog, L"exit-host-running");
            // Enter does not end it while the host runs.
            SendMessageW(dialog.GetOwnWindow(), WM_COMMAND, IDOK, 0);
            return true;
        });
        script.Add("cancel", [&] {
            EXPECT_TRUE(IsWindowVisible(dialog.GetOwnWindow()));
            SendMessageW(Window(&dialog, L"cancel"), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_EQ(IDCANCEL, script.Run(&dialog));
        EXPECT_TRUE(script.Finished()) << script.Where();
        EXPECT_FALSE(dialog.HoldsMutex());
    }
    qlntest::PumpMessages(500);
    DWORD stillRunning = 0;
    EXPECT_FALSE(host.WaitExit(0, &stillRunning));
    EXPECT_EQ(1, ToolbarsOf(host.Id()));

    CExitQlnDlg dialog(&engine);
    TimerScript script;
    bool sawNotRunning = false;
    script.Add("exit", [&] {
        if (!IsWindowVisible(dialog.GetOwnWindow())) return false;
        SendMessageW(Window(&dialog, L"exit"), BM_CLICK, 0, 0);
        return true;
    });
    script.Add("gone", [&] {
        // The tick that sees the mutex gone shows it; the next one ends the dialog.
        if (Text(&dialog, L"status") != L"NOT RUNNING") return false;
        sawNotRunning = true;
        return true;
    });
    EXPECT_EQ(1, script.Run(&dialog));
    EXPECT_TRUE(sawNotRunning);
    DWORD hostExit = 1;
    EXPECT_TRUE(host.WaitExit(20000, &hostExit));
    EXPECT_EQ(0u, hostExit);
    EXPECT_EQ(1, dialog.GetStartChoice());
    ASSERT_TRUE(dialog.HoldsMutex());
    qln::UniqueKernelHandle held = dialog.TakeMutex();

    // While the manager holds the mutex a host start finds another instance and leaves.
    DWORD blockedExit = 1;
    EXPECT_TRUE(qlntest::RunProcess(L"\"" + exe + L"\"", 20000, &blockedExit));

    // "start" was ticked: once the work is done the mutex goes and the host starts again.
    held.reset();
    HostProcess again(exe);
    ASSERT_TRUE(again.Started());
    EXPECT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(again.Id()) == 1; }, 20000));
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(qln::kHostExitMessage), 0, 0);
    DWORD againExit = 1;
    EXPECT_TRUE(again.WaitExit(20000, &againExit));
}

// Ticks driven by the test (the dialog's own timer is an hour), with a mutex standing
// for the host's.
TEST_F(ExitHostTest, AHostBackBetweenTwoTicksKeepsItsMutex) {
    const std::wstring name = L"QlnExitHostTest-" + std::to_wstring(GetCurrentProcessId());
    qln::UniqueKernelHandle hostMutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    ASSERT_TRUE(hostMutex);

    CExitQlnDlg dialog(&engine, name.c_str(), 3600 * 1000);
    TimerScript script;
    script.Add("ticks", [&] {
        if (!IsWindowVisible(dialog.GetOwnWindow())) return false;
        dialog.Tick();
        EXPECT_EQ(L"RUNNING", Text(&dialog, L"status"));
        hostMutex.reset();  // the host exits
        dialog.Tick();
        EXPECT_EQ(L"NOT RUNNING", Text(&dialog, L"status"));
        hostMutex.reset(CreateMutexW(nullptr, FALSE, name.c_str()));  // and starts again
        dialog.Tick();
        EXPECT_FALSE(dialog.HoldsMutex());
        EXPECT_EQ(L"RUNNING", Text(&dialog, L"status"));
        Shot(&dialog, L"exit-host-back-again");
        hostMutex.reset();
        dialog.Tick();
        EXPECT_EQ(L"NOT RUNNING", Text(&dialog, L"status"));
        Shot(&dialog, L"exit-host-not-running");
        // The box as it is when the mutex is taken is the choice returned.
        SendMessageW(Window(&dialog, L"start"), BM_CLICK, 0, 0);
        dialog.Tick();
        return true;
    });
    EXPECT_EQ(1, script.Run(&dialog));
    EXPECT_TRUE(script.Finished()) << script.Where();
    EXPECT_EQ(0, dialog.GetStartChoice());
    ASSERT_TRUE(dialog.HoldsMutex());
    // Ours, not someone else's: a new creation finds it there.
    qln::UniqueKernelHandle probe(CreateMutexW(nullptr, FALSE, name.c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
}

}  // namespace
