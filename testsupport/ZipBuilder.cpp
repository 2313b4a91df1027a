#include "ZipBuilder.h"

#include "qlntest.h"

#include <zlib.h>

namespace qlntest {

namespace {

void Put16(std::string* out, uint32_t v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data) {
    z_stream stream = {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries) {
    std::string archive, directory;
    for (const ZipEntry& entry : entries) {
        const std::string body = entry.deflate ? RawDeflate(entry.data) : entry.data;
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        if (entry.badCrc) crc ^= 0x5A5A5A5A;
        const uint32_t flags = entry.utf8Name ? 0x800 : 0;
        const uint32_t offset = static_cast<uint32_t>(archive.size());
        auto common = [&](std::string* out) {
            Put16(out, 20);  // version needed
            Put16(out, flags);
            Put16(out, entry.deflate ? 8 : 0);
            Put32(out, entry.dosDateTime);
            Put32(out, crc);
            Put32(out, static_cast<uint32_t>(body.size()));
            Put32(out, static_cast<uint32_t>(entry.data.size()));
            Put16(out, static_cast<uint32_t>(entry.name.size()));
            Put16(out, 0);  // extra field
        };
        Put32(&archive, 0x04034b50);
        common(&archive);
        archive += entry.name;
        archive += body;

        Put32(&directory, 0x02014b50);
        Put16(&directory, 20);  // made by: FAT, 2.0
        common(&directory);
        Put16(&directory, static_cast<uint32_t>(entry.comment.size()));
        Put16(&directory, 0);  // disk
        Put16(&directory, 0);  // internal attributes
        const bool folder = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
        Put32(&directory, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
        Put32(&directory, offset);
        directory += entry.name;
        directory += entry.comment;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    Put32(&archive, 0x06054b50);
    Put16(&archive, 0);
    Put16(&archive, 0);
    Put16(&archive, static_cast<uint32_t>(entries.size()));
    Put16(&archive, static_cast<uint32_t>(entries.size()));
    Put32(&archive, static_cast<uint32_t>(directory.size()));
    Put32(&archive, directoryOffset);
    Put16(&archive, 0);
    return archive;
}

bool WriteZip(const std::wstring& path, const std::vector<ZipEntry>& entries) {
    return WriteFileBytes(path, MakeZip(entries));
}

}  // namespace qlntest
