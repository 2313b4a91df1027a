// What the toolbars of one host share: the process-wide values of the start-up, the store,
// and the seams to the shell (appbars), the display (monitors) and the user (menus,
// message boxes), which tests replace.
#pragma once

#include <windows.h>
#include <memory>
#include <string>

#include "HostSignals.h"
#include "ShellMessages.h"
#include "ToolbarStore.h"

class CToolbarsManager;

namespace qlnhost {

class IAppBar;
class IMonitorSource;
class IMenuTracker;
class IMessageBox;
class IPropertiesRunner;

struct HostContext;
// Tells the user, once per run of the host, that the store could not be written.
void TellStoreNotSaved(HostContext* context);

struct HostContext {
    HINSTANCE instance = nullptr;
    bool portable = false;
    std::wstring programFolder;  // with a trailing backslash
    std::wstring profileFolder;  // with a trailing backslash
    IAppBar* appBar = nullptr;
    IMonitorSource* monitors = nullptr;
    ::CToolbarsManager* toolbars = nullptr;
    IMenuTracker* menuTracker = nullptr;  // null: the system's pop-up menu
    int nextToolbarId = 1;
    int liveToolbars = 0;
    UINT newToolbarMessage = 0;
    UINT exitMessage = 0;
    UINT taskbarCreatedMessage = 0;

    IMessageBox* messageBox = nullptr;    // null: the system's message box
    IPropertiesRunner* propertiesRunner = nullptr;  // null: the properties dialog runs modally
    // The store of the profile folder: made on first use, read once and then shared by
    // every toolbar. Reset it to read the file again.
    std::unique_ptr<ToolbarStore> store;
    bool toldStoreNotSaved = false;

    // Without a profile folder there is no store: a bare file name would be the current folder's.
    ToolbarStore& Store() {
        if (!store) {
            store = std::make_unique<ToolbarStore>(profileFolder.empty() ? std::wstring()
                                                                         : profileFolder + kStoreFileName);
            store->SetSaveFailedHandler([this] { TellStoreNotSaved(this); });
        }
        return *store;
    }
    void RegisterMessages() {
        newToolbarMessage = RegisterWindowMessageW(L"QLNHOST_NEW_TOOLBAR");
        exitMessage = RegisterWindowMessageW(qln::kHostExitMessage);
        taskbarCreatedMessage = qln::TaskbarCreatedMessage();
    }
};

}  // namespace qlnhost
