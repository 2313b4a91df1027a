/*
 * Builds the toolbar's right-click menu as a tree of MenuEntry values, turns that tree into Win32
 * pop-up menus, and maps the command identifier the menu returns back to what it asks for.
 * ToolbarMenuEntries reads a ToolbarMenuState and the engine's string table. AppendMenuEntries
 * walks the tree recursively into an HMENU. DecodeMenuCommand reverses the numbering that
 * DockCommand and the ToolbarCommand values set up, so dock identifiers must be made by
 * DockCommand and decoded with the same monitor count, or a chosen side lands on the wrong monitor
 * or is dropped.
 */
#include "ToolbarMenu.h"

#include <cwchar>

#include "ToolbarSettings.h"
#include "XUIEngine.h"

namespace qlnhost {

namespace {

// Looks the text up by id, with the English text as the fallback handed to the engine, and leaves
// kind as kCommand, the MenuEntry default.
MenuEntry Command(const CXUIEngine& strings, const wchar_t* id, const wchar_t* english, UINT command,
                  bool checked = false) {
    MenuEntry entry;
    entry.text = strings.GetString(id, nullptr, english);
    entry.command = command;
    entry.checked = checked;
    return entry;
}

// Only kind is set; text and command stay empty and 0, which AppendMenuEntries does not read for
// separators.
MenuEntry Separator() {
    MenuEntry entry;
    entry.kind = MenuEntry::kSeparator;
    return entry;
}

// Takes text already resolved, because monitor labels are built rather than looked up.
MenuEntry Submenu(std::wstring text, bool checked) {
    MenuEntry entry;
    entry.kind = MenuEntry::kSubmenu;
    entry.text = std::move(text);
    entry.checked = checked;
    return entry;
}

// Top, Left, Right, Bottom of one monitor; the current side is checked only on the
// toolbar's own monitor.
void AddSides(std::vector<MenuEntry>* items, const CXUIEngine& strings, size_t monitorIndex, UINT checkedSide) {
    struct Side {
        const wchar_t* id;
        const wchar_t* english;
        UINT side;
    };
    static const Side kSides[] = {
        {L"XUI_STR_DOCK_TOP", L"Top", kDockTop},
        {L"XUI_STR_DOCK_LEFT", L"Left", kDockLeft},
        {L"XUI_STR_DOCK_RIGHT", L"Right", kDockRight},
        {L"XUI_STR_DOCK_BOTTOM", L"Bottom", kDockBottom},
    };
    // Each side gets its own identifier from DockCommand, so the same side on two monitors yields
    // two different commands.
    for (const Side& side : kSides)
        items->push_back(Command(strings, side.id, side.english, DockCommand(monitorIndex, side.side),
                                 side.side == checkedSide));
}

}  // namespace

// Example: monitor index 2 and side 3 give 50 + 5 × 2 + 3 = 63, which DecodeMenuCommand splits
// back into index 2 and side 3.
UINT DockCommand(size_t monitorIndex, UINT side) {
    return kDockCommandBase + kDockCommandsPerMonitor * static_cast<UINT>(monitorIndex) + side;
}

// Example: "Display" and 2 give "Display 2"; a label longer than kMonitorLabelChars is cut at its
// end, which can drop the number.
std::wstring MonitorLabel(const wchar_t* displayText, size_t monitorNumber) {
    std::wstring label = displayText ? displayText : L"";
    label += L' ';
    label += std::to_wstring(monitorNumber);
    if (label.size() > kMonitorLabelChars) label.resize(kMonitorLabelChars);
    return label;
}

std::vector<MenuEntry> ToolbarMenuEntries(const ToolbarMenuState& state, const CXUIEngine& strings) {
    MenuEntry dock = Submenu(strings.GetString(L"XUI_STR_DOCKETO", nullptr, L"Dock"), false);
    // With one monitor the four sides sit straight under Dock; with two or more, each monitor gets
    // a sub-menu numbered from 1, ticked only for the toolbar's monitor.
    if (state.monitorCount >= 2) {
        const wchar_t* display = strings.GetString(L"XUI_STR_DISPLAY", nullptr, L"Display");
        for (size_t index = 0; index < state.monitorCount; ++index) {
            const bool current = index == state.currentMonitor;
            MenuEntry monitor = Submenu(MonitorLabel(display, index + 1), current);
            AddSides(&monitor.children, strings, index, current ? state.dockState : 0);
            dock.children.push_back(std::move(monitor));
        }
    } else {
        AddSides(&dock.children, strings, 0, state.dockState);
    }

    // Item positions shift with taskbarMode, because "To the Edge" is left out in taskbar mode, so
    // callers must go by command identifiers, not positions.
    std::vector<MenuEntry> items;
    items.push_back(std::move(dock));
    items.push_back(Command(strings, L"XUI_STR_CLOSE", L"Close Toolbar", kCmdClose));
    items.push_back(Command(strings, L"XUI_STR_NEW", L"New Toolbar", kCmdNewToolbar));
    items.push_back(Command(strings, L"XUI_STR_PROPERTIES", L"Toolbar Properties", kCmdProperties));
    items.push_back(Separator());
    items.push_back(Command(strings, L"XUI_STR_AUTOHIDE", L"Auto-Hide", kCmdAutoHide, state.autoHide));
    items.push_back(Command(strings, L"XUI_STR_OVERFULLSCREEN", L"Show over full screen apps", kCmdOverFullScreen,
                            state.onFullScreen));
    items.push_back(Command(strings, L"XUI_STR_TASKBAR", L"Taskbar Mode", kCmdTaskbarMode, state.taskbarMode));
    // Sitting on the very edge only means something when no space is reserved.
    if (!state.taskbarMode)
        items.push_back(Command(strings, L"XUI_STR_ONEDGE", L"To the Edge", kCmdToEdge, state.forceToEdge));
    items.push_back(Command(strings, L"XUI_STR_ONTOP", L"Always On Top", kCmdAlwaysOnTop, state.alwaysOnTop));
    items.push_back(Command(strings, L"XUI_STR_LOCK", L"Lock the Toolbar", kCmdLock, state.locked));
    items.push_back(Separator());
    items.push_back(Command(strings, L"XUI_STR_EXIT", L"Exit", kCmdExit));
    return items;
}

// Recurses depth-first, filling each child pop-up completely before attaching it. On failure it
// stops at once: items already appended to menu stay there, and only the not-yet-attached sub-menu
// is destroyed.
bool AppendMenuEntries(HMENU menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        // The check flag is also applied to sub-menu items, which is how the current monitor's
        // entry shows a tick.
        const UINT checked = entry.checked ? MF_CHECKED : MF_UNCHECKED;
        switch (entry.kind) {
            case MenuEntry::kSeparator:
                if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
                break;
            case MenuEntry::kCommand:
                if (!AppendMenuW(menu, MF_STRING | checked, entry.command, entry.text.c_str())) return false;
                break;
            case MenuEntry::kSubmenu: {
                HMENU submenu = CreatePopupMenu();
                if (!submenu) return false;
                if (!AppendMenuEntries(submenu, entry.children) ||
                    !AppendMenuW(menu, MF_POPUP | MF_STRING | checked, reinterpret_cast<UINT_PTR>(submenu),
                                 entry.text.c_str())) {
                    DestroyMenu(submenu);  // not yet owned by menu
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

// A handle match wins, and that test is skipped when current has no handle; device names are then
// compared without case. Returning 0 when nothing matches treats an unknown monitor as the first
// one.
size_t MonitorIndexOf(const std::vector<MonitorRecord>& monitors, const MonitorRecord& current) {
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (current.handle && monitors[i].handle == current.handle) return i;
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (_wcsicmp(monitors[i].info.szDevice, current.info.szDevice) == 0) return i;
    }
    return 0;
}

// Ranges are tested in order: 1 to 10 are toolbar commands, 1000 to 2000 band items, then anything
// else from 50 up is tried as a dock command. Values 11 to 49, and 0 for a dismissed menu, stay
// kNone. So does a dock identifier whose monitor index is not below monitorCount or whose side
// falls outside kDockTop..kDockRight, such as 50 + 5 × i with side 0.
MenuCommand DecodeMenuCommand(UINT command, size_t monitorCount) {
    MenuCommand decoded;
    if (command >= kCmdClose && command <= kCmdOverFullScreen) {
        decoded.kind = MenuCommand::kToolbar;
        decoded.toolbarCommand = command;
    } else if (command >= kBandCommandFirst && command <= kBandCommandLast) {
        decoded.kind = MenuCommand::kBand;
        decoded.bandVerb = command - kBandCommandFirst;
    } else if (command >= kDockCommandBase) {
        const size_t index = (command - kDockCommandBase) / kDockCommandsPerMonitor;
        const UINT side = command - kDockCommandBase - kDockCommandsPerMonitor * static_cast<UINT>(index);
        if (index < monitorCount && side >= kDockTop && side <= kDockRight) {
            decoded.kind = MenuCommand::kDock;
            decoded.monitorIndex = index;
            decoded.side = side;
        }
    }
    return decoded;
}

UINT PopupMenuTracker::Track(HMENU menu, POINT at, HWND owner) {
    // TPM_RETURNCMD makes TrackPopupMenu return the chosen identifier instead of posting
    // WM_COMMAND, and 0 when the menu is dismissed; TPM_RIGHTBUTTON lets the right button pick
    // items.
    return static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
}

}  // namespace qlnhost
