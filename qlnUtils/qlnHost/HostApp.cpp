#include "HostApp.h"

#include <ole2.h>

#include <algorithm>
#include <climits>

#include "AppBar.h"
#include "HostEngine.h"
#include "HostLanguage.h"
#include "HostPaths.h"
#include "HostWindow.h"
#include "MessageBox.h"
#include "Monitors.h"
#include "ToolbarsManager.h"

namespace qlnhost {

namespace {

// Tells the user about the store: the first text, the file's path, then the second text.
void TellAboutStore(HostContext* context, const wchar_t* firstId, const wchar_t* first, const wchar_t* secondId,
                    const wchar_t* second) {
    CQlnHostEngine engine(context->instance);
    LoadLanguage(engine, ReadLanguageNumber(context->profileFolder));
    std::wstring text = engine.GetString(firstId, nullptr, first);
    text += L"\n\n";
    text += context->Store().Path();
    text += L"\n\n";
    text += engine.GetString(secondId, nullptr, second);
    SystemMessageBox system;
    IMessageBox* messageBox = context->messageBox ? context->messageBox : &system;
    messageBox->Show(nullptr, text.c_str(), engine.GetString(L"appname", nullptr, L"Quillon"),
                     MB_OK | MB_ICONWARNING);
}

void TellStoreUnreadable(HostContext* context) {
    TellAboutStore(context, L"XUI_STR_STORE_UNREADABLE", L"The toolbar settings file cannot be read:",
                   L"XUI_STR_STORE_NOT_SAVED",
                   L"Changes to the toolbars cannot be saved until this file is repaired or removed.");
}

}  // namespace

void TellStoreNotSaved(HostContext* context) {
    // Every save after a failed one is tried again, and most fail alike (a file held
    // open by another program): one message says it for the whole run. The flag is set
    // first, since saves run while the message box is up.
    if (context->toldStoreNotSaved) return;
    context->toldStoreNotSaved = true;
    TellAboutStore(context, L"XUI_STR_STORE_SAVE_FAILED", L"The toolbar settings could not be saved to:",
                   L"XUI_STR_STORE_SAVE_AGAIN", L"They will be saved again with the next change to the toolbars.");
}

bool ClaimSingleInstance(const wchar_t* name, qln::UniqueKernelHandle* mutex) {
    mutex->reset(CreateMutexW(nullptr, FALSE, name));
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || (!*mutex && error == ERROR_ACCESS_DENIED)) {
        mutex->reset();
        return false;
    }
    return true;
}

int NextToolbarId(ToolbarStore& store) {
    long long next = store.ReadNextId();
    if (next < 1) next = 1;
    for (int id : store.ToolbarIds()) next = std::max(next, id + 1LL);
    return next > INT_MAX ? 0 : static_cast<int>(next);
}

int CreateToolbars(HostContext* context) {
    int created = 0;
    for (int id : context->Store().ToolbarIds()) {
        if (created == kMaxStoredToolbarsShown) break;  // the rest stay in the file as they are
        if (CQlnHostWindow::Open(context, id)) ++created;
    }
    if (created == 0 && CQlnHostWindow::Open(context, 0)) ++created;
    return created;
}

int StartToolbars(HostContext* context) {
    if (context->Store().Load() == ToolbarStore::State::kUnreadable) TellStoreUnreadable(context);
    context->nextToolbarId = NextToolbarId(context->Store());
    return CreateToolbars(context);
}

int RunHost(HINSTANCE instance) {
    OleInitialize(nullptr);  // for the life of the process
    const UINT newToolbarMessage = RegisterWindowMessageW(L"QLNHOST_NEW_TOOLBAR");

    qln::UniqueKernelHandle mutex;
    if (!ClaimSingleInstance(kSingleInstanceMutex, &mutex)) {
        // The running host opens one more toolbar.
        PostMessageW(HWND_BROADCAST, newToolbarMessage, 0, 0);
        return 0;
    }

    ShellAppBar appBar;
    SystemMonitors monitors;
    HostContext context;
    context.instance = instance;
    context.programFolder = ModuleFolder(instance);
    context.portable = IsPortableInstall(context.programFolder);
    context.profileFolder = ProfileFolder(context.portable, context.programFolder);
    context.appBar = &appBar;
    context.monitors = &monitors;
    context.toolbars = &Toolbars();
    context.RegisterMessages();
    CreateFolderTree(context.profileFolder);  // a failure only makes later saves fail

    CQlnHostWindow::RegisterWindowClass(instance);  // the toolbar's class, then the shadow's
    if (StartToolbars(&context) == 0) return 0;

    MSG message;
    int result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (result == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Toolbars that outlive the loop stop following the watch here, not at the process's end.
    context.toolbars->FullScreen().End();
    return result == 0 ? static_cast<int>(message.wParam) : 0;
}

}  // namespace qlnhost
