/*
 * Rectangle arithmetic for placing a toolbar: snapping to a monitor edge, clamping during moves
 * and sizing, enforcing a minimum size, proposing a rectangle on a dock change, classifying points
 * for WM_NCHITTEST and computing the plain look's margins. No function here touches a window; each
 * takes rectangles and the dock state and either returns a result or edits the rectangle passed
 * in. Dock states other than the four sides count as floating, and the docking, moving and
 * proposal functions leave them alone.
 */
#include "Placement.h"

#include <shellapi.h>

#include "ToolbarSettings.h"

namespace qlnhost {

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }
bool Horizontal(UINT dockState) { return dockState == kDockTop || dockState == kDockBottom; }
bool Vertical(UINT dockState) { return dockState == kDockLeft || dockState == kDockRight; }

// The test is half-open: left and top are inclusive, right and bottom exclusive, so a point on the
// right edge is outside.
bool Inside(POINT p, LONG left, LONG top, LONG right, LONG bottom) {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

}  // namespace

UINT AppBarEdge(UINT dockState) {
    switch (dockState) {
        case kDockTop: return ABE_TOP;
        case kDockBottom: return ABE_BOTTOM;
        case kDockRight: return ABE_RIGHT;
        default: return ABE_LEFT;
    }
}

// Example: right-docked, left 100, right 150 (width 50), minimum width 80, gives left 70 and keeps
// the docked right edge at 150. Returns true if either axis grew.
bool EnforceMinimumSize(RECT* rect, MinimumSize minimum, UINT dockState) {
    bool changed = false;
    if (Width(*rect) < minimum.width) {
        if (dockState == kDockRight)
            rect->left = rect->right - minimum.width;
        else
            rect->right = rect->left + minimum.width;
        changed = true;
    }
    if (Height(*rect) < minimum.height) {
        if (dockState == kDockBottom)
            rect->top = rect->bottom - minimum.height;
        else
            rect->bottom = rect->top + minimum.height;
        changed = true;
    }
    return changed;
}

namespace {

// One docked axis: the edge across the side goes onto the monitor's edge keeping the
// thickness, then the rectangle is pulled inside the monitor along the side.
bool DockAlongAxis(RECT* rect, const RECT& monitor, LONG RECT::*nearEdge, LONG RECT::*farEdge, bool dockedNear,
                   LONG RECT::*start, LONG RECT::*end) {
    bool changed = false;
    // The thickness is taken before the snap, so the toolbar keeps its depth and only moves across
    // the side.
    const LONG thickness = rect->*farEdge - rect->*nearEdge;
    if (dockedNear) {
        changed |= rect->*nearEdge != monitor.*nearEdge;
        rect->*nearEdge = monitor.*nearEdge;
        rect->*farEdge = rect->*nearEdge + thickness;
    } else {
        changed |= rect->*farEdge != monitor.*farEdge;
        rect->*farEdge = monitor.*farEdge;
        rect->*nearEdge = rect->*farEdge - thickness;
    }
    const LONG side = monitor.*end - monitor.*start, current = rect->*end - rect->*start;
    // The length is capped at the monitor's side. On a 0..1920 monitor, a top-docked rect from
    // -100 to 2000 is 2100 long and becomes 0..1920. A rect from -100 to 300 keeps its 400 and
    // becomes 0..400.
    const LONG length = side < current ? side : current;
    if (rect->*start < monitor.*start) {
        rect->*start = monitor.*start;
        rect->*end = rect->*start + length;
        changed = true;
    }
    // This check runs after the start clamp. Because the length never exceeds the side, this shift
    // cannot push the start back before the monitor's start.
    if (rect->*end > monitor.*end) {
        rect->*end = monitor.*end;
        rect->*start = rect->*end - length;
        changed = true;
    }
    return changed;
}

}  // namespace

