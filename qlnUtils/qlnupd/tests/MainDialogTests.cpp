// The main window end to end: its pages against the stand-in download server over HTTPS,
// with the fake setup, msiexec and schtasks in the system folder, driven from a timer
// inside the dialog's own message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiCounts.h"
#include "MainDlg.h"
#include "MainDialogDriver.h"
#include "ServerFixture.h"
#include "UpdaterProgram.h"
#include "UpdaterSettings.h"
#include "UpdaterStartup.h"
#include "XUIImageEngine.h"
#include "XUITimerScript.h"
#include "controls/XUIProgress.h"
#include "controls/XUITabSwitcher.h"

// Opened with /CHECK: the catalogue against what is installed, a package installed through
// msiexec with its exact command line, a setup of the wrong size never run; the package's
// 3010 shows the restart warning, and the question on closing restarts only on Yes.
TEST_F(MainDialogTest, ChecksInstallsAndRestartsOnlyOnYes) {
    // Pictures for the rows: the catalogue's on the server, the installed one's where its record says.
    const std::string picture = ResourceBytes(L"component.png");
    // The catalogue's item 1 names pkg.png as its picture, so the file is served under
    // install/icons where the dialog fetches catalogue pictures for the updates list.
    Serve(L"install/icons/pkg.png", picture);
    const std::wstring toolsIcon = dir.File(L"tools.png");
    // The installed component's picture is a local file, named by the Icon value of its record,
    // not fetched from the server.
    ASSERT_TRUE(qlntest::WriteFileBytes(toolsIcon, picture));
    Installed(1, L"Package", L"0.5.0.0");
    Installed(3, L"Tools", L"2.1.0.0", L"", toolsIcon);
    // Item 2 claims one byte less than the fake setup really holds, so its download is refused and
    // its setup is never run or kept.
    Catalogue(SetupItem(1, "Package", "/pkg.msi", 7, "picture=\"pkg.png\"") +
              SetupItem(2, "Wrong size", "/setup.exe", fakeSetupSize - 1));
    // The fake msiexec in the system folder receives the package's command line, which is compared
    // word for word after the window closes.
    FakeMsiexec msiexec;
    ASSERT_TRUE(msiexec.Installed());
    const std::wstring log = dir.File(L"runs.log");
    // The fakes log every run into log and end with 3010, so the installed package leaves a
    // restart pending for the results page and the closing question.
    FakeSetupEnvironment fakes(log, L"3010", L"");
    // RunUpdater below is given only the command line and place, so the case server must be in use
    // before the loop starts.
    ASSERT_TRUE(UseCaseServer());

    // Two passes over the same setup, with No on the first and Yes on the second. The queue, the
    // questions and the restart count are reset at the start of each pass so each pass checks only
    // its own answers.
    for (const int answer : {IDNO, IDYES}) {
        g_answers = {answer};
        g_questions.clear();
        g_restarts = 0;
        // Deleting the log makes SetupRuns see only the runs of this pass.
        DeleteFileW(log.c_str());
        // Screenshots are taken on the first pass only; the second pass repeats the checks without
        // them.
        const bool first = answer == IDNO;
        // Each step runs on a timer inside the dialog's loop. A step that returns false is tried
        // again on a later tick; true moves on. The last step never returns true, so Where() reads
        // "closed" only when the window went away while the script was waiting there.
        xuitest::TimerScript script;
        CMainDlg* dialog = nullptr;
        script.Add("catalogue listed", [&] {
            // RunUpdater makes the dialog itself, so it is found by its caption on this thread;
            // until it exists and lists the catalogue, the step waits.
            dialog = OpenMainDialog();
            return dialog && Page(*dialog) == L"tabSelectUpdates";
        });
        script.Add("install", [&] {
            CMainDlg& d = *dialog;
            EXPECT_EQ(2, Rows(d, L"installedList"));
            EXPECT_EQ(L"Package", Cell(d, L"installedList", 0, 0));
            EXPECT_EQ(L"0.5", Cell(d, L"installedList", 0, 1));
            EXPECT_EQ(L"Tools", Cell(d, L"installedList", 1, 0));
            EXPECT_EQ(L"2.1", Cell(d, L"installedList", 1, 1));
            // Column 3 holds the installed version, "--" where nothing is installed; column 2
            // holds the catalogue's version.
            EXPECT_EQ(2, Rows(d, L"updatesList"));
            EXPECT_EQ(L"0.5", Cell(d, L"updatesList", 0, 3));
            EXPECT_EQ(L"--", Cell(d, L"updatesList", 1, 3));
            EXPECT_EQ(L"1.0", Cell(d, L"updatesList", 0, 2));
            EXPECT_FALSE(Shown(d, L"restartWarning"));
            // A picture where one was given, the plain square where none was.
            EXPECT_TRUE(RowHasPicture(d, L"updatesList", 0));
            EXPECT_FALSE(RowHasPicture(d, L"updatesList", 1));
            // Package's record has no Icon value, so its installed row gets the plain square;
            // Tools points at tools.png and gets a picture.
            EXPECT_FALSE(RowHasPicture(d, L"installedList", 0));
            EXPECT_TRUE(RowHasPicture(d, L"installedList", 1));
            if (first) Screenshot(d, L"qlnupd-main-updates");
            // Both rows are ticked so one download succeeds and one is refused in the same batch.
            Tick(d, L"updatesList", 0, true);
            Tick(d, L"updatesList", 1, true);
            Click(d, L"btnInstall");
            return true;
        });
        script.Add("results", [&] {
            CMainDlg& d = *dialog;
            // The install runs off the loop; the step waits until the page switches to the
            // results.
            if (Page(d) != L"tabInstalled") return false;
            EXPECT_EQ(2, Rows(d, L"lstDownloaded"));
            // The package row reads OK in both result columns; the wrong-size row reads Failed in
            // both.
            EXPECT_EQ((std::vector<std::wstring>{L"Package", L"OK", L"OK"}),
                      (std::vector<std::wstring>{Cell(d, L"lstDownloaded", 0, 0), Cell(d, L"lstDownloaded", 0, 1),
                                                 Cell(d, L"lstDownloaded", 0, 2)}));
            EXPECT_EQ((std::vector<std::wstring>{L"Wrong size", L"Failed", L"Failed"}),
                      (std::vector<std::wstring>{Cell(d, L"lstDownloaded", 1, 0), Cell(d, L"lstDownloaded", 1, 1),
                                                 Cell(d, L"lstDownloaded", 1, 2)}));
            // The 3010 from the fake msiexec is what shows the warning now, where it was hidden
            // before the install.
            EXPECT_TRUE(Shown(d, L"restartWarning"));
            // At the window's first size no list cuts a header or a short cell.
            for (const wchar_t* list : {L"installedList", L"updatesList", L"lstDownloaded", L"lstHidden"})
                EXPECT_EQ(std::vector<std::wstring>(), CutTexts(d, list)) << Narrow(list);
            // On the first pass the components page is also photographed, reached through its
            // link.
            if (first) {
                Screenshot(d, L"qlnupd-main-installed");
                Click(d, L"urlComponents");
                Screenshot(d, L"qlnupd-main-components");
            }
            // Posted, not sent, so this step returns before the dialog starts closing and asks its
            // restart question.
            PostMessageW(d.GetOwnWindow(), WM_CLOSE, 0, 0);
            return true;
        });
        script.Add("closed", [] { return false; });
        // RunAround runs RunUpdater with /CHECK and drives the window found by the second
        // function; the result is RunUpdater's own return value.
        const INT_PTR result = script.RunAround([&] { return static_cast<INT_PTR>(RunUpdater(GetModuleHandleW(nullptr), L"/CHECK", place)); },
                                                [] { return static_cast<CXUIDialog*>(OpenMainDialog()); });
        EXPECT_EQ(0, result) << script.Where();
        EXPECT_EQ("closed", script.Where());
        // The only question is the restart question asked on closing; the install itself asks
        // nothing.
        ASSERT_EQ(1u, g_questions.size());
        EXPECT_TRUE(Contains(g_questions[0], L"Do you want to restart your computer now?"));
        // CountRestart replaces the real restart, so Yes only raises the count to 1 and No leaves
        // it at 0.
        EXPECT_EQ(answer == IDYES ? 1 : 0, g_restarts);
        const std::wstring bin = place.BinFolder();
        // Downloads go into numbered folders under BinFolder, one per batch item: pkg.msi in 0,
        // the setup in 1. Only the msiexec run is logged; SetupRuns drops the schtasks lines.
        EXPECT_EQ((std::vector<std::string>{"\"" + Narrow(msiexec.Path()) + "\" /i \"" + Narrow(bin) +
                                            "0\\pkg.msi\" /quiet /norestart"}),
                  SetupRuns(log));
        // The refused setup leaves no file in folder 1.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((bin + L"1\\setup.exe").c_str()));
    }
}

