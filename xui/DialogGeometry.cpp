/*
 * Works out where an XUI dialog opens and how small a drag may make it, from rectangles alone, so
 * the rules can be tested without any window.
 */
#include "DialogGeometry.h"

POINT DialogPosition(const RECT& parent, const RECT& workArea, int width, int height, bool centerScreen) {
    POINT at;
    if (centerScreen) {
        // E.g. a work area spanning 0..1920 and width 400 give x = 960 - 200 = 760.
        at.x = workArea.left + (workArea.right - workArea.left) / 2 - width / 2;
        at.y = workArea.top + (workArea.bottom - workArea.top) / 2 - height / 2;
        return at;
    }
    at.x = parent.left;
    at.y = parent.top;
    // The right and bottom edges are clamped first and the left and top edges last, so a dialog
    // larger than the work area keeps its top-left corner inside. E.g. work area 0..800, width
    // 1000, parent left 100: x goes to -200, then to 0.
    if (at.x + width > workArea.right) at.x = workArea.right - width;
    if (at.y + height > workArea.bottom) at.y = workArea.bottom - height;
    if (at.x < workArea.left) at.x = workArea.left;
    if (at.y < workArea.top) at.y = workArea.top;
    return at;
}

void EnforceMinimumTrackSize(UINT edge, int minWidth, int minHeight, RECT* proposed) {
    if (proposed->right - proposed->left < minWidth) {
        // A drag on a left edge moves the left side and keeps the right fixed; e.g. left 100,
        // right 150, minimum 200 gives left -50. Any other edge moves the right side.
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            proposed->left = proposed->right - minWidth;
        else
            proposed->right = proposed->left + minWidth;
    }
    if (proposed->bottom - proposed->top < minHeight) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            proposed->top = proposed->bottom - minHeight;
        else
            proposed->bottom = proposed->top + minHeight;
    }
}
