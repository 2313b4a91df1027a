// The components manager's runs as the program makes them (RunUpdater with the program's
// descriptions), end to end with the fakes: "/UNINSTALL" removes a recorded component
// through its own uninstaller.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include <gtest/gtest.h>

#include "Handles.h"
#include "ProgramPaths.h"
#include "ThreadDialogDriver.h"
#include "UpdaterProgram.h"
#include "UpdaterTestSupport.h"
#include "qlntest.h"

namespace {

// A program folder in a scratch folder and registry roots of the case's own, which the
// fakes also write their uninstall records into.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        registryBase = L"Software\\qlnupd-program-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(++counter);
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, registryBase.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, roots.put(), nullptr));
        place.programFolder = dir.Path() + L"\\prog\\";
        ASSERT_TRUE(qln::CreateFolderTree(place.programFolder));
        place.classesRoot = roots.get();
        place.machineRoot = roots.get();
        SetEnvironmentVariableW(L"QLNUPD_FAKE_ROOT", registryBase.c_str());
        SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
    }
    void TearDown() override {
        for (const wchar_t* name : {L"QLNUPD_FAKE_ROOT", L"QLNUPD_FAKE_LOG", L"QLNUPD_FAKE_GUID", L"QLNUPD_FAKE_EXIT"})
            SetEnvironmentVariableW(name, nullptr);
        roots.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, registryBase.c_str());
    }
    // An uninstall record as a component's setup leaves it.
    void RecordInstalled(const std::wstring& guid, const std::wstring& name, const std::wstring& uninstallCommand) {
        qln::UniqueKey key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(roots.get(), (std::wstring(kUninstallKey) + L"\\" + guid).c_str(), 0,
                                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr));
        auto set = [&](const wchar_t* value, const std::wstring& text) {
            RegSetValueExW(key.get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        };
        set(L"DisplayName", name);
        set(L"UninstallGUID", guid);
        set(L"Version", L"1.0.0.0");
        set(L"UninstallString", uninstallCommand);
    }
    bool Recorded(const std::wstring& guid) {
        qln::UniqueKey key;
        return RegOpenKeyExW(roots.get(), (std::wstring(kUninstallKey) + L"\\" + guid).c_str(), 0, KEY_READ,
                             key.put()) == ERROR_SUCCESS;
    }

    qlntest::TempDir dir{L"qlnupd-program"};
    const std::wstring log = dir.File(L"runs.log");
    std::wstring registryBase;
    qln::UniqueKey roots;
    UpdaterPlace place;
};

TEST_F(ProgramTest, UninstallModeRemovesAComponentThroughItsOwnUninstaller) {
    const std::wstring folder = dir.File(L"Clock plugin");
    const std::wstring uninstaller = folder + L"\\uninstall.exe";
    ASSERT_TRUE(qln::CreateFolderTree(folder + L"\\"));
    ASSERT_TRUE(CopyFileW((TestFolder() + L"qlnupd_fake_setup.exe").c_str(), uninstaller.c_str(), FALSE));
    RecordInstalled(Guid(1), L"Clock plugin", L"\"" + uninstaller + L"\" /uninstall");
    SetEnvironmentVariableW(L"QLNUPD_FAKE_GUID", Guid(1).c_str());

    ThreadDialogDriver driver(L"Uninstalling", [&](HWND dialog) {
        EXPECT_FALSE(qlntest::SaveScreenshot(dialog, L"qlnupd-program-uninstall").empty());
        return true;
    });
    EXPECT_EQ(0, RunUpdater(GetModuleHandleW(nullptr), L"/UNINSTALL", place));
    EXPECT_TRUE(driver.Shown());

    std::string ran;
    qlntest::ReadFileBytes(log, &ran);
    EXPECT_EQ("\"" + Narrow(uninstaller) + "\" /uninstall /S _?=" + Narrow(folder) + "\n", ran);
    EXPECT_FALSE(Recorded(Guid(1)));
    // The record is gone, so the uninstaller and its emptied folder go too.
    EXPECT_FALSE(PathFileExistsW(uninstaller.c_str()));
    EXPECT_FALSE(PathFileExistsW(folder.c_str()));
}

}  // namespace
