#include "SilentRun.h"

SilentPlan PlanSilentRun(const ComponentArray& updates, const UpdaterSettings& settings) {
    SilentPlan plan;
    if (updates.empty()) return plan;
    if (settings.type == 0) {
        plan.action = SilentAction::kAnnounce;
        return plan;
    }
    if (settings.type != 1 && settings.type != 2) return plan;
    bool beta = false;
    for (size_t index = 0; index < updates.size(); ++index) {
        const ComponentInfo& record = updates[index];
        if (record.isGroup || (settings.type == 1 && !record.installed)) continue;
        if (record.isBeta && settings.installBeta == 0) continue;
        beta = beta || record.isBeta;
        plan.candidates.push_back(index);
    }
    if (beta && settings.installBeta == 1) {
        plan.action = SilentAction::kAnnounceBetas;
        plan.candidates.clear();
    } else if (!plan.candidates.empty()) {
        plan.action = SilentAction::kInstall;
    }
    return plan;
}