// Every page shown, its lists filled, then closed: the second run holds nothing more
// than the first left.
TEST_F(MainDialogTest, ARunAgainLeaksNothing) {
    // One installed record and one catalogue item, so the updates list holds a single row on each
    // run.
    Installed(1, L"Package", L"0.5.0.0");
    Catalogue(SetupItem(1, "Package", "/pkg.msi", 7));
    // One dialog object is run three times, which is what lets a later run be compared with an
    // earlier one.
    CMainDlg dialog(&engine, CMainDlg::kNormal, place);
    dialog.SetServers(CaseServer(), CaseServer());
    // Counts are taken after runs 1 and 2 only; run 0 is left uncounted, so GUI objects first made
    // on that run do not show up as a difference.
    qlntest::GuiCounts counts[2];
    for (int run = 0; run < 3; ++run) {
        xuitest::TimerScript script;
        script.Add("check", [&] {
            // The check link starts a catalogue check; the next step waits for it to end.
            Click(dialog, L"urlCheck");
            return true;
        });
        script.Add("pages", [&] {
            // Waits on the dialog's own checking flag, not on the page, so the list is full before
            // it is counted.
            if (dialog.IsChecking()) return false;
            EXPECT_EQ(1, Rows(dialog, L"updatesList"));
            // Each page is shown in turn, with messages pumped after each link so the page has
            // done its work before the next one.
            for (const wchar_t* link : {L"urlRestore", L"urlSettings", L"urlComponents"}) {
                Click(dialog, link);
                qlntest::PumpMessages(50);
            }
            PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
            return true;
        });
        script.Add("closed", [] { return false; });
        // Run returns IDCANCEL for the posted WM_CLOSE, which the later tests also expect.
        EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
        // Called before each count so both counts are taken after the same shared objects are
        // loaded.
        qlntest::LoadSharedGuiObjects();
        if (run > 0) counts[run - 1] = qlntest::CountGuiObjects();
    }
    // The two counts must be equal.
    EXPECT_EQ(counts[0], counts[1]);
}

