#include "VmDIB.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "FreeImageFormat.h"
#include "Handles.h"
#include "ImageCheck.h"

namespace {

// FreeImage's static build registers its format plugins only when asked, once per process.
class FreeImageLibrary {
public:
    FreeImageLibrary() { FreeImage_Initialise(FALSE); }
    ~FreeImageLibrary() { FreeImage_DeInitialise(); }
    FreeImageLibrary(const FreeImageLibrary&) = delete;
    FreeImageLibrary& operator=(const FreeImageLibrary&) = delete;
};

void EnsureFreeImage() {
    static FreeImageLibrary library;
}

// The whole file, when it is no larger than any picture may be.
bool ReadImageFile(const wchar_t* path, std::vector<BYTE>* bytes) {
    qln::UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        uint64_t(size.QuadPart) > qln::kMaxImageBytes)
        return false;
    bytes->resize(size_t(size.QuadPart));
    DWORD got = 0;
    return ReadFile(file.get(), bytes->data(), DWORD(bytes->size()), &got, nullptr) &&
           got == bytes->size();
}

// Images come from skin packages: a declared size must not overflow the byte count
// or exceed what a DIB section (signed 32-bit sizes) can hold.
const uint64_t kMaxPixelBytes = 0x7FFFFFFF;

std::unique_ptr<BYTE[]> AllocatePixels(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes > kMaxPixelBytes)
        return nullptr;
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[size_t(bytes)]);
}

size_t ByteCount(int width, int height) {
    return size_t(width) * size_t(height) * 4;
}

// The image as a DIB section selected into a memory context compatible with the target.
class SelectedImage {
public:
    SelectedImage(HDC target, const CVmDIB& image)
        : m_dc(CreateCompatibleDC(target)), m_bitmap(image.CreateBitmap(target)) {
        if (m_dc && m_bitmap)
            m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~SelectedImage() {
        if (m_previous)
            SelectObject(m_dc, m_previous);
        if (m_dc)
            DeleteDC(m_dc);
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    SelectedImage(const SelectedImage&) = delete;
    SelectedImage& operator=(const SelectedImage&) = delete;

    bool IsReady() const { return m_previous != nullptr; }

    // Same size on both sides; the pixels are premultiplied, hence AC_SRC_ALPHA.
    bool Blend(HDC target, int x, int y, int width, int height, int sourceX, int sourceY,
               BYTE constantAlpha) const {
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
        return AlphaBlend(target, x, y, width, height, m_dc, sourceX, sourceY, width, height,
                          blend) != FALSE;
    }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous = nullptr;
};

struct BoxSum {
    uint64_t channel[4];
    uint32_t count;
};

}  // namespace

CVmDIB::CVmDIB() = default;

CVmDIB::~CVmDIB() = default;

void CVmDIB::Assign(CVmDIB& target, Pixels pixels, int width, int height, BYTE alpha) {
    target.m_pixels = std::move(pixels);
    target.m_width = width;
    target.m_height = height;
    target.m_alpha = alpha;
}

bool CVmDIB::Deliver(Pixels pixels, int width, int height, CVmDIB* destination) {
    if (!pixels)
        return false;
    Assign(destination ? *destination : *this, std::move(pixels), width, height, m_alpha);
    return true;
}

bool CVmDIB::LoadFromFile(const wchar_t* path) {
    Clear();
    // Read whole, so a file passes the same checks as memory before decoding.
    std::vector<BYTE> bytes;
    if (!path || !ReadImageFile(path, &bytes))
        return false;
    return LoadFromMemory(bytes.data(), DWORD(bytes.size()));
}

bool CVmDIB::LoadFromMemory(const void* data, DWORD size) {
    Clear();
    // Without data FreeImage_OpenMemory would open an empty stream for writing.
    if (!data || size == 0)
        return false;
    // FreeImage trusts headers: it only ever sees a known format whose headers agree
    // with the data.
    const qln::ImageCheckResult checked = qln::CheckImage(static_cast<const BYTE*>(data), size);
    if (!checked)
        return false;
    std::vector<BYTE> pixelsOnly;
    if (checked.format == qln::ImageFormat::Jpeg) {
        pixelsOnly = qln::JpegWithoutMetadata(static_cast<const BYTE*>(data), size);
        data = pixelsOnly.data();
        size = DWORD(pixelsOnly.size());
    }
    EnsureFreeImage();
    // A stream over caller memory is only read from.
    FIMEMORY* stream = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(data)), size);
    if (!stream)
        return false;
    const bool loaded = TakeDecoded(FreeImage_LoadFromMemory(qln::ToFreeImage(checked.format), stream, 0));
    FreeImage_CloseMemory(stream);
    return loaded;
}

