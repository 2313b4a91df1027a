// The components manager's run: one per program folder, its working folders, the start
// mode, the language, the mode itself and a restart when the mode asks for one.
#pragma once

#include <windows.h>

#include "Updater.h"

// The program's icon resource, also the silent run's notification-area icon.
constexpr int kUpdaterIconResource = 110;

// Always 0, the exit code of every mode.
int RunUpdater(HINSTANCE instance, const wchar_t* commandLine, const UpdaterPlace& place);
