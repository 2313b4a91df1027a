// The host's off-screen drawing: a 32-bit premultiplied buffer (memory DC over a
// top-down DIB section, offset so callers draw in the target's coordinates) and a
// cairo context over the same pixels. Backgrounds, shadow, tag and animation frames
// are drawn here and then copied to the target, opaquely or alpha-blended.
#pragma once

#include <windows.h>

#include <optional>

#include "Handles.h"

class CVmDIB;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace qlnhost {

class PaintBuffer {
public:
    PaintBuffer() = default;
    ~PaintBuffer() { Release(); }
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

    // Top-down rows, as cairo wants them. Releases any previous buffer first. False
    // (and no buffer) for a size below 1 or one whose bytes would not fit a DIB section.
    bool Create(int width, int height);
    // A buffer of the rectangle's size whose DC draws in the target's coordinates;
    // null when it cannot be made.
    HDC Begin(HDC target, const RECT& rect);
    // Every pixel transparent.
    void Clear();
    // Lowers every pixel's opacity by 255 - alpha, keeping its colour.
    void FadeAlpha(BYTE alpha);
    // GDI leaves alpha 0 where it draws: such pixels (colour without alpha, which no
    // premultiplied pixel has) become opaque.
    void OpaqueGdiPixels();
    // Copies to the target (opaque: as it is; else blended by each pixel's alpha), then
    // releases the buffer.
    void End(bool opaque);
    void Release();

    HDC Dc() const { return m_dc.get(); }
    HBITMAP Bitmap() const { return m_bitmap.get(); }
    BYTE* Bits() const { return m_bits; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width * 4; }
    bool IsReady() const { return m_bits != nullptr; }

private:
    // The selection is undone before the bitmap and the DC go.
    qln::UniqueBitmap m_bitmap;
    qln::UniqueMemoryDC m_dc;
    std::optional<qln::SelectedObject> m_selection;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    HDC m_target = nullptr;
    POINT m_savedOrigin = {};
    RECT m_rect = {};
    bool m_originSet = false;
};

class PaintContext {
public:
    PaintContext() = default;
    ~PaintContext() { Drop(); }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    // Null (and no cairo context) when the buffer cannot be made.
    HDC BeginOnDC(HDC target, const RECT& rect);
    bool BeginOnSize(int width, int height);
    void End(bool opaque);
    // Cairo goes before the pixels it draws into.
    void Drop();

    cairo_t* Cairo() const { return m_cairo; }
    PaintBuffer& Buffer() { return m_buffer; }
    const PaintBuffer& Buffer() const { return m_buffer; }

    void Save();
    void Restore();
    void Fill(bool preserve);
    // A Windows colour (0x00BBGGRR), opaque.
    void SetSourceColorRef(COLORREF colour);
    // Inset by half the line width, so a stroke of that width stays inside.
    void RectanglePath(const RECT& rect, double lineWidth);
    void RoundRectPath(double x, double y, double width, double height, double radius, double lineWidth);
    // Stretched to the size when it differs; painted with the image's constant alpha.
    void DrawImage(const CVmDIB& image, int x, int y, int width, int height);
    // Repeated at natural size from (x, y).
    void TileImage(const CVmDIB& image, int x, int y, int width, int height);

private:
    void AttachCairo();

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    PaintBuffer m_buffer;
};

}  // namespace qlnhost
