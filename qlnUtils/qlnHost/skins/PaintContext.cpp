/*
 * Provides an off-screen 32-bit DIB that both GDI and cairo draw into, which is then copied or
 * alpha-blended onto a target DC. PaintBuffer owns the memory DC and bitmap. Its Begin sizes them
 * to a target rectangle and shifts the window origin so that target coordinates apply; End
 * restores the origin, copies the pixels out and releases everything. PaintContext wraps a cairo
 * surface over the same bits with a matching translation, and its End must flush and destroy cairo
 * before the buffer goes. Every drawing call does nothing while cairo is absent.
 */
#include "PaintContext.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "DibSection.h"
#include "VmDIB.h"

namespace qlnhost {

namespace {

// A DIB section's size is signed 32-bit bytes.
constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFF;

constexpr double kPi = 3.14159265358979323846;

// Cairo reads the image's pixels only; it wants a mutable pointer all the same.
cairo_surface_t* SurfaceOver(const CVmDIB& image) {
    // The surface uses the image's bits in place with a stride of four bytes per pixel, so the
    // image must outlive the surface, and the caller destroys it.
    return cairo_image_surface_create_for_data(const_cast<BYTE*>(image.GetBits()), CAIRO_FORMAT_ARGB32,
                                               image.GetWidth(), image.GetHeight(), image.GetWidth() * 4);
}

}  // namespace

// PaintBuffer ---------------------------------------------------------------------------

bool PaintBuffer::Create(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return false;
    // The product is computed in 64 bits: 32768 x 16384 x 4 is 2^31 bytes, one byte past the
    // limit, so it is refused.
    if (uint64_t(width) * uint64_t(height) * 4 > kMaxBufferBytes) return false;
    qln::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
    if (!dc) return false;
    void* bits = nullptr;
    qln::UniqueBitmap bitmap = qln::CreateTopDownDib32(width, height, &bits);
    if (!bitmap) return false;
    // Members change only once both the DC and the DIB exist, so a failure leaves the buffer as
    // Release left it.
    m_bitmap = std::move(bitmap);
    m_dc = std::move(dc);
    m_selection.emplace(m_dc.get(), m_bitmap.get());
    m_bits = static_cast<BYTE*>(bits);
    m_width = width;
    m_height = height;
    return true;
}

HDC PaintBuffer::Begin(HDC target, const RECT& rect) {
    // Sizes are computed in 64 bits so that a RECT spanning the int range cannot overflow.
    // Negative sizes pass this check, and Create refuses them.
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    if (width > INT32_MAX || height > INT32_MAX || !Create(int(width), int(height))) return nullptr;
    m_target = target;
    m_rect = rect;
    // With the window origin at the rectangle's top-left, callers draw in target coordinates: GDI
    // output at (rect.left, rect.top) lands on buffer pixel (0, 0).
    m_originSet = SetWindowOrgEx(m_dc.get(), rect.left, rect.top, &m_savedOrigin) != FALSE;
    return m_dc.get();
}

void PaintBuffer::Clear() {
    if (!m_bits) return;
    // The flush comes before the bits are touched because GDI may still hold batched drawing for
    // them.
    GdiFlush();
    memset(m_bits, 0, size_t(m_width) * size_t(m_height) * 4);
}

void PaintBuffer::FadeAlpha(BYTE alpha) {
    if (!m_bits) return;
    GdiFlush();
    // Each alpha drops by 255 - alpha. With alpha 200, lowered is 55: a pixel of alpha 255 becomes
    // 200 with its colour scaled by 200/255, while a pixel of alpha 40 is cleared. After this
    // test, old is never zero in the divisions.
    const unsigned lowered = 255u - alpha;
    BYTE* pixel = m_bits;
    BYTE* const end = m_bits + size_t(m_width) * size_t(m_height) * 4;
    for (; pixel != end; pixel += 4) {
        const unsigned old = pixel[3];
        if (old <= lowered) {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            continue;
        }
        // Premultiplied colour scales with the alpha: dividing by 255 instead of the
        // pixel's own alpha would darken every translucent pixel.
        const unsigned next = old - lowered;
        pixel[0] = BYTE(pixel[0] * next / old);
        pixel[1] = BYTE(pixel[1] * next / old);
        pixel[2] = BYTE(pixel[2] * next / old);
        pixel[3] = BYTE(next);
    }
}

void PaintBuffer::OpaqueGdiPixels() {
    if (!m_bits) return;
    GdiFlush();
    BYTE* pixel = m_bits;
    BYTE* const end = m_bits + size_t(m_width) * size_t(m_height) * 4;
    for (; pixel != end; pixel += 4) {
        // GDI leaves alpha at 0, so any coloured pixel with zero alpha is made opaque. Black GDI
        // pixels are all zero and stay transparent.
        if (pixel[3] == 0 && (pixel[0] | pixel[1] | pixel[2])) pixel[3] = 255;
    }
}

void PaintBuffer::End(bool opaque) {
    if (!m_dc) return;
    // The origin is restored before the blit, so the source point (0, 0) below is the buffer's
    // first pixel.
    if (m_originSet) {
        SetWindowOrgEx(m_dc.get(), m_savedOrigin.x, m_savedOrigin.y, nullptr);
        m_originSet = false;
    }
    if (m_target) {
        if (opaque) {
            BitBlt(m_target, m_rect.left, m_rect.top, m_width, m_height, m_dc.get(), 0, 0, SRCCOPY);
        } else {
            // Each pixel is blended by its own premultiplied alpha, and the constant alpha of 255
            // adds no extra fade. The opaque path copies colour and ignores alpha.
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(m_target, m_rect.left, m_rect.top, m_width, m_height, m_dc.get(), 0, 0, m_width, m_height,
                       blend);
        }
    }
    Release();
}

void PaintBuffer::Release() {
    m_selection.reset();
    m_bitmap.reset();
    m_dc.reset();
    m_bits = nullptr;
    m_width = 0;
    m_height = 0;
    m_target = nullptr;
    m_savedOrigin = {};
    m_rect = {};
    m_originSet = false;
}

// PaintContext --------------------------------------------------------------------------

HDC PaintContext::BeginOnDC(HDC target, const RECT& rect) {
    Drop();
    HDC dc = m_buffer.Begin(target, rect);
    // If cairo fails to attach, the DC is still returned: GDI drawing works, and the cairo-based
    // methods then do nothing.
    if (dc) AttachCairo();
    return dc;
}

bool PaintContext::BeginOnSize(int width, int height) {
    Drop();
    if (!m_buffer.Create(width, height)) return false;
    AttachCairo();
    return true;
}

void PaintContext::AttachCairo() {
    GdiFlush();  // GDI may still hold drawing for these pixels
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        m_buffer.Bits(), CAIRO_FORMAT_ARGB32, m_buffer.Width(), m_buffer.Height(), m_buffer.Stride());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cairo = cairo_create(surface);
    if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
        return;
    }
    POINT origin = {};
    // Cairo gets the same shift as the DC's window origin, so with origin (100, 50) both map the
    // point (100, 50) to pixel (0, 0).
    if (GetWindowOrgEx(m_buffer.Dc(), &origin) && (origin.x != 0 || origin.y != 0))
        cairo_translate(cairo, -double(origin.x), -double(origin.y));
    m_surface = surface;
    m_cairo = cairo;
}

