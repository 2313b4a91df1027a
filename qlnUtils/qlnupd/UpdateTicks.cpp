#include "UpdateTicks.h"

#include <algorithm>

#include "UpdaterSettings.h"

namespace {

bool SameComponent(const ComponentInfo& a, const ComponentInfo& b) {
    return !a.guid.empty() && _wcsicmp(a.guid.c_str(), b.guid.c_str()) == 0;
}

bool EarlierVersionListed(const ComponentArray& records, size_t index) {
    for (size_t i = 0; i < index; ++i)
        if (SameComponent(records[i], records[index])) return true;
    return false;
}

// Another record of the same component follows; with it the beta.
bool LaterVersionListed(const ComponentArray& records, size_t index, bool betaOnly) {
    for (size_t i = index + 1; i < records.size(); ++i)
        if (SameComponent(records[i], records[index]) && (!betaOnly || records[i].isBeta)) return true;
    return false;
}

}  // namespace

int UpdateRowIndent(const ComponentArray& records, size_t index) {
    const ComponentInfo& record = records[index];
    return record.indent + ((record.isBeta && EarlierVersionListed(records, index)) ? 1 : 0);
}

TickArray InitialUpdateTicks(const ComponentArray& records, const UpdaterSettings& settings) {
    TickArray ticks(records.size(), false);
    for (size_t i = 0; i < records.size(); ++i) {
        const ComponentInfo& record = records[i];
        if (record.isGroup) continue;
        bool tick = settings.type == 2 || (settings.type == 1 && record.installed);
        if (record.isBeta && settings.installBeta != 2) tick = false;
        if (settings.installBeta == 2 && LaterVersionListed(records, i, true)) tick = false;
        ticks[i] = tick;
    }
    return ticks;
}

void FollowUpdateTick(const ComponentArray& records, size_t changed, TickArray* ticks) {
    if (changed >= records.size() || ticks->size() != records.size()) return;
    const ComponentInfo& source = records[changed];
    const bool ticked = (*ticks)[changed];
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == changed) continue;
        if (!source.guid.empty() && _wcsicmp(records[i].parentGuid.c_str(), source.guid.c_str()) == 0)
            (*ticks)[i] = ticked && !LaterVersionListed(records, i, false);
        else if (SameComponent(records[i], source))
            (*ticks)[i] = false;
    }
}

bool AnyTicked(const TickArray& ticks) { return std::find(ticks.begin(), ticks.end(), true) != ticks.end(); }
