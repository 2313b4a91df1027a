// When a toolbar hides and shows itself: the auto-hide phases over time and pointer, the
// hot strip along the docked edge, the animation flags, and whether the band lets the
// toolbar hide. Plain logic; the toolbar window feeds it what it sees on each tick and
// carries out the action it answers.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "ToolbarSettings.h"

namespace qlnhost {

// Positions in ToolbarSettings::timing.
enum TimingValue { kHideDelay = 0, kShowDelay = 1, kHideStyle = 2, kShowStyle = 3, kShowTime = 4, kHideTime = 5 };

// The auto-hide timer of a toolbar window, running while auto-hide is on, and the
// period of the full-screen check that all toolbars of a thread share.
constexpr UINT_PTR kAutoHideTimer = 1;
constexpr UINT kAutoHideTimerMs = 50;
constexpr UINT kFullScreenTimerMs = 100;

// Posted by the tag window when it is clicked: show the toolbar.
constexpr UINT kShowToolbarMessage = 0x7E9;

enum class AutoHidePhase : int {
    kIdle = 0,
    kLeaving = 1,   // the pointer has left the visible toolbar
    kEntering = 2,  // the pointer is in the hot strip of the hidden toolbar
};

// What the toolbar window sees at one tick of the auto-hide timer.
struct AutoHideView {
    DWORD now = 0;  // GetTickCount
    POINT pointer = {};
    RECT window = {};
    bool visible = false;
    bool foreground = false;   // the toolbar is the foreground window
    bool bandPermits = true;   // BandPermitsAutoHide
    bool fullScreen = false;   // a full-screen window covers the toolbar's monitor
    bool tagVisible = false;
    LONG tagSize = 0;          // thickness of the tag across the edge
};

enum class AutoHideAction {
    kNone,
    kHide,     // hide the toolbar
    kShow,     // show the toolbar
    kShowTag,  // show the tag without activating it (showOnClick)
    kHideTag,  // hide the tag (showOnClick, the pointer left the strip)
};

class AutoHideMachine {
public:
    // One tick of the auto-hide timer. For kHide, kShow and kShowTag the window stops the
    // timer around the work, since the animations run inside the handler.
    AutoHideAction Tick(const ToolbarSettings& settings, const AutoHideView& view);

    // WM_ACTIVATE while auto-hide is on. Active: the toolbar stays while it is the
    // foreground window. Inactive: the hide delay starts now.
    void OnActivate(bool active, DWORD now);

    // The hot key was pressed; the window hides or shows the toolbar itself.
    void OnHotKey() { m_phase = AutoHidePhase::kIdle; }

    // The context menu runs between these two. Kept apart from the activation, which
    // ends when another window comes to the front: the toolbar must not hide under its
    // own menu even when it was never the foreground window.
    void SetMenuOpen(bool open) { m_menuOpen = open; }

    // Whether a shown toolbar may hide by itself now: docked, auto-hide on, the band
    // permits it, no menu is open and it is not the active window.
    bool MayHide(const ToolbarSettings& settings, bool bandPermits) const;

    AutoHidePhase Phase() const { return m_phase; }
    DWORD PhaseStart() const { return m_phaseStart; }

private:
    AutoHidePhase m_phase = AutoHidePhase::kIdle;
    DWORD m_phaseStart = 0;
    bool m_menuOpen = false;
    bool m_active = false;  // activated and still the foreground window
};

// The strip along the docked edge of a hidden toolbar whose touch shows it: depth + 2
// pixels deep, within the window rectangle, narrowed by the margins unless showOnClick or
// unless that would leave 9 pixels or less. Empty for a floating toolbar.
RECT HotStrip(const RECT& window, UINT dockState, UINT depth, bool showOnClick, UINT marginNear, UINT marginFar);

// The strip's depth: hotSpot, or the tag's thickness when the tag shows and is larger.
UINT HotStripDepth(UINT hotSpot, bool tagVisible, LONG tagSize);

// AnimateWindow flags. Hiding slides towards the docked edge, showing away from it.
DWORD HideAnimationFlags(UINT dockState, int hideStyle);
DWORD ShowAnimationFlags(UINT dockState, int showStyle);

// Layered toolbars run their own slide and fade instead of AnimateWindow, except at
// level 1, where layered windows do not animate that way.
bool UsesLayeredAnimation(int osLevel, bool layered);
// Direction code of the layered slide: 0 top, 1 bottom, 3 right, 2 left and floating.
int LayeredSlideDirection(UINT dockState);

// Whether the band lets the toolbar hide: yes without a band, without IOleCommandTarget
// or when QueryStatus fails; otherwise only when command 7 of its status group reports no
// flags.
bool BandPermitsAutoHide(IUnknown* band);

// Plays the animation and, should AnimateWindow refuse (a hand-edited style, a window
// already in that state), shows or hides the window plainly, so a toolbar never stays
// stuck half way.
void AnimateHide(HWND window, UINT dockState, int hideStyle, int hideTime);
void AnimateShow(HWND window, UINT dockState, int showStyle, int showTime);

}  // namespace qlnhost
