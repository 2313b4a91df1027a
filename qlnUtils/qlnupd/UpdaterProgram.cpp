#include "UpdaterProgram.h"

#include <commctrl.h>
#include <objbase.h>

#include "ComponentLists.h"
#include "Installer.h"
#include "MainDlg.h"
#include "PortableHost.h"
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
    TrayShell(HINSTANCE instance, CXUIEngine& engine, const UpdaterPlace& place, IPortableHostGuard* hostGuard)
        : m_instance(instance), m_engine(engine), m_place(place), m_hostGuard(hostGuard) {}
    void Notify(const wchar_t* titleId, const wchar_t* title, const wchar_t* textId, const wchar_t* text) override {
        HICON icon = LoadIconW(m_instance, MAKEINTRESOURCEW(kUpdaterIconResource));
        if (!icon) icon = LoadIconW(nullptr, IDI_INFORMATION);
        const wchar_t* appName = m_engine.GetString(L"appname", nullptr, L"Quillon");
        CTrayIconWnd tray(m_instance);
        tray.Show(icon, m_engine.GetString(titleId, nullptr, title), m_engine.GetString(textId, nullptr, text),
                  appName);
    }
    // After the click: the updates of the catalogue just checked, or the results of the
    // batch just installed.
    bool OpenDialog(int mode, const CInstaller* installer) override {
        return RunMainDialog(m_engine, mode, m_place, m_hostGuard, installer);
    }

private:
    HINSTANCE m_instance;
    CXUIEngine& m_engine;
    const UpdaterPlace& m_place;
    IPortableHostGuard* m_hostGuard;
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
            ShowUpdaterMessage(nullptr, L"The components manager is already running.", L"Quillon",
                               MB_OK | MB_ICONINFORMATION);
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
        // Beside a portable host, installs and removals stop it first.
        CPortableHostGuard guard(&engine, place);
        IPortableHostGuard* hostGuard = place.portable ? &guard : nullptr;
        if (mode == kModeUninstall) {
            ComponentArray installed;
            BuildInstalledList(place, &installed);
            if (!installed.empty()) {
                CUninstallDlg dialog(installed, place, &engine);
                dialog.DoModal(nullptr);
                dialog.TellWhatStayed(nullptr);
            }
        } else if (mode == kModeDialog || mode == kModeCheck) {
            restart = RunMainDialog(engine, mode == kModeCheck ? CMainDlg::kCheckAtOnce : CMainDlg::kNormal, place,
                                    hostGuard);
        } else if (mode == kModeSilent) {
            TrayShell shell(instance, engine, place, hostGuard);
            restart = RunSilent(place, shell);
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    if (restart) RequestRestart();
    return 0;
}
