/*
 * Builds and inspects images for the image tests. MakeImage writes exact pixels into a FreeImage
 * bitmap and hands it to CVmDIB::FromBitmap. PixelOf and SameImage read CVmDIB bits directly,
 * treating them as bottom-up 32-bit rows with no padding. Fixtures come from this executable's own
 * "XUILIB" resources, found by exact name or by a name prefix through EnumResourceNamesW.
 * JpegWithMetadata splices extra marker segments into a JPEG. Canvas keeps a top-down 32-bit DIB
 * section selected into a memory DC, so tests can draw onto it and read the result back.
 */
#include "VmDIBTestSupport.h"

#include <FreeImage.h>

#include <cstdlib>
#include <cstring>

#include "DibSection.h"

namespace vmdibtest {

std::ostream& operator<<(std::ostream& out, const Bgra& pixel) {
    return out << "(b " << int(pixel.b) << ", g " << int(pixel.g) << ", r " << int(pixel.r)
               << ", a " << int(pixel.a) << ")";
}

// The BYTE channels are promoted to int before subtracting, so differences can be negative and
// std::abs applies. For example, 130 against 127 passes with a tolerance of 3 but fails with 2.
bool Near(const Bgra& actual, const Bgra& expected, int tolerance) {
    return std::abs(actual.b - expected.b) <= tolerance &&
           std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.r - expected.r) <= tolerance &&
           std::abs(actual.a - expected.a) <= tolerance;
}

void MakeImage(CVmDIB& image, int width, int height,
               const std::function<Bgra(int x, int y)>& pixelAt) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
    for (int y = 0; y < height; ++y) {
        // FreeImage scan lines are bottom-up.
        BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Bgra pixel = pixelAt(x, y);
            // Bgra's member order b, g, r, a matches a 32-bit scan line's byte order, so the four
            // bytes are copied unchanged at x * 4.
            memcpy(line + x * 4, &pixel, 4);
        }
    }
    // The FreeImage bitmap is unloaded right after this call, so the image is left holding only
    // what FromBitmap took from it.
    image.FromBitmap(bitmap);
    FreeImage_Unload(bitmap);
}

Bgra PixelOf(const CVmDIB& image, int x, int y) {
    Bgra pixel;
    // The rows are bottom-up with no padding, so top-down row y is memory row height - 1 - y. For
    // example, in a 4 x 4 image, pixel (1, 0) starts at byte (3 * 4 + 1) * 4 = 52.
    memcpy(&pixel, image.GetBits() + (size_t(image.GetHeight() - 1 - y) * image.GetWidth() + x) * 4,
           4);
    return pixel;
}

bool SameImage(const CVmDIB& a, const CVmDIB& b) {
    // Emptiness is compared along with size, so an empty image and a non-empty one never match.
    // Two empty images match without their bits being touched.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.IsEmpty() != b.IsEmpty())
        return false;
    return a.IsEmpty() ||
           memcmp(a.GetBits(), b.GetBits(), size_t(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

HRSRC FindImageResource(const wchar_t* name) {
    // Fixtures are stored in this executable under the custom resource type "XUILIB". The result
    // is null when no resource has the name.
    return FindResourceW(GetModuleHandleW(nullptr), name, L"XUILIB");
}

namespace {

struct NameSearch {
    const wchar_t* prefix;
    std::vector<std::wstring> names;
};

// Integer resource IDs are skipped because they are not strings. The prefix is compared
// case-insensitively over its own length only. Returning TRUE lets the enumeration go on through
// each remaining name.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
    NameSearch& search = *reinterpret_cast<NameSearch*>(context);
    if (!IS_INTRESOURCE(name) && _wcsnicmp(name, search.prefix, wcslen(search.prefix)) == 0)
        search.names.push_back(name);
    return TRUE;
}

}  // namespace

std::vector<std::wstring> ImageResourcesNamed(const wchar_t* prefix) {
    NameSearch search = {prefix, {}};
    EnumResourceNamesW(GetModuleHandleW(nullptr), L"XUILIB", CollectName,
                       reinterpret_cast<LONG_PTR>(&search));
    return search.names;
}

std::string JpegWithMetadata(const std::string& jpeg) {
    const auto segment = [](unsigned char marker, const std::string& body) {
        // A segment's length field counts its own two bytes plus the body, high byte first. For
        // example, "a comment" has 9 bytes, so 0x00 0x0B follows 0xFF and the marker byte.
        const size_t length = body.size() + 2;
        return std::string("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
    };
    // The explicit lengths keep the embedded zero bytes, which a plain C string would stop at; the
    // other segment bodies are built the same way.
    const std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    const std::string metadata =
        segment(0xE1, exif) + segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42)) +
        segment(0xED, std::string("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\0", 26)) +
        segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(128, '\0')) +
        segment(0xFE, "a comment") + segment(0xE0, std::string("JFXX\0\x10", 6) + jpeg);
    // The first two bytes are the JPEG's start marker, so the added segments land right after it
    // and ahead of the picture's own segments.
    return jpeg.substr(0, 2) + metadata + jpeg.substr(2);
}

std::string ResourceBytes(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindImageResource(name);
    HGLOBAL handle = resource ? LoadResource(module, resource) : nullptr;
    const char* data = handle ? static_cast<const char*>(LockResource(handle)) : nullptr;
    // Any failed step gives an empty string, so callers test empty() instead of an error code. The
    // bytes are copied out of the mapped module data into the string.
    return data ? std::string(data, SizeofResource(module, resource)) : std::string();
}

Canvas::Canvas(int width, int height, Bgra fill) : m_width(width), m_height(height) {
    void* bits = nullptr;
    // release() hands the HBITMAP to this object, which deletes it in the destructor. The fill
    // runs only when both the section and the DC exist.
    m_bitmap = qln::CreateTopDownDib32(width, height, &bits).release();
    m_bits = static_cast<BYTE*>(bits);
    m_dc = CreateCompatibleDC(nullptr);
    if (m_bitmap && m_dc) {
        // The previous object is kept so the destructor can select it back before deleting the DC
        // and the bitmap.
        m_previous = SelectObject(m_dc, m_bitmap);
        // Because the section is top-down, offset (y * width + x) * 4 addresses pixel (x, y)
        // directly, which At relies on.
        for (int i = 0; i < width * height; ++i)
            memcpy(m_bits + i * 4, &fill, 4);
    }
}

Canvas::~Canvas() {
    if (m_previous)
        SelectObject(m_dc, m_previous);
    if (m_dc)
        DeleteDC(m_dc);
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

Bgra Canvas::At(int x, int y) const {
    // GDI may batch drawing calls, so flushing first ensures the bits reflect everything drawn
    // into the DC so far.
    GdiFlush();
    Bgra pixel;
    memcpy(&pixel, m_bits + (size_t(y) * m_width + x) * 4, 4);
    return pixel;
}

}  // namespace vmdibtest
