// A 32-bit DIB section whose pixels the caller reads and writes.
#pragma once

#include <windows.h>

#include "Handles.h"

namespace qln {

// width x height pixels of 32 bits, rows from the top with no padding; *bits points at
// them while the bitmap lives, or is null when the bitmap could not be made.
inline UniqueBitmap CreateTopDownDib32(int width, int height, void** bits) {
    *bits = nullptr;
    if (width <= 0 || height <= 0) return UniqueBitmap();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!bitmap || !*bits) {
        *bits = nullptr;
        return UniqueBitmap();
    }
    return bitmap;
}

}  // namespace qln
