// What a silent run does with the catalogue's updates, by the settings: announce them,
// announce betas that wait for the user, or install some of them unattended.
#pragma once

#include <vector>

#include "Updater.h"
#include "UpdaterSettings.h"

enum class SilentAction { kNothing, kAnnounce, kAnnounceBetas, kInstall };

struct SilentPlan {
    SilentAction action = SilentAction::kNothing;
    std::vector<size_t> candidates;  // indexes into the updates list, in its order
};

class CInstaller;

// What a silent run shows: the tray balloon and, after its click, the main dialog.
class ISilentRunShell {
public:
    // Shows the balloon (string-table ids with their English defaults) and returns once
    // the user clicked it or its icon.
    virtual void Notify(const wchar_t* titleId, const wchar_t* title, const wchar_t* textId, const wchar_t* text) = 0;
    // Opens the main dialog on the updates page (mode 2) or on the results of the
    // installer's batch (mode 3); its restart flag.
    virtual bool OpenDialog(int mode, const CInstaller* installer) = 0;

protected:
    ~ISilentRunShell() = default;
};

// The silent run: checks the catalogue, then announces or installs by the settings. The
// servers are the download server's address unless given. Its restart flag.
bool RunSilent(const UpdaterPlace& place, ISilentRunShell& shell, const std::wstring& catalogueServer = L"",
               const std::wstring& setupServer = L"");

// Installs only with automatic type 1 (installed components) or 2 (new ones too); a beta
// takes part only when betas are not ignored, and one that waits for the user's choice
// holds back the whole installation.
SilentPlan PlanSilentRun(const ComponentArray& updates, const UpdaterSettings& settings);
