/*
 * Checks the host's auto-hide, hot-strip, animation, band-veto, hot-key, full-screen and OS-level
 * helpers as pure functions, without creating windows. Most tests are tables: each row feeds fixed
 * inputs to one helper and compares the result field by field, and SCOPED_TRACE names the failing
 * row. The auto-hide scenarios drive one AutoHideMachine through a sequence of events and ticks.
 * After each step they check both the action it returns and the phase it is left in, so timing and
 * state carry from step to step.
 */
#include <windows.h>
#include <docobj.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AutoHide.h"
#include "BandInterfaces.h"
#include "FullScreen.h"
#include "HotKey.h"
#include "OsLevel.h"

using namespace qlnhost;

namespace {

// A top toolbar 800 wide and 30 high at the top of the screen.
constexpr RECT kTopWindow = {100, 0, 900, 30};

// Pointer positions used by the scenarios, each one placed against kTopWindow (x 100 to 900, y 0
// to 30).
enum Where { kInside, kOutside, kInStrip, kInNearMargin, kInTag };

// kInTag at y 7 lies below the 2-pixel strip but inside an 8-pixel tag. It therefore counts only
// when a tick reports the tag as shown. kInNearMargin at x 120 is 20 pixels from the window's left
// edge, so a 50-pixel near margin covers it.
POINT PointAt(Where where) {
    switch (where) {
    case kInside: return {500, 15};
    case kOutside: return {500, 600};
    case kInStrip: return {500, 1};        // the 2 topmost pixels
    case kInNearMargin: return {120, 0};   // within 50 pixels of the strip's start
    case kInTag: return {500, 7};          // below the plain strip, within an 8-pixel tag
    }
    return {};
}

// kTick calls Tick with a built view. The other four events call OnActivate or SetMenuOpen and
// produce no action of their own.
enum Event { kTick, kActivate, kDeactivate, kMenuOpens, kMenuCloses };

// Conditions of a tick.
enum Condition : unsigned {
    // Bits of Step::conditions. They are ORed together, for example kHidden | kFullScreen, and the
    // runner turns each bit into one AutoHideView field.
    kHidden = 0x1,
    kVeto = 0x2,        // the band refuses auto-hide
    kFullScreen = 0x4,
    kForeground = 0x8,  // the toolbar is the foreground window
    kTagShown = 0x10,   // the tag (8 pixels) is visible
};

// One row of a scenario: an event, the tick count it happens at, and the action and phase expected
// right after it.
struct Step {
    Event event;
    // Tick count in milliseconds. It is passed to OnActivate and to view.now, so delays are
    // measured between the at values of successive steps.
    DWORD at;
    Where where;
    unsigned conditions;
    AutoHideAction expect;
    AutoHidePhase phase;
};

// A named sequence of steps. It runs against settings shaped by configure and a fresh machine.
struct Scenario {
    const char* name;
    void (*configure)(ToolbarSettings*);
    std::vector<Step> steps;
};

// Base configuration for nearly every scenario: docked at the top with auto-hide on, and all other
// settings at their defaults.
void TopAutoHide(ToolbarSettings* s) {
    s->dockState = kDockTop;
    s->autoHide = 1;
}

// Short aliases so the scenario rows stay on one line.
constexpr auto kNone = AutoHideAction::kNone;
constexpr auto kHide = AutoHideAction::kHide;
constexpr auto kShow = AutoHideAction::kShow;
constexpr auto kShowTag = AutoHideAction::kShowTag;
constexpr auto kHideTag = AutoHideAction::kHideTag;
constexpr auto kIdle = AutoHidePhase::kIdle;
constexpr auto kLeaving = AutoHidePhase::kLeaving;
constexpr auto kEntering = AutoHidePhase::kEntering;

// The table is built once, on first use, as a function-local static.
const std::vector<Scenario>& Scenarios() {
    // With default settings, these rows expect both the hide delay and the show delay to be 500
    // ms, since the leaving at 1000 hides at 1500. Wrap case: from 0xFFFFFF00 to 0xF0, unsigned
    // subtraction gives 0x1F0 = 496 ms, still leaving. At 0x200 it gives 0x300 = 768 ms, so the
    // toolbar hides. Under a full-screen window the phase stays kEntering; once full screen ends
    // the delay has long passed, so kShow comes at once.
    static const std::vector<Scenario> scenarios = {
        {"pointer over the visible toolbar keeps it", TopAutoHide,
         {{kTick, 0, kInside, 0, kNone, kIdle}, {kTick, 5000, kInside, 0, kNone, kIdle}}},
        {"hides once the pointer stayed away for hideDelay", TopAutoHide,
         {{kTick, 1000, kOutside, 0, kNone, kLeaving},
          {kTick, 1499, kOutside, 0, kNone, kLeaving},
          {kTick, 1500, kOutside, 0, kHide, kIdle}}},
        {"pointer coming back restarts the hide delay", TopAutoHide,
         {{kTick, 0, kOutside, 0, kNone, kLeaving},
          {kTick, 400, kInside, 0, kNone, kIdle},
          {kTick, 450, kOutside, 0, kNone, kLeaving},
          {kTick, 900, kOutside, 0, kNone, kLeaving},
          {kTick, 950, kOutside, 0, kHide, kIdle}}},
        {"hideDelay 0 hides on the next tick",
         [](ToolbarSettings* s) { TopAutoHide(s); s->timing[kHideDelay] = 0; },
         {{kTick, 0, kOutside, 0, kNone, kLeaving}, {kTick, 50, kOutside, 0, kHide, kIdle}}},
        {"a negative hideDelay from the store means no delay",
         [](ToolbarSettings* s) { TopAutoHide(s); s->timing[kHideDelay] = -5; },
         {{kTick, 0, kOutside, 0, kNone, kLeaving}, {kTick, 50, kOutside, 0, kHide, kIdle}}},
        {"the delay is measured across the wrap of the tick count", TopAutoHide,
         {{kTick, 0xFFFFFF00u, kOutside, 0, kNone, kLeaving},
          {kTick, 0x000000F0u, kOutside, 0, kNone, kLeaving},
          {kTick, 0x00000200u, kOutside, 0, kHide, kIdle}}},
        {"auto-hide off never hides", [](ToolbarSettings* s) { s->dockState = kDockTop; },
         {{kTick, 0, kOutside, 0, kNone, kIdle}, {kTick, 5000, kOutside, 0, kNone, kIdle}}},
        {"a floating toolbar never hides",
         [](ToolbarSettings* s) { s->dockState = kFloating; s->autoHide = 1; },
         {{kTick, 0, kOutside, 0, kNone, kIdle}, {kTick, 5000, kOutside, 0, kNone, kIdle}}},
        {"the band's veto keeps a shown toolbar up", TopAutoHide,
         {{kTick, 0, kOutside, kVeto, kNone, kIdle}, {kTick, 5000, kOutside, kVeto, kNone, kIdle},
          {kTick, 5050, kOutside, 0, kNone, kLeaving}, {kTick, 5550, kOutside, 0, kHide, kIdle}}},
        {"never hides while the menu is open; the delay starts after it closes", TopAutoHide,
         {{kMenuOpens, 0, kOutside, 0, kNone, kIdle},
          {kTick, 0, kOutside, kForeground, kNone, kIdle},
          {kTick, 3000, kOutside, kForeground, kNone, kIdle},
          {kMenuCloses, 3000, kOutside, 0, kNone, kIdle},
          {kTick, 3050, kOutside, kForeground, kNone, kLeaving},
          {kTick, 3549, kOutside, kForeground, kNone, kLeaving},
          {kTick, 3550, kOutside, kForeground, kHide, kIdle}}},
        {"the menu keeps the toolbar up even when it is not the foreground window", TopAutoHide,
         {{kMenuOpens, 0, kOutside, 0, kNone, kIdle},
          {kTick, 0, kOutside, 0, kNone, kIdle},
          {kTick, 3000, kOutside, 0, kNone, kIdle},
          {kMenuCloses, 3000, kOutside, 0, kNone, kIdle},
          {kTick, 3050, kOutside, 0, kNone, kLeaving},
          {kTick, 3550, kOutside, 0, kHide, kIdle}}},
        {"a hidden toolbar comes back from its strip while a menu counts as open", TopAutoHide,
         {{kMenuOpens, 0, kOutside, 0, kNone, kIdle},
          {kTick, 0, kInStrip, kHidden, kNone, kEntering},
          {kTick, 500, kInStrip, kHidden, kShow, kIdle}}},
        {"an active toolbar stays until another window comes to the front", TopAutoHide,
         {{kActivate, 0, kOutside, 0, kNone, kIdle},
          {kTick, 2000, kOutside, kForeground, kNone, kIdle},
          {kTick, 2050, kOutside, 0, kNone, kLeaving},
          {kTick, 2550, kOutside, 0, kHide, kIdle}}},
        {"deactivation starts the hide delay at once", TopAutoHide,
         {{kDeactivate, 100, kOutside, 0, kNone, kLeaving},
          {kTick, 599, kOutside, 0, kNone, kLeaving},
          {kTick, 600, kOutside, 0, kHide, kIdle}}},
        {"shows after the pointer rested in the 2 top pixels for showDelay", TopAutoHide,
         {{kTick, 0, kInStrip, kHidden, kNone, kEntering},
          {kTick, 499, kInStrip, kHidden, kNone, kEntering},
          {kTick, 500, kInStrip, kHidden, kShow, kIdle}}},
        {"a hidden toolbar stays hidden with the pointer elsewhere", TopAutoHide,
         {{kTick, 0, kOutside, kHidden, kNone, kIdle}, {kTick, 5000, kInTag, kHidden, kNone, kIdle}}},
        {"leaving the strip restarts the show delay", TopAutoHide,
         {{kTick, 0, kInStrip, kHidden, kNone, kEntering},
          {kTick, 400, kOutside, kHidden, kNone, kIdle},
          {kTick, 450, kInStrip, kHidden, kNone, kEntering},
          {kTick, 900, kInStrip, kHidden, kNone, kEntering},
          {kTick, 950, kInStrip, kHidden, kShow, kIdle}}},
        {"nothing shows over a full-screen window", TopAutoHide,
         {{kTick, 0, kInStrip, kHidden | kFullScreen, kNone, kEntering},
          {kTick, 5000, kInStrip, kHidden | kFullScreen, kNone, kEntering},
          {kTick, 5050, kInStrip, kHidden, kShow, kIdle}}},
        {"onFullScreen shows over a full-screen window",
         [](ToolbarSettings* s) { TopAutoHide(s); s->onFullScreen = 1; },
         {{kTick, 0, kInStrip, kHidden | kFullScreen, kNone, kEntering},
          {kTick, 500, kInStrip, kHidden | kFullScreen, kShow, kIdle}}},
        {"a hidden toolbar comes back from its strip although the band now refuses", TopAutoHide,
         {{kTick, 0, kInStrip, kHidden | kVeto, kNone, kEntering},
          {kTick, 500, kInStrip, kHidden | kVeto, kShow, kIdle},
          {kTick, 550, kOutside, kVeto, kNone, kIdle},
          {kTick, 5000, kOutside, kVeto, kNone, kIdle}}},
        {"a hidden toolbar still marked as foreground comes back", TopAutoHide,
         {{kActivate, 0, kOutside, 0, kNone, kIdle},
          {kTick, 50, kInStrip, kHidden | kForeground, kNone, kEntering},
          {kTick, 550, kInStrip, kHidden | kForeground, kShow, kIdle}}},
        {"showOnClick shows the tag, and hides it when the pointer leaves",
         [](ToolbarSettings* s) { TopAutoHide(s); s->showOnClick = 1; },
         {{kTick, 0, kInStrip, kHidden, kNone, kEntering},
          {kTick, 500, kInStrip, kHidden, kShowTag, kIdle},
          {kTick, 550, kInTag, kHidden | kTagShown, kNone, kEntering},
          {kTick, 600, kOutside, kHidden | kTagShown, kHideTag, kIdle}}},
        {"margins leave the ends of the strip out",
         [](ToolbarSettings* s) { TopAutoHide(s); s->hotSpotMarginNear = 50; s->hotSpotMarginFar = 50; },
         {{kTick, 0, kInNearMargin, kHidden, kNone, kIdle},
          {kTick, 500, kInNearMargin, kHidden, kNone, kIdle},
          {kTick, 550, kInStrip, kHidden, kNone, kEntering}}},
        {"showOnClick ignores the margins",
         [](ToolbarSettings* s) {
             // With showOnClick the margins are set but ignored. The pointer at x 120 still starts
             // entering and ends in kShowTag rather than kShow.
             TopAutoHide(s);
             s->showOnClick = 1;
             s->hotSpotMarginNear = 50;
             s->hotSpotMarginFar = 50;
         },
         {{kTick, 0, kInNearMargin, kHidden, kNone, kEntering},
          {kTick, 500, kInNearMargin, kHidden, kShowTag, kIdle}}},
        {"a visible tag deepens the strip to its size", TopAutoHide,
         {{kTick, 0, kInTag, kHidden | kTagShown, kNone, kEntering},
          {kTick, 500, kInTag, kHidden | kTagShown, kShow, kIdle}}},
    };
    // Returned by reference, so callers share the one static table.
    return scenarios;
}

// Each scenario gets default-constructed settings and a new machine, so no timer or phase leaks
// from one scenario into the next.
TEST(AutoHideMachine, Scenarios) {
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        ToolbarSettings settings;
        scenario.configure(&settings);
        AutoHideMachine machine;
        // The index goes into the trace so a failure names the step as well as the scenario.
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Stays kNone for non-tick events, so their rows must expect kNone.
            AutoHideAction action = kNone;
            switch (step.event) {
            case kActivate: machine.OnActivate(true, step.at); break;
            case kDeactivate: machine.OnActivate(false, step.at); break;
            case kMenuOpens: machine.SetMenuOpen(true); break;
            case kMenuCloses: machine.SetMenuOpen(false); break;
            // Only ticks see the pointer, the window rectangle and the conditions; the machine
            // holds nothing else between calls but its own state.
            case kTick: {
                AutoHideView view;
                view.now = step.at;
                view.pointer = PointAt(step.where);
                view.window = kTopWindow;
                // kHidden and kVeto are negative bits: leaving them clear means visible and
                // permitted, which makes 0 the plain shown case.
                view.visible = !(step.conditions & kHidden);
                view.foreground = (step.conditions & kForeground) != 0;
                view.bandPermits = !(step.conditions & kVeto);
                view.fullScreen = (step.conditions & kFullScreen) != 0;
                view.tagVisible = (step.conditions & kTagShown) != 0;
                // A tag depth of 8 matches the kInTag point at y 7, so that point lies in the
                // deepened strip only when kTagShown is set.
                view.tagSize = view.tagVisible ? 8 : 0;
                action = machine.Tick(settings, view);
                break;
            }
            }
            // Both values are cast to int so the enums compare and print as numbers.
            EXPECT_EQ(static_cast<int>(step.expect), static_cast<int>(action));
            EXPECT_EQ(static_cast<int>(step.phase), static_cast<int>(machine.Phase()));
        }
    }
}

