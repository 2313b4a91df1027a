// The portable host guard around a batch: when the exit dialog shows, what the user's
// answer and "start" box do, and against the real toolbar host in a portable folder that
// it closes and starts again.
#include <windows.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "ExitQlnDlg.h"
#include "HostProcess.h"
#include "HostTestPaths.h"
#include "MainDlg.h"
#include "PortableHost.h"
#include "ThreadDialogDriver.h"
#include "UserStart.h"
#include "UpdaterTestSupport.h"
#include "XUIImageEngine.h"
#include "qlntest.h"

namespace {

const wchar_t kExitDialog[] = L"Exit Standalone Quillon";

std::wstring WindowsPath(const std::wstring& folder) { return folder + L"\\"; }

class PortableHostTest : public ::testing::Test {
protected:
    struct Com {
        Com() { CoInitialize(nullptr); }
        ~Com() { CoUninitialize(); }
    } com;
    CMyXUIEngine engine{GetModuleHandleW(nullptr)};
};

// A mutex of the test's own stands for the host's, and the fake setup, copied as the
// host program, logs each start.
TEST_F(PortableHostTest, TheDialogAndTheStartChoiceDecideWhatHappensAroundABatch) {
    enum Answer { kNoDialog, kCancel, kHostExitsStartUnticked, kHostExitsStartTicked };
    struct Case {
        const char* name;
        bool portable;
        bool hostRunning;
        Answer answer;
        bool acquired;
        int starts;  // host starts after Release
    } cases[] = {
        {"installed mode", false, true, kNoDialog, true, 0},
        {"host not running", true, false, kNoDialog, true, 0},
        {"cancelled", true, true, kCancel, false, 0},
        {"start unticked", true, true, kHostExitsStartUnticked, true, 0},
        {"start ticked", true, true, kHostExitsStartTicked, true, 1},
    };
    const std::wstring name = L"QlnPortableHostTest-" + std::to_wstring(GetCurrentProcessId());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qlntest::TempDir folder(L"guard");
        ASSERT_TRUE(CopyFileW((TestFolder() + L"qlnupd_fake_setup.exe").c_str(), folder.File(L"qlnhost.exe").c_str(),
                              FALSE));
        const std::wstring log = folder.File(L"starts.log");
        SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
        UpdaterPlace place;
        place.programFolder = WindowsPath(folder.Path());
        place.portable = c.portable;
        qln::UniqueKernelHandle host;
        if (c.hostRunning) host.reset(CreateMutexW(nullptr, FALSE, name.c_str()));

        CPortableHostGuard guard(&engine, place, name.c_str());
        guard.tickMilliseconds = 50;
        ThreadDialogDriver driver(kExitDialog, [&](HWND dialog) {
            if (c.answer == kCancel) {
                ThreadDialogDriver::Click(dialog, L"Cancel");
                return true;
            }
            if (c.answer == kHostExitsStartUnticked)
                ThreadDialogDriver::Click(dialog, L"Start Standalone Quillon after installation is finished.");
            host.reset();
            return true;
        });
        EXPECT_EQ(c.acquired, guard.Acquire(nullptr));
        EXPECT_EQ(c.answer != kNoDialog, driver.Shown());
        const bool held = c.answer == kHostExitsStartUnticked || c.answer == kHostExitsStartTicked;
        EXPECT_EQ(held, guard.HoldsMutex());
        if (held) {
            // The host's name is taken while the batch runs.
            qln::UniqueKernelHandle probe(CreateMutexW(nullptr, FALSE, name.c_str()));
            EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
        }
        guard.Release();
        EXPECT_FALSE(guard.HoldsMutex());
        EXPECT_EQ(static_cast<bool>(host), HostMutexExists(name.c_str()));
        auto starts = [&] {
            std::string lines;
            qlntest::ReadFileBytes(log, &lines);
            return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
        };
        if (c.starts) qlntest::PumpUntil([&] { return starts() == c.starts; }, 10000);
        // A later batch with the host gone shows nothing and starts nothing more.
        host.reset();
        EXPECT_TRUE(guard.Acquire(nullptr));
        guard.Release();
        qlntest::PumpMessages(500);
        EXPECT_EQ(c.starts, starts());
        SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", nullptr);
    }
}

// The system's side of a start as the signed-in user, with given elevations; records the
// starts it is asked for.
class FakeUserStart : public IUserStartSystem {
public:
    ElevationFacts facts;
    bool succeeds = true;
    std::vector<std::wstring> starts;  // "plain|shell <program> in <folder>"

    ElevationFacts Facts() override { return facts; }
    bool StartPlain(const std::wstring& program, const std::wstring& folder) override {
        starts.push_back(L"plain " + program + L" in " + folder);
        return succeeds;
    }
    bool StartWithShellToken(const std::wstring& program, const std::wstring& folder) override {
        starts.push_back(L"shell " + program + L" in " + folder);
        return succeeds;
    }
};

