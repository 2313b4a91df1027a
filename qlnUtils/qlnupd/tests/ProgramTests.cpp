// The components manager's runs as the program makes them (RunUpdater with the program's
// descriptions), end to end against the stand-in server over HTTPS with the fakes:
// "/UNINSTALL" removes components through their own uninstallers and tells what stayed;
// "/S" installs or announces by the settings and the tray click opens the window on what
// it found; in portable mode the real toolbar host beside the program is closed and
// started again around an install and an uninstall, and a component recorded with the
// folder "/" is removed without deleting anything, and the user is told.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ExitQlnDlg.h"
#include "HostProcess.h"
#include "HostTestPaths.h"
#include "MainDialogDriver.h"
#include "ThreadDialogDriver.h"
#include "TrayIcon.h"
#include "UpdaterProgram.h"
#include "XUITimerScript.h"
#include "ZipBuilder.h"

namespace {

// The fakes keep their uninstall records in the case's own registry roots.
class ProgramTest : public MainDialogTest {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        SetEnvironmentVariableW(L"QLNUPD_FAKE_ROOT", registryBase.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"QLNUPD_FAKE_ROOT", nullptr);
        SetEnvironmentVariableW(L"QLNUPD_SERVER", nullptr);
        MainDialogTest::TearDown();
    }
    bool Recorded(const std::wstring& guid) {
        qln::UniqueKey key;
        return RegOpenKeyExW(place.machineRoot, (std::wstring(kUninstallKey) + L"\\" + guid).c_str(), 0, KEY_READ,
                             key.put()) == ERROR_SUCCESS;
    }
    // The program's run with the script's steps inside its windows' loops.
    INT_PTR Run(xuitest::TimerScript& script, const wchar_t* commandLine) {
        return script.RunAround([&] { return static_cast<INT_PTR>(RunUpdater(GetModuleHandleW(nullptr), commandLine, place)); },
                                [] { return static_cast<CXUIDialog*>(OpenMainDialog()); });
    }
    std::vector<std::wstring> Row(CMainDlg& dialog, const wchar_t* list, int row, int columns) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < columns; ++column) cells.push_back(Cell(dialog, list, row, column));
        return cells;
    }
};

BOOL CALLBACK FindTrayWindow(HWND window, LPARAM found) {
    wchar_t name[32] = {};
    if (!GetClassNameW(window, name, 32) || wcscmp(name, L"VM_TRAY_WND_CLASS") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The silent run's hidden tray window on this thread, or null.
HWND TrayWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindTrayWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A component whose uninstaller leaves it recorded (cancelled, failed) stays, and the user
// is told which and why.
TEST_F(ProgramTest, UninstallModeRemovesComponentsThroughTheirOwnUninstallersAndTellsWhatStayed) {
    const std::wstring folder = dir.File(L"Clock plugin");
    const std::wstring uninstaller = folder + L"\\uninstall.exe";
    const std::wstring keptFolder = dir.File(L"Tools");
    const std::wstring keptUninstaller = keptFolder + L"\\uninstall.exe";
    for (const std::wstring& program : {uninstaller, keptUninstaller}) {
        ASSERT_TRUE(qln::CreateFolderTree(program.substr(0, program.rfind(L'\\') + 1)));
        ASSERT_TRUE(CopyFileW((TestFolder() + L"qlnupd_fake_setup.exe").c_str(), program.c_str(), FALSE));
    }
    Installed(1, L"Clock plugin", L"1.0.0.0", L"\"" + uninstaller + L"\" /uninstall");
    Installed(2, L"Tools", L"1.0.0.0", L"\"" + keptUninstaller + L"\" /uninstall");
    const std::wstring log = dir.File(L"runs.log");
    FakeSetupEnvironment fakes(log, L"0", Guid(1));  // removes the first record only

    ThreadDialogDriver driver(L"Uninstalling", [&](HWND dialog) {
        EXPECT_FALSE(qlntest::SaveScreenshot(dialog, L"qlnupd-program-uninstall").empty());
        return true;
    });
    EXPECT_EQ(0, RunUpdater(GetModuleHandleW(nullptr), L"/UNINSTALL", place));
    EXPECT_TRUE(driver.Shown());

    std::vector<std::string> runs = Lines(log);
    std::sort(runs.begin(), runs.end());
    EXPECT_EQ((std::vector<std::string>{"\"" + Narrow(uninstaller) + "\" /uninstall /S _?=" + Narrow(folder),
                                        "\"" + Narrow(keptUninstaller) + "\" /uninstall /S _?=" + Narrow(keptFolder)}),
              runs);
    EXPECT_FALSE(Recorded(Guid(1)));
    // The record is gone, so the uninstaller and its emptied folder go too.
    EXPECT_FALSE(PathFileExistsW(uninstaller.c_str()));
    EXPECT_FALSE(PathFileExistsW(folder.c_str()));
    EXPECT_TRUE(Recorded(Guid(2)));
    EXPECT_TRUE(PathFileExistsW(keptUninstaller.c_str()));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"These components were not removed:\n\nTools: its uninstaller was cancelled or failed."}),
              g_questions);
}