// MayHide's second argument lets the hide go ahead only when true, and only while the machine is
// idle with no menu open and no activation, with auto-hide on and the toolbar docked.
TEST(AutoHideMachine, MayHideAfterHotKeyOnlyWhenTheTimerWouldHide) {
    ToolbarSettings settings;
    TopAutoHide(&settings);
    AutoHideMachine machine;
    EXPECT_TRUE(machine.MayHide(settings, true));
    EXPECT_FALSE(machine.MayHide(settings, false));
    machine.SetMenuOpen(true);
    EXPECT_FALSE(machine.MayHide(settings, true));
    machine.SetMenuOpen(false);
    // Activation alone blocks the hide. The later OnActivate(false, 0) clears it so the next two
    // checks test auto-hide and docking alone.
    machine.OnActivate(true, 0);
    EXPECT_FALSE(machine.MayHide(settings, true));
    machine.OnActivate(false, 0);
    settings.autoHide = 0;
    EXPECT_FALSE(machine.MayHide(settings, true));
    settings.autoHide = 1;
    settings.dockState = kFloating;
    EXPECT_FALSE(machine.MayHide(settings, true));
}

// One row for HotStrip: window rectangle, dock edge, depth, showOnClick, the two margins and the
// strip expected.
struct StripCase {
    const char* name;
    RECT window;
    UINT dock;
    // The expected strips are depth plus 2 pixels thick (0 gives 2, 1 gives 3, 3 gives 5). A huge
    // depth is clamped to the window's own height.
    UINT depth;
    bool showOnClick;
    UINT marginNear;
    UINT marginFar;
    RECT expect;
};

