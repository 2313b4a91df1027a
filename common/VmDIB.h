// A 32-bit image with premultiplied alpha, loaded through FreeImage and drawn with
// AlphaBlend: whole, stretched or tiled.
#pragma once

#include <windows.h>

#include <memory>

// FreeImage's bitmap handle; FreeImage.h declares the same struct.
struct FIBITMAP;

class CVmDIB {
public:
    CVmDIB();
    virtual ~CVmDIB();
    CVmDIB(const CVmDIB&) = delete;
    CVmDIB& operator=(const CVmDIB&) = delete;

    // Each load leaves an empty image and returns false when the data is not a PNG,
    // JPEG, BMP, GIF or icon whose headers pass qln::CheckImage, does not decode, or
    // its pixels cannot be held.
    bool LoadFromFile(const wchar_t* path);
    bool LoadFromMemory(const void* data, DWORD size);
    // The resource is found by the caller (FindResource).
    bool LoadFromResource(HRSRC resource, HMODULE module);
    // Copies the bitmap's pixels as 32-bit BGRA; the bitmap stays the caller's.
    bool FromBitmap(FIBITMAP* bitmap);
    void PremultiplyAlpha();

    // On allocation failure this image is left as it was.
    bool CopyFrom(const CVmDIB& source);
    bool Clear();

    // Operations with a destination leave this image unchanged and give the
    // destination the result and this image's alpha; without one they work in place.
    // Coordinates are top-down. False when nothing was produced.
    bool Crop(int left, int top, int right, int bottom, CVmDIB* destination = nullptr);
    // Box-average shrink when both sizes get smaller, else bilinear stretch.
    bool Resize(int width, int height, CVmDIB* destination = nullptr);
    bool Shrink(int width, int height, CVmDIB* destination = nullptr);
    bool Stretch(int width, int height, CVmDIB* destination = nullptr);

    // A bottom-up 32-bit DIB section holding a copy of the pixels; the caller deletes it.
    HBITMAP CreateBitmap(HDC dc = nullptr) const;
    // A negative cx or cy means the natural size. True when drawn.
    bool Draw(HDC dc, int x, int y, int cx = -1, int cy = -1) const;
    // Repeats the image at natural size across the area, from its top-left corner.
    void DrawTiled(HDC dc, const RECT& area, const RECT* clip = nullptr) const;

    bool IsEmpty() const { return !m_pixels; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Rows bottom-up, bytes blue, green, red, alpha; null for an empty image.
    BYTE* GetBits() { return m_pixels.get(); }
    const BYTE* GetBits() const { return m_pixels.get(); }
    BYTE GetAlpha() const { return m_alpha; }
    void SetAlpha(BYTE alpha) { m_alpha = alpha; }

private:
    using Pixels = std::unique_ptr<BYTE[]>;

    static void Assign(CVmDIB& target, Pixels pixels, int width, int height, BYTE alpha);
    // A computed result to the destination (with this image's alpha) or to this image.
    bool Deliver(Pixels pixels, int width, int height, CVmDIB* destination);
    bool TakeDecoded(FIBITMAP* bitmap);
    Pixels ResizedPixels(int width, int height) const;
    Pixels ShrunkPixels(int width, int height) const;
    Pixels StretchedPixels(int width, int height) const;

    Pixels m_pixels;
    int m_width = 0;
    int m_height = 0;
    BYTE m_alpha = 255;
};
