// What the components manager does before it runs a mode: its working folders, the mode
// from the command line, the user's language, and a restart when a setup asked for one.
#pragma once

#include <string>

#include "Handles.h"
#include "Updater.h"

class CXUIEngine;

enum StartMode { kModeDialog = 0, kModeCheck = 1, kModeUninstall = 2, kModeSilent = 3 };

// The first of "/CHECK", "/S", "/UNINSTALL" (the ordinary dialog in portable mode) that
// is a whole argument, in any case, decides; none of them opens the dialog. A switch
// inside a path or another word selects nothing.
StartMode ReadStartMode(const wchar_t* commandLine, bool portable);

// Creates "updates" and empties "updates\bin" of what an earlier run downloaded; other
// files of "updates" stay. Failures are silent; an unknown program folder touches nothing.
void PrepareWorkingFolders(const UpdaterPlace& place);

// The name of the run's mutex for a program folder: one for every spelling of the folder,
// another for every other folder. Empty when none can be made.
std::wstring UpdaterInstanceName(const std::wstring& programFolder);

// One run per program folder in a user session: the scheduled silent run and a manual run
// would share the catalogue and the downloads. Holds the run's mutex while it lives.
class UpdaterInstance {
public:
    explicit UpdaterInstance(const std::wstring& programFolder);
    // False when another run of the same program folder holds it (or its name cannot be made).
    bool First() const { return m_first; }

private:
    qln::UniqueKernelHandle m_mutex;
    bool m_first = false;
};

// Windows' restart. Tests and runs under Wine replace it: a real restart would end the
// whole Wine session.
typedef void (*RestartFunction)();

// Loads "qlnupd.xml" of the launch bar's language into the engine's string table; the
// number of texts loaded.
int LoadUpdaterLanguage(CXUIEngine& engine, const UpdaterPlace& place);

// Enables the shutdown privilege and asks Windows to restart.
void RestartWindows();

// The restart start-up uses: RestartWindows unless replaced. Replacing returns the one
// before.
RestartFunction SetRestartFunction(RestartFunction restart);
void RequestRestart();