// Elevated above the shell the shell's token starts the program; with the same rights as
// the shell (or none to speak of) a plain start is the user's; elevated with the shell
// unknown nothing starts. A failed start never falls back to another way.
TEST(UserStartTest, TheProgramStartsWithTheShellsRightsOrNotAtAll) {
    struct Case {
        const char* name;
        ElevationFacts facts;  // self elevated, shell known, shell elevated
        bool succeeds;
        UserStartWay way;
        const wchar_t* start;  // null: nothing started
        bool started;
    } cases[] = {
        {"not elevated", {false, false, false}, true, UserStartWay::kPlain, L"plain", true},
        {"not elevated, shell known", {false, true, false}, true, UserStartWay::kPlain, L"plain", true},
        {"elevated as the shell", {true, true, true}, true, UserStartWay::kPlain, L"plain", true},
        {"elevated above the shell", {true, true, false}, true, UserStartWay::kShellToken, L"shell", true},
        {"shell token start fails", {true, true, false}, false, UserStartWay::kShellToken, L"shell", false},
        {"elevated, shell unknown", {true, false, false}, true, UserStartWay::kRefused, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUserStart system;
        system.facts = c.facts;
        system.succeeds = c.succeeds;
        UserStartWay way = UserStartWay::kPlain;
        EXPECT_EQ(c.started, StartAsSignedInUser(L"C:\\q\\qlnhost.exe", L"C:\\q\\", system, &way));
        EXPECT_EQ(c.way, way);
        std::vector<std::wstring> expected;
        if (c.start) expected.push_back(std::wstring(c.start) + L" C:\\q\\qlnhost.exe in C:\\q\\");
        EXPECT_EQ(expected, system.starts);
    }
}

std::vector<std::wstring> g_messages;

int RecordMessage(HWND, const wchar_t* text, const wchar_t*, UINT) {
    g_messages.push_back(text);
    return IDOK;
}

// After a batch the guard starts the host through the signed-in user's start; refused, the
// host stays stopped and the user is told.
TEST_F(PortableHostTest, TheHostComesBackWithTheUsersRightsOrTheUserIsTold) {
    struct Case {
        const char* name;
        ElevationFacts facts;
        const wchar_t* start;
        size_t messages;
    } cases[] = {
        {"elevated above the shell", {true, true, false}, L"shell", 0},
        {"elevated, shell unknown", {true, false, false}, nullptr, 1},
    };
    const std::wstring name = L"QlnPortableHostUserTest-" + std::to_wstring(GetCurrentProcessId());
    const UpdaterMessageBox previous = SetUpdaterMessageBox(RecordMessage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_messages.clear();
        qlntest::TempDir folder(L"guarduser");
        UpdaterPlace place;
        place.programFolder = WindowsPath(folder.Path());
        place.portable = true;
        qln::UniqueKernelHandle host(CreateMutexW(nullptr, FALSE, name.c_str()));
        FakeUserStart starter;
        starter.facts = c.facts;
        CPortableHostGuard guard(&engine, place, name.c_str(), L"qlnhost.exe", starter);
        guard.tickMilliseconds = 50;
        ThreadDialogDriver driver(kExitDialog, [&](HWND) {
            host.reset();
            return true;
        });
        ASSERT_TRUE(guard.Acquire(nullptr));
        ASSERT_TRUE(guard.HoldsMutex());
        guard.Release();
        std::vector<std::wstring> expected;
        if (c.start) expected.push_back(std::wstring(c.start) + L" " + place.programFolder + L"qlnhost.exe in " +
                                        place.programFolder);
        EXPECT_EQ(expected, starter.starts);
        ASSERT_EQ(c.messages, g_messages.size());
        if (c.messages) EXPECT_NE(std::wstring::npos, g_messages[0].find(L"could not be started again"));
    }
    SetUpdaterMessageBox(previous);
}

TEST_F(PortableHostTest, TheRealHostIsClosedForTheBatchAndStartedAgainAfterIt) {
    qlntest::TempDir folder(L"guardhost");
    ASSERT_TRUE(MakePortableHost(folder));
    ASSERT_FALSE(HostMutexExists());
    HostProcess host(folder.File(L"qlnHost.exe"));
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(AcceptNewToolbar(host.Id()));
    ASSERT_TRUE(qlntest::PumpUntil([&] { return ToolbarsOf(host.Id()) == 1; }, 20000));

    UpdaterPlace place;
    place.programFolder = WindowsPath(folder.Path());
    place.portable = true;
    CPortableHostGuard guard(&engine, place);
    ThreadDialogDriver driver(kExitDialog, [&](HWND dialog) {
        qlntest::PumpMessages(300);
        qlntest::SaveScreenshot(nullptr, L"qlnupd-portable-exit-host");
        ThreadDialogDriver::Click(dialog, L"Exit Quillon");
        return true;
    });
    ASSERT_TRUE(guard.Acquire(nullptr));
    EXPECT_TRUE(driver.Shown());
    DWORD hostExit = 1;
    EXPECT_TRUE(host.WaitExit(20000, &hostExit));
    EXPECT_EQ(0u, hostExit);
    EXPECT_TRUE(guard.HoldsMutex());

    // "start" stays ticked: the host comes back from its folder with its stored toolbar.
    guard.Release();
    DWORD again = 0;
    ASSERT_TRUE(qlntest::PumpUntil([&] { return (again = AnyToolbarProcess()) != 0; }, 20000));
    qln::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, again));
    ASSERT_TRUE(process);
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(process.get(), 0, image, &length));
    EXPECT_EQ(0, _wcsicmp(image, folder.File(L"qlnHost.exe").c_str())) << Narrow(image);
    EXPECT_TRUE(HostMutexExists());
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(qln::kHostExitMessage), 0, 0);
    DWORD againExit = 1;
    if (!qlntest::FinishProcess(process.release(), 20000, &againExit)) ADD_FAILURE() << "the host did not exit";
}

}  // namespace
