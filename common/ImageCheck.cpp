/*
 * Checks image bytes for the structure a decoder will rely on, before any decoding. IdentifyImage
 * picks a format from the leading signature; CheckImage bounds the total size, then runs that
 * format's checker, which returns null or a short problem and applies CheckSize to every picture
 * it finds. JpegWalker splits a JPEG into marker segments for both CheckJpeg and
 * JpegWithoutMetadata, which copies a JPEG without the segments that do not change its pixels. A
 * failed check always reports ImageFormat::Unknown with its problem.
 */
#include "ImageCheck.h"

#include <cstring>
#include <vector>

namespace qln {
namespace {

// Progressive JPEGs use about ten scans; thousands make decoding crawl.
const unsigned kMaxJpegScans = 100;

// Compared as a prefix both for a whole file and for a PNG stored inside an icon entry.
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Example: bytes 01 02 03 04 read as 0x04030201 here and as 0x01020304 by Be32.
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

// False when the data is shorter than the prefix, so memcmp never reads past size.
bool StartsWith(const uint8_t* data, size_t size, const void* prefix, size_t length) {
    return size >= length && memcmp(data, prefix, length) == 0;
}

// Null when a picture of this size may be decoded.
const char* CheckSize(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0)
        return "the picture has no pixels";
    // The side limits are tested first and || stops there, so the product is only formed once both
    // sides are within kMaxImageSide.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
        return "the picture is too large";
    return nullptr;
}

// Bytes of one row of a DIB, padded to 32 bits.
uint64_t DibStride(uint64_t width, unsigned bitsPerPixel) {
    // Example: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12 bytes; 10 pixels at 1
    // bit take 4 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// PNG colour types: 0 grey, 2 truecolour, 3 palette, 4 grey with alpha, 6 truecolour with alpha;
// palette entries cannot be 16 bits.
bool PngDepthFits(unsigned colourType, unsigned depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2: case 4: case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Every chunk lies inside the data, the header comes first and is sane, pixels come
// before the end chunk.
const char* CheckPng(const uint8_t* data, size_t size) {
    // IdentifyImage and CheckIconImage only send data that starts with the 8-byte signature, so
    // size - pos cannot wrap.
    size_t pos = sizeof(kPngSignature);
    bool header = false;
    bool pixels = false;
    for (;;) {
        // Each chunk has 12 bytes of framing: length, type and CRC; the remainder is compared
        // rather than pos + 12 so nothing overflows.
        if (size - pos < 12)
            return "a PNG chunk runs past the end of the data";
        const uint32_t length = Be32(data + pos);
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = data + pos + 8;
        // The PNG standard caps a chunk length at 2^31 - 1; the body must also fit with its
        // framing in what is left.
        if (length > 0x7FFFFFFF || length > size - pos - 12)
            return "a PNG chunk runs past the end of the data";
        const bool isHeader = memcmp(type, "IHDR", 4) == 0;
        if (!header) {
            if (!isHeader || length != 13)
                return "the PNG does not start with its header";
            // IHDR holds width and height big-endian, then depth, colour type, compression, filter
            // and interlace bytes.
            if (const char* problem = CheckSize(Be32(body), Be32(body + 4)))
                return problem;
            if (!PngDepthFits(body[9], body[8]))
                return "the PNG's bit depth does not fit its colour type";
            // Compression and filter method must be 0, interlace 0 or 1.
            if (body[10] != 0 || body[11] != 0 || body[12] > 1)
                return "the PNG uses an unknown method";
            header = true;
        } else if (isHeader) {
            return "the PNG has a second header";
        } else if (memcmp(type, "IDAT", 4) == 0) {
            pixels = true;
        } else if (memcmp(type, "IEND", 4) == 0) {
            // The walk stops at IEND, so bytes after it are never looked at.
            return pixels ? nullptr : "the PNG has no pixels";
        }
        // The CRC is stepped over with the framing. Example: IHDR at 8 with length 13 moves pos to
        // 33.
        pos += 12 + size_t(length);
    }
}

bool IsJpegFrame(uint8_t marker) {
    // SOF markers, leaving out C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // conditioning), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Frames, tables, restarts, scans, the end, application segments and comments.
bool IsKnownJpegMarker(uint8_t marker) {
    // 0x01 is TEM; C0 to DD holds frames, tables, restarts, start and end of image, scan,
    // quantisation, DNL and DRI; E0 to EF are application segments and FE a comment.
    return marker == 0x01 || (marker >= 0xC0 && marker <= 0xDD && marker != 0xC8) ||
           (marker >= 0xE0 && marker <= 0xEF) ||
           marker == 0xFE;
}

// One marker of a JPEG with what belongs to it: the segment's body and, after a scan
// header, the entropy-coded data up to the next marker.
struct JpegSegment {
    uint8_t marker;
    // Points at the last 0xFF before the marker byte, so copying from here drops fill bytes but
    // keeps one 0xFF.
    size_t start;  // the marker's 0xFF
    // Just past the body or, for a scan, past its entropy-coded data; for a standalone marker,
    // just past the marker byte.
    size_t end;
    // Null with bodyLength 0 for markers that have no length field.
    const uint8_t* body;
    uint32_t bodyLength;
};

// Walks the segments after the start marker. Next gives false at the end of the data
// (or after the end marker) and on malformed data, which then leaves a problem.
class JpegWalker {
public:
    JpegWalker(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Next(JpegSegment* segment) {
        if (m_done)
            return false;
        // Stray bytes before a marker are skipped, as the decoder does; fill bytes may
        // precede it.
        while (m_pos < m_size && m_data[m_pos] != 0xFF)
            ++m_pos;
        // Repeated 0xFF bytes are fill; the last of them belongs to the marker.
        while (m_pos < m_size && m_data[m_pos] == 0xFF)
            ++m_pos;
        // Running out of data here ends the walk with no problem set, so a JPEG without its end
        // marker is not refused by the walker.
        if (m_pos >= m_size)
            return false;
        segment->start = m_pos - 1;
        segment->marker = m_data[m_pos++];
        segment->body = nullptr;
        segment->bodyLength = 0;
        const uint8_t marker = segment->marker;
        // 0x00 after 0xFF is only valid inside entropy-coded data, and a second start-of-image
        // cannot follow the first.
        if (marker == 0x00 || marker == 0xD8)
            return Fail("the JPEG has a misplaced marker");
        // The decoder takes a marker it does not know for one without a length and goes
        // on with the bytes after it, so its segments would no longer be these.
        if (!IsKnownJpegMarker(marker))
            return Fail("the JPEG has an unknown marker");
        // After the end marker m_done makes later calls return false, so bytes after it are
        // ignored.
        m_done = marker == 0xD9;
        // The end, restart and TEM markers stand alone.
        if (!m_done && marker != 0x01 && (marker < 0xD0 || marker > 0xD7)) {
            if (m_size - m_pos < 2)
                return Fail("a JPEG segment runs past the end of the data");
            const uint32_t length = Be16(m_data + m_pos);
            // The length counts its own two bytes and is measured from m_pos, which still points
            // at it; length 2 gives an empty body.
            if (length < 2 || length > m_size - m_pos)
                return Fail("a JPEG segment runs past the end of the data");
            segment->body = m_data + m_pos + 2;
            segment->bodyLength = length - 2;
            m_pos += length;
            // Entropy-coded data runs to the next marker that is neither a stuffed
            // zero nor a restart marker.
            if (marker == 0xDA) {
                // The loop stops with m_pos on the 0xFF of the next real marker, where the
                // following Next call begins; with none it runs to m_size.
                for (; m_pos < m_size; ++m_pos) {
                    // A 0xFF as the last byte is passed over, since no marker byte can follow it.
                    if (m_data[m_pos] != 0xFF || m_pos + 1 >= m_size)
                        continue;
                    const uint8_t next = m_data[m_pos + 1];
                    if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7))
                        break;
                }
            }
        }
        segment->end = m_pos;
        return true;
    }

    const char* Problem() const { return m_problem; }

private:
    // Sets m_done as well, so later calls return false at once and the first problem is the one
    // kept.
    bool Fail(const char* problem) {
        m_problem = problem;
        m_done = true;
        return false;
    }

    const uint8_t* m_data;
    size_t m_size;
    // Starts past the two start-of-image bytes that IdentifyImage matched.
    size_t m_pos = 2;
    bool m_done = false;
    const char* m_problem = nullptr;
};

const char* CheckJpegFrame(const uint8_t* body, uint32_t length) {
    // A frame body holds precision, height, width and the component count, then 3 bytes per
    // component.
    if (length < 6 || body[0] != 8)
        return "the JPEG frame is not 8-bit";
    // Height comes before width in the frame, so the arguments are swapped here; a frame giving
    // height 0 is refused by CheckSize.
    if (const char* problem = CheckSize(Be16(body + 3), Be16(body + 1)))
        return problem;
    const unsigned components = body[5];
    // Example: 3 components need a body of 6 + 9 = 15 bytes.
    if (components < 1 || components > 4 || length != 6 + 3 * components)
        return "the JPEG frame has a wrong component count";
    for (unsigned i = 0; i < components; ++i) {
        // The second byte of each component holds horizontal sampling in the high nibble and
        // vertical in the low one.
        const unsigned horizontal = body[6 + 3 * i + 1] >> 4;
        const unsigned vertical = body[6 + 3 * i + 1] & 15;
        if (horizontal < 1 || horizontal > 4 || vertical < 1 || vertical > 4)
            return "the JPEG frame has a wrong sampling factor";
    }
    return nullptr;
}

// One baseline, extended or progressive 8-bit frame of a sane size before any scan,
// every segment inside the data, a bounded number of scans.
const char* CheckJpeg(const uint8_t* data, size_t size) {
    JpegWalker walker(data, size);
    JpegSegment segment;
    bool frame = false;
    unsigned scans = 0;
    while (walker.Next(&segment)) {
        if (IsJpegFrame(segment.marker)) {
            // Only C0, C1 and C2 pass: baseline, extended sequential and progressive with Huffman
            // coding.
            if (segment.marker > 0xC2)
                return "the JPEG uses an unsupported coding";
            if (frame)
                return "the JPEG has a second frame";
            if (const char* problem = CheckJpegFrame(segment.body, segment.bodyLength))
                return problem;
            frame = true;
        } else if (segment.marker == 0xDA) {
            if (!frame)
                return "a JPEG scan comes before its frame";
            if (++scans > kMaxJpegScans)
                return "the JPEG has too many scans";
            // A scan header is the component count, 2 bytes per component and 3 closing bytes, so
            // 4 + 2 * count; one component gives 6.
            const uint32_t components = segment.bodyLength ? segment.body[0] : 0;
            if (components < 1 || components > 4 || segment.bodyLength != 4 + 2 * components)
                return "the JPEG scan header is malformed";
        }
    }
    // The walk ends both on success and on failure; only the problem tells them apart.
    if (walker.Problem())
        return walker.Problem();
    // A JPEG cut short after its first scan still decodes; the decoder fills the rest.
    return scans ? nullptr : "the JPEG has no scan";
}

bool BodyStartsWith(const JpegSegment& segment, const char* prefix, size_t length) {
    return StartsWith(segment.body, segment.bodyLength, prefix, length);
}

const char* CheckBmp(const uint8_t* data, size_t size) {
    // A 14-byte file header followed by a 40-byte BITMAPINFOHEADER, the only header kind taken.
    if (size < 14 + 40)
        return "the BMP header runs past the end of the data";
    // The offset of the pixel bytes, read from the file header.
    const uint32_t pixelOffset = Le32(data + 10);
    const uint8_t* info = data + 14;
    if (Le32(info) != 40)
        return "the BMP header is of an unsupported kind";
    const int32_t width = int32_t(Le32(info + 4));
    const int32_t height = int32_t(Le32(info + 8));
    const unsigned planes = Le16(info + 12);
    const unsigned bits = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t coloursUsed = Le32(info + 32);
    // A negative height marks rows stored from the top; a negative width is refused.
    if (width <= 0 || height == 0)
        return "the picture has no pixels";
    // Negated in 64 bits so the lowest int32 value does not overflow.
    const uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    if (const char* problem = CheckSize(uint64_t(width), rows))
        return problem;
    if (planes != 1)
        return "the BMP has more than one plane";
    // The BITMAPINFOHEADER compression values.
    enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };
    bool fits;
    switch (bits) {
        case 1: fits = compression == kRgb; break;
        case 4: fits = compression == kRgb || compression == kRle4; break;
        case 8: fits = compression == kRgb || compression == kRle8; break;
        case 16: case 32: fits = compression == kRgb || compression == kBitFields; break;
        case 24: fits = compression == kRgb; break;
        default: return "the BMP has an unsupported bit depth";
    }
    if (!fits)
        return "the BMP's compression does not fit its bit depth";
    const bool runLength = compression == kRle8 || compression == kRle4;
    if (runLength && height < 0)
        return "a top-down BMP cannot be compressed";
    uint64_t headerBytes = 14 + 40;
    // A colour count of 0 or above 2^bits means the full table. Example: 4 bits and count 0 give
    // 16 entries, 64 bytes, so 118 header bytes.
    if (bits <= 8) {
        const uint32_t entries = 1u << bits;
        headerBytes += 4 * uint64_t(coloursUsed == 0 || coloursUsed > entries ? entries : coloursUsed);
    }
    if (compression == kBitFields)
        headerBytes += 12;
    // The offset must lie inside the data, so size - pixelOffset below cannot wrap.
    if (pixelOffset < headerBytes || pixelOffset >= size)
        return "the BMP's pixels do not start inside the data";
    // Only uncompressed rows are measured; run-length data has no fixed size. Example: 3 pixels at
    // 24 bits in 2 rows need 24 bytes.
    if (!runLength && DibStride(uint64_t(width), bits) * rows > size - pixelOffset)
        return "the BMP's pixels run past the end of the data";
    return nullptr;
}

const char* CheckGif(const uint8_t* data, size_t size) {
    // Six signature bytes and a seven-byte screen descriptor, whose packed flags sit at byte 10.
    if (size < 13)
        return "the GIF header runs past the end of the data";
    size_t pos = 13;
    // A colour table of 2 << (flags & 7) entries follows when the top bit is set.
    const auto skipColourTable = [&](uint8_t flags) {
        // Example: flags 0x87 give 2 << 7 = 256 entries, 768 bytes. pos may pass size here; the
        // next test of pos catches it.
        if (flags & 0x80)
            pos += 3 * (size_t(2) << (flags & 7));
    };
    skipColourTable(data[10]);
    unsigned pictures = 0;
    for (;;) {
        if (pos >= size)
            return "the GIF ends without its trailer";
        const uint8_t block = data[pos++];
        // 0x3B is the trailer, 0x2C an image descriptor and 0x21 an extension.
        if (block == 0x3B)
            return pictures ? nullptr : "the GIF has no picture";
        if (block == 0x2C) {
            if (size - pos < 9)
                return "a GIF image descriptor runs past the end of the data";
            // The descriptor holds left, top, width and height as 16-bit values, then its flags.
            if (const char* problem = CheckSize(Le16(data + pos + 4), Le16(data + pos + 6)))
                return problem;
            const uint8_t flags = data[pos + 8];
            pos += 9;
            skipColourTable(flags);
            if (pos >= size)
                return "a GIF colour table runs past the end of the data";
            // The LZW minimum code size follows the descriptor and any local colour table.
            const uint8_t codeSize = data[pos++];
            if (codeSize < 2 || codeSize > 8)
                return "a GIF picture has a wrong LZW code size";
            ++pictures;
        } else if (block == 0x21) {
            if (pos >= size)
                return "a GIF extension runs past the end of the data";
            const uint8_t label = data[pos++];
            // The decoder reads the graphic control fields without looking at the length.
            if (label == 0xF9 && (pos >= size || data[pos] < 4))
                return "a GIF graphic control extension is too short";
        } else {
            return "the GIF has an unknown block";
        }
        // Image data and extension data both follow as sub-blocks, each led by its length, until a
        // zero length.
        for (;;) {
            if (pos >= size)
                return "GIF data runs past the end";
            const uint8_t length = data[pos++];
            if (length == 0)
                break;
            if (length > size - pos)
                return "GIF data runs past the end";
            pos += length;
        }
    }
}

// One image of an icon: a PNG, or a DIB header, palette, colour and mask rows.
const char* CheckIconImage(const uint8_t* image, size_t size) {
    if (StartsWith(image, size, kPngSignature, sizeof(kPngSignature)))
        return CheckPng(image, size);
    if (size < 40)
        return "an icon image header runs past its entry";
    if (Le32(image) != 40)
        return "an icon image header is of an unsupported kind";
    const int32_t width = int32_t(Le32(image + 4));
    // Colour rows and mask rows together.
    const int32_t doubleHeight = int32_t(Le32(image + 8));
    const unsigned bits = Le16(image + 14);
    if (width <= 0 || doubleHeight < 2)
        return "an icon image has a negative or zero size";
    const uint64_t rows = uint64_t(doubleHeight) / 2;
    if (const char* problem = CheckSize(uint64_t(width), rows))
        return problem;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "an icon image has an unsupported bit depth";
    if (Le32(image + 16) != 0)
        return "an icon image is compressed";
    const uint64_t paletteBytes = bits <= 8 ? 4 * (uint64_t(1) << bits) : 0;
    // Colour rows plus 1-bit mask rows, each padded. Example: 32x32 at 32 bits needs 40 + 32 *
    // (128 + 4) = 4264 bytes.
    const uint64_t needed =
        40 + paletteBytes + rows * (DibStride(uint64_t(width), bits) + DibStride(uint64_t(width), 1));
    if (needed > size)
        return "an icon image runs past its entry";
    return nullptr;
}

const char* CheckIco(const uint8_t* data, size_t size) {
    // IdentifyImage has already made sure of at least 6 bytes and a count above zero.
    const size_t count = Le16(data + 4);
    // A 6-byte header and 16 bytes per entry: 2 images end the directory at 38.
    const size_t directoryEnd = 6 + 16 * count;
    if (directoryEnd > size)
        return "the icon directory runs past the end of the data";
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + 6 + 16 * i;
        // Each entry holds the image's byte count at 8 and its offset at 12.
        const uint32_t bytes = Le32(entry + 8);
        const uint32_t offset = Le32(entry + 12);
        // offset > size is tested first, so size - offset cannot wrap; images may not overlap the
        // directory.
        if (offset < directoryEnd || offset > size || bytes > size - offset)
            return "an icon image lies outside the data";
        if (const char* problem = CheckIconImage(data + offset, bytes))
            return problem;
    }
    return nullptr;
}

}  // namespace

