// Placement rules of a toolbar window as plain arithmetic over rectangles: minimum size,
// docking to a monitor edge, full-row extent, moving, sizing, hit testing and the
// rectangle proposed when docking to a side. The window calls these; the tests check
// them without a window.
#pragma once

#include <windows.h>

namespace qlnhost {

// The shell's appbar edge of a dock state (anything unknown is the left edge).
UINT AppBarEdge(UINT dockState);

// Minimum window size: the band's minimum plus margins and window borders.
struct MinimumSize {
    LONG width;
    LONG height;
};

// Grows *rect to the minimum size: a right-docked toolbar moves its left edge, any other
// its right edge; a bottom-docked toolbar moves its top edge, any other its bottom edge.
bool EnforceMinimumSize(RECT* rect, MinimumSize minimum, UINT dockState);

// Puts *rect on its docked edge of the monitor (as the shell left it) and back inside
// the monitor along the side. Floating toolbars are left alone. True when changed.
bool DockToMonitorEdge(RECT* rect, const RECT& monitor, UINT dockState);

// A full-row toolbar spans the monitor along its side: left and right docks take the
// monitor's top and height, every other state its left and width.
void ApplyFullRow(RECT* rect, const RECT& monitor, UINT dockState);

// WM_MOVING: the docked edge stays on the monitor edge, the size is kept, and the
// rectangle is shifted back inside the monitor along the side.
void ConstrainMoving(RECT* rect, const RECT& monitor, UINT dockState);

// WM_SIZING: the minimum size is enforced on the edge being dragged (WMSZ_*).
void ConstrainSizing(RECT* rect, UINT sizingEdge, MinimumSize minimum);

// The rectangle a toolbar is proposed when docked to a side: it keeps its size and its
// place along the side when it already lies on a side of the same axis, else it takes
// the band's minimum size at the monitor's left (top/bottom) or top (left/right).
RECT DockProposal(const RECT& window, UINT oldDockState, UINT newDockState, const RECT& monitor, SIZE bandMinimum);

// Window-border depths used for hit testing.
struct HitDepths {
    LONG horizontal;  // left and right strips
    LONG vertical;    // top and bottom strips
};

// WM_NCHITTEST for a point in screen coordinates over the window rectangle.
LRESULT HitTest(const RECT& window, POINT point, HitDepths depths, UINT dockState, bool fullRow, bool locked);

// Margins around the band window and the gripper, in the plain look.
struct LayoutValues {
    LONG gripperSize;
    LONG gripperSpacing;
    LONG leftMargin;
    LONG rightMargin;
    LONG topMargin;
    LONG bottomMargin;
    LONG edgeSize;
};

// Adds the gripper's room on the band's leading side (and, unlocked, the sizing room on
// the trailing side) to the margins.
void AddGripperMargins(LayoutValues* values, UINT viewMode, bool locked);

// The window rectangle after the margins changed from `before` to `after`: each edge moves
// out by its margin's growth (in by its shrinking), so the band keeps its size.
RECT ResizeForMargins(const RECT& window, const LayoutValues& before, const LayoutValues& after);

// Layout values of a toolbar drawn without theme or skin; a themed look or a skin
// supplies its own margins and replaces this.
LayoutValues PlainLayoutValues(UINT viewMode, bool fullRow, bool locked);

}  // namespace qlnhost
