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

// Installs only with automatic type 1 (installed components) or 2 (new ones too); a beta
// takes part only when betas are not ignored, and one that waits for the user's choice
// holds back the whole installation.
SilentPlan PlanSilentRun(const ComponentArray& updates, const UpdaterSettings& settings);
