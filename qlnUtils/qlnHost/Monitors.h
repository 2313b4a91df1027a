// The monitors a toolbar can dock to, behind a seam so that tests can offer a second
// monitor the X server does not have.
#pragma once

#include <windows.h>
#include <vector>

namespace qlnhost {

struct MonitorRecord {
    MONITORINFOEXW info;  // monitor and work rectangles, flags, device name
    HMONITOR handle;
};

class IMonitorSource {
public:
    virtual ~IMonitorSource() = default;
    // The monitors in enumeration order.
    virtual std::vector<MonitorRecord> Monitors() = 0;
};

// EnumDisplayMonitors and GetMonitorInfoW.
class SystemMonitors : public IMonitorSource {
public:
    std::vector<MonitorRecord> Monitors() override;
};

// The monitor whose device name equals name (without regard to case); else the first
// monitor; false only when there is none.
bool FindMonitor(const std::vector<MonitorRecord>& monitors, const wchar_t* name, MonitorRecord* found);

}  // namespace qlnhost