// Only the leading bytes decide; the checker of the format does the rest.
ImageFormat IdentifyImage(const uint8_t* data, size_t size) {
    if (!data)
        return ImageFormat::Unknown;
    if (StartsWith(data, size, kPngSignature, sizeof(kPngSignature)))
        return ImageFormat::Png;
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3))
        return ImageFormat::Jpeg;
    if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6))
        return ImageFormat::Gif;
    if (StartsWith(data, size, "BM", 2))
        return ImageFormat::Bmp;
    // Reserved 0, type 1 (2 would be a cursor), at least one image.
    if (StartsWith(data, size, "\0\0\1\0", 4) && size >= 6 && Le16(data + 4) > 0)
        return ImageFormat::Ico;
    return ImageFormat::Unknown;
}

// Expects data that starts with the start-of-image marker, whose two bytes are copied first.
// Segments go in order; when the walker stops on malformed data, what was kept so far is returned.
std::vector<uint8_t> JpegWithoutMetadata(const uint8_t* data, size_t size) {
    std::vector<uint8_t> kept(data, data + 2);
    JpegWalker walker(data, size);
    JpegSegment segment;
    while (walker.Next(&segment)) {
        const uint8_t marker = segment.marker;
        // Of the application segments only JFIF and Adobe's colour transform matter to
        // the pixels; a JFIF extension ("JFXX") holds a thumbnail.
        const bool application = marker >= 0xE0 && marker <= 0xEF;
        // "JFIF\0" includes its terminator, so other APP0 segments such as JFXX are dropped.
        const bool needed = (marker == 0xE0 && BodyStartsWith(segment, "JFIF\0", 5)) ||
                            (marker == 0xEE && BodyStartsWith(segment, "Adobe", 5));
        if ((application && !needed) || marker == 0xFE)
            continue;
        // Copying from segment.start keeps one 0xFF before each marker; stray and fill bytes
        // between segments are left out.
        kept.insert(kept.end(), data + segment.start, data + segment.end);
    }
    return kept;
}

ImageCheckResult CheckImage(const uint8_t* data, size_t size) {
    // Refused before any parsing, so no checker walks data over kMaxImageBytes.
    if (size > kMaxImageBytes)
        return {ImageFormat::Unknown, "the data is too large for a picture"};
    const ImageFormat format = IdentifyImage(data, size);
    const char* problem = nullptr;
    switch (format) {
        case ImageFormat::Png: problem = CheckPng(data, size); break;
        case ImageFormat::Jpeg: problem = CheckJpeg(data, size); break;
        case ImageFormat::Bmp: problem = CheckBmp(data, size); break;
        case ImageFormat::Gif: problem = CheckGif(data, size); break;
        case ImageFormat::Ico: problem = CheckIco(data, size); break;
        case ImageFormat::Unknown: problem = "the data is not a PNG, JPEG, BMP, GIF or icon"; break;
    }
    if (problem)
        return {ImageFormat::Unknown, problem};
    return {format, nullptr};
}

}  // namespace qln