// Announcing only, a click on the balloon opens the updates the run found; installing,
// a click on the icon opens the results with the restart the package asked for, and
// closing asks about it (No: no restart).
TEST_F(ProgramTest, SilentRunThenTheTrayClickOpensTheWindowOnWhatItFound) {
    Installed(1, L"Package", L"0.5.0.0");
    Catalogue(SetupItem(1, "Package", "/pkg.msi", 7) + SetupItem(2, "Tools", "/setup.exe", fakeSetupSize));
    FakeMsiexec msiexec;
    ASSERT_TRUE(msiexec.Installed());
    const std::wstring log = dir.File(L"runs.log");
    // Both fakes end with 3010: the package asks for a restart, the setup has failed.
    FakeSetupEnvironment fakes(log, L"3010", Guid(2));
    ASSERT_TRUE(UseCaseServer());
    // A server named in the user's environment is never asked: it has no catalogue.
    SetEnvironmentVariableW(L"QLNUPD_SERVER", StandinUrl(L"https", L"/elsewhere").c_str());
    struct Case {
        const char* type;
        UINT click;
        const wchar_t* page;
        const wchar_t* list;
        std::vector<std::vector<std::wstring>> rows;
        size_t setups;
        bool restartWarning;
        const wchar_t* screenshot;
    } cases[] = {
        {"0", NIN_BALLOONUSERCLICK, L"tabSelectUpdates", L"updatesList",
         {{L"Package", L"Stable", L"1.0", L"0.5"}, {L"Tools", L"Stable", L"1.0", L"--"}}, 0, false,
         L"qlnupd-silent-announced"},
        {"2", WM_LBUTTONUP, L"tabInstalled", L"lstDownloaded",
         {{L"Package", L"OK", L"OK"}, {L"Tools", L"OK", L"Failed"}}, 2, true, L"qlnupd-silent-installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(qln::CreateFolderTree(place.UpdatesFolder()));
        ASSERT_TRUE(qlntest::WriteFileBytes(place.SettingsFile(),
                                            std::string("[autoupdate]\r\ntype=") + c.type + "\r\ninstallBeta=0\r\n"));
        DeleteFileW(log.c_str());
        g_answers.clear();
        g_questions.clear();
        g_restarts = 0;
        xuitest::TimerScript script(60000);
        CMainDlg* dialog = nullptr;
        script.Add("tray", [&] {
            HWND tray = TrayWindow();
            if (!tray) return false;
            EXPECT_EQ(c.setups, SetupRuns(log).size());  // all done before the icon shows
            PostMessageW(tray, kTrayCallbackMessage, 1, c.click);
            return true;
        });
        script.Add("window", [&] {
            dialog = OpenMainDialog();
            if (!dialog || Page(*dialog) != c.page) return false;
            CMainDlg& d = *dialog;
            EXPECT_EQ(static_cast<int>(c.rows.size()), Rows(d, c.list));
            for (size_t row = 0; row < c.rows.size(); ++row)
                EXPECT_EQ(c.rows[row], Row(d, c.list, static_cast<int>(row), static_cast<int>(c.rows[row].size())));
            EXPECT_EQ(c.restartWarning, Shown(d, L"restartWarning"));
            Screenshot(d, c.screenshot);
            PostMessageW(d.GetOwnWindow(), WM_CLOSE, 0, 0);
            return true;
        });
        script.Add("closed", [] { return false; });
        EXPECT_EQ(0, Run(script, L"/S"));
        EXPECT_EQ("closed", script.Where());
        EXPECT_EQ(c.restartWarning ? 1u : 0u, g_questions.size());
        EXPECT_EQ(0, g_restarts);
    }
    // The setup recorded its component: the window's installed list showed it, and it is there.
    EXPECT_TRUE(Recorded(Guid(2)));
}

// A list of portable components that exists but cannot be read is never replaced: the
// install fails, unpacks nothing, and the user is told which file it is.
TEST_F(ProgramTest, AnUnreadableListOfPortableComponentsIsKeptAndNamed) {
    place.portable = true;
    const std::string zip = qlntest::MakeZip({{"clock.txt", "tick"}});
    Serve(L"clock.zip", zip);
    Catalogue(Item(3, "Clock", "portable=\"/clock.zip\" size_portable=\"" + std::to_string(zip.size()) +
                                   "\" destination=\"plugins/clock\""));
    ASSERT_TRUE(qln::CreateFolderTree(place.programFolder + L"common\\"));
    const std::string unreadable = "<qlncomponents><component id=\"" + Narrow(Guid(5)) + "\" name=\"Kept\"";
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(), unreadable));

    CMainDlg dialog(&engine, CMainDlg::kCheckAtOnce, place);
    dialog.SetServers(CaseServer(), CaseServer());
    xuitest::TimerScript script(60000);
    script.Add("updates", [&] {
        if (Page(dialog) != L"tabSelectUpdates" || Rows(dialog, L"updatesList") != 1) return false;
        Tick(dialog, L"updatesList", 0, true);
        Click(dialog, L"btnInstall");
        return true;
    });
    script.Add("results", [&] {
        if (Page(dialog) != L"tabInstalled") return false;
        EXPECT_EQ((std::vector<std::wstring>{L"Clock", L"OK", L"Failed"}), Row(dialog, L"lstDownloaded", 0, 3));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    script.Run(&dialog);
    EXPECT_EQ("closed", script.Where());
    ASSERT_EQ(1u, g_questions.size());
    EXPECT_TRUE(Contains(g_questions[0], L"could not be read")) << Narrow(g_questions[0]);
    EXPECT_TRUE(Contains(g_questions[0], place.InstalledFile().c_str())) << Narrow(g_questions[0]);
    std::string kept;
    ASSERT_TRUE(qlntest::ReadFileBytes(place.InstalledFile(), &kept));
    EXPECT_EQ(unreadable, kept);
    EXPECT_FALSE(PathFileExistsW((place.programFolder + L"plugins").c_str()));
}

class PortableProgramTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        place.portable = true;
        std::wstring folder = place.programFolder;
        folder.pop_back();
        ASSERT_TRUE(MakePortableHost(folder));
    }
    std::wstring HostExe() const { return place.programFolder + L"qlnHost.exe"; }
    // The files and folders below the program folder, working files left out.
    std::vector<std::wstring> Tree() const {
        std::vector<std::wstring> names;
        for (const auto& entry : qlntest::ReadTree(place.programFolder, L"updates")) names.push_back(entry.first);
        return names;
    }
};