// Closing without opening the settings leaves their file as it was, byte for byte; the
// settings page, once opened, is saved when it is left. A second run leaks nothing.
TEST_F(MainDialogTest, SettingsAreSavedOnlyWhenTheirPageWasOpened) {
    // The updates folder must exist before the settings file can be written into it.
    ASSERT_TRUE(qln::CreateFolderTree(place.UpdatesFolder()));
    // A hand-written file with a comment line and CRLF endings, so any rewrite by the dialog would
    // change its bytes.
    const std::string stored =
        "; written by hand\r\n[proxy server]\r\nAccessType=3\r\nserver=proxy.example\r\nport=8080\r\n"
        "[autoupdate]\r\ntype=1\r\n\r\n[window size]\r\nwidth=760\r\nheight=640\r\n";
    ASSERT_TRUE(qlntest::WriteFileBytes(place.SettingsFile(), stored));
    // The window takes its first size from the file's window size section.
    CMainDlg dialog(&engine, CMainDlg::kNormal, place);

    xuitest::TimerScript first;
    first.Add("pages", [&] {
        RECT rect;
        // 760 by 640 from the file, measured from the outer window rectangle.
        GetWindowRect(dialog.GetOwnWindow(), &rect);
        EXPECT_EQ(760, rect.right - rect.left);
        EXPECT_EQ(640, rect.bottom - rect.top);
        // The restore and components pages are visited, but the settings page is not.
        Click(dialog, L"urlRestore");
        EXPECT_EQ(L"tabRestoreHidden", Page(dialog));
        Click(dialog, L"urlComponents");
        // Enter never closes the window.
        SendMessageW(dialog.GetOwnWindow(), WM_COMMAND, IDOK, 0);
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    first.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, first.Run(&dialog)) << first.Where();
    std::string after;
    ASSERT_TRUE(qlntest::ReadFileBytes(place.SettingsFile(), &after));
    // Compared byte for byte with what was written by hand.
    EXPECT_EQ(stored, after);

    xuitest::TimerScript second;
    second.Add("settings", [&] {
        Click(dialog, L"urlSettings");
        EXPECT_EQ(L"tabSettings", Page(dialog));
        // AccessType=3 in the file shows as 3 in the connection control and loads back below as
        // kNamedProxy.
        EXPECT_EQ(3, Element(dialog, L"conectionType")->GetValue());
        EXPECT_EQ(L"proxy.example", TextOf(dialog, L"proxyServer"));
        EXPECT_EQ(L"8080", TextOf(dialog, L"proxyPort"));
        EXPECT_EQ(1, Element(dialog, L"autoUpdateType")->GetValue());
        EXPECT_TRUE(Enabled(dialog, L"proxyServer"));
        Screenshot(dialog, L"qlnupd-main-settings");
        // Values are changed through the elements themselves, then the page is left.
        Element(dialog, L"proxyServer")->SetText(L"other.example");
        Element(dialog, L"installBeta")->SetValue(2);
        // Leaving the page saves at once: the settings loaded right after already hold the new
        // server and installBeta, while the window is still open.
        Click(dialog, L"urlComponents");
        UpdaterSettings settings;
        settings.Load(place);
        EXPECT_EQ(L"other.example", settings.server);
        EXPECT_EQ(UpdaterSettings::kNamedProxy, settings.AccessType);
        EXPECT_EQ(8080, settings.port);
        // Values not touched on the page keep what the file held.
        EXPECT_EQ(1, settings.type);
        EXPECT_EQ(2, settings.installBeta);
        // Direct: no proxy to name, and no login.
        Click(dialog, L"urlSettings");
        // Choosing the direct connection disables the proxy server and login fields at once,
        // without leaving the page.
        Element(dialog, L"conectionType")->SetValue(UpdaterSettings::kDirect);
        EXPECT_FALSE(Enabled(dialog, L"proxyServer"));
        EXPECT_FALSE(Enabled(dialog, L"proxyLogin"));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    second.Add("closed", [] { return false; });
    // The page is still open when the window closes, and the file loaded afterwards holds kDirect,
    // so closing saves it too.
    EXPECT_EQ(IDCANCEL, second.Run(&dialog)) << second.Where();
    UpdaterSettings settings;
    settings.Load(place);
    EXPECT_EQ(UpdaterSettings::kDirect, settings.AccessType);
    // Neither save asked or told the user anything.
    EXPECT_TRUE(g_questions.empty());

    // A password the file cannot hold is refused with a message; the file stays whole.
    std::string saved;
    // The file as last saved, to compare with after the refused save.
    ASSERT_TRUE(qlntest::ReadFileBytes(place.SettingsFile(), &saved));
    xuitest::TimerScript third;
    third.Add("password", [&] {
        Click(dialog, L"urlSettings");
        Element(dialog, L"proxyLogin")->SetText(L"user");
        // A password the settings file cannot hold, set while leaving the page tries to save it.
        Element(dialog, L"proxyPassword")->SetText(L"pa\x0142ss");
        Click(dialog, L"urlComponents");
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    third.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, third.Run(&dialog)) << third.Where();
    // The refusal is the only message, and the file keeps the bytes it had before.
    ASSERT_EQ(1u, g_questions.size());
    EXPECT_TRUE(Contains(g_questions[0], L"The settings were not saved."));
    std::string afterRefusal;
    ASSERT_TRUE(qlntest::ReadFileBytes(place.SettingsFile(), &afterRefusal));
    EXPECT_EQ(saved, afterRefusal);
}

// Install, Restart and Uninstall act on a click only: the right mouse button on them does
// nothing, while the same buttons clicked do their work. Enter never closes the window.
TEST_F(MainDialogTest, ButtonsActOnAClickOnly) {
    const std::wstring log = dir.File(L"runs.log");
    // The fakes log their runs and end with 0, so any restart pending comes from the results set
    // below.
    FakeSetupEnvironment fakes(log, L"0", L"");
    // Its uninstaller is the fake setup, which would log a run.
    const std::wstring uninstaller = dir.File(L"uninstall.exe");
    // The uninstaller is a copy of the fake setup, so a run of it shows in the log while the
    // component stays recorded.
    ASSERT_TRUE(CopyFileW((TestFolder() + L"qlnupd_fake_setup.exe").c_str(), uninstaller.c_str(), FALSE));
    // The uninstall string is the quoted path of that copy.
    Installed(3, L"Tools", L"2.1.0.0", L"\"" + uninstaller + L"\"");
    Catalogue(SetupItem(1, "Setup", "/setup.exe", fakeSetupSize));
    // Opened as after a silent install: on the results page with the results handed over below.
    CMainDlg dialog(&engine, CMainDlg::kAfterSilentInstall, place);
    dialog.SetServers(CaseServer(), CaseServer());
    ComponentInfo done;
    done.guid = Guid(1);
    done.name = L"Done";
    done.downloaded = 1;
    done.result = InstallResult::kInstalled;
    // The batch holds one installed component; true here goes with the restart warning shown in
    // the first step.
    dialog.SetInstallResults({done}, true);

    xuitest::TimerScript script;
    script.Add("restart", [&] {
        EXPECT_EQ(L"tabInstalled", Page(dialog));
        EXPECT_EQ(L"OK", Cell(dialog, L"lstDownloaded", 0, 2));
        EXPECT_TRUE(Shown(dialog, L"restartWarning"));
        // A right click on Restart asks nothing, so the question list stays empty.
        RightClick(dialog, L"btnRestart");
        EXPECT_TRUE(g_questions.empty());
        // The check link moves to the updates page, where the next step waits for the catalogue.
        Click(dialog, L"urlCheck");
        return true;
    });
    script.Add("install", [&] {
        if (Page(dialog) != L"tabSelectUpdates") return false;
        Tick(dialog, L"updatesList", 0, true);
        EXPECT_TRUE(Enabled(dialog, L"btnInstall"));
        RightClick(dialog, L"btnInstall");
        // The right click started no install and left the page where it was.
        EXPECT_FALSE(dialog.IsInstalling());
        EXPECT_EQ(L"tabSelectUpdates", Page(dialog));
        Click(dialog, L"urlComponents");
        Tick(dialog, L"installedList", 0, true);
        EXPECT_TRUE(Enabled(dialog, L"btnUninstall"));
        // The uninstaller did not run: the component is still listed.
        RightClick(dialog, L"btnUninstall");
        EXPECT_EQ(1, Rows(dialog, L"installedList"));
        // IDOK is sent directly, and the window goes on to the clicks that follow.
        SendMessageW(dialog.GetOwnWindow(), WM_COMMAND, IDOK, 0);
        // The button itself asks.
        g_answers = {IDNO};
        Click(dialog, L"btnRestart");
        EXPECT_EQ(1u, g_questions.size());
        // No setup has run yet, after all the right clicks.
        EXPECT_TRUE(SetupRuns(log).empty());
        // A click runs the uninstaller with no question first: the next message is the report of
        // what was not removed.
        Click(dialog, L"btnUninstall");
        EXPECT_EQ(1u, SetupRuns(log).size());
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
    // Exactly one run, and it is the uninstaller's.
    ASSERT_EQ(1u, SetupRuns(log).size());
    EXPECT_TRUE(SetupRuns(log)[0].find("uninstall.exe") != std::string::npos);
    // The questions in order: Restart's own, the report of the failed uninstall, and the restart
    // question on closing.
    ASSERT_EQ(3u, g_questions.size());
    EXPECT_TRUE(Contains(g_questions[0], L"Do you want to restart your computer?"));
    // The fake uninstaller left the component recorded: the user is told, and why.
    EXPECT_EQ(L"These components were not removed:\n\nTools: its uninstaller was cancelled or failed.", g_questions[1]);
    // Closing asks again, and the empty queue answers IDNO, so no restart is requested.
    EXPECT_TRUE(Contains(g_questions[2], L"Do you want to restart your computer now?"));
    EXPECT_FALSE(dialog.RestartRequested());
}

// A failed check shows its error; a hundred quick presses of Check never pile up or hang;
// closing in the middle of a download stops it, runs nothing and closes.
TEST_F(MainDialogTest, ChecksNeverPileUpAndClosingStopsADownload) {
    const std::wstring log = dir.File(L"runs.log");
    FakeSetupEnvironment fakes(log, L"0", L"");
    // Item 1 downloads from an address that never ends; item 2 is the fake setup at its true size.
    Catalogue(Item(1, "Endless", "setup=\"/_test/endless\"") + SetupItem(2, "Setup", CasePath("setup.exe"), fakeSetupSize));
    CMainDlg dialog(&engine, CMainDlg::kNormal, place);
    // The first address is missing, so the first check fails and shows the error page.
    dialog.SetServers(CaseServer() + L"/missing", StandinUrl(L"https", L""));

    xuitest::TimerScript script;
    script.Add("failing check", [&] {
        Click(dialog, L"urlCheck");
        // The page switches to the request page within the click, before any answer arrives.
        EXPECT_EQ(L"tabRequest", Page(dialog));
        Screenshot(dialog, L"qlnupd-main-request");
        return true;
    });
    script.Add("error", [&] {
        // Waits for the failed check to reach the error page, which must carry some text.
        if (Page(dialog) != L"tabError") return false;
        EXPECT_NE(L"", TextOf(dialog, L"errorText"));
        Screenshot(dialog, L"qlnupd-main-error");
        // A working first address, then a hundred presses in one step with no messages pumped
        // between them.
        dialog.SetServers(CaseServer(), StandinUrl(L"https", L""));
        for (int press = 0; press < 100; ++press) Click(dialog, L"urlCheck");
        return true;
    });
    // The presses must settle into one finished check on the updates page.
    script.Add("first presses", [&] { return !dialog.IsChecking() && Page(dialog) == L"tabSelectUpdates"; });
    script.Add("pressed between checks", [&] {
        // Presses spread between checks, with pumps of varying length, press % 10 giving 0 to 9.
        for (int press = 0; press < 100; ++press) {
            Click(dialog, L"urlCheck");
            qlntest::PumpMessages(press % 10);
        }
        return true;
    });
    script.Add("download", [&] {
        if (dialog.IsChecking() || Page(dialog) != L"tabSelectUpdates") return false;
        EXPECT_EQ(2, Rows(dialog, L"updatesList"));
        Tick(dialog, L"updatesList", 0, true);
        Tick(dialog, L"updatesList", 1, true);
        Click(dialog, L"btnInstall");
        // The step passes only once the install has started.
        return dialog.IsInstalling();
    });
    script.Add("close while downloading", [&] {
        const std::wstring downloaded = TextOf(dialog, L"downloaded");
        // Blank, a single space or a leading 0 mean nothing has arrived yet; the step waits for a
        // nonzero count from the endless download.
        if (downloaded.empty() || downloaded == L" " || downloaded[0] == L'0') return false;
        EXPECT_EQ(L"tabInstalling", Page(dialog));
        Screenshot(dialog, L"qlnupd-main-installing");
        // Closed while the first download is still running.
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
    // Stopping marks the endless download failed and leaves the setup not done, and no setup ran.
    ASSERT_EQ(2u, dialog.Installer().Batch().size());
    EXPECT_EQ(InstallResult::kFailed, dialog.Installer().Batch()[0].result);
    EXPECT_EQ(InstallResult::kNotDone, dialog.Installer().Batch()[1].result);
    EXPECT_TRUE(SetupRuns(log).empty());
}

// Ticking a group ticks its members; Hide hides the ticked rows and the hidden page gives
// them back.
TEST_F(MainDialogTest, TicksHideAndRestoreThroughTheLists) {
    const std::string setup = "setup=\"/setup.exe\"";
    // Group 10 with Member A and Member B under it, and Alone: rows 0 to 3 in that order.
    Catalogue("<item GUID=\"" + Narrow(Guid(10)) + "\" name=\"Group\" isGroup=\"1\" version=\"1.0\"/>" +
              Item(11, "Member A", setup + " parentGUID=\"" + Narrow(Guid(10)) + "\"") +
              Item(12, "Member B", setup + " parentGUID=\"" + Narrow(Guid(10)) + "\"") + Item(13, "Alone", setup));
    // Opened to check at once, so the updates page appears without a click.
    CMainDlg dialog(&engine, CMainDlg::kCheckAtOnce, place);
    dialog.SetServers(CaseServer(), CaseServer());
    // Opened as another program might: unshared (made empty when missing).
    const auto HoldHiddenFile = [&] {
        qln::UniqueFile file(
            CreateFileW(place.HiddenFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file);
        return file;
    };
    const auto HiddenFile = [&] {
        std::string bytes;
        qlntest::ReadFileBytes(place.HiddenFile(), &bytes);
        return bytes;
    };

    xuitest::TimerScript script;
    script.Add("group", [&] {
        if (Page(dialog) != L"tabSelectUpdates") return false;
        EXPECT_EQ(4, Rows(dialog, L"updatesList"));
        // Ticking the group ticks both members, but not Alone.
        Tick(dialog, L"updatesList", 0, true);
        EXPECT_TRUE(Ticked(dialog, L"updatesList", 1) && Ticked(dialog, L"updatesList", 2));
        EXPECT_FALSE(Ticked(dialog, L"updatesList", 3));
        EXPECT_TRUE(Enabled(dialog, L"btnInstall"));
        // Unticking the group clears its members, and with nothing ticked Hide is disabled.
        Tick(dialog, L"updatesList", 0, false);
        EXPECT_FALSE(Ticked(dialog, L"updatesList", 1) || Ticked(dialog, L"updatesList", 2));
        EXPECT_FALSE(Enabled(dialog, L"btnHide"));
        // Member A and Alone are ticked for hiding.
        Tick(dialog, L"updatesList", 1, true);
        Tick(dialog, L"updatesList", 3, true);
        // While another program holds hidden.ini the choice is not kept, and the user is told.
        qln::UniqueFile held = HoldHiddenFile();
        Click(dialog, L"btnHide");
        // The failed hide keeps all four rows and tells the user once.
        EXPECT_EQ(4, Rows(dialog, L"updatesList"));
        EXPECT_EQ(1u, g_questions.size());
        EXPECT_TRUE(!g_questions.empty() && Contains(g_questions.back(), L"not kept"));
        held.reset();
        // The file stays as the hold made it, empty.
        EXPECT_EQ("", HiddenFile());
        Tick(dialog, L"updatesList", 1, true);
        Tick(dialog, L"updatesList", 3, true);
        Click(dialog, L"btnHide");
        // Group and Member B remain, Member B in row 1.
        EXPECT_EQ(2, Rows(dialog, L"updatesList"));
        EXPECT_EQ(L"Member B", Cell(dialog, L"updatesList", 1, 0));
        Click(dialog, L"urlRestore");
        // Three rows for the two hidden items, with Member A in row 1.
        EXPECT_EQ(3, Rows(dialog, L"lstHidden"));
        EXPECT_EQ(L"Member A", Cell(dialog, L"lstHidden", 1, 0));
        EXPECT_FALSE(Enabled(dialog, L"btnUnhide"));
        Tick(dialog, L"lstHidden", 1, true);
        EXPECT_TRUE(Enabled(dialog, L"btnUnhide"));
        Screenshot(dialog, L"qlnupd-main-hidden");
        // The file as kept by the successful hide, to compare after the failed unhide.
        const std::string hidden = HiddenFile();
        held = HoldHiddenFile();
        Click(dialog, L"btnUnhide");
        // The failed unhide adds the second message and leaves the file as it was.
        EXPECT_EQ(2u, g_questions.size());
        held.reset();
        EXPECT_EQ(hidden, HiddenFile());
        // The page is opened again and still lists all three rows, so the failed unhide brought
        // nothing back.
        Click(dialog, L"urlRestore");
        EXPECT_EQ(3, Rows(dialog, L"lstHidden"));
        Tick(dialog, L"lstHidden", 1, true);
        Click(dialog, L"btnUnhide");
        // Once Member A is back, only Alone remains.
        EXPECT_EQ(1, Rows(dialog, L"lstHidden"));
        EXPECT_EQ(L"Alone", Cell(dialog, L"lstHidden", 0, 0));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
}

// The schedule page hands schtasks the weekly task for the chosen day and hour; the window
// asks at its start whether the task exists, and Disable deletes it.
TEST_F(MainDialogTest, ScheduleCreatesQueriesAndDeletesTheTask) {
    const std::wstring log = dir.File(L"schtasks.log");
    // The fake schtasks writes each command line it is given into this log.
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
    CMainDlg dialog(&engine, CMainDlg::kNormal, place);
    xuitest::TimerScript create;
    create.Add("schedule", [&] {
        // At the start the query finds no task, so Disable is off.
        EXPECT_FALSE(Enabled(dialog, L"btnDelSchedule"));
        Click(dialog, L"urlSettings");
        // checkEvery 7 gives /D SUN and checkTime 7 gives /ST 07:00 in the command line expected
        // below.
        Element(dialog, L"checkEvery")->SetValue(7);
        Element(dialog, L"checkTime")->SetValue(7);
        Click(dialog, L"btnSchedule");
        // Creating the task turns Disable on at once.
        EXPECT_TRUE(Enabled(dialog, L"btnDelSchedule"));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    create.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, create.Run(&dialog)) << create.Where();

    xuitest::TimerScript remove;
    remove.Add("disable", [&] {
        // On the second run the query at the start finds the task the first run created, so
        // Disable is on from the start.
        EXPECT_TRUE(Enabled(dialog, L"btnDelSchedule"));
        Click(dialog, L"urlSettings");
        Click(dialog, L"btnDelSchedule");
        EXPECT_FALSE(Enabled(dialog, L"btnDelSchedule"));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    remove.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, remove.Run(&dialog)) << remove.Where();
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", nullptr);

    // The task runs this test program with /S.
    const std::string program = "\"" + Narrow(schtasks->Path()) + "\"";
    const std::string self = Narrow(TestFolder()) + "qlnupd_main_dialog_tests.exe";
    // One query at each window's start, the create between them, and the delete last.
    EXPECT_EQ((std::vector<std::string>{
                  program + " /query /TN QLNUpdate",
                  program + " /Create /SC WEEKLY /D SUN /TN QLNUpdate /TR \"\\\"" + self +
                      "\\\" /S\" /RL HIGHEST /ST 07:00 /F",
                  program + " /query /TN QLNUpdate",
                  program + " /delete /TN QLNUpdate /F",
              }),
              Lines(log));
    // One message for each of creating and disabling the task.
    ASSERT_EQ(2u, g_questions.size());
    EXPECT_TRUE(Contains(g_questions[0], L"scheduled successfuly"));
    EXPECT_TRUE(Contains(g_questions[1], L"disabled successfuly"));
}

// A portable copy is offered no schedule, and a click that reaches Schedule anyway says why
// and creates no task.
TEST_F(MainDialogTest, APortableCopyOffersNoScheduleAndCreatesNoTask) {
    const std::wstring log = dir.File(L"schtasks.log");
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
    // Marked portable before the window is built.
    place.portable = true;
    CMainDlg dialog(&engine, CMainDlg::kNormal, place);
    xuitest::TimerScript script;
    script.Add("schedule", [&] {
        Click(dialog, L"urlSettings");
        EXPECT_TRUE(Shown(dialog, L"proxyServer"));
        // The proxy fields are still shown; only the schedule controls are hidden.
        EXPECT_FALSE(Shown(dialog, L"scheduleGroup"));
        EXPECT_FALSE(Shown(dialog, L"btnSchedule"));
        // The event is fired directly, as a hidden button cannot be clicked.
        Element(dialog, L"btnSchedule")->FireEvent(L"clicked", 0, nullptr);
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
    SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", nullptr);
    // The log may hold queries, but no line creates a task.
    for (const std::string& line : Lines(log)) EXPECT_EQ(std::string::npos, line.find("/Create")) << line;
    // The message explains the refusal as a portable copy.
    ASSERT_EQ(1u, g_questions.size());
    EXPECT_TRUE(Contains(g_questions[0], L"portable copy")) << Narrow(g_questions[0]);
}

// Once setups run the batch cannot be stopped: closing is refused until it has ended.
TEST_F(MainDialogTest, ClosingWaitsWhileSetupsRun) {
    const std::wstring log = dir.File(L"runs.log");
    FakeSetupEnvironment fakes(log, L"0", L"");
    // A named manual-reset event, unset at first; its name reaches the fake setup through
    // QLNUPD_FAKE_HOLD, holding the setup until it is set.
    const wchar_t holdName[] = L"qlnupd-main-dialog-test-hold";
    qln::UniqueKernelHandle hold(CreateEventW(nullptr, TRUE, FALSE, holdName));
    SetEnvironmentVariableW(L"QLNUPD_FAKE_HOLD", holdName);
    Catalogue(SetupItem(1, "Setup", "/setup.exe", fakeSetupSize));
    CMainDlg dialog(&engine, CMainDlg::kCheckAtOnce, place);
    dialog.SetServers(CaseServer(), CaseServer());

    xuitest::TimerScript script;
    script.Add("install", [&] {
        if (Page(dialog) != L"tabSelectUpdates") return false;
        Tick(dialog, L"updatesList", 0, true);
        Click(dialog, L"btnInstall");
        return true;
    });
    script.Add("close while the setup runs", [&] {
        // Waits until the setup has logged its run and the status says setups are running.
        if (SetupRuns(log).empty() || TextOf(dialog, L"totalStatus") != L"Installing the selected components")
            return false;
        // Stop is disabled once setups run.
        EXPECT_FALSE(Enabled(dialog, L"btnStopDownload"));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        // After the posted close and 300 of pumping, the window is still open and still on the
        // installing page.
        qlntest::PumpMessages(300);
        EXPECT_TRUE(IsWindow(dialog.GetOwnWindow()));
        EXPECT_EQ(L"tabInstalling", Page(dialog));
        // Setting the event lets the held setup end, so the batch can finish.
        SetEvent(hold.get());
        return true;
    });
    script.Add("results", [&] {
        if (Page(dialog) != L"tabInstalled") return false;
        // The held setup ended with 0 and reads OK.
        EXPECT_EQ(L"OK", Cell(dialog, L"lstDownloaded", 0, 2));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
    SetEnvironmentVariableW(L"QLNUPD_FAKE_HOLD", nullptr);
    // The setup ran exactly once.
    EXPECT_EQ(1u, SetupRuns(log).size());
}

// From the tray balloon: the updates of the catalogue already downloaded, without a check.
TEST_F(MainDialogTest, OpensOnTheLocalCatalogueFromTheTray) {
    ASSERT_TRUE(qln::CreateFolderTree(place.UpdatesFolder()));
    // A catalogue already saved in the updates folder, without any server.
    ASSERT_TRUE(qlntest::WriteFileBytes(place.CatalogueFile(),
                                        "<qlnupdate>" + SetupItem(1, "Local", "/setup.exe", 10) + "</qlnupdate>"));
    CMainDlg dialog(&engine, CMainDlg::kFromTrayBalloon, place);
    // The first address is missing, so a check would fail; none is made.
    dialog.SetServers(CaseServer() + L"/missing", CaseServer());
    xuitest::TimerScript script;
    script.Add("updates", [&] {
        EXPECT_EQ(L"tabSelectUpdates", Page(dialog));
        // Opened on the local catalogue with no check running.
        EXPECT_FALSE(dialog.IsChecking());
        EXPECT_EQ(1, Rows(dialog, L"updatesList"));
        EXPECT_EQ(L"Local", Cell(dialog, L"updatesList", 0, 0));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
}

// While another run works in the same program folder, a manual run says so and a scheduled
// one ends quietly; neither opens anything (a window would hold the test).
TEST_F(MainDialogTest, ASecondRunTellsTheUserOnlyWhenStartedByHand) {
    // A first instance holds the program folder, so every run below finds another run working
    // there.
    UpdaterInstance first(place.programFolder);
    ASSERT_TRUE(first.First());
    // An empty command line, /CHECK and /S in turn; only /S is expected to end without a message.
    for (const wchar_t* commandLine : {L"", L"/CHECK", L"/S"}) {
        g_questions.clear();
        // Each run returns 0 at once, without opening a window.
        EXPECT_EQ(0, RunUpdater(GetModuleHandleW(nullptr), commandLine, place));
        EXPECT_EQ(wcscmp(commandLine, L"/S") != 0 ? 1u : 0u, g_questions.size()) << Narrow(commandLine);
        if (!g_questions.empty()) {
            EXPECT_TRUE(Contains(g_questions[0], L"already running"));
        }
    }
}

// Each picture file goes into the lists' image list once, however many rows show it and
// however often the lists are filled again; a row without one gets the plain square.
TEST_F(MainDialogTest, EachPictureIsAddedOnce) {
    ASSERT_TRUE(qln::CreateFolderTree(place.IconsFolder()));
    // Two picture files in the icons folder with the same bytes.
    for (const wchar_t* name : {L"a.png", L"b.png"})
        ASSERT_TRUE(qlntest::WriteFileBytes(place.IconsFolder() + name, ResourceBytes(L"component.png")));
    auto withPicture = [&](int n, const char* picture) {
        return SetupItem(n, "C" + std::to_string(n), "/setup.exe", 10, std::string("picture=\"") + picture + "\"");
    };
    // a.png and A.png name the same file on a case-insensitive folder; b.png is used twice; item 5
    // names no picture and item 6 a missing one. Rows 0 to 3 get pictures, rows 4 and 5 the plain
    // square.
    ASSERT_TRUE(qlntest::WriteFileBytes(place.CatalogueFile(),
                                        "<qlnupdate>" + withPicture(1, "a.png") + withPicture(2, "A.png") +
                                            withPicture(3, "b.png") + withPicture(4, "b.png") +
                                            SetupItem(5, "C5", "/setup.exe", 10) + withPicture(6, "missing.png") +
                                            "</qlnupdate>"));
    CMainDlg dialog(&engine, CMainDlg::kFromTrayBalloon, place);
    xuitest::TimerScript script;
    script.Add("filled, hidden and restored", [&] {
        HIMAGELIST images = ListView_GetImageList(Window(dialog, L"updatesList"), LVSIL_SMALL);
        const int first = ImageList_GetImageCount(images);
        // At most a.png, b.png and the plain square, however many rows use them.
        EXPECT_LE(first, 3);  // a.png, b.png and the plain square
        EXPECT_EQ(6, Rows(dialog, L"updatesList"));
        for (int row : {0, 1, 2, 3}) EXPECT_TRUE(RowHasPicture(dialog, L"updatesList", row)) << row;
        for (int row : {4, 5}) EXPECT_FALSE(RowHasPicture(dialog, L"updatesList", row)) << row;
        // Hiding a row and showing the hidden page fills the lists again.
        Tick(dialog, L"updatesList", 0, true);
        Click(dialog, L"btnHide");
        EXPECT_EQ(5, Rows(dialog, L"updatesList"));
        Click(dialog, L"urlRestore");
        EXPECT_EQ(1, Rows(dialog, L"lstHidden"));
        EXPECT_TRUE(RowHasPicture(dialog, L"lstHidden", 0));
        // Filling them again added no image.
        EXPECT_EQ(first, ImageList_GetImageCount(images));
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
}

// Every row of the updates list shows its check box whole beside its icon, members indented:
// the box stands clear of the icon, with room to its right, and level with it.
TEST_F(MainDialogTest, CheckBoxesStandClearOfTheIcons) {
    ASSERT_TRUE(qln::CreateFolderTree(place.IconsFolder()));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.IconsFolder() + L"c.png", ResourceBytes(L"component.png")));
    const std::string picture = "picture=\"c.png\"";
    // A group with a picture, a member indented under it, and one component alone, all using
    // c.png.
    ASSERT_TRUE(qlntest::WriteFileBytes(
        place.CatalogueFile(),
        "<qlnupdate>" + Item(1, "Group", "isGroup=\"1\" " + picture) +
            SetupItem(2, "Member", "/setup.exe", 10, "parentGUID=\"" + Narrow(Guid(1)) + "\" " + picture) +
            SetupItem(3, "Alone", "/setup.exe", 10, picture) + "</qlnupdate>"));
    CMainDlg dialog(&engine, CMainDlg::kFromTrayBalloon, place);
    xuitest::TimerScript script;
    script.Add("updates", [&] {
        HWND list = Window(dialog, L"updatesList");
        EXPECT_EQ(3, Rows(dialog, L"updatesList"));
        // Row 2 is ticked so a ticked box is measured as well as unticked ones.
        Tick(dialog, L"updatesList", 2, true);
        Screenshot(dialog, L"qlnupd-main-updates");
        int stateWidth = 0, stateHeight = 0;
        // The state image width bounds the strip searched left of each icon.
        EXPECT_TRUE(ImageList_GetIconSize(ListView_GetImageList(list, LVSIL_STATE), &stateWidth, &stateHeight));
        // The list as painted, read back from its window.
        RECT client;
        GetClientRect(list, &client);
        // RDW_UPDATENOW paints the list before its client area is copied, so the copy holds the
        // painted rows.
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        qln::WindowDC screen(list);
        qln::UniqueMemoryDC dc(CreateCompatibleDC(screen.get()));
        qln::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
        qln::SelectedObject selected(dc.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, client.right, client.bottom, screen.get(), 0, 0, SRCCOPY);
        const COLORREF background = GetNearestColor(dc.get(), GetSysColor(COLOR_WINDOW));
        for (int row = 0; row < 3; ++row) {
            RECT icon = {};
            EXPECT_TRUE(ListView_GetItemRect(list, row, &icon, LVIR_ICON));
            // What is drawn left of the icon, in its rows, is the check box.
            RECT box = {icon.left, icon.bottom, 0, icon.top};
            // Only columns from icon.left - stateWidth, clamped at 0, up to the icon are searched.
            for (int y = icon.top; y < icon.bottom; ++y)
                for (int x = std::max(0, static_cast<int>(icon.left) - stateWidth); x < icon.left; ++x)
                    if (GetPixel(dc.get(), x, y) != background) {
                        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                               std::max<LONG>(box.bottom, y + 1)};
                    }
            // The box must be at least 11 pixels wide and 11 high.
            EXPECT_GE(box.right - box.left, 11) << "row " << row;
            EXPECT_GE(box.bottom - box.top, 11) << "row " << row;
            // A right edge below icon.left means at least one background column between box and
            // icon.
            EXPECT_LT(box.right, icon.left) << "row " << row << ": the box touches the icon at " << icon.left;
            // The gaps above and below the box differ by at most 1: icon rows 2 to 18 with box
            // rows 4 to 17 give gaps of 2 and 1, which passes.
            EXPECT_LE(std::abs((box.top - icon.top) - (icon.bottom - box.bottom)), 1)
                << "row " << row << ": box rows " << box.top << "-" << box.bottom << ", icon rows " << icon.top << "-"
                << icon.bottom;
            EXPECT_TRUE(RowHasPicture(dialog, L"updatesList", row)) << "row " << row;
        }
        PostMessageW(dialog.GetOwnWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    script.Add("closed", [] { return false; });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog)) << script.Where();
}
