// What the toolbars of one host share: the process-wide values of the start-up and the
// seams to the shell (appbars) and the display (monitors), which tests replace.
#pragma once

#include <windows.h>
#include <string>

#include "ToolbarStore.h"

class CToolbarsManager;

namespace qlnhost {

class IAppBar;
class IMonitorSource;
class IMenuTracker;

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

    // Without a profile folder there is no store: a bare file name would be the current folder's.
    ToolbarStore Store() const {
        return ToolbarStore(profileFolder.empty() ? std::wstring() : profileFolder + kStoreFileName);
    }
    void RegisterMessages() {
        newToolbarMessage = RegisterWindowMessageW(L"QLNHOST_NEW_TOOLBAR");
        exitMessage = RegisterWindowMessageW(L"QLNHOST_EXIT");
        taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
    }
};

}  // namespace qlnhost
