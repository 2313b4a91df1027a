// The components manager's run: one per program folder, its working folders, the start
// mode, the language, the mode itself and a restart when the mode asks for one.
#pragma once

#include <windows.h>

#include "Updater.h"

// The program's icon resource, also the silent run's notification-area icon.
constexpr int kUpdaterIconResource = 110;

class CInstaller;
class CXUIEngine;
class IPortableHostGuard;

// Runs the main dialog in a mode (0 normal, 1 check at once, 2 the updates from the tray
// balloon, 3 the results of a silent install, taken from `results`); whether Windows is
// to restart.
bool RunMainDialog(CXUIEngine& engine, int mode, const UpdaterPlace& place, IPortableHostGuard* hostGuard,
                   const CInstaller* results = nullptr);

// Always 0, the exit code of every mode.
int RunUpdater(HINSTANCE instance, const wchar_t* commandLine, const UpdaterPlace& place);