// Whether the process runs the host of the program folder.
bool RunsFrom(DWORD processId, const std::wstring& exe) {
    qln::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    return process && QueryFullProcessImageNameW(process.get(), 0, image, &length) && _wcsicmp(image, exe.c_str()) == 0;
}

TEST_F(PortableProgramTest, TheHostStopsForAnInstallAndAnUninstallAndComesBackAfterEach) {
    const std::string zip = qlntest::MakeZip({{"clock.txt", "tick"}});
    Serve(L"clock.zip", zip);
    Catalogue(Item(3, "Clock", "portable=\"/clock.zip\" size_portable=\"" + std::to_string(zip.size()) +
                                   "\" destination=\"plugins/clock\""));
    ASSERT_TRUE(qln::CreateFolderTree(place.programFolder + L"common\\"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(),
                                        "<?xml version=\"1.0\"?><qlncomponents><component id=\"" + Narrow(Guid(5)) +
                                            "\" name=\"Whole folder\" folder=\"/\" version=\"1.0\"/></qlncomponents>"));
    ASSERT_TRUE(UseCaseServer());

    HostProcess host(HostExe());
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(AcceptNewToolbar(host.Id()));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(host.Id()) == 1; }, 20000));

    // The exit dialog of each batch: looked at, then "Exit Quillon" with "start" ticked.
    std::unique_ptr<ThreadDialogDriver> exitDriver;
    int exitDialogs = 0;
    auto armExitDialog = [&] {
        exitDriver = std::make_unique<ThreadDialogDriver>(L"Exit Standalone Quillon", [&](HWND exitDialog) {
            if (++exitDialogs == 1) {
                qlntest::PumpMessages(200);
                qlntest::SaveScreenshot(nullptr, L"qlnupd-portable-exit-host");
            }
            ThreadDialogDriver::Click(exitDialog, L"Exit Quillon");
            return true;
        });
    };
    xuitest::TimerScript script(60000);
    CMainDlg* dialog = nullptr;
    DWORD restarted = 0, restartedAgain = 0;
    std::vector<std::wstring> before;
    script.Add("check", [&] {
        dialog = OpenMainDialog();
        if (!dialog) return false;
        EXPECT_EQ(1, Rows(*dialog, L"installedList"));
        Click(*dialog, L"urlCheck");
        return true;
    });
    script.Add("install", [&] {
        CMainDlg& d = *dialog;
        if (Page(d) != L"tabSelectUpdates") return false;
        EXPECT_EQ(1, Rows(d, L"updatesList"));
        Tick(d, L"updatesList", 0, true);
        armExitDialog();
        Click(d, L"btnInstall");  // the exit dialog runs inside
        return true;
    });
    script.Add("installed", [&] {
        CMainDlg& d = *dialog;
        if (Page(d) != L"tabInstalled") return false;
        EXPECT_EQ((std::vector<std::wstring>{L"Clock", L"OK", L"OK"}), Row(d, L"lstDownloaded", 0, 3));
        DWORD code = 1;
        EXPECT_TRUE(host.WaitExit(0, &code)) << "the host ran through the install";
        Screenshot(d, L"qlnupd-portable-installed");
        return true;
    });
    script.Add("host back", [&] {
        restarted = AnyToolbarProcess();
        if (!restarted) return false;
        EXPECT_TRUE(RunsFrom(restarted, HostExe()));
        CMainDlg& d = *dialog;
        Click(d, L"urlComponents");
        EXPECT_EQ(2, Rows(d, L"installedList"));
        EXPECT_EQ(L"Whole folder", Cell(d, L"installedList", 1, 0));
        Tick(d, L"installedList", 1, true);
        before = Tree();
        armExitDialog();
        Click(d, L"btnUninstall");  // the exit dialog and then the uninstall dialog run inside
        return true;
    });
    script.Add("host back again", [&] {
        restartedAgain = AnyToolbarProcess();
        if (!restartedAgain || restartedAgain == restarted) return false;
        EXPECT_TRUE(RunsFrom(restartedAgain, HostExe()));
        CMainDlg& d = *dialog;
        // Nothing below the program folder went, and the record stays.
        const std::vector<std::wstring> after = Tree();
        for (const std::wstring& name : before)
            EXPECT_NE(after.end(), std::find(after.begin(), after.end(), name)) << Narrow(name);
        EXPECT_EQ(2, Rows(d, L"installedList"));
        EXPECT_EQ((std::vector<std::wstring>{L"These components were not removed:\n\nWhole folder (\"/\"): its "
                                             L"folder is not one that may be deleted, so nothing was deleted."}),
                  g_questions);
        Screenshot(d, L"qlnupd-portable-uninstalled");
        PostMessageW(d.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(0, Run(script, L""));
    EXPECT_EQ("closed", script.Where());
    EXPECT_EQ(2, exitDialogs);
    std::string clock;
    EXPECT_TRUE(qlntest::ReadFileBytes(place.programFolder + L"plugins\\clock\\clock.txt", &clock));
    EXPECT_EQ("tick", clock);

    // The host started by the manager ends as any host does.
    if (restartedAgain) {
        qln::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, restartedAgain));
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(qln::kHostExitMessage), 0, 0);
        if (process && !qlntest::FinishProcess(process.release(), 20000, nullptr)) ADD_FAILURE() << "the host stayed";
    }
}

}  // namespace
