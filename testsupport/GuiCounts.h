// Counts of the GUI resources this process holds, for leak tests: live GDI objects by
// type and windows. The system's own per-process GUI counters answer 0 under Wine, so the GDI
// objects are read from the process's GDI handle table, which the PEB points to.
#pragma once

#include <ostream>

namespace qlntest {

struct GuiCounts {
    int gdiTotal = 0;  // every live GDI object, stock objects included
    int dc = 0;        // display, memory and metafile DCs
    int bitmap = 0;
    int font = 0;
    int brush = 0;
    int pen = 0;       // cosmetic and extended pens
    int region = 0;
    int other = 0;     // palettes, metafiles and whatever the table holds besides
    int windows = 0;   // this process's windows: top-level, child and message-only

    bool operator==(const GuiCounts& o) const {
        return gdiTotal == o.gdiTotal && dc == o.dc && bitmap == o.bitmap && font == o.font &&
               brush == o.brush && pen == o.pen && region == o.region && other == o.other &&
               windows == o.windows;
    }
    bool operator!=(const GuiCounts& o) const { return !(*this == o); }
};

// Live GDI objects of this process by type, and its windows by enumeration. When the
// handle table cannot be found (a 32-bit process in a 64-bit Wine prefix has none), the
// GDI fields are -1 so a test relying on them fails loudly instead of passing.
GuiCounts CountGuiObjects();

// Makes the GUI objects a process keeps for good once first used, so that they do not
// count as a leak of whatever used them first: the shared system cursors (a dialog loads
// them as the pointer crosses it) and the system colour brushes (made on first request).
// Call before taking the counts to compare.
void LoadSharedGuiObjects();

std::ostream& operator<<(std::ostream& out, const GuiCounts& counts);

}  // namespace qlntest
