// Writes zip archives for tests, including ones no honest tool writes: names with "..",
// drives or 300 characters, wrong checksums, archives cut short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qlntest {

struct ZipEntry {
    std::string name;  // stored as given (bytes), '/' or '\' as the test wants
    std::string data;
    bool deflate = true;
    bool utf8Name = false;  // sets the UTF-8 name flag
    uint32_t dosDateTime = 0x5A8C6000;  // 2025-04-12 12:00:00
    bool badCrc = false;  // stores a checksum that does not match the data
    std::string comment;
};

// The archive's bytes; entries in the given order.
std::string MakeZip(const std::vector<ZipEntry>& entries);
// MakeZip written to a file; false when it cannot be written.
bool WriteZip(const std::wstring& path, const std::vector<ZipEntry>& entries);

}  // namespace qlntest
