#include "ThemerApp.h"

#include <commctrl.h>
#include <ole2.h>

#include "Handles.h"
#include "LaunchBarLanguage.h"
#include "MainDialog.h"
#include "ProgramPaths.h"
#include "XUIImageEngine.h"
#include "XUILanguage.h"

int LoadThemerLanguage(CXUIEngine& engine, const std::wstring& profileFolder, HKEY classesRoot) {
    if (!profileFolder.empty()) qln::CreateFolderTree(profileFolder);
    return LoadLaunchBarLanguage(engine, qln::ReadLanguageNumber(profileFolder), kThemerLanguageFile, classesRoot);
}

int RunThemer(HINSTANCE instance) {
    const HRESULT com = CoInitialize(nullptr);
    // Only set, never waited on: the right to set it is all that is asked for.
    qln::UniqueKernelHandle installed(OpenEventW(EVENT_MODIFY_STATE, FALSE, kSkinInstalledEvent));
    InitCommonControls();
    {
        CMyXUIEngine engine(instance);
        // The launch bar's profile in the roaming application data, as it keeps it.
        LoadThemerLanguage(engine, qln::ProfileFolder(false, std::wstring()));
        CMainDialog dialog(&engine);
        dialog.DoModal(nullptr);
        if (installed) SetEvent(installed.get());
        installed.reset();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
