/*
 * Enumerates the display monitors into MonitorRecords and picks one by device name, falling back
 * to the first.
 */
#include "Monitors.h"

#include <cwchar>

namespace qlnhost {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM context) {
    MonitorRecord record = {};
    record.info.cbSize = sizeof(record.info);
    record.handle = handle;
    if (GetMonitorInfoW(handle, &record.info)) {
        // Terminating the device name ensures that the case-insensitive comparison in FindMonitor
        // stops inside the buffer.
        record.info.szDevice[CCHDEVICENAME - 1] = L'\0';
        reinterpret_cast<std::vector<MonitorRecord>*>(context)->push_back(record);
    }
    // Returning TRUE continues the enumeration past a monitor whose information could not be read;
    // that monitor is simply left out.
    return TRUE;
}

}  // namespace

std::vector<MonitorRecord> SystemMonitors::Monitors() {
    std::vector<MonitorRecord> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool FindMonitor(const std::vector<MonitorRecord>& monitors, const wchar_t* name, MonitorRecord* found) {
    if (monitors.empty()) return false;
    *found = monitors.front();
    for (const MonitorRecord& monitor : monitors) {
        if (name && _wcsicmp(monitor.info.szDevice, name) == 0) {
            *found = monitor;
            break;
        }
    }
    return true;
}

}  // namespace qlnhost