bool CVmDIB::LoadFromResource(HRSRC resource, HMODULE module) {
    Clear();
    if (!resource)
        return false;
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL handle = LoadResource(module, resource);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data)
        return false;
    return LoadFromMemory(data, size);
}

bool CVmDIB::TakeDecoded(FIBITMAP* bitmap) {
    if (!bitmap)
        return false;
    const bool taken = FromBitmap(bitmap);
    if (taken)
        PremultiplyAlpha();
    FreeImage_Unload(bitmap);
    return taken;
}

bool CVmDIB::FromBitmap(FIBITMAP* bitmap) {
    Clear();
    if (!bitmap)
        return false;
    FIBITMAP* converted = nullptr;
    // 32 bits of another image type (float, integer samples) are not BGRA either.
    if (FreeImage_GetBPP(bitmap) != 32 || FreeImage_GetImageType(bitmap) != FIT_BITMAP) {
        converted = FreeImage_ConvertTo32Bits(bitmap);
        if (!converted)
            return false;
    }
    FIBITMAP* source = converted ? converted : bitmap;
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    const unsigned pitch = FreeImage_GetPitch(source);
    const BYTE* bits = FreeImage_GetBits(source);
    Pixels pixels;
    if (width <= 0x7FFFFFFF && height <= 0x7FFFFFFF)
        pixels = AllocatePixels(int(width), int(height));
    // A header-only bitmap has no bits to copy.
    const size_t rowBytes = size_t(width) * 4;
    if (pixels && bits && pitch >= rowBytes) {
        for (unsigned row = 0; row < height; ++row)
            memcpy(pixels.get() + row * rowBytes, bits + size_t(row) * pitch, rowBytes);
        Assign(*this, std::move(pixels), int(width), int(height), m_alpha);
    }
    if (converted)
        FreeImage_Unload(converted);
    return !IsEmpty();
}

void CVmDIB::PremultiplyAlpha() {
    BYTE* pixel = m_pixels.get();
    if (!pixel)
        return;
    BYTE* const end = pixel + ByteCount(m_width, m_height);
    for (; pixel != end; pixel += 4) {
        const unsigned alpha = pixel[3];
        pixel[0] = BYTE(pixel[0] * alpha / 255);
        pixel[1] = BYTE(pixel[1] * alpha / 255);
        pixel[2] = BYTE(pixel[2] * alpha / 255);
    }
}

bool CVmDIB::CopyFrom(const CVmDIB& source) {
    if (&source == this)
        return true;
    Pixels pixels;
    if (source.m_pixels) {
        pixels = AllocatePixels(source.m_width, source.m_height);
        if (!pixels)
            return false;
        memcpy(pixels.get(), source.m_pixels.get(), ByteCount(source.m_width, source.m_height));
    }
    Assign(*this, std::move(pixels), source.m_width, source.m_height, source.m_alpha);
    return true;
}

bool CVmDIB::Clear() {
    m_pixels.reset();
    m_width = 0;
    m_height = 0;
    return true;
}

bool CVmDIB::Crop(int left, int top, int right, int bottom, CVmDIB* destination) {
    if (destination == this)
        destination = nullptr;
    if (IsEmpty())
        return false;
    left = std::max(std::min(left, m_width), 0);
    right = std::max(std::min(right, m_width), 0);
    top = std::max(std::min(top, m_height), 0);
    bottom = std::max(std::min(bottom, m_height), 0);
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) {
        if (destination)
            destination->Clear();
        return false;
    }
    Pixels pixels = AllocatePixels(width, height);
    if (!pixels)
        return false;
    // Top-down rectangle, bottom-up rows: the first row in memory is the rectangle's bottom.
    const int firstRow = m_height - bottom;
    const size_t rowBytes = size_t(width) * 4;
    for (int row = 0; row < height; ++row)
        memcpy(pixels.get() + row * rowBytes,
               m_pixels.get() + (size_t(firstRow + row) * m_width + left) * 4, rowBytes);
    return Deliver(std::move(pixels), width, height, destination);
}

