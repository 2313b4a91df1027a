// The settings of one toolbar as the store keeps them, with the values a toolbar has
// before it is first saved.
#pragma once

#include <windows.h>
#include <string>

#include "TagSettings.h"

namespace qlnhost {

enum DockState : UINT { kFloating = 0, kDockTop = 1, kDockBottom = 2, kDockLeft = 3, kDockRight = 4 };
enum ViewMode : UINT { kHorizontal = 0, kVertical = 1 };

constexpr int kHideStyleSlide = 0x40000;  // AW_SLIDE
constexpr int kHideStyleBlend = 0x80000;  // AW_BLEND
constexpr size_t kMonitorNameChars = 32;

struct ToolbarSettings {
    int id = 0;
    RECT rect = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    UINT viewMode = kHorizontal;
    UINT dockState = kDockTop;
    UINT autoHide = 0;
    UINT taskbarMode = 1;
    UINT alwaysOnTop = 1;
    UINT forceToEdge = 0;
    UINT showOnClick = 0;
    UINT hotSpot = 0;
    UINT hotSpotMarginNear = 0;
    UINT hotSpotMarginFar = 0;
    // hideDelay, showDelay, hideStyle, showStyle, showTime, hideTime: the store's order.
    int timing[6] = {500, 500, kHideStyleSlide, kHideStyleSlide, 500, 500};
    UINT themeType = 2;
    UINT onFullScreen = 0;
    UINT locked = 0;
    UINT fullRow = 0;
    BYTE alpha = 255;
    WORD showHotkey = 0;
    wchar_t monitorDevice[kMonitorNameChars] = {};
    std::wstring skin;  // empty: no skin
    TagSettings tag;    // the "tag" child
};

// Names of the six timing and style values, in the order of ToolbarSettings::timing.
extern const wchar_t* const kTimingAttributes[6];

}  // namespace qlnhost
