// Where an all-drives scan looks: a seam so that tests never walk the real disks.
#pragma once

#include <string>
#include <vector>

class IDriveSource {
public:
    // Root paths ("C:\") of the drives to scan, in the system's order.
    virtual std::vector<std::string> FixedDriveRoots() = 0;

protected:
    ~IDriveSource() = default;
};

// The machine's fixed drives.
class CFixedDrives : public IDriveSource {
public:
    std::vector<std::string> FixedDriveRoots() override;
};
