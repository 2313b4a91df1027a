// The uninstall dialog: runs a portable batch, shows its steps and ends itself; the user
// cannot close it meanwhile.
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Handles.h"
#include "MainDlg.h"
#include "ProgramPaths.h"
#include "UninstallDialog.h"
#include "UpdaterProgram.h"
#include "UpdaterTestSupport.h"
#include "XUIEngine.h"
#include "qlntest.h"

namespace {

// Tries to close the dialog, looks at it, then lets the worker go on.
class WatchedDialog : public CUninstallDlg {
public:
    using CUninstallDlg::CUninstallDlg;
    int OnInitDialog() override {
        // Queued before the worker starts, so they come before its end.
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        PostMessageW(m_window, WM_COMMAND, IDCANCEL, 0);
        return CUninstallDlg::OnInitDialog();
    }
    int CanClose(int code) override {
        ++closeRequests;
        return CUninstallDlg::CanClose(code);
    }
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override {
        if (message == WM_APP + 10 && screenshot.empty()) {
            RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            screenshot = qlntest::SaveScreenshot(m_window, L"qlnupd-uninstall");
        }
        return CUninstallDlg::PreTranslate(window, message, wParam, lParam, result);
    }
    int closeRequests = 0;
    std::wstring screenshot;
};

// Its worker cannot start.
class WorkerlessDialog : public WatchedDialog {
public:
    using WatchedDialog::WatchedDialog;
    bool StartWorker() override { return false; }
};

WorkerlessDialog* g_stuck = nullptr;
std::vector<std::wstring> g_messages;

// Ends a dialog that would otherwise never end, so the test fails instead of hanging.
void CALLBACK EndStuckDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (g_stuck && g_stuck->GetOwnWindow()) g_stuck->EndWith(-1);
}

int RecordMessage(HWND, const wchar_t* text, const wchar_t*, UINT) {
    g_messages.push_back(text);
    return IDOK;
}

}  // namespace

// The silent run's tray icon comes from the program's resources, at both sizes the shell asks
// for; without it the run falls back to a stock icon.
TEST(UpdaterResourcesTest, CarryTheIconAtTraySizes) {
    for (const int size : {16, 32}) {
        qln::UniqueIcon icon(static_cast<HICON>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kUpdaterIconResource), IMAGE_ICON, size, size, 0)));
        ASSERT_TRUE(icon) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon.get(), &info));
        qln::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bitmap{};
        GetObjectW(colour.get(), sizeof(bitmap), &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        EXPECT_EQ(bitmap.bmBitsPixel, 32);
    }
}

namespace {

// A portable program folder holding the skin of SkinRecord.
UpdaterPlace PortablePlace(const qlntest::TempDir& dir) {
    UpdaterPlace place;
    place.programFolder = dir.Path() + L"\\";
    place.portable = true;
    qln::CreateFolderTree(place.programFolder + L"skins\\a\\");
    return place;
}

ComponentInfo SkinRecord() {
    ComponentInfo record;
    record.guid = Guid(1);
    record.name = L"Skin A";
    record.folder = L"skins\\a";
    return record;
}

}  // namespace

TEST(UninstallDialogTest, RunsTheBatchAndEndsItself) {
    qlntest::TempDir dir;
    const UpdaterPlace place = PortablePlace(dir);
    ASSERT_TRUE(qln::CreateFolderTree(place.programFolder + L"common\\"));
    ASSERT_TRUE(qlntest::WriteFileBytes(place.InstalledFile(), "<?xml version=\"1.0\"?><qlncomponents><component id=\"" +
                                                                   Narrow(Guid(1)) +
                                                                   "\" folder=\"skins\\a\"/></qlncomponents>"));
    const ComponentInfo record = SkinRecord();
    ComponentInfo root = record;
    root.guid = Guid(2);
    root.name = L"Root";
    root.folder = L"/";

    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    CXUIEngine engine(GetModuleHandleW(nullptr));
    for (int run = 0; run < 2; ++run) {
        WatchedDialog dialog({record, root}, place, &engine);
        EXPECT_EQ(1, dialog.DoModal(nullptr));
        EXPECT_GE(dialog.closeRequests, 1);
        ASSERT_EQ(2u, dialog.Uninstaller().Batch().size());
        EXPECT_EQ(InstallResult::kInstalled, dialog.Uninstaller().Batch()[0].result);
        EXPECT_EQ(InstallResult::kFailed, dialog.Uninstaller().Batch()[1].result);
        if (run == 0) EXPECT_FALSE(dialog.screenshot.empty());
    }
    EXPECT_FALSE(PathFileExistsW((place.programFolder + L"skins\\a").c_str()));
    EXPECT_TRUE(PathFileExistsW((place.programFolder + L"skins").c_str()));
    CoUninitialize();
}

// The user cannot close it, so it must end by itself and say that nothing was removed.
TEST(UninstallDialogTest, EndsAndSaysSoWhenItsWorkerCannotStart) {
    qlntest::TempDir dir;
    const UpdaterPlace place = PortablePlace(dir);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    CXUIEngine engine(GetModuleHandleW(nullptr));
    const UpdaterMessageBox previous = SetUpdaterMessageBox(RecordMessage);
    g_messages.clear();
    {
        WorkerlessDialog dialog({SkinRecord()}, place, &engine);
        g_stuck = &dialog;
        const UINT_PTR timer = SetTimer(nullptr, 0, 15000, EndStuckDialog);
        EXPECT_EQ(0, dialog.DoModal(nullptr));
        KillTimer(nullptr, timer);
        g_stuck = nullptr;
        EXPECT_TRUE(dialog.StartFailed());
        dialog.TellWhatStayed(nullptr);
    }
    SetUpdaterMessageBox(previous);
    EXPECT_EQ((std::vector<std::wstring>{
                  L"These components were not removed:\n\nSkin A: the removal could not be started."}),
              g_messages);
    EXPECT_TRUE(PathFileExistsW((place.programFolder + L"skins\\a").c_str()));
    CoUninitialize();
}