// Margins shorten the strip along its edge, near end first, and only while at least 10 pixels
// remain. Worked example: 40 wide minus 15 and 15 leaves 10, giving x 15 to 25. At 39 wide only 9
// remain, so the full length is kept. Margins whose sum overflows also keep the full length.
TEST(HotStrip, AlongEachEdgeWithMargins) {
    const StripCase cases[] = {
        {"top, hotSpot 0", {100, 0, 900, 30}, kDockTop, 0, false, 0, 0, {100, 0, 900, 2}},
        {"bottom", {100, 994, 900, 1024}, kDockBottom, 3, false, 0, 0, {100, 1019, 900, 1024}},
        {"left", {0, 200, 40, 700}, kDockLeft, 1, false, 0, 0, {0, 200, 3, 700}},
        {"right", {1240, 200, 1280, 700}, kDockRight, 0, false, 0, 0, {1278, 200, 1280, 700}},
        {"top margins", {100, 0, 900, 30}, kDockTop, 0, false, 10, 20, {110, 0, 880, 2}},
        {"right margins", {1240, 200, 1280, 700}, kDockRight, 0, false, 10, 20, {1278, 210, 1280, 680}},
        {"10 pixels left: narrowed", {0, 0, 40, 30}, kDockTop, 0, false, 15, 15, {15, 0, 25, 2}},
        {"9 pixels left: full length", {0, 0, 39, 30}, kDockTop, 0, false, 15, 15, {0, 0, 39, 2}},
        {"margins beyond the length", {0, 0, 100, 30}, kDockTop, 0, false, 0xFFFFFFF0u, 5, {0, 0, 100, 2}},
        {"showOnClick keeps the full length", {100, 0, 900, 30}, kDockTop, 0, true, 10, 20, {100, 0, 900, 2}},
        {"depth never passes the window", {100, 0, 900, 30}, kDockTop, 0xFFFFFFFFu, false, 0, 0, {100, 0, 900, 30}},
        {"floating has none", {100, 100, 900, 130}, kFloating, 5, false, 0, 0, {0, 0, 0, 0}},
    };
    // Each field is compared separately, since RECT has no equality operator.
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT strip = HotStrip(c.window, c.dock, c.depth, c.showOnClick, c.marginNear, c.marginFar);
        EXPECT_EQ(c.expect.left, strip.left);
        EXPECT_EQ(c.expect.top, strip.top);
        EXPECT_EQ(c.expect.right, strip.right);
        EXPECT_EQ(c.expect.bottom, strip.bottom);
    }
    // HotStripDepth takes the larger of the base depth and the tag size, but only when its second
    // argument is true: 3 with a tag of 8 gives 8, and 9 stays 9.
    EXPECT_EQ(3u, HotStripDepth(3, false, 8));
    EXPECT_EQ(8u, HotStripDepth(3, true, 8));
    EXPECT_EQ(9u, HotStripDepth(9, true, 8));
}