bool DockToMonitorEdge(RECT* rect, const RECT& monitor, UINT dockState) {
    if (Horizontal(dockState))
        return DockAlongAxis(rect, monitor, &RECT::top, &RECT::bottom, dockState == kDockTop, &RECT::left, &RECT::right);
    if (Vertical(dockState))
        return DockAlongAxis(rect, monitor, &RECT::left, &RECT::right, dockState == kDockLeft, &RECT::top, &RECT::bottom);
    return false;
}

// The extent across the side is left as it is; only the length along the side is set.
void ApplyFullRow(RECT* rect, const RECT& monitor, UINT dockState) {
    if (Vertical(dockState)) {
        rect->top = monitor.top;
        rect->bottom = monitor.bottom;
    } else {
        rect->left = monitor.left;
        rect->right = monitor.right;
    }
}

void ConstrainMoving(RECT* rect, const RECT& monitor, UINT dockState) {
    // The size is read before the edge snap, so the snap only translates the rectangle.
    const LONG width = Width(*rect), height = Height(*rect);
    switch (dockState) {
        case kDockTop: rect->top = monitor.top; rect->bottom = rect->top + height; break;
        case kDockBottom: rect->bottom = monitor.bottom; rect->top = rect->bottom - height; break;
        case kDockLeft: rect->left = monitor.left; rect->right = rect->left + width; break;
        case kDockRight: rect->right = monitor.right; rect->left = rect->right - width; break;
        default: return;  // floating toolbars move freely
    }
    // Overflow past the right or bottom edge is fixed first, then past the left or top edge, so an
    // oversized rect ends aligned to the left or top. Example: monitor 0..1920, rect 0..2000 first
    // shifts to -80..1920, then back to 0..2000.
    if (Horizontal(dockState)) {
        if (rect->right > monitor.right) OffsetRect(rect, monitor.right - rect->right, 0);
        if (rect->left < monitor.left) OffsetRect(rect, monitor.left - rect->left, 0);
    } else {
        if (rect->bottom > monitor.bottom) OffsetRect(rect, 0, monitor.bottom - rect->bottom);
        if (rect->top < monitor.top) OffsetRect(rect, 0, monitor.top - rect->top);
    }
}

// Only the edges being dragged move, so dragging the top edge alone never corrects a narrow width.
// Example: WMSZ_LEFT on left 300, right 340 with minimum 80 gives left 260.
void ConstrainSizing(RECT* rect, UINT edge, MinimumSize minimum) {
    if (Width(*rect) < minimum.width) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) rect->left = rect->right - minimum.width;
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) rect->right = rect->left + minimum.width;
    }
    if (Height(*rect) < minimum.height) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) rect->top = rect->bottom - minimum.height;
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
            rect->bottom = rect->top + minimum.height;
    }
}

RECT DockProposal(const RECT& window, UINT oldDockState, UINT newDockState, const RECT& monitor, SIZE bandMinimum) {
    LONG w = Width(window), h = Height(window), x = window.left, y = window.top;
    const bool sameAxis = (Horizontal(oldDockState) && Horizontal(newDockState)) ||
                          (Vertical(oldDockState) && Vertical(newDockState));
    // Switching axis, or starting from floating, drops the old size and position. Left to top
    // takes bandMinimum at monitor.left; top to bottom keeps the width and x.
    if (!sameAxis) {
        w = bandMinimum.cx;
        h = bandMinimum.cy;
        x = monitor.left;
        y = monitor.top;
    }
    switch (newDockState) {
        case kDockTop: return RECT{x, monitor.top, x + w, monitor.top + h};
        case kDockBottom: return RECT{x, monitor.bottom - h, x + w, monitor.bottom};
        case kDockLeft: return RECT{monitor.left, y, monitor.left + w, y + h};
        case kDockRight: return RECT{monitor.right - w, y, monitor.right, y + h};
        default: return window;
    }
}

