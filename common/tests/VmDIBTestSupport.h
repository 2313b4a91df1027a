// Images and drawing surfaces for the image tests: pixels made in code, fixtures
// embedded as "XUILIB" resources, and a 32-bit canvas to draw on and read back.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "VmDIB.h"

namespace vmdibtest {

struct Bgra {
    BYTE b, g, r, a;
    bool operator==(const Bgra& other) const {
        return b == other.b && g == other.g && r == other.r && a == other.a;
    }
    bool operator!=(const Bgra& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const Bgra& pixel);

// Each channel within the tolerance (AlphaBlend rounds differently between systems).
bool Near(const Bgra& actual, const Bgra& expected, int tolerance);

// Fills the image with exactly these pixels (top-down coordinates, no premultiplying).
void MakeImage(CVmDIB& image, int width, int height,
               const std::function<Bgra(int x, int y)>& pixelAt);
// A pixel of the image in top-down coordinates.
Bgra PixelOf(const CVmDIB& image, int x, int y);
// Same size and the same pixels (two empty images are the same).
bool SameImage(const CVmDIB& a, const CVmDIB& b);

// The bytes of an "XUILIB" resource of this executable; empty when missing.
std::string ResourceBytes(const wchar_t* name);
HRSRC FindImageResource(const wchar_t* name);
// Names of the "XUILIB" resources that start with the prefix (any case).
std::vector<std::wstring> ImageResourcesNamed(const wchar_t* prefix);

// The JPEG with Exif, XMP, IPTC, an ICC profile, a comment and a JFIF thumbnail (the
// picture itself) after its start marker.
std::string JpegWithMetadata(const std::string& jpeg);

// A top-down 32-bit DIB section in a memory context, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, Bgra fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Bgra At(int x, int y) const;

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    BYTE* m_bits = nullptr;
};

}  // namespace vmdibtest
