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
    int64_t declaredSize = -1;  // >= 0: the uncompressed size the headers claim instead
    bool crcOfDeclared = false;  // the checksum is of the first declaredSize bytes only
};

// The end of the archive as a test wants it.
struct ZipTail {
    uint64_t claimedEntries = UINT64_MAX;  // the entry count the end records give; max: the real one
    bool zip64 = false;  // adds the zip64 end record and its locator
    std::string comment;  // the archive's comment
};

// The archive's bytes; entries in the given order.
std::string MakeZip(const std::vector<ZipEntry>& entries, const ZipTail& tail = ZipTail());
// MakeZip written to a file; false when it cannot be written.
bool WriteZip(const std::wstring& path, const std::vector<ZipEntry>& entries, const ZipTail& tail = ZipTail());

// A zip64 archive of one deflated entry of `size` zero bytes, written as it is made: a
// few gigabytes of zeros take a few megabytes and no more memory than a megabyte.
bool WriteZerosZip64(const std::wstring& path, const std::string& name, uint64_t size);

}  // namespace qlntest