// For each dock edge, the hide and show flags carry opposite directions on that edge's axis. A
// floating toolbar gets no direction bits, and its layered direction is 2, the same as left.
TEST(Animation, FlagsAndLayeredChoice) {
    struct Row {
        UINT dock;
        DWORD hideDirection;
        DWORD showDirection;
        int layeredDirection;
    };
    const Row rows[] = {
        {kDockTop, AW_VER_NEGATIVE, AW_VER_POSITIVE, 0},
        {kDockBottom, AW_VER_POSITIVE, AW_VER_NEGATIVE, 1},
        {kDockLeft, AW_HOR_NEGATIVE, AW_HOR_POSITIVE, 2},
        {kDockRight, AW_HOR_POSITIVE, AW_HOR_NEGATIVE, 3},
        {kFloating, 0, 0, 2},
    };
    // The dock value itself is the trace label.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dock);
        EXPECT_EQ(static_cast<DWORD>(AW_BLEND | AW_HIDE) | row.hideDirection, HideAnimationFlags(row.dock, AW_BLEND));
        EXPECT_EQ(static_cast<DWORD>(AW_SLIDE) | row.showDirection, ShowAnimationFlags(row.dock, AW_SLIDE));
        EXPECT_EQ(row.layeredDirection, LayeredSlideDirection(row.dock));
    }
    // Layered animation needs both the second argument true and a level above kOsLevel51.
    EXPECT_FALSE(UsesLayeredAnimation(kOsLevel51, true));
    EXPECT_TRUE(UsesLayeredAnimation(kOsLevel61, true));
    EXPECT_FALSE(UsesLayeredAnimation(kOsLevel100, false));
}

