// How a toolbar looks, as plain decisions: which drawing mode and theme classes a look
// takes on which Windows, the taskbar look's colorization fill, when to ask for glass and
// when to draw layered, the margins a look lays out by and the depths of its sizing edges.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include "Desktop.h"
#include "Placement.h"

namespace qlnhost {

struct SkinMetrics;

enum ThemeType : UINT { kLookPlain = 0, kLookTaskbar = 1, kLookRebar = 2 };

// 1 with a skin; otherwise the theme type when both themes are open; otherwise 0.
int DrawingMode(bool skin, UINT themeType, bool themesOpen);

// The theme classes a look opens (null: none), and whether the window's own theme is set
// to "TASKBAR" while they open.
struct LookThemes {
    const wchar_t* background;
    const wchar_t* rebar;
    bool setWindowTheme;
};
LookThemes ThemesForLook(UINT themeType, int osLevel, bool compositionActive);

// Theme parts of the looks.
int BackgroundPart(UINT themeType, UINT dockState, UINT viewMode);
int EdgeMeasurePart(UINT dockState);
int EdgeDrawPart(UINT dockState);

// (1 - x) * base + x * channel, clamped to 0..255.
BYTE ColourMix(int channel, int base, double x);

// The taskbar look's fill (0xAARRGGBB, straight alpha) from the colorization colour;
// `base` is the theme's system colour 15 (0x00BBGGRR), used at level 4.
DWORD TaskbarFillColour(DWORD colorization, int osLevel, COLORREF base);

// Blur-behind glass is wanted for the taskbar look on a composited desktop when the
// window is not layered; composition counts only below level 4.
bool WantsBlurBehind(UINT themeType, int osLevel, bool compositionActive, bool layered);

// The layered flag that a transparency request leaves.
bool LayeredAfterTransparency(int osLevel, UINT themeType, bool skin, bool enable);

// Layout values of a themed look: `gripperPart` and `contentMargins` as the themes gave
// them (null when not open), `edge` the sizing edge's size.
LayoutValues LookLayoutValues(UINT viewMode, bool fullRow, bool locked, UINT themeType, UINT dockState,
                              const SIZE* gripperPart, const MARGINS* contentMargins, SIZE edge);
// Layout values a skin gives.
LayoutValues SkinLayoutValues(const SkinMetrics& metrics);

// Depths of the sizing strips: the window borders, or in drawing mode 1 the edge size
// across the docked axis and the gripper spacing along it (a skin or the taskbar look has
// no sizing frame of its own).
HitDepths ResizeDepths(int drawingMode, const LayoutValues& layout, UINT viewMode, HitDepths borders);

}  // namespace qlnhost
