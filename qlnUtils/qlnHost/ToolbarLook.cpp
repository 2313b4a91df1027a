/*
 * Turns a toolbar's look, the Windows level, the dock side and the view mode into drawing
 * decisions and numbers, without holding any state. DrawingMode, ThemesForLook and the part
 * functions choose how to draw. TaskbarFillColour and ColourMix derive the taskbar fill.
 * WantsBlurBehind and LayeredAfterTransparency settle glass and layering, and the layout functions
 * give margins and sizing depths.
 */
#include "ToolbarLook.h"

#include <cmath>

#include "HostSkin.h"
#include "OsLevel.h"
#include "ToolbarSettings.h"

namespace qlnhost {

int DrawingMode(bool skin, UINT themeType, bool themesOpen) {
    // Mode 1 is also kLookTaskbar's value, so ResizeDepths treats a skin and the taskbar look
    // alike. Example: rebar with themes open gives 2; with themes closed it gives 0.
    if (skin) return 1;
    return themesOpen ? int(themeType) : 0;
}

LookThemes ThemesForLook(UINT themeType, int osLevel, bool compositionActive) {
    switch (themeType) {
        case kLookTaskbar:
            // Below level 61 the window's own theme is set. At 61 the composited class is used
            // only while composition is on; above 61 it is always used.
            if (osLevel < kOsLevel61) return {L"TASKBAR", L"Rebar", true};
            return {(osLevel > kOsLevel61 || compositionActive) ? L"TASKBAR2COMPOSITED::TASKBAR" : L"TASKBAR2::TASKBAR",
                    L"TASKBAR::REBAR", false};
        case kLookRebar:
            return {L"Rebar", L"Rebar", false};
        default:
            return {nullptr, nullptr, false};
    }
}

int BackgroundPart(UINT themeType, UINT dockState, UINT viewMode) {
    // The rebar look's part depends only on the view mode; other looks go by dock side, and bottom
    // or an unknown side gives 1.
    if (themeType == kLookRebar) return viewMode == kVertical ? 6 : 0;
    switch (dockState) {
        case kDockTop: return 3;
        case kDockLeft: return 4;
        case kDockRight: return 2;
        default: return 1;
    }
}

// The measuring and drawing parts are swapped pairs: top measures with 5 but draws with 7, left
// measures with 6 but draws with 8.
int EdgeMeasurePart(UINT dockState) {
    switch (dockState) {
        case kDockTop: return 5;
        case kDockBottom: return 7;
        case kDockLeft: return 6;
        default: return 8;
    }
}

int EdgeDrawPart(UINT dockState) {
    switch (dockState) {
        case kDockTop: return 7;
        case kDockBottom: return 5;
        case kDockLeft: return 8;
        default: return 6;
    }
}

BYTE ColourMix(int channel, int base, double x) {
    const double mixed = (1.0 - x) * base + x * channel;
    // The result is truncated, not rounded. Example: ColourMix(200, 0, 0.36) = 72.0 gives 72.
    if (!(mixed > 0)) return 0;  // NaN too
    return mixed >= 255 ? 255 : BYTE(int(mixed));
}

DWORD TaskbarFillColour(DWORD colorization, int osLevel, COLORREF base) {
    // The colorization is unpacked as 0xAARRGGBB. Levels other than 62 and those from 100 up pass
    // it through unchanged.
    int a = int(colorization >> 24), r = int((colorization >> 16) & 0xFF), g = int((colorization >> 8) & 0xFF),
        b = int(colorization & 0xFF);
    if (osLevel >= kOsLevel100) {
        // Example: 0xC40078D7 gives r 0, g 43, b 77, and a = 0.64 * 255 + 0.36 * 196 = 233.76,
        // which gives 233.
        r = ColourMix(r, 0, 0.36);
        g = ColourMix(g, 0, 0.36);
        b = ColourMix(b, 0, 0.36);
        a = ColourMix(a, 255, 0.36);
    } else if (osLevel == kOsLevel62) {
        // At level 62 the colorization's alpha weights it over the base colour, and the result
        // gets the fixed alpha 195.
        const double x = a / 255.0;
        r = ColourMix(r, GetRValue(base), x);
        g = ColourMix(g, GetGValue(base), x);
        b = ColourMix(b, GetBValue(base), x);
        a = 195;
    }
    return DWORD(a) << 24 | DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b);
}

bool WantsBlurBehind(UINT themeType, int osLevel, bool compositionActive, bool layered) {
    return themeType == kLookTaskbar && osLevel < kOsLevel62 && compositionActive && !layered;
}

bool LayeredAfterTransparency(int osLevel, UINT themeType, bool skin, bool enable) {
    // At levels above 61 the taskbar look, and any skin, stay layered whatever is requested.
    if ((osLevel > kOsLevel61 && themeType == kLookTaskbar) || skin) return true;
    return enable;
}

LayoutValues LookLayoutValues(UINT viewMode, bool fullRow, bool locked, UINT themeType, UINT dockState,
                              const SIZE* gripperPart, const MARGINS* contentMargins, SIZE edge) {
    LayoutValues v = {};
    // The gripper's size is taken along the view axis, or 4 without the theme part. A full row
    // zeroes it before AddGripperMargins.
    v.gripperSize = gripperPart ? (viewMode == kVertical ? gripperPart->cy : gripperPart->cx) : 4;
    v.gripperSpacing = 3;
    if (contentMargins) {
        v.leftMargin = contentMargins->cxLeftWidth;
        v.rightMargin = contentMargins->cxRightWidth;
        v.topMargin = contentMargins->cyTopHeight;
        v.bottomMargin = contentMargins->cyBottomHeight;
    }
    if (fullRow) v.gripperSize = 0;
    AddGripperMargins(&v, viewMode, locked);
    // An unlocked taskbar look adds its sizing edge to the margin on the side away from the docked
    // edge. Docked at the top, the bottom margin grows by edge.cy.
    if (themeType == kLookTaskbar && !locked) {
        switch (dockState) {
            case kDockTop: v.edgeSize = edge.cy; v.bottomMargin += edge.cy; break;
            case kDockBottom: v.edgeSize = edge.cy; v.topMargin += edge.cy; break;
            case kDockLeft: v.edgeSize = edge.cx; v.rightMargin += edge.cx; break;
            case kDockRight: v.edgeSize = edge.cx; v.leftMargin += edge.cx; break;
            default: break;
        }
    }
    return v;
}

LayoutValues SkinLayoutValues(const SkinMetrics& metrics) {
    LayoutValues v = {};
    v.gripperSpacing = metrics.sideBorder;
    v.leftMargin = metrics.contentLeft;
    v.rightMargin = metrics.contentRight;
    v.topMargin = metrics.contentTop;
    v.bottomMargin = metrics.contentBottom;
    v.edgeSize = metrics.border;
    return v;
}

HitDepths ResizeDepths(int drawingMode, const LayoutValues& layout, UINT viewMode, HitDepths borders) {
    if (drawingMode != 1) return borders;
    // The edge size always lies across the docked axis and the gripper spacing along it, so the
    // pair swaps with the view mode.
    if (viewMode == kVertical) return {layout.edgeSize, layout.gripperSpacing};
    return {layout.gripperSpacing, layout.edgeSize};
}

}  // namespace qlnhost
