// Placement and sizing rules of XUI dialogs, apart from any window.
#pragma once

#include <windows.h>

// Top-left corner of a dialog of the given outer size: centred on the work area,
// or at the parent's corner moved inside the work area.
POINT DialogPosition(const RECT& parent, const RECT& workArea, int width, int height, bool centerScreen);

// WM_SIZING: keeps the proposed rectangle at least minWidth by minHeight, moving the
// edge that is being dragged.
void EnforceMinimumTrackSize(UINT edge, int minWidth, int minHeight, RECT* proposed);
