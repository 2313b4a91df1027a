// Checks an image file's bytes before a decoder sees them. Images come from skin
// packages, the components catalogue and other outside sources: only the formats the
// programs' own files use are accepted (PNG, JPEG, BMP, GIF, ICO), identified from
// their leading bytes, and only with headers whose sizes, offsets and dimensions agree
// with the data. Plain code, no system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qln {

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Gif, Ico };

// Larger pictures are refused before decoding: no skin or catalogue image comes near,
// and a few hundred bytes of run-length or deflated data can claim this much. 16 Mi
// pixels keep the decoder's bitmap and its 32-bit copies within a 32-bit process.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 24;
// Nor are larger files read at all.
constexpr size_t kMaxImageBytes = size_t(64) << 20;

// The format the leading bytes claim; Unknown for anything else.
ImageFormat IdentifyImage(const uint8_t* data, size_t size);

struct ImageCheckResult {
    ImageFormat format;   // Unknown when refused
    const char* problem;  // why it was refused; null when accepted
    explicit operator bool() const { return format != ImageFormat::Unknown; }
};

// Identifies the data and checks its headers against it.
ImageCheckResult CheckImage(const uint8_t* data, size_t size);

// A JPEG that passed CheckImage without the segments only metadata lives in (Exif, XMP,
// IPTC, ICC profiles, comments, thumbnails): the decoder would parse them all and decode
// the thumbnails unchecked, and the pixels need none of them.
std::vector<uint8_t> JpegWithoutMetadata(const uint8_t* data, size_t size);

}  // namespace qln
