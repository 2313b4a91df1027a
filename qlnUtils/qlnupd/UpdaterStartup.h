// What the components manager does before it runs a mode: its working folders, the mode
// from the command line, the user's language, and a restart when a setup asked for one.
#pragma once

#include "Updater.h"

class CXUIEngine;

enum StartMode { kModeDialog = 0, kModeCheck = 1, kModeUninstall = 2, kModeSilent = 3 };

// Case-insensitive substring tests in this order: "/CHECK", "/S", "/UNINSTALL" (the
// ordinary dialog in portable mode); none of them opens the dialog.
StartMode ReadStartMode(const wchar_t* commandLine, bool portable);

// Creates "updates" and empties "updates\bin" of what an earlier run downloaded; other
// files of "updates" stay. Failures are silent.
void PrepareWorkingFolders(const UpdaterPlace& place);

// Loads "qlnupd.xml" of the launch bar's language into the engine's string table; the
// number of texts loaded.
int LoadUpdaterLanguage(CXUIEngine& engine, const UpdaterPlace& place);

// Enables the shutdown privilege and asks Windows to restart.
void RestartWindows();
