// The components manager's run: one per program folder, its working folders, the start
// mode, the language, the mode itself and a restart when the mode asks for one.
#pragma once

#include <windows.h>

#include "Updater.h"

// Always 0, the exit code of every mode.
int RunUpdater(HINSTANCE instance, const wchar_t* commandLine, const UpdaterPlace& place);
