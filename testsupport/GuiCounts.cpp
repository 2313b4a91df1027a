/*
 * Counts this process's windows by enumeration and its live GDI objects by walking the GDI handle
 * table that the PEB points to. FindLayout makes a probe brush and splits its handle into a table
 * index and a unique word. It then picks the entry layout whose entry at that index shows the same
 * unique word and a used type. CountGuiObjects walks every entry with that layout, rebuilds each
 * handle and lets GetObjectType name its type. LoadSharedGuiObjects belongs before a baseline
 * count, so that objects kept for good appear in both counts.
 */
#include "GuiCounts.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>

namespace qlntest {
namespace {

// The table has 65536 entries; its layout differs between 32-bit Windows (16-byte
// entries) and 64-bit or WOW64 processes and Wine (24-byte entries). The layout is found
// by looking up a handle this code has just made.
constexpr unsigned kEntries = 0x10000;

// Where the table starts and where, inside each entry, the owner, unique and type words sit, as
// found by FindLayout.
struct TableLayout {
    const unsigned char* base = nullptr;
    size_t stride = 0;
    size_t pidOffset = 0;
    size_t uniqueOffset = 0;
    size_t typeOffset = 0;
    bool byProcess = false;  // the owner field carries the process id (Windows); Wine's
                             // table is the process's own and leaves it 0
};

const unsigned char* HandleTable() {
    const unsigned char* peb = reinterpret_cast<const unsigned char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    if (!peb) return nullptr;
    // The table pointer sits at a different PEB offset in 64-bit and 32-bit processes; memcpy
    // reads it without assuming alignment.
    const size_t offset = sizeof(void*) == 8 ? 0xF8 : 0x94;
    const unsigned char* table = nullptr;
    std::memcpy(&table, peb + offset, sizeof table);
    return table;
}

// Reads two bytes in host order from any address.
USHORT ReadUShort(const unsigned char* p) {
    USHORT v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool FindLayout(TableLayout* layout) {
    const unsigned char* base = HandleTable();
    if (!base) return false;
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    if (!probe) return false;
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(probe);
    // The low word of a GDI handle indexes the table, and its high word must equal the entry's
    // unique word; this is what lets the probe identify the layout.
    const unsigned index = LOWORD(value);
    const USHORT unique = HIWORD(value);
    const USHORT pid = static_cast<USHORT>(GetCurrentProcessId());
    struct Candidate { size_t stride, pid, unique, type; };
    const Candidate candidates[] = {
        {24, 8, 12, 14},  // 64-bit object pointer, owner, unique, type, 64-bit user pointer
        {16, 4, 8, 10},   // 32-bit object pointer, process id, count, upper, type, user pointer
    };
    bool found = false;
    for (const Candidate& c : candidates) {
        const unsigned char* entry = base + index * c.stride;
        // A zero low type byte marks an unused entry; the 24-byte layout is tried first.
        if (ReadUShort(entry + c.unique) != unique || (ReadUShort(entry + c.type) & 0xFF) == 0) continue;
        layout->base = base;
        layout->stride = c.stride;
        layout->pidOffset = c.pid;
        layout->uniqueOffset = c.unique;
        layout->typeOffset = c.type;
        // The owner field counts as a process id only when it equals this process's id with the
        // two low bits cleared on both sides. Otherwise, as under Wine, every used entry is taken
        // as this process's.
        layout->byProcess = (ReadUShort(entry + c.pid) & ~3u) == (pid & ~3u) && pid != 0;
        found = true;
        break;
    }
    // The probe is freed before the walk, so it is not among the counted brushes.
    DeleteObject(probe);
    return found;
}

BOOL CALLBACK CountChild(HWND, LPARAM param) {
    ++*reinterpret_cast<int*>(param);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId()) return TRUE;
    int* count = reinterpret_cast<int*>(param);
    ++*count;
    // EnumChildWindows visits all descendants, so grandchildren count too.
    EnumChildWindows(window, CountChild, param);
    return TRUE;
}

int CountWindows() {
    int count = 0;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    // Message-only windows are not top-level windows of the desktop.
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
        // Goes through CountTopLevel so that message-only windows of other processes are skipped
        // and the children of this process's are counted.
        CountTopLevel(w, reinterpret_cast<LPARAM>(&count));
    }
    return count;
}

}  // namespace

GuiCounts CountGuiObjects() {
    GuiCounts counts;
    counts.windows = CountWindows();
    TableLayout layout;
    if (!FindLayout(&layout)) {
        // Windows are still counted when the table cannot be found.
        counts.gdiTotal = counts.dc = counts.bitmap = counts.font = counts.brush = counts.pen =
            counts.region = counts.other = -1;
        return counts;
    }
    const USHORT pid = static_cast<USHORT>(GetCurrentProcessId());
    for (unsigned index = 0; index < kEntries; ++index) {
        const unsigned char* entry = layout.base + index * layout.stride;
        if ((ReadUShort(entry + layout.typeOffset) & 0xFF) == 0) continue;
        // Entries of other processes are skipped only when the layout carries process ids.
        if (layout.byProcess && (ReadUShort(entry + layout.pidOffset) & ~3u) != (pid & ~3u)) continue;
        // Rebuilds the handle as the probe was split: index in the low word, unique word above it.
        const ULONG_PTR value = index | (static_cast<ULONG_PTR>(ReadUShort(entry + layout.uniqueOffset)) << 16);
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(value));
        if (type == 0) continue;  // freed between the two reads, or not ours to name
        ++counts.gdiTotal;
        switch (type) {
        case OBJ_DC: case OBJ_MEMDC: case OBJ_METADC: case OBJ_ENHMETADC: ++counts.dc; break;
        case OBJ_BITMAP: ++counts.bitmap; break;
        case OBJ_FONT: ++counts.font; break;
        case OBJ_BRUSH: ++counts.brush; break;
        case OBJ_PEN: case OBJ_EXTPEN: ++counts.pen; break;
        case OBJ_REGION: ++counts.region; break;
        default: ++counts.other; break;
        }
    }
    return counts;
}

void LoadSharedGuiObjects() {
    static const wchar_t* const kCursors[] = {IDC_ARROW,  IDC_IBEAM,   IDC_WAIT,   IDC_CROSS,    IDC_UPARROW,
                                              IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL,
                                              IDC_NO,     IDC_HAND,    IDC_APPSTARTING, IDC_HELP};
    for (const wchar_t* cursor : kCursors) LoadCursorW(nullptr, cursor);
    // Covers every colour index from 0 to COLOR_MENUBAR inclusive.
    for (int colour = 0; colour <= COLOR_MENUBAR; ++colour) GetSysColorBrush(colour);
}

std::ostream& operator<<(std::ostream& out, const GuiCounts& c) {
    return out << "{gdi " << c.gdiTotal << ": dc " << c.dc << ", bitmap " << c.bitmap << ", font " << c.font
               << ", brush " << c.brush << ", pen " << c.pen << ", region " << c.region << ", other "
               << c.other << "; windows " << c.windows << "}";
}

}  // namespace qlntest
