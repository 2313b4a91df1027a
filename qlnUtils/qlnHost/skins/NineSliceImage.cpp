/*
 * Cuts a picture into nine slices by four margins and draws them into any rectangle through a
 * PaintContext. Load reads the picture and hands it to Cut, which resets the image, clamps the
 * margins to the picture and crops each slice. Draw lays out the same nine pieces in 64-bit
 * coordinates and skips any piece that is empty, oversized, outside the int range or outside the
 * clip. Corners keep their own size, edges stretch or tile along their length, and the centre
 * stretches, tiles, or is fitted along one axis and tiled along the other.
 */
#include "NineSliceImage.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "PaintContext.h"

namespace qlnhost {

namespace {

// A piece larger than this is not drawn: a hostile placement could otherwise ask for a
// stretched copy of gigabytes.
constexpr int64_t kMaxPieceSide = 0x7FFF;
// 2^25 is 33,554,432 pixels, which is tighter than the side limit alone: a 6000 x 6000 piece
// (36,000,000 pixels) is refused even though each side is under 32,767.
constexpr int64_t kMaxPiecePixels = int64_t(1) << 25;

// The coordinates are 64-bit, so edge sums such as x0 + l or x1 - r cannot overflow for any RECT.
struct Piece {
    int64_t x0, y0, x1, y1;
    int64_t Width() const { return x1 - x0; }
    int64_t Height() const { return y1 - y0; }
    // Passing this also makes the int casts in Draw exact. Pieces of zero or negative size fail
    // here, as happens when the rectangle is smaller than its margins.
    bool Drawable() const {
        return Width() > 0 && Height() > 0 && Width() <= kMaxPieceSide && Height() <= kMaxPieceSide &&
               Width() * Height() <= kMaxPiecePixels && x0 >= INT_MIN && y0 >= INT_MIN && x0 <= INT_MAX &&
               y0 <= INT_MAX;
    }
    // The comparisons are strict, so a piece that only touches the clip's edge is skipped; a null
    // clip meets every piece.
    bool Meets(const RECT* clip) const {
        return !clip || (x0 < clip->right && clip->left < x1 && y0 < clip->bottom && clip->top < y1);
    }
};

}  // namespace

void NineSliceImage::Reset() {
    for (CVmDIB& slice : m_slices) slice.Clear();
    m_left = m_right = m_top = m_bottom = 0;
    m_tileX = m_tileY = false;
}

bool NineSliceImage::IsEmpty() const {
    for (const CVmDIB& slice : m_slices) {
        if (!slice.IsEmpty()) return false;
    }
    return true;
}

bool NineSliceImage::Load(const wchar_t* path, int leftWidth, int rightWidth, int topHeight, int bottomHeight,
                          bool tileX, bool tileY) {
    // Resetting first means a failed load leaves the image empty instead of keeping older slices.
    Reset();
    CVmDIB picture;
    if (!picture.LoadFromFile(path)) return false;
    return Cut(picture, leftWidth, rightWidth, topHeight, bottomHeight, tileX, tileY);
}

bool NineSliceImage::Cut(const CVmDIB& picture, int leftWidth, int rightWidth, int topHeight, int bottomHeight,
                         bool tileX, bool tileY) {
    Reset();
    if (picture.IsEmpty()) return false;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Margins past the picture would cut inverted rectangles.
    m_left = std::min(std::max(leftWidth, 0), w);
    // Each far margin is clamped to what the near one leaves, so l + r <= w and t + b <= h. For
    // example, w = 10 with left 8 and right 5 gives l = 8 and r = 2.
    m_right = std::min(std::max(rightWidth, 0), w - m_left);
    m_top = std::min(std::max(topHeight, 0), h);
    m_bottom = std::min(std::max(bottomHeight, 0), h - m_top);
    m_tileX = tileX;
    m_tileY = tileY;
    const int l = m_left, r = m_right, t = m_top, b = m_bottom;
    // Crop with a destination leaves the picture as it is.
    CVmDIB& source = const_cast<CVmDIB&>(picture);
    if (l) {
        if (t) source.Crop(0, 0, l, t, &m_slices[TopLeft]);
        if (b) source.Crop(0, h - b, l, h, &m_slices[BottomLeft]);
        source.Crop(0, t, l, h - b, &m_slices[Left]);
    }
    if (r) {
        if (t) source.Crop(w - r, 0, w, t, &m_slices[TopRight]);
        if (b) source.Crop(w - r, h - b, w, h, &m_slices[BottomRight]);
        source.Crop(w - r, t, w, h - b, &m_slices[Right]);
    }
    if (t) source.Crop(l, 0, w - r, t, &m_slices[Top]);
    if (b) source.Crop(l, h - b, w - r, h, &m_slices[Bottom]);
    source.Crop(l, t, w - r, h - b, &m_slices[Centre]);
    return true;
}

void NineSliceImage::Draw(PaintContext& context, const RECT& rect, const RECT* clip) const {
    if (!context.Cairo()) return;
    const int64_t x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    const int l = m_left, r = m_right, t = m_top, b = m_bottom;

    // Corners are never tiled. The left and right edges tile with m_tileY, and the top and bottom
    // edges tile with m_tileX.
    auto draw = [&](Slice slice, const Piece& piece, bool tiled) {
        const CVmDIB& image = m_slices[slice];
        if (image.IsEmpty() || !piece.Drawable() || !piece.Meets(clip)) return;
        if (tiled)
            context.TileImage(image, int(piece.x0), int(piece.y0), int(piece.Width()), int(piece.Height()));
        else
            context.DrawImage(image, int(piece.x0), int(piece.y0), int(piece.Width()), int(piece.Height()));
    };

    if (l) {
        if (t) draw(TopLeft, {x0, y0, x0 + l, y0 + t}, false);
        if (b) draw(BottomLeft, {x0, y1 - b, x0 + l, y1}, false);
        draw(Left, {x0, y0 + t, x0 + l, y1 - b}, m_tileY);
    }
    if (r) {
        if (t) draw(TopRight, {x1 - r, y0, x1, y0 + t}, false);
        if (b) draw(BottomRight, {x1 - r, y1 - b, x1, y1}, false);
        draw(Right, {x1 - r, y0 + t, x1, y1 - b}, m_tileY);
    }
    if (t) draw(Top, {x0 + l, y0, x1 - r, y0 + t}, m_tileX);
    if (b) draw(Bottom, {x0 + l, y1 - b, x1 - r, y1}, m_tileX);

    const Piece centre = {x0 + l, y0 + t, x1 - r, y1 - b};
    const CVmDIB& slice = m_slices[Centre];
    // When both axes tile alike, or there is nothing to draw, the centre goes through the lambda:
    // it tiles only when both axes tile, and stretches when neither does.
    if (m_tileX == m_tileY || slice.IsEmpty() || !centre.Drawable() || !centre.Meets(clip)) {
        draw(Centre, centre, m_tileX && m_tileY);
        return;
    }
    // One tiling direction: fit the other direction first, then tile.
    CVmDIB fitted;
    // Example: with tileX only, a 4 x 6 centre slice and a 100 x 20 centre piece give a 4 x 20
    // fitted copy, tiled across 100 pixels.
    const int width = m_tileX ? slice.GetWidth() : int(centre.Width());
    const int height = m_tileX ? int(centre.Height()) : slice.GetHeight();
    if (!const_cast<CVmDIB&>(slice).Resize(width, height, &fitted)) return;
    context.TileImage(fitted, int(centre.x0), int(centre.y0), int(centre.Width()), int(centre.Height()));
}

}  // namespace qlnhost
