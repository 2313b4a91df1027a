#include "HostApp.h"

#include <ole2.h>

#include <climits>

#include "AppBar.h"
#include "HostPaths.h"
#include "HostWindow.h"
#include "Monitors.h"
#include "ToolbarsManager.h"

namespace qlnhost {

namespace {

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle() {
        if (m_handle) CloseHandle(m_handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

int NextToolbarId(const ToolbarStore& store) {
    int next = store.ReadNextId();
    if (next < 1) next = 1;
    for (int id : store.ToolbarIds()) {
        if (id >= next && id < INT_MAX) next = id + 1;
    }
    return next;
}

int CreateToolbars(HostContext* context) {
    int created = 0;
    for (int id : context->Store().ToolbarIds()) {
        if (CQlnHostWindow::Open(context, id)) ++created;
    }
    if (created == 0 && CQlnHostWindow::Open(context, 0)) ++created;
    return created;
}

int RunHost(HINSTANCE instance) {
    OleInitialize(nullptr);  // for the life of the process
    const UINT newToolbarMessage = RegisterWindowMessageW(L"QLNHOST_NEW_TOOLBAR");

    ScopedHandle mutex(CreateMutexW(nullptr, FALSE, kSingleInstanceMutex));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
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
    context.nextToolbarId = NextToolbarId(context.Store());

    CQlnHostWindow::RegisterWindowClass(instance);
    // The shadow window's class is registered here once shadows exist.
    if (CreateToolbars(&context) == 0) return 0;

    MSG message;
    int result;
    while ((result = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (result == -1) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return result == 0 ? static_cast<int>(message.wParam) : 0;
}

}  // namespace qlnhost