bool CVmDIB::Resize(int width, int height, CVmDIB* destination) {
    if (IsEmpty() || width <= 0 || height <= 0)
        return false;
    return Deliver(ResizedPixels(width, height), width, height, destination);
}

bool CVmDIB::Shrink(int width, int height, CVmDIB* destination) {
    if (destination == this)
        destination = nullptr;
    if (IsEmpty() || width <= 0 || height <= 0 || width > m_width || height > m_height)
        return false;
    if (width == m_width && height == m_height)
        return destination ? destination->CopyFrom(*this) : true;
    return Deliver(ShrunkPixels(width, height), width, height, destination);
}

bool CVmDIB::Stretch(int width, int height, CVmDIB* destination) {
    // A size below 1 would record a size the buffer does not have.
    if (IsEmpty() || width <= 0 || height <= 0)
        return false;
    return Deliver(StretchedPixels(width, height), width, height, destination);
}

CVmDIB::Pixels CVmDIB::ResizedPixels(int width, int height) const {
    if (width < m_width && height < m_height)
        return ShrunkPixels(width, height);
    return StretchedPixels(width, height);
}

CVmDIB::Pixels CVmDIB::ShrunkPixels(int width, int height) const {
    Pixels result = AllocatePixels(width, height);
    std::unique_ptr<int[]> columnOf(new (std::nothrow) int[m_width]);
    std::unique_ptr<BoxSum[]> sums(new (std::nothrow) BoxSum[width]());
    if (!result || !columnOf || !sums)
        return nullptr;

    // Columns advance only when the running value passes the source width, so the
    // last box may be narrower. An unchanged width maps one to one: the running rule
    // would shift every pixel one column and leave the last column without pixels.
    if (width == m_width) {
        for (int x = 0; x < m_width; ++x)
            columnOf[x] = x;
    } else {
        int64_t running = 0;
        int column = 0;
        for (int x = 0; x < m_width; ++x) {
            columnOf[x] = std::min(column, width - 1);
            running += width;
            if (running > m_width) {
                ++column;
                running -= m_width;
            }
        }
    }

    const size_t sourceRowBytes = size_t(m_width) * 4;
    const size_t resultRowBytes = size_t(width) * 4;
    int64_t runningRows = 0;
    int resultRow = 0;
    for (int y = 0; y < m_height && resultRow < height; ++y) {
        const BYTE* source = m_pixels.get() + y * sourceRowBytes;
        for (int x = 0; x < m_width; ++x, source += 4) {
            BoxSum& box = sums[columnOf[x]];
            for (int k = 0; k < 4; ++k)
                box.channel[k] += source[k];
            ++box.count;
        }
        runningRows += height;
        if (runningRows < m_height)
            continue;
        BYTE* target = result.get() + resultRow * resultRowBytes;
        for (int column = 0; column < width; ++column, target += 4) {
            BoxSum& box = sums[column];
            for (int k = 0; k < 4; ++k)
                target[k] = box.count ? BYTE(box.channel[k] / box.count) : 0;
            box = BoxSum();
        }
        ++resultRow;
        runningRows -= m_height;
    }
    return result;
}

