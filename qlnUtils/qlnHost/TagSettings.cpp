/*
 * Reads and writes a toolbar's auto-hide tag settings against the current node of a CXMLProps
 * store, and works out where the tag sits. TagRect gives the tag's screen rectangle from the
 * docked side, the edge rectangle, the stored shift, length and size, the owner's window rectangle
 * and the monitor. TagRadius limits the corner radius to what the tag's size allows. The functions
 * keep no state of their own.
 */
#include "TagSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "ToolbarSettings.h"
#include "XMLProps.h"

namespace qlnhost {

void ReadTagSettings(CXMLProps& doc, TagSettings* s) {
    // A default-built TagSettings supplies each fallback, so the struct's member initializers are
    // the only place the defaults are set.
    const TagSettings defaults;
    s->shift = doc.GetIntAttr(L"shift", defaults.shift);
    s->length = doc.GetIntAttr(L"length", defaults.length);
    s->size = doc.GetIntAttr(L"size", defaults.size);
    s->radius = doc.GetIntAttr(L"radius", defaults.radius);
    s->transparency = BYTE(doc.GetIntAttr(L"transparency", defaults.transparency));
    s->border = COLORREF(doc.GetIntAttr(L"bdr_color", int(defaults.border)));
    s->background = COLORREF(doc.GetIntAttr(L"bg_color", int(defaults.background)));
    // The path is emptied first, so a missing or empty attribute leaves no stale path from an
    // earlier read.
    s->imagePath[0] = L'\0';
    // A returned string is copied and cut to at most MAX_PATH - 1 characters. It is then released
    // with free(), because GetStringAttr hands over an allocated copy.
    if (wchar_t* path = doc.GetStringAttr(L"img_path", L"")) {
        wcsncpy(s->imagePath, path, MAX_PATH - 1);
        s->imagePath[MAX_PATH - 1] = L'\0';
        free(path);
    }
    s->hover = doc.GetIntAttr(L"hover", defaults.hover);
    s->hoverTime = doc.GetIntAttr(L"hover_time", defaults.hoverTime);
}

void WriteTagSettings(CXMLProps& doc, const TagSettings& s) {
    const TagSettings d;
    doc.SetIntAttr(L"shift", s.shift, d.shift, 1);
    doc.SetIntAttr(L"length", s.length, d.length, 1);
    doc.SetIntAttr(L"size", s.size, d.size, 1);
    doc.SetIntAttr(L"radius", s.radius, d.radius, 1);
    doc.SetIntAttr(L"transparency", s.transparency, d.transparency, 1);
    doc.SetIntAttr(L"bdr_color", int(s.border), int(d.border), 1);
    doc.SetIntAttr(L"bg_color", int(s.background), int(d.background), 1);
    doc.SetStringAttr(L"img_path", s.imagePath);
    doc.SetIntAttr(L"hover", s.hover, d.hover, 1);
    doc.SetIntAttr(L"hover_time", s.hoverTime, d.hoverTime, 1);
}

// The default branch places the tag on the right for any side that is not top, bottom or left.
// Example: side top, edge {0,0,1920,40}, size 8 gives {0,0,1920,8}.
RECT TagRect(UINT side, const RECT& edge, const TagSettings& s, const RECT& owner, const RECT& monitor) {
    const bool horizontal = side == kDockTop || side == kDockBottom;
    const LONG depth = horizontal ? monitor.bottom - monitor.top : monitor.right - monitor.left;
    const LONG size = std::clamp<LONG>(s.size, 1, std::max<LONG>(depth, 1));
    RECT r = edge;
    switch (side) {
        case kDockTop: r.bottom = edge.top + size; break;
        case kDockBottom: r.top = edge.bottom - size; break;
        case kDockLeft: r.right = edge.left + size; break;
        default: r.left = edge.right - size; break;
    }
    if (s.length > 0) {
        // 64-bit sums: a stored shift or length may be anything.
        const LONG start = horizontal ? edge.left : edge.top;
        const long long extent = horizontal ? owner.right - owner.left : owner.bottom - owner.top;
        const long long length = std::min<long long>(s.length, std::max<long long>(extent, 1));
        long long from = static_cast<long long>(start) + s.shift;
        const long long ownerStart = horizontal ? owner.left : owner.top;
        const long long ownerEnd = horizontal ? owner.right : owner.bottom;
        // The tag is first pulled back so its far end stays inside the owner, then pushed forward
        // past the owner's start. Example: owner 0..1920, length 200, start 0 and shift 1800 give
        // from = 1800. Since 2000 > 1920, from becomes 1720 and the tag spans 1720..1920.
        if (from + length > ownerEnd) from = ownerEnd - length;
        if (from < ownerStart) from = ownerStart;
        if (horizontal) {
            r.left = LONG(from);
            r.right = LONG(from + length);
        } else {
            r.top = LONG(from);
            r.bottom = LONG(from + length);
        }
    }
    return r;
}

// Example: radius 10 on a 30 x 8 tag is clamped to 4, and a negative radius becomes 0.
int TagRadius(int radius, int width, int height) { return std::clamp(radius, 0, std::min(width, height) / 2); }

}  // namespace qlnhost
