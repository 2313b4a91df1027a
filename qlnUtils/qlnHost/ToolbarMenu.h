// The toolbar's right-click menu as plain data: which items it holds for a toolbar's
// state and the monitors present, their texts from the engine's string table, and what a
// chosen command identifier asks for. The toolbar window shows the menu and carries the
// command out.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Monitors.h"

class CXUIEngine;

namespace qlnhost {

enum ToolbarCommand : UINT {
    kCmdClose = 1,
    kCmdNewToolbar = 2,
    kCmdProperties = 3,
    kCmdAutoHide = 4,
    kCmdExit = 5,
    kCmdLock = 6,
    kCmdTaskbarMode = 7,
    kCmdAlwaysOnTop = 8,
    kCmdToEdge = 9,
    kCmdOverFullScreen = 10,
};

// Dock commands: 50 + 5 × monitor index + side (1 top, 2 bottom, 3 left, 4 right).
constexpr UINT kDockCommandBase = 50;
constexpr UINT kDockCommandsPerMonitor = 5;
// The band's own items.
constexpr UINT kBandCommandFirst = 1000;
constexpr UINT kBandCommandLast = 2000;

// Longest "Display n" label; the "Display" text comes from a language file.
constexpr size_t kMonitorLabelChars = 255;

UINT DockCommand(size_t monitorIndex, UINT side);

// What the menu shows of a toolbar.
struct ToolbarMenuState {
    size_t monitorCount = 1;
    size_t currentMonitor = 0;  // index of the toolbar's monitor
    UINT dockState = 1;
    bool autoHide = false;
    bool onFullScreen = false;
    bool taskbarMode = true;
    bool forceToEdge = false;
    bool alwaysOnTop = true;
    bool locked = false;
};

struct MenuEntry {
    enum Kind { kCommand, kSeparator, kSubmenu };
    Kind kind = kCommand;
    std::wstring text;
    UINT command = 0;
    bool checked = false;
    std::vector<MenuEntry> children;  // kSubmenu
};

// The toolbar's items, after the band's: "Dock" (one sub-menu per monitor when there are
// several), Close, New, Properties, the switches and Exit.
std::vector<MenuEntry> ToolbarMenuEntries(const ToolbarMenuState& state, const CXUIEngine& strings);

// "<display> <number>", cut to kMonitorLabelChars.
std::wstring MonitorLabel(const wchar_t* displayText, size_t monitorNumber);

// Appends the entries to menu, making the sub-menus (owned by menu once appended).
// False when a menu or an item could not be made.
bool AppendMenuEntries(HMENU menu, const std::vector<MenuEntry>& entries);

// Index of the toolbar's monitor among monitors: the same handle, else the same device
// name; 0 when neither is there.
size_t MonitorIndexOf(const std::vector<MonitorRecord>& monitors, const MonitorRecord& current);

// A command identifier the menu returned, taken apart.
struct MenuCommand {
    enum Kind { kNone, kToolbar, kDock, kBand };
    Kind kind = kNone;
    UINT toolbarCommand = 0;  // kToolbar: a ToolbarCommand
    size_t monitorIndex = 0;  // kDock
    UINT side = 0;            // kDock: 1 to 4
    UINT bandVerb = 0;        // kBand: command − 1000
};
MenuCommand DecodeMenuCommand(UINT command, size_t monitorCount);

// Shows a pop-up menu and answers the chosen command, 0 for none. The system's menu
// runs modally; tests put a stand-in here that reads the menu and picks an item.
class IMenuTracker {
public:
    virtual ~IMenuTracker() = default;
    virtual UINT Track(HMENU menu, POINT at, HWND owner) = 0;
};

// TrackPopupMenu with TPM_RETURNCMD | TPM_RIGHTBUTTON.
class PopupMenuTracker : public IMenuTracker {
public:
    UINT Track(HMENU menu, POINT at, HWND owner) override;
};

}  // namespace qlnhost
