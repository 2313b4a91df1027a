// A desktop that answers as a chosen Windows would and records what would reach the
// screen: every layered update with a copy of its source pixels, blur requests, and a
// clock that moves only when slept on.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Desktop.h"

namespace hosttest {

struct LayeredUpdate {
    HWND window;
    POINT position;
    SIZE size;
    BYTE alpha;
    std::vector<DWORD> pixels;  // premultiplied 0xAARRGGBB, top-down, size.cx by size.cy

    DWORD At(int x, int y) const { return pixels[size_t(y) * size.cx + x]; }
    BYTE AlphaAt(int x, int y) const { return BYTE(At(x, y) >> 24); }
};

class FakeDesktop : public qlnhost::Desktop {
public:
    bool composition = false;
    bool colorizationAvailable = false;
    qlnhost::Colorization colorization = {0xFF336699, 100};
    bool blurSucceeds = false;
    std::vector<std::pair<HWND, bool>> blurCalls;
    std::vector<LayeredUpdate> updates;
    DWORD now = 1000;
    DWORD frameCost = 0;  // milliseconds each update "takes"
    std::vector<DWORD> sleeps;
    std::function<void(const LayeredUpdate&)> onUpdate;  // looks at the screen at each frame

    bool CompositionActive() override { return composition; }
    bool ReadColorization(qlnhost::Colorization* out) override {
        if (!colorizationAvailable) return false;
        *out = colorization;
        return true;
    }
    bool EnableBlurBehind(HWND window, bool enable) override {
        blurCalls.emplace_back(window, enable);
        return blurSucceeds;
    }
    bool UpdateLayered(HWND window, POINT position, SIZE size, HDC source, BYTE alpha) override {
        if (!source) return false;  // what Windows refuses
        LayeredUpdate update = {window, position, size, alpha, {}};
        GdiFlush();
        DIBSECTION dib = {};
        HGDIOBJ bitmap = GetCurrentObject(source, OBJ_BITMAP);
        if (GetObjectW(bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits && dib.dsBm.bmBitsPixel == 32) {
            // The host's sources are paint buffers: top-down rows (Wine reports the
            // height of a DIB section as positive either way).
            const int height = dib.dsBm.bmHeight;
            for (int y = 0; y < size.cy && y < height; ++y) {
                const int row = y;
                const DWORD* line = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(dib.dsBm.bmBits) +
                                                                   size_t(row) * dib.dsBm.bmWidthBytes);
                update.pixels.insert(update.pixels.end(), line, line + std::min<LONG>(size.cx, dib.dsBm.bmWidth));
            }
        }
        if (onUpdate) onUpdate(update);
        updates.push_back(std::move(update));
        now += frameCost;
        return true;
    }
    DWORD Now() override { return now; }
    void Sleep(DWORD milliseconds) override {
        sleeps.push_back(milliseconds);
        now += milliseconds;
    }
};

}  // namespace hosttest