void PaintContext::End(bool opaque) {
    if (m_surface) cairo_surface_flush(m_surface);
    // The buffer's memory goes with End: cairo must not outlive it.
    if (m_cairo) cairo_destroy(m_cairo);
    if (m_surface) cairo_surface_destroy(m_surface);
    m_cairo = nullptr;
    m_surface = nullptr;
    m_buffer.End(opaque);
}

void PaintContext::Drop() {
    if (m_cairo) cairo_destroy(m_cairo);
    if (m_surface) cairo_surface_destroy(m_surface);
    m_cairo = nullptr;
    m_surface = nullptr;
    m_buffer.Release();
}

void PaintContext::Save() {
    if (m_cairo) cairo_save(m_cairo);
}

void PaintContext::Restore() {
    if (m_cairo) cairo_restore(m_cairo);
}

void PaintContext::Fill(bool preserve) {
    if (!m_cairo) return;
    if (preserve)
        cairo_fill_preserve(m_cairo);
    else
        cairo_fill(m_cairo);
}

void PaintContext::SetSourceColorRef(COLORREF colour) {
    if (!m_cairo) return;
    // The alpha is always fully opaque.
    cairo_set_source_rgba(m_cairo, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0,
                          1.0);
}

void PaintContext::RectanglePath(const RECT& rect, double lineWidth) {
    if (!m_cairo) return;
    // Insetting by half the line width keeps a stroke inside rect. A rect from 0 to 10 with width
    // 2 gives a path from 1 to 9, whose stroke covers 0 to 10. The rectangle is added to the
    // current path rather than starting a new one.
    cairo_rectangle(m_cairo, rect.left + lineWidth / 2, rect.top + lineWidth / 2,
                    double(rect.right) - rect.left - lineWidth, double(rect.bottom) - rect.top - lineWidth);
}

