#include "UpdaterProgram.h"

#include <commctrl.h>
#include <objbase.h>

#include "ComponentLists.h"
#include "Installer.h"
#include "MainDlg.h"
#include "SilentRun.h"
#include "TrayIcon.h"
#include "UninstallDialog.h"
#include "UpdaterStartup.h"
#include "XUIEngine.h"
#include "XUIImageEngine.h"

namespace {

// The silent run's balloon in the notification area.
class TrayShell : public ISilentRunShell {
public:
    TrayShell(HINSTANCE instance, const CXUIEngine& engine) : m_instance(instance), m_engine(engine) {}
    void Notify(const wchar_t* titleId, const wchar_t* title, const wchar_t* textId, const wchar_t* text) override {
        HICON icon = LoadIconW(m_instance, MAKEINTRESOURCEW(kUpdaterIconResource));
        if (!icon) icon = LoadIconW(nullptr, IDI_INFORMATION);
        const wchar_t* appName = m_engine.GetString(L"appname", nullptr, L"Quillon");
        CTrayIconWnd tray(m_instance);
        tray.Show(icon, m_engine.GetString(titleId, nullptr, title), m_engine.GetString(textId, nullptr, text),
                  appName);
    }
    // The main dialog takes over here once it opens from the silent run.
    bool OpenDialog(int, const CInstaller*) override { return false; }

private:
    HINSTANCE m_instance;
    const CXUIEngine& m_engine;
};

}  // namespace

bool RunMainDialog(CXUIEngine& engine, int mode, const UpdaterPlace& place, IPortableHostGuard* hostGuard,
                   const CInstaller* results) {
    CMainDlg dialog(&engine, mode, place, hostGuard);
    if (results) dialog.SetInstallResults(results->Batch(), results->RestartNeeded());
    dialog.DoModal(nullptr);
    return dialog.RestartRequested();
}

int RunUpdater(HINSTANCE instance, const wchar_t* commandLine, const UpdaterPlace& place) {
    // Without its own folder the program would work in the current one.
    if (place.programFolder.empty()) return 0;
    const StartMode mode = ReadStartMode(commandLine, place.portable);
    UpdaterInstance running(place.programFolder);
    if (!running.First()) {
        // A scheduled run ends quietly; a user is told why nothing opens.
        if (mode != kModeSilent)
            MessageBoxW(nullptr, L"The components manager is already running.", L"Quillon", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    InitCommonControls();
    PrepareWorkingFolders(place);
    const HRESULT com = CoInitialize(nullptr);
    bool restart = false;
    {
        // Its dialogs' pictures come from the program's "XUILIB" resources.
        CMyXUIEngine engine(instance);
        LoadUpdaterLanguage(engine, place);
        if (mode == kModeUninstall) {
            ComponentArray installed;
            BuildInstalledList(place, &installed);
            if (!installed.empty()) {
                CUninstallDlg dialog(installed, place, &engine);
                dialog.DoModal(nullptr);
            }
        } else if (mode == kModeDialog || mode == kModeCheck) {
            restart = RunMainDialog(engine, mode == kModeCheck ? CMainDlg::kCheckAtOnce : CMainDlg::kNormal, place,
                                    nullptr);
        } else if (mode == kModeSilent) {
            TrayShell shell(instance, engine);
            restart = RunSilent(place, shell);
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (restart) RequestRestart();
    return 0;
}
