/*
 * Builds zip archives byte by byte in memory, including deliberately inconsistent ones, and
 * streams a large zip64 archive of zeros to a file. MakeZip appends each entry's local header,
 * name and body to the archive. It builds the central directory record in a second buffer from the
 * same header fields, then appends the directory and PutEnd's end records. WriteZerosZip64
 * compresses one megabyte of zeros once and repeats that chunk for the whole size. It then adds
 * the compressed remainder and an empty last block, and derives the CRC with crc32_combine instead
 * of hashing the data.
 */
#include "ZipBuilder.h"

#include "qlntest.h"

#include <zlib.h>

#include <windows.h>

#include <algorithm>

namespace qlntest {

namespace {

// Low byte first: 0x1234 becomes the bytes 34 12.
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
    // Negative window bits make zlib write raw deflate without its header and trailer, the form
    // zip's method 8 stores.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so one Z_FINISH call completes the stream; the buffer is then
    // cut back to the bytes written.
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

void Put64(std::string* out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

// The end records after a central directory of `size` bytes at `offset`; `out` starts at
// `base` in the archive.
void PutEnd(std::string* out, uint64_t base, uint64_t entries, uint64_t size, uint64_t offset, bool zip64,
            const std::string& comment) {
    if (zip64) {
        // The zip64 end record's position in the archive, which the locator written after it
        // points back to.
        const uint64_t record = base + out->size();
        Put32(out, 0x06064b50);
        Put64(out, 44);  // the record's size after this field
        // Version made by and version needed, then this disk and the directory's disk, both 0.
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, entries);
        Put64(out, entries);
        Put64(out, size);
        Put64(out, offset);
        Put32(out, 0x07064b50);  // the locator
        Put32(out, 0);
        Put64(out, record);
        // The total number of disks.
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // 0xFFFF tells a reader to take the count from the zip64 record; 70000 entries without zip64
    // also give 0xFFFF.
    const uint32_t count16 = zip64 || entries > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(entries);
    Put16(out, count16);
    Put16(out, count16);
    // Size and offset follow the same rule: with zip64 the classic record holds 0xFFFFFFFF and the
    // zip64 record the real values.
    Put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(size));
    Put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(offset));
    Put16(out, static_cast<uint32_t>(comment.size()));
    *out += comment;
}

}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries, const ZipTail& tail) {
    std::string archive, directory;
    for (const ZipEntry& entry : entries) {
        const std::string body = entry.deflate ? RawDeflate(entry.data) : entry.data;
        // The checksum covers only the declared prefix when asked. With 10 bytes of data and
        // declaredSize 4 it covers 4 bytes; with declaredSize 20 it covers all 10.
        const size_t summed = entry.crcOfDeclared && entry.declaredSize >= 0
                                  ? std::min(entry.data.size(), static_cast<size_t>(entry.declaredSize))
                                  : entry.data.size();
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(summed));
        // XOR with a nonzero constant always changes the stored checksum.
        if (entry.badCrc) crc ^= 0x5A5A5A5A;
        const uint32_t flags = entry.utf8Name ? 0x800 : 0;
        // The local header's position, recorded later in the central directory entry.
        const uint32_t offset = static_cast<uint32_t>(archive.size());
        // Writes the fields shared by the local and central headers, so both always agree, false
        // sizes or checksum included.
        auto common = [&](std::string* out) {
            Put16(out, 20);  // version needed
            Put16(out, flags);
            Put16(out, entry.deflate ? 8 : 0);
            Put32(out, entry.dosDateTime);
            Put32(out, crc);
            Put32(out, static_cast<uint32_t>(body.size()));
            // The uncompressed size is the declared one when given, whatever the data holds; the
            // compressed size is always the real body length.
            Put32(out, static_cast<uint32_t>(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size()));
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
        // A name ending in a slash or backslash is marked as a directory.
        const bool folder = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
        Put32(&directory, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
        Put32(&directory, offset);
        directory += entry.name;
        directory += entry.comment;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    // UINT64_MAX stands for the real count.
    const uint64_t count = tail.claimedEntries == UINT64_MAX ? entries.size() : tail.claimedEntries;
    // Base 0 because the archive buffer itself starts at offset 0.
    PutEnd(&archive, 0, count, directory.size(), directoryOffset, tail.zip64, tail.comment);
    return archive;
}

bool WriteZip(const std::wstring& path, const std::vector<ZipEntry>& entries, const ZipTail& tail) {
    return WriteFileBytes(path, MakeZip(entries, tail));
}

bool WriteZerosZip64(const std::wstring& path, const std::string& name, uint64_t size) {
    // Each megabyte of zeros is deflated on its own and ends on a byte boundary without
    // being the last block, so one compressed megabyte repeated is a valid stream.
    const uInt kChunk = 1 << 20;
    const std::string zeros(kChunk, '\0');
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The extra 64 bytes leave room for the flush marker beyond deflateBound.
    std::string chunk(deflateBound(&stream, kChunk) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = kChunk;
    stream.next_out = reinterpret_cast<Bytef*>(&chunk[0]);
    stream.avail_out = static_cast<uInt>(chunk.size());
    // Z_FULL_FLUSH ends the output on a byte boundary and resets the compressor, so no chunk
    // depends on the one before.
    deflate(&stream, Z_FULL_FLUSH);
    chunk.resize(stream.total_out);
    deflateEnd(&stream);
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kChunk);
    const std::string finalBlock("\x03\x00", 2);  // an empty last block

    // For example, 3 MiB plus 5 bytes gives whole 3 and rest 5.
    const uint64_t whole = size / kChunk;
    const uInt rest = static_cast<uInt>(size % kChunk);
    std::string restBody;
    if (rest) {
        z_stream last = {};
        deflateInit2(&last, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        restBody.assign(deflateBound(&last, rest) + 64, '\0');
        last.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        last.avail_in = rest;
        last.next_out = reinterpret_cast<Bytef*>(&restBody[0]);
        last.avail_out = static_cast<uInt>(restBody.size());
        deflate(&last, Z_FULL_FLUSH);
        restBody.resize(last.total_out);
        deflateEnd(&last);
    }
    uLong crc = crc32(0, nullptr, 0);
    // One combine per megabyte stands in for reading the data itself.
    for (uint64_t i = 0; i < whole; ++i) crc = crc32_combine(crc, chunkCrc, kChunk);
    if (rest) crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), rest), rest);
    // The body on disk: the repeated chunks, the remainder and the closing empty block.
    const uint64_t compressed = whole * chunk.size() + restBody.size() + finalBlock.size();

    // Sets both 32-bit sizes to 0xFFFFFFFF and puts the real sizes in a zip64 extra field of 20
    // bytes: a 4-byte tag and length, then two 8-byte sizes. Central headers add comment, disk,
    // attributes and offset before the name.
    auto headers = [&](std::string* out, bool central) {
        Put16(out, 45);  // version needed: zip64
        Put16(out, 0);
        Put16(out, 8);
        Put32(out, 0x5A8C6000);
        Put32(out, static_cast<uint32_t>(crc));
        Put32(out, 0xFFFFFFFF);  // both sizes in the zip64 extra field
        Put32(out, 0xFFFFFFFF);
        Put16(out, static_cast<uint32_t>(name.size()));
        Put16(out, 20);
        if (central) {
            Put16(out, 0);  // comment
            Put16(out, 0);  // disk
            Put16(out, 0);  // internal attributes
            Put32(out, FILE_ATTRIBUTE_ARCHIVE);
            Put32(out, 0);  // the local header's offset
        }
        *out += name;
        Put16(out, 0x0001);
        Put16(out, 16);
        Put64(out, size);
        Put64(out, compressed);
    };
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    // ok latches false, and once it is false no further WriteFile call is made.
    auto write = [&](const std::string& bytes) {
        DWORD put = 0;
        ok = ok && WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
             put == bytes.size();
    };
    std::string local;
    Put32(&local, 0x04034b50);
    headers(&local, false);
    write(local);
    // A few megabytes at a time rather than a kilobyte per call.
    std::string run;
    // Each full write carries 1024 chunks, that is 1 GiB of zeros.
    for (int i = 0; i < 1024; ++i) run += chunk;
    // The last pass writes only the remaining whole chunks, cut from the front of the run.
    for (uint64_t i = 0; i < whole && ok; i += 1024) write(whole - i >= 1024 ? run : run.substr(0, (whole - i) * chunk.size()));
    write(restBody + finalBlock);
    std::string directory;
    Put32(&directory, 0x02014b50);
    Put16(&directory, 45);  // made by
    headers(&directory, true);
    std::string end = directory;
    // The directory starts right after the local header and the compressed body, and the end
    // records follow it at that base.
    PutEnd(&end, local.size() + compressed, 1, directory.size(), local.size() + compressed, true, std::string());
    write(end);
    CloseHandle(file);
    // A failed write removes the partial file.
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

}  // namespace qlntest
