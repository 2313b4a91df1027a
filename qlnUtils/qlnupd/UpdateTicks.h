// Which rows of the updates list are ticked: what the settings tick at first, and how the
// other rows follow when the user ticks or unticks one. Plain logic, one flag per record.
#pragma once

#include <cstddef>
#include <vector>

#include "Updater.h"

struct UpdaterSettings;

typedef std::vector<bool> TickArray;

// The rows' indents: each record's own, one more for a beta sitting under the stable version
// of the same component listed before it.
std::vector<int> UpdateRowIndents(const ComponentArray& records, IdentifierKeyFunction key = IdentifierKey);

// What is ticked when the list is filled: by the automatic-install type every record (2)
// or every installed one (1); a beta only when betas are installed, and then the stable
// version it replaces not. Groups are never ticked.
TickArray InitialUpdateTicks(const ComponentArray& records, const UpdaterSettings& settings,
                             IdentifierKeyFunction key = IdentifierKey);

// The user set ticks[changed]: the rows of the group it heads follow it (a row with a later
// version of its component stays unticked), and the other versions of its own component are
// unticked, since only one version of a component can be installed.
void FollowUpdateTick(const ComponentArray& records, size_t changed, TickArray* ticks,
                      IdentifierKeyFunction key = IdentifierKey);

bool AnyTicked(const TickArray& ticks);
