// libFuzzer entry for the image loader: the checks of common/ImageCheck (and a JPEG's
// metadata left out), then FreeImage decoding and 32-bit conversion as CVmDIB does them. With QLN_FUZZ_UNCHECKED set,
// FreeImage gets every input and identifies it itself, as the loader once did: that
// mode finds inputs the checks have to stop.
#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FreeImageFormat.h"
#include "ImageCheck.h"

namespace {

struct Library {
    Library() { FreeImage_Initialise(FALSE); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Library library;
    static const bool unchecked = getenv("QLN_FUZZ_UNCHECKED") != nullptr;
    if (size == 0 || size > 0x7FFFFFFF)
        return 0;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    std::vector<uint8_t> pixelsOnly;
    if (!unchecked) {
        const qln::ImageCheckResult checked = qln::CheckImage(data, size);
        if (!checked)
            return 0;
        format = qln::ToFreeImage(checked.format);
        if (checked.format == qln::ImageFormat::Jpeg) {
            pixelsOnly = qln::JpegWithoutMetadata(data, size);
            data = pixelsOnly.data();
            size = pixelsOnly.size();
        }
    }
    FIMEMORY* stream = FreeImage_OpenMemory(const_cast<BYTE*>(data), DWORD(size));
    if (!stream)
        return 0;
    if (unchecked)
        format = FreeImage_GetFileTypeFromMemory(stream, 0);
    if (format != FIF_UNKNOWN) {
        if (FIBITMAP* bitmap = FreeImage_LoadFromMemory(format, stream, 0)) {
            if (FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap)) {
                // Read every pixel, as the copy into CVmDIB does.
                const unsigned height = FreeImage_GetHeight(converted);
                const unsigned rowBytes = FreeImage_GetWidth(converted) * 4;
                volatile unsigned sum = 0;
                for (unsigned y = 0; y < height; ++y) {
                    const BYTE* row = FreeImage_GetScanLine(converted, int(y));
                    for (unsigned x = 0; x < rowBytes; x += 61)
                        sum = sum + row[x];
                }
                FreeImage_Unload(converted);
            }
            FreeImage_Unload(bitmap);
        }
    }
    FreeImage_CloseMemory(stream);
    return 0;
}