CVmDIB::Pixels CVmDIB::StretchedPixels(int width, int height) const {
    Pixels result = AllocatePixels(width, height);
    if (!result)
        return nullptr;
    // 8-bit fixed-point steps; float is used only here.
    const int64_t stepX = int64_t(float(m_width) / float(width) * 256.0f);
    const int64_t stepY = int64_t(float(m_height) / float(height) * 256.0f);
    const BYTE* source = m_pixels.get();
    const size_t sourceRowBytes = size_t(m_width) * 4;
    BYTE* target = result.get();
    for (int i = 0; i < height; ++i) {
        const int64_t fy = i * stepY;
        // The float step may round up by a hair on huge ratios; never read past the last row.
        const int y0 = int(std::min<int64_t>(fy >> 8, m_height - 1));
        const unsigned v = unsigned(fy & 0xFF);
        const bool hasNextRow = y0 < m_height - 1;
        const BYTE* row0 = source + y0 * sourceRowBytes;
        const BYTE* row1 = hasNextRow ? row0 + sourceRowBytes : row0;
        for (int j = 0; j < width; ++j, target += 4) {
            const int64_t fx = j * stepX;
            const int x0 = int(std::min<int64_t>(fx >> 8, m_width - 1));
            const unsigned u = unsigned(fx & 0xFF);
            const bool hasNextColumn = x0 < m_width - 1;
            const BYTE* p00 = row0 + x0 * 4;
            const BYTE* p10 = hasNextColumn ? p00 + 4 : p00;
            const BYTE* p01 = hasNextRow ? row1 + x0 * 4 : p00;
            const BYTE* p11 = hasNextRow && hasNextColumn ? row1 + x0 * 4 + 4 : p00;
            // Each weight is truncated on its own, so they may sum to a little under 256.
            const unsigned a = ((256 - v) * (256 - u)) >> 8;
            const unsigned b = ((256 - v) * u) >> 8;
            const unsigned c = ((256 - u) * v) >> 8;
            const unsigned d = (v * u) >> 8;
            for (int k = 0; k < 4; ++k)
                target[k] = BYTE((a * p00[k] + b * p10[k] + c * p01[k] + d * p11[k]) >> 8);
        }
    }
    return result;
}

HBITMAP CVmDIB::CreateBitmap(HDC dc) const {
    if (IsEmpty())
        return nullptr;
    HDC screen = nullptr;
    if (!dc) {
        screen = GetDC(nullptr);
        if (!screen)
            return nullptr;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = m_height;  // positive: bottom-up, as the pixels are held
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc ? dc : screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!bitmap)
        return nullptr;
    // A section without bits would be drawn as garbage; treat it as failure.
    if (!bits) {
        DeleteObject(bitmap);
        return nullptr;
    }
    memcpy(bits, m_pixels.get(), ByteCount(m_width, m_height));
    return bitmap;
}

bool CVmDIB::Draw(HDC dc, int x, int y, int cx, int cy) const {
    if (IsEmpty() || cx == 0 || cy == 0)
        return false;
    const bool newWidth = cx > 0 && cx != m_width;
    const bool newHeight = cy > 0 && cy != m_height;
    if (newWidth || newHeight) {
        // A natural size on one side cannot be combined with a new size on the other.
        if (cx < 0 || cy < 0)
            return false;
        Pixels pixels = ResizedPixels(cx, cy);
        if (!pixels)
            return false;
        CVmDIB resized;
        Assign(resized, std::move(pixels), cx, cy, m_alpha);
        return resized.Draw(dc, x, y);
    }
    SelectedImage image(dc, *this);
    return image.IsReady() && image.Blend(dc, x, y, m_width, m_height, 0, 0, m_alpha);
}

void CVmDIB::DrawTiled(HDC dc, const RECT& area, const RECT* clip) const {
    if (IsEmpty())
        return;
    RECT visible;
    if (!IntersectRect(&visible, &area, clip ? clip : &area))
        return;
    SelectedImage image(dc, *this);
    if (!image.IsReady())
        return;
    // Tiles start at the area's corner; the ones wholly before the visible part are skipped.
    const int64_t firstLeft =
        area.left + (int64_t(visible.left) - area.left) / m_width * m_width;
    const int64_t firstTop =
        area.top + (int64_t(visible.top) - area.top) / m_height * m_height;
    for (int64_t top = firstTop; top < visible.bottom; top += m_height) {
        const int64_t partTop = std::max<int64_t>(top, visible.top);
        const int64_t partBottom = std::min<int64_t>(top + m_height, visible.bottom);
        for (int64_t left = firstLeft; left < visible.right; left += m_width) {
            const int64_t partLeft = std::max<int64_t>(left, visible.left);
            const int64_t partRight = std::min<int64_t>(left + m_width, visible.right);
            image.Blend(dc, int(partLeft), int(partTop), int(partRight - partLeft),
                        int(partBottom - partTop), int(partLeft - left), int(partTop - top), 255);
        }
    }
}