// A band that answers QueryStatus as told.
class FakeCommandBand : public IOleCommandTarget {
public:
    // Knobs for each row: whether QueryInterface hands out IOleCommandTarget, what QueryStatus
    // returns on failure, and the flags it reports.
    bool offersTarget = true;
    HRESULT statusResult = S_OK;
    DWORD flags = 0;

    // Answers only IUnknown and, when offersTarget is set, IOleCommandTarget. Each success adds a
    // reference, so the caller must release every one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IUnknown || (offersTarget && iid == IID_IOleCommandTarget)) {
            *out = static_cast<IOleCommandTarget*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only the count moves and nothing is freed, because the object lives on the stack; refs lets
    // the test see unbalanced calls.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT*) override {
        if (FAILED(statusResult)) return statusResult;
        // Only a single query for kBandStatusAutoHide in kBandStatusGroup gets flags. Anything
        // else is reported as an unknown group.
        if (!group || *group != kBandStatusGroup || count != 1 || commands[0].cmdID != kBandStatusAutoHide)
            return OLECMDERR_E_UNKNOWNGROUP;
        commands[0].cmdf = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Exec(const GUID*, DWORD, DWORD, VARIANT*, VARIANT*) override { return E_NOTIMPL; }

    // Starts at 1 for the stack owner; the test expects it back at 1 after the call.
    ULONG refs = 1;
};

