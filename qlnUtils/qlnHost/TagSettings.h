// The settings of a toolbar's auto-hide tag as the store's "tag" element keeps them, and
// the tag's place on the screen edge as plain arithmetic.
#pragma once

#include <windows.h>

class CXMLProps;

namespace qlnhost {

constexpr DWORD kNoTagBorder = 0xFFFFFFFF;

struct TagSettings {
    int shift = 0;                   // from the start of the toolbar's edge
    COLORREF background = 0;         // 0x00BBGGRR
    COLORREF border = 0xFFFFFF;      // kNoTagBorder: none
    BYTE transparency = 200;         // constant opacity of the whole tag
    wchar_t imagePath[MAX_PATH] = {};
    int length = 0;                  // 0 or less: the whole edge
    int size = 8;                    // thickness across the edge
    int radius = 4;
    int hover = 0;
    int hoverTime = 500;
};

// Reads the current "tag" node, every attribute with its default.
void ReadTagSettings(CXMLProps& doc, TagSettings* settings);
// Writes into the current "tag" node: defaults left out, except the image path.
void WriteTagSettings(CXMLProps& doc, const TagSettings& settings);

// The tag's screen rectangle on `side` of the edge rectangle, kept inside the owner's
// window rectangle. The thickness is kept within 1 and the monitor's depth across the
// edge, so no stored value can make a tag nobody can find or one larger than the screen.
RECT TagRect(UINT side, const RECT& edge, const TagSettings& settings, const RECT& owner, const RECT& monitor);

// The corner radius drawn: at most half the tag's smaller side.
int TagRadius(int radius, int width, int height);

}  // namespace qlnhost
