/*
 * AutoHideMachine moves between idle, leaving and entering on each timer tick. It records when a
 * phase began, so a later tick can measure the configured delay against it. Activation and the
 * open menu block hiding but not showing. The free functions work out the hot strip that brings a
 * hidden toolbar back and turn dock state and style into AnimateWindow flags, falling back to a
 * plain ShowWindow. BandPermitsAutoHide asks the band through IOleCommandTarget whether it may
 * hide.
 */
#include "AutoHide.h"

#include <docobj.h>

#include <algorithm>

#include "BandInterfaces.h"
#include "ComQuery.h"

namespace qlnhost {

namespace {

// Every value from kDockTop to kDockRight counts as docked, so any other constant placed in that
// range would count as docked too.
bool IsDocked(UINT dockState) { return dockState >= kDockTop && dockState <= kDockRight; }

// Delays come from the store; a negative one means no delay rather than forever.
DWORD DelayMs(int value) { return value > 0 ? static_cast<DWORD>(value) : 0; }

bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The AnimateWindow direction towards the docked edge (hiding) or away from it
// (showing); none for a floating toolbar.
DWORD EdgeDirection(UINT dockState, bool towardEdge) {
    switch (dockState) {
    case kDockTop: return towardEdge ? AW_VER_NEGATIVE : AW_VER_POSITIVE;
    case kDockBottom: return towardEdge ? AW_VER_POSITIVE : AW_VER_NEGATIVE;
    case kDockLeft: return towardEdge ? AW_HOR_NEGATIVE : AW_HOR_POSITIVE;
    case kDockRight: return towardEdge ? AW_HOR_POSITIVE : AW_HOR_NEGATIVE;
    default: return 0;
    }
}

}  // namespace

bool AutoHideMachine::MayHide(const ToolbarSettings& settings, bool bandPermits) const {
    return IsDocked(settings.dockState) && settings.autoHide && bandPermits && !m_menuOpen && !m_active;
}

AutoHideAction AutoHideMachine::Tick(const ToolbarSettings& settings, const AutoHideView& view) {
    // Losing the foreground ends the activation even when no WM_ACTIVATE arrives, so an activated
    // toolbar can start hiding again.
    if (!view.foreground) m_active = false;
    // The phase resets here, so turning auto-hide back on starts a fresh delay rather than
    // measuring from an old timestamp.
    if (!IsDocked(settings.dockState) || !settings.autoHide) {
        m_phase = AutoHidePhase::kIdle;
        return AutoHideAction::kNone;
    }
    // Unsigned difference: right across the wrap of the tick count.
    const DWORD elapsed = view.now - m_phaseStart;

    if (view.visible) {
        // A veto or a pointer over the window drops the leaving phase, so the hide delay restarts
        // from zero each time the pointer leaves.
        if (!view.bandPermits || m_menuOpen || m_active || Contains(view.window, view.pointer)) {
            m_phase = AutoHidePhase::kIdle;
            return AutoHideAction::kNone;
        }
        // The first tick outside the window only records the start. With a 500 ms hide delay and a
        // start at 1000, the hide comes on the first tick whose now is 1500 or later.
        if (m_phase != AutoHidePhase::kLeaving) {
            m_phase = AutoHidePhase::kLeaving;
            m_phaseStart = view.now;
            return AutoHideAction::kNone;
        }
        if (elapsed < DelayMs(settings.timing[kHideDelay])) return AutoHideAction::kNone;
        m_phase = AutoHidePhase::kIdle;
        return AutoHideAction::kHide;
    }

    // Hidden. The band's veto, an open menu and activation only keep a shown toolbar up; a
    // toolbar that hid before any of them began must still come back from its strip.
    const UINT depth = HotStripDepth(settings.hotSpot, view.tagVisible, view.tagSize);
    const RECT strip = HotStrip(view.window, settings.dockState, depth, settings.showOnClick != 0,
                                settings.hotSpotMarginNear, settings.hotSpotMarginFar);
    // Leaving the strip cancels any entering phase. In showOnClick mode the tag is told to hide on
    // every such tick.
    if (!Contains(strip, view.pointer)) {
        m_phase = AutoHidePhase::kIdle;
        return settings.showOnClick ? AutoHideAction::kHideTag : AutoHideAction::kNone;
    }
    if (m_phase != AutoHidePhase::kEntering) {
        m_phase = AutoHidePhase::kEntering;
        m_phaseStart = view.now;
        return AutoHideAction::kNone;
    }
    // The phase and its start stay as they are, so once the full-screen window goes the toolbar
    // can show on the next tick if the delay has already passed.
    if (view.fullScreen && !settings.onFullScreen) return AutoHideAction::kNone;
    if (elapsed < DelayMs(settings.timing[kShowDelay])) return AutoHideAction::kNone;
    m_phase = AutoHidePhase::kIdle;
    // In showOnClick mode only the tag appears, and the toolbar comes back through the tag's
    // click.
    return settings.showOnClick ? AutoHideAction::kShowTag : AutoHideAction::kShow;
}

void AutoHideMachine::OnActivate(bool active, DWORD now) {
    m_active = active;
    if (active) {
        m_phase = AutoHidePhase::kIdle;
    } else {
        // Deactivation starts the leaving phase at the given time, so the hide delay counts from
        // deactivation without spending a tick to begin it.
        m_phase = AutoHidePhase::kLeaving;
        m_phaseStart = now;
    }
}

UINT HotStripDepth(UINT hotSpot, bool tagVisible, LONG tagSize) {
    // A tag of zero or negative size is ignored. Example: hotSpot 2 with a visible 6-pixel tag
    // gives 6, so the strip is 8 pixels deep.
    if (tagVisible && tagSize > 0 && static_cast<UINT>(tagSize) > hotSpot) return static_cast<UINT>(tagSize);
    return hotSpot;
}

RECT HotStrip(const RECT& window, UINT dockState, UINT depth, bool showOnClick, UINT marginNear, UINT marginFar) {
    RECT strip = window;
    // 64-bit sums: depth and margins come from the store and may be anything.
    const LONGLONG deep = static_cast<LONGLONG>(depth) + 2;
    auto cut = [deep](LONG from, LONG to, bool fromLow) {
        // The strip never reaches past the window's far side.
        const LONGLONG extent = static_cast<LONGLONG>(to) - from;
        // The size is clamped to 0..extent. Example: top 0, bottom 30 and depth 40 give deep 42,
        // size 30, so the strip is the whole window; an inverted window gives size 0.
        const LONG size = static_cast<LONG>(std::min(deep, std::max<LONGLONG>(extent, 0)));
        return fromLow ? from + size : to - size;
    };
    switch (dockState) {
    case kDockTop: strip.bottom = cut(window.top, window.bottom, true); break;
    case kDockBottom: strip.top = cut(window.top, window.bottom, false); break;
    case kDockLeft: strip.right = cut(window.left, window.right, true); break;
    case kDockRight: strip.left = cut(window.left, window.right, false); break;
    default: return RECT{};
    }
    if (showOnClick) return strip;

    const bool alongX = dockState == kDockTop || dockState == kDockBottom;
    LONG& nearEdge = alongX ? strip.left : strip.top;
    LONG& farEdge = alongX ? strip.right : strip.bottom;
    // Example: a left dock with strip top 0 and bottom 100. Margins 30 and 50 leave 20, which is
    // more than 9, so the strip becomes 30..50. Margins 50 and 50 leave 0, so the margins are
    // ignored.
    const LONGLONG remaining = (static_cast<LONGLONG>(farEdge) - marginFar) - marginNear - nearEdge;
    if (remaining > 9) {
        nearEdge += static_cast<LONG>(marginNear);
        farEdge -= static_cast<LONG>(marginFar);
    }
    return strip;
}

DWORD HideAnimationFlags(UINT dockState, int hideStyle) {
    return static_cast<DWORD>(hideStyle) | AW_HIDE | EdgeDirection(dockState, true);
}

DWORD ShowAnimationFlags(UINT dockState, int showStyle) {
    return static_cast<DWORD>(showStyle) | AW_SLIDE | EdgeDirection(dockState, false);
}

bool UsesLayeredAnimation(int osLevel, bool layered) { return osLevel != 1 && layered; }

int LayeredSlideDirection(UINT dockState) {
    switch (dockState) {
    case kDockTop: return 0;
    case kDockBottom: return 1;
    case kDockRight: return 3;
    // Left and any floating or unknown state share code 2.
    default: return 2;
    }
}

bool BandPermitsAutoHide(IUnknown* band) {
    if (!band) return true;
    auto target = qln::QueryAs<IOleCommandTarget>(band, IID_IOleCommandTarget);
    if (!target) return true;
    OLECMD command = {kBandStatusAutoHide, 0};
    const HRESULT hr = target->QueryStatus(&kBandStatusGroup, 1, &command, nullptr);
    // Any nonzero cmdf, even OLECMDF_SUPPORTED alone, counts as a veto.
    return FAILED(hr) || command.cmdf == 0;
}

void AnimateHide(HWND window, UINT dockState, int hideStyle, int hideTime) {
    // A negative time from the store becomes 0 rather than wrapping to a huge DWORD duration.
    if (!AnimateWindow(window, static_cast<DWORD>(std::max(hideTime, 0)), HideAnimationFlags(dockState, hideStyle)))
        ShowWindow(window, SW_HIDE);
}

void AnimateShow(HWND window, UINT dockState, int showStyle, int showTime) {
    if (!AnimateWindow(window, static_cast<DWORD>(std::max(showTime, 0)), ShowAnimationFlags(dockState, showStyle)))
        ShowWindow(window, SW_SHOWNA);
}

}  // namespace qlnhost