// The band refuses auto-hide only when it offers the command target and QueryStatus succeeds with
// OLECMDF_SUPPORTED set. A null band, a missing interface, a failed query or no flags all permit.
TEST(BandPermitsAutoHide, AnswersOfTheBand) {
    EXPECT_TRUE(BandPermitsAutoHide(nullptr));
    struct Row {
        const char* name;
        bool offersTarget;
        HRESULT result;
        DWORD flags;
        bool permits;
    };
    const Row rows[] = {
        {"no command target", false, S_OK, OLECMDF_SUPPORTED, true},
        {"QueryStatus fails", true, E_FAIL, OLECMDF_SUPPORTED, true},
        {"no flags", true, S_OK, 0, true},
        {"supported", true, S_OK, OLECMDF_SUPPORTED, false},
        {"supported and enabled", true, S_OK, OLECMDF_SUPPORTED | OLECMDF_ENABLED, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeCommandBand band;
        band.offersTarget = row.offersTarget;
        band.statusResult = row.result;
        band.flags = row.flags;
        EXPECT_EQ(row.permits, BandPermitsAutoHide(&band));
        // Every reference BandPermitsAutoHide takes must be released by the time it returns.
        EXPECT_EQ(1u, band.refs);
    }
}

// The stored word keeps the virtual key in its low byte and modifier bits in its high byte. Per
// the rows, 0x01 is shift, 0x02 control, 0x04 alt and 0x20 win, so 0x27 gives all four.
TEST(HotKey, StoredFormToRegisterHotKey) {
    struct Row {
        WORD stored;
        UINT modifiers;
        UINT key;
    };
    const Row rows[] = {
        {0x0000, 0, 0},
        {0x0141, MOD_SHIFT, 'A'},
        {0x0241, MOD_CONTROL, 'A'},
        {0x0470, MOD_ALT, VK_F1},
        {0x2020, MOD_WIN, VK_SPACE},
        {0x2741, MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_WIN, 'A'},
        {0x0841, 0, 'A'},  // 0x08 (an extended key) is no modifier
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(row.modifiers, HotKeyModifiers(row.stored));
        EXPECT_EQ(row.key, HotKeyVirtualKey(row.stored));
    }
}

TEST(FullScreen, JudgeWindow) {
    // Any distinct non-null handle value serves, since only equality with the window's monitor is
    // compared.
    const HMONITOR here = reinterpret_cast<HMONITOR>(0x10001);
    const RECT monitor = {0, 0, 1280, 1024};
    TopLevelWindowFacts covering;
    covering.monitor = here;
    covering.rect = monitor;
    covering.visible = true;
    using V = FullScreenVerdict;
    struct Row {
        const char* name;
        void (*change)(TopLevelWindowFacts*);
        int osLevel;
        V expect;
    };
    const Row rows[] = {
        {"covers the monitor", [](TopLevelWindowFacts*) {}, kOsLevel61, V::kFullScreen},
        {"one pixel short", [](TopLevelWindowFacts* w) { w->rect.bottom -= 1; }, kOsLevel61, V::kNotFullScreen},
        {"larger than the monitor", [](TopLevelWindowFacts* w) { w->rect.left -= 8; }, kOsLevel61, V::kNotFullScreen},
        {"on another monitor", [](TopLevelWindowFacts* w) { w->monitor = reinterpret_cast<HMONITOR>(0x10002); },
         kOsLevel61, V::kSkip},
        {"hidden", [](TopLevelWindowFacts* w) { w->visible = false; }, kOsLevel61, V::kSkip},
        {"with a parent", [](TopLevelWindowFacts* w) { w->hasParent = true; }, kOsLevel61, V::kSkip},
        {"a tool window", [](TopLevelWindowFacts* w) { w->toolWindow = true; }, kOsLevel61, V::kSkip},
        {"the shell's desktop", [](TopLevelWindowFacts* w) { w->shellDesktop = true; }, kOsLevel61, V::kSkip},
        {"core window at level 5", [](TopLevelWindowFacts* w) { w->coreWindow = true; }, kOsLevel100, V::kSkip},
        {"core window below level 5", [](TopLevelWindowFacts* w) { w->coreWindow = true; }, kOsLevel62,
         V::kFullScreen},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a copy of a visible window that exactly covers the monitor, then
        // changes one fact.
        TopLevelWindowFacts window = covering;
        row.change(&window);
        EXPECT_EQ(static_cast<int>(row.expect), static_cast<int>(JudgeWindow(window, here, monitor, row.osLevel)));
    }
}

// Topmost is wanted when onFullScreen meets a full-screen window, or when there is no full screen
// and alwaysOnTop is set. A full-screen window without onFullScreen drops topmost even with
// alwaysOnTop.
TEST(FullScreen, TopmostAndZOrder) {
    struct Row {
        bool onFullScreen, fullScreen, alwaysOnTop, wants;
    };
    const Row rows[] = {
        {true, true, false, true}, {false, true, true, false}, {false, false, true, true}, {false, false, false, false},
    };
    for (const Row& row : rows) EXPECT_EQ(row.wants, WantsTopmost(row.onFullScreen, row.fullScreen, row.alwaysOnTop));
    // Both arguments true gives HWND_TOPMOST. The first false with the second true sends the
    // window to the bottom. Both false gives HWND_NOTOPMOST.
    EXPECT_EQ(HWND_TOPMOST, ZOrderPlace(true, true));
    EXPECT_EQ(HWND_BOTTOM, ZOrderPlace(false, true));
    EXPECT_EQ(HWND_NOTOPMOST, ZOrderPlace(false, false));
}

// Versions map to levels 0 to 5: 5.0 gives 0, 5.1 and 5.2 give 1, 6.2 and 6.3 give 4, and 10 and
// above give 5.
TEST(OsLevel, HighestVersionTheSystemReaches) {
    struct Row {
        DWORD major, minor;
        int level;
    };
    const Row rows[] = {
        {5, 0, 0}, {5, 1, 1}, {5, 2, 1}, {6, 0, 2}, {6, 1, 3}, {6, 2, 4}, {6, 3, 4}, {10, 0, 5}, {11, 0, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.major) + "." + std::to_string(row.minor));
        Row system = row;
        // Stands in for a version query that answers whether the system is at least major.minor.
        // It answers true only for service pack 0, so the level rests on the major and minor
        // probes alone.
        auto atLeast = [](DWORD major, DWORD minor, WORD servicePack, void* context) {
            const Row& sys = *static_cast<Row*>(context);
            return servicePack == 0 && (sys.major > major || (sys.major == major && sys.minor >= minor));
        };
        // The row copy is passed as the opaque context that the callback casts back.
        EXPECT_EQ(row.level, OsLevelFrom(atLeast, &system));
    }
}

}  // namespace
