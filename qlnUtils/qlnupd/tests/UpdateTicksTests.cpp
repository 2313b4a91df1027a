// Ticks of the updates list: what the settings tick at first and how rows follow a tick.
#include <string>

#include <gtest/gtest.h>

#include "UpdateTicks.h"
#include "UpdaterSettings.h"

namespace {

ComponentInfo Record(const wchar_t* guid, const wchar_t* parent, int beta, int group, int installed, int indent) {
    ComponentInfo record;
    record.guid = guid;
    record.parentGuid = parent;
    record.isBeta = beta;
    record.isGroup = group;
    record.installed = installed;
    record.indent = indent;
    return record;
}

// A group of three components, one of them also as a beta (its GUID in another case),
// and a component outside the group.
ComponentArray Catalogue() {
    return {Record(L"{0000000G-0000-0000-0000-000000000000}", L"", 0, 1, 0, 0),
            Record(L"{0000000A-0000-0000-0000-00000000000A}", L"{0000000G-0000-0000-0000-000000000000}", 0, 0, 1, 1),
            Record(L"{0000000a-0000-0000-0000-00000000000a}", L"{0000000g-0000-0000-0000-000000000000}", 1, 0, 1, 1),
            Record(L"{0000000B-0000-0000-0000-00000000000B}", L"{0000000G-0000-0000-0000-000000000000}", 0, 0, 0, 1),
            Record(L"{0000000C-0000-0000-0000-00000000000C}", L"", 0, 0, 1, 0)};
}

std::string Text(const TickArray& ticks) {
    std::string text;
    for (bool tick : ticks) text += tick ? '1' : '0';
    return text;
}

TickArray Ticks(const std::string& text) {
    TickArray ticks;
    for (char c : text) ticks.push_back(c == '1');
    return ticks;
}

}  // namespace

TEST(UpdateTicksTest, SettingsTickAtFirst) {
    struct Case {
        int type, installBeta;
        const char* expected;
    } cases[] = {
        {0, 0, "00000"}, {0, 2, "00000"},  // the user chooses
        {1, 0, "01001"},                   // installed components, no beta
        {2, 0, "01011"}, {2, 1, "01011"},  // everything but betas and the group
        {2, 2, "00111"},                   // the beta instead of the stable version
        {1, 2, "00101"},
    };
    const ComponentArray records = Catalogue();
    for (const Case& c : cases) {
        UpdaterSettings settings;
        settings.type = c.type;
        settings.installBeta = c.installBeta;
        EXPECT_EQ(Text(InitialUpdateTicks(records, settings)), c.expected) << c.type << "/" << c.installBeta;
    }
}

TEST(UpdateTicksTest, RowsFollowATick) {
    struct Case {
        const char* before;
        size_t changed;
        bool ticked;
        const char* expected;
    } cases[] = {
        {"00000", 0, true, "10110"},   // a group ticks its members, one version each (the later)
        {"10110", 0, false, "00000"},  // and unticks them
        {"00100", 1, true, "01000"},   // one version of a component at a time
        {"01000", 2, true, "00100"},
        {"01011", 4, false, "01010"},  // a component outside any group moves nothing else
    };
    const ComponentArray records = Catalogue();
    for (const Case& c : cases) {
        TickArray ticks = Ticks(c.before);
        ticks[c.changed] = c.ticked;
        FollowUpdateTick(records, c.changed, &ticks);
        EXPECT_EQ(Text(ticks), c.expected) << c.before << " row " << c.changed;
        EXPECT_EQ(AnyTicked(ticks), std::string(c.expected).find('1') != std::string::npos);
    }
}

TEST(UpdateTicksTest, ABetaSitsUnderItsStableVersion) {
    const ComponentArray records = Catalogue();
    EXPECT_EQ(UpdateRowIndents(records)[1], 1);
    EXPECT_EQ(UpdateRowIndents(records)[2], 2);
    // A beta listed alone keeps its own indent.
    const ComponentArray alone = {records[2]};
    EXPECT_EQ(UpdateRowIndents(alone)[0], 1);
}
