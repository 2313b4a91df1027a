/*
 * Works out the updates list's tick flags and row indents from the records, comparing components
 * only through the key function passed in. LaterVersionsListed scans the records from the end and
 * marks each record that is followed by a later record of the same component. InitialUpdateTicks
 * calls it counting betas only, and FollowUpdateTick calls it counting every record. A record with
 * an empty guid is never marked and never marks another.
 */
#include "UpdateTicks.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "UpdaterSettings.h"

namespace {

// Per record: whether a later record (a beta, with betaOnly) is of the same component.
std::vector<bool> LaterVersionsListed(const ComponentArray& records, bool betaOnly, IdentifierKeyFunction key) {
    std::vector<bool> later(records.size(), false);
    std::unordered_set<std::wstring> seen;
    // The scan runs backwards, so seen holds the keys of the records after i. For a stable A at 0
    // and a beta A at 1, index 1 finds nothing and index 0 is marked.
    for (size_t i = records.size(); i-- > 0;) {
        if (records[i].guid.empty()) continue;
        std::wstring identifier = key(records[i].guid);
        later[i] = seen.count(identifier) != 0;
        // With betaOnly, a stable record is never added, so only a later beta can mark a record.
        if (!betaOnly || records[i].isBeta) seen.insert(std::move(identifier));
    }
    return later;
}

}  // namespace

std::vector<int> UpdateRowIndents(const ComponentArray& records, IdentifierKeyFunction key) {
    std::vector<int> indents(records.size(), 0);
    std::unordered_set<std::wstring> listed;
    for (size_t i = 0; i < records.size(); ++i) {
        const ComponentInfo& record = records[i];
        indents[i] = record.indent;
        if (record.guid.empty()) continue;
        std::wstring identifier = key(record.guid);
        // Only a beta whose component was listed earlier is indented; a stable version listed
        // after its beta keeps its own indent.
        if (record.isBeta && listed.count(identifier)) ++indents[i];
        listed.insert(std::move(identifier));
    }
    return indents;
}

TickArray InitialUpdateTicks(const ComponentArray& records, const UpdaterSettings& settings, IdentifierKeyFunction key) {
    TickArray ticks(records.size(), false);
    const std::vector<bool> laterBeta = settings.installBeta == 2 ? LaterVersionsListed(records, true, key)
                                                                  : std::vector<bool>(records.size(), false);
    for (size_t i = 0; i < records.size(); ++i) {
        const ComponentInfo& record = records[i];
        if (record.isGroup) continue;
        bool tick = settings.type == 2 || (settings.type == 1 && record.installed);
        if (record.isBeta && settings.installBeta != 2) tick = false;
        if (laterBeta[i]) tick = false;
        ticks[i] = tick;
    }
    return ticks;
}

void FollowUpdateTick(const ComponentArray& records, size_t changed, TickArray* ticks, IdentifierKeyFunction key) {
    // A tick array of the wrong size or an index past the end changes nothing.
    if (changed >= records.size() || ticks->size() != records.size()) return;
    const ComponentInfo& source = records[changed];
    const bool ticked = (*ticks)[changed];
    if (source.guid.empty()) return;
    const std::vector<bool> later = LaterVersionsListed(records, false, key);
    const std::wstring sourceKey = key(source.guid);
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == changed) continue;
        if (key(records[i].parentGuid) == sourceKey)
            (*ticks)[i] = ticked && !later[i];
        else if (key(records[i].guid) == sourceKey)
            (*ticks)[i] = false;
    }
}

bool AnyTicked(const TickArray& ticks) { return std::find(ticks.begin(), ticks.end(), true) != ticks.end(); }