void PaintContext::RoundRectPath(double x, double y, double width, double height, double radius, double lineWidth) {
    if (!m_cairo) return;
    double left = x, top = y;
    if (lineWidth != 0) {
        left += lineWidth / 2;
        top += lineWidth / 2;
        width -= lineWidth;
        height -= lineWidth;
    }
    const double right = left + width, bottom = top + height;
    // Each cairo_arc joins the previous point with a line, so the four clockwise corner arcs also
    // draw the straight sides.
    cairo_new_path(m_cairo);
    cairo_move_to(m_cairo, left + radius, top);
    cairo_arc(m_cairo, right - radius, top + radius, radius, 3 * kPi / 2, 2 * kPi);
    cairo_arc(m_cairo, right - radius, bottom - radius, radius, 0, kPi / 2);
    cairo_arc(m_cairo, left + radius, bottom - radius, radius, kPi / 2, kPi);
    cairo_arc(m_cairo, left + radius, top + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(m_cairo);
}

void PaintContext::DrawImage(const CVmDIB& image, int x, int y, int width, int height) {
    if (!m_cairo || image.IsEmpty() || width <= 0 || height <= 0) return;
    CVmDIB resized;
    const CVmDIB* source = &image;
    // A mismatched size is handled by painting a resized copy made at exactly the target size.
    if (image.GetWidth() != width || image.GetHeight() != height) {
        // Resize with a destination leaves the source as it is.
        if (!const_cast<CVmDIB&>(image).Resize(width, height, &resized)) return;
        source = &resized;
    }
    cairo_surface_t* surface = SurfaceOver(*source);
    cairo_save(m_cairo);
    // CVmDIB rows are bottom-up: flip so the image shows upright at (x, y).
    cairo_translate(m_cairo, x, double(y) + height);
    cairo_scale(m_cairo, 1, -1);
    cairo_set_source_surface(m_cairo, surface, 0, 0);
    if (image.GetAlpha() == 255)
        cairo_paint(m_cairo);
    else
        cairo_paint_with_alpha(m_cairo, image.GetAlpha() / 255.0);
    cairo_restore(m_cairo);
    // The surface is destroyed while resized, whose bits it may use, is still in scope.
    cairo_surface_destroy(surface);
}

void PaintContext::TileImage(const CVmDIB& image, int x, int y, int width, int height) {
    if (!m_cairo || image.IsEmpty() || width <= 0 || height <= 0) return;
    cairo_surface_t* surface = SurfaceOver(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Tiles start at (x, y), upright: user y maps to image row (y + height - user y).
    cairo_matrix_t matrix;
    // For an image of height 4, the centre of user row y maps to pattern y 3.5, which is memory
    // row 3, the image's top row. Row y + 4 maps to -0.5, which the repeat wraps to row 3 again,
    // so upright tiles start every 4 pixels from y.
    cairo_matrix_init(&matrix, 1, 0, 0, -1, -double(x), double(y) + image.GetHeight());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_save(m_cairo);
    cairo_set_source(m_cairo, pattern);
    cairo_rectangle(m_cairo, x, y, width, height);
    cairo_fill(m_cairo);
    cairo_restore(m_cairo);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

}  // namespace qlnhost
