/*
 * Lists the drive roots Windows reports and keeps only those it calls fixed, in the order given.
 */
#include "fixeddrives.h"

#include <windows.h>

std::vector<std::string> CFixedDrives::FixedDriveRoots() {
    std::vector<std::string> roots;
    char buffer[1000 + 1] = {};
    const DWORD length = GetLogicalDriveStringsA(1000, buffer);
    // A length beyond the buffer means nothing was written.
    if (length == 0 || length > 1000) return roots;
    // Roots come back as terminated strings one after another; an empty string ends the list.
    for (const char* root = buffer; *root; root += lstrlenA(root) + 1) {
        if (GetDriveTypeA(root) == DRIVE_FIXED) roots.emplace_back(root);
    }
    return roots;
}