// A locked toolbar answers HTCLIENT, so no border sizing or caption drag starts. Otherwise corners
// are tested before edge strips, and any point off the strips is HTCAPTION, so the body drags the
// window.
LRESULT HitTest(const RECT& w, POINT p, HitDepths d, UINT dock, bool fullRow, bool locked) {
    if (locked) return HTCLIENT;
    const bool free = !fullRow;
    const LONG leftEnd = w.left + d.horizontal, rightStart = w.right - d.horizontal;
    const LONG topEnd = w.top + d.vertical, bottomStart = w.bottom - d.vertical;
    // Example: window 0..200 by 0..30, depths 4, point (2,28). Floating or top-docked, this gives
    // HTBOTTOMLEFT. Bottom-docked, both the corner and HTBOTTOM are skipped and it gives HTLEFT.
    if (dock != kDockBottom && free && Inside(p, w.left, bottomStart, leftEnd, w.bottom)) return HTBOTTOMLEFT;
    if (dock != kDockTop && free && Inside(p, w.left, w.top, leftEnd, topEnd)) return HTTOPLEFT;
    if (dock != kDockBottom && free && Inside(p, rightStart, bottomStart, w.right, w.bottom)) return HTBOTTOMRIGHT;
    if (dock != kDockTop && free && Inside(p, rightStart, w.top, w.right, topEnd)) return HTTOPRIGHT;
    // In full-row mode only the strip facing away from the docked edge sizes. A full-row top
    // toolbar answers HTBOTTOM in its bottom strip and HTCAPTION everywhere else.
    if (((dock != kDockBottom && free) || (fullRow && dock == kDockTop)) && Inside(p, w.left, bottomStart, w.right, w.bottom))
        return HTBOTTOM;
    if (((dock != kDockTop && free) || (fullRow && dock == kDockBottom)) && Inside(p, w.left, w.top, w.right, topEnd))
        return HTTOP;
    if (((dock != kDockLeft && free) || (fullRow && dock == kDockRight)) && Inside(p, w.left, w.top, leftEnd, w.bottom))
        return HTLEFT;
    if (((dock != kDockRight && free) || (fullRow && dock == kDockLeft)) && Inside(p, rightStart, w.top, w.right, w.bottom))
        return HTRIGHT;
    return HTCAPTION;
}

LayoutValues PlainLayoutValues(UINT viewMode, bool fullRow, bool locked) {
    LayoutValues v = {};
    // A full row drops the gripper but keeps its spacing. In a horizontal unlocked view this gives
    // leftMargin 4+2*3=10 and rightMargin 3; with a full row, leftMargin is 6.
    v.gripperSize = fullRow ? 0 : 4;
    v.gripperSpacing = 3;
    AddGripperMargins(&v, viewMode, locked);
    return v;
}

// The margins are increased, not assigned, so the values passed in must not already hold gripper
// room. In the vertical view the room goes above and below instead of left and right.
void AddGripperMargins(LayoutValues* v, UINT viewMode, bool locked) {
    if (viewMode == kVertical) {
        v->topMargin += v->gripperSize + 2 * v->gripperSpacing;
        if (!locked) v->bottomMargin += v->gripperSpacing;
    } else {
        v->leftMargin += v->gripperSize + 2 * v->gripperSpacing;
        if (!locked) v->rightMargin += v->gripperSpacing;
    }
}

// Example: leftMargin 10 to 6 moves the left edge in by 4, and rightMargin 3 to 0 moves the right
// edge in by 3, so the window narrows by 7 while the band keeps its width.
RECT ResizeForMargins(const RECT& window, const LayoutValues& before, const LayoutValues& after) {
    RECT rect = window;
    rect.left += before.leftMargin - after.leftMargin;
    rect.right += after.rightMargin - before.rightMargin;
    rect.top += before.topMargin - after.topMargin;
    rect.bottom += after.bottomMargin - before.bottomMargin;
    return rect;
}

}  // namespace qlnhost
