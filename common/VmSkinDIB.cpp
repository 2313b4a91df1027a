#include "VmSkinDIB.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Margins from a skin file may be anything; rectangle sums must not overflow.
RECT MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    auto fit = [](int64_t value) {
        return LONG(std::min<int64_t>(std::max<int64_t>(value, INT_MIN), INT_MAX));
    };
    return RECT{fit(left), fit(top), fit(right), fit(bottom)};
}

}  // namespace

CVmSkinDIB::CVmSkinDIB() = default;

CVmSkinDIB::~CVmSkinDIB() = default;

bool CVmSkinDIB::Slice(CVmDIB* source, const Margins& margins, bool tileHorizontalEdges,
                       bool tileVerticalEdges) {
    if (!source)
        return false;
    // A negative margin would place pieces outside the frame.
    m_margins = {std::max(margins.left, 0), std::max(margins.right, 0),
                 std::max(margins.top, 0), std::max(margins.bottom, 0)};
    m_tileHorizontalEdges = tileHorizontalEdges;
    m_tileVerticalEdges = tileVerticalEdges;

    const int width = source->GetWidth();
    const int height = source->GetHeight();
    const int l = m_margins.left, r = m_margins.right, t = m_margins.top, b = m_margins.bottom;
    if (l > 0) {
        if (t > 0)
            source->Crop(0, 0, l, t, &m_slices[TopLeft]);
        if (b > 0)
            source->Crop(0, height - b, l, height, &m_slices[BottomLeft]);
        source->Crop(0, t, l, height - b, &m_slices[Left]);
    }
    if (r > 0) {
        if (t > 0)
            source->Crop(width - r, 0, width, t, &m_slices[TopRight]);
        if (b > 0)
            source->Crop(width - r, height - b, width, height, &m_slices[BottomRight]);
        source->Crop(width - r, t, width, height - b, &m_slices[Right]);
    }
    if (t > 0)
        source->Crop(l, 0, width - r, t, &m_slices[Top]);
    if (b > 0)
        source->Crop(l, height - b, width - r, height, &m_slices[Bottom]);
    source->Crop(l, t, width - r, height - b, &m_slices[Centre]);
    return true;
}

void CVmSkinDIB::Draw(HDC dc, const RECT& destination, const RECT* clip) const {
    RECT visible;
    if (!IntersectRect(&visible, &destination, clip ? clip : &destination))
        return;

    struct Piece {
        const CVmDIB* image;
        RECT rect;
        bool tiled;
    };
    Piece pieces[SliceCount];
    int count = 0;
    auto add = [&](SliceIndex index, RECT rect, bool tiled) {
        pieces[count++] = Piece{&m_slices[index], rect, tiled};
    };

    const int64_t x0 = destination.left, y0 = destination.top;
    const int64_t x1 = destination.right, y1 = destination.bottom;
    const int l = m_margins.left, r = m_margins.right, t = m_margins.top, b = m_margins.bottom;
    if (l > 0) {
        if (t > 0)
            add(TopLeft, MakeRect(x0, y0, x0 + l, y0 + t), false);
        if (b > 0)
            add(BottomLeft, MakeRect(x0, y1 - b, x0 + l, y1), false);
        add(Left, MakeRect(x0, y0 + t, x0 + l, y1 - b), m_tileVerticalEdges);
    }
    if (r > 0) {
        if (t > 0)
            add(TopRight, MakeRect(x1 - r, y0, x1, y0 + t), false);
        if (b > 0)
            add(BottomRight, MakeRect(x1 - r, y1 - b, x1, y1), false);
        add(Right, MakeRect(x1 - r, y0 + t, x1, y1 - b), m_tileVerticalEdges);
    }
    if (t > 0)
        add(Top, MakeRect(x0 + l, y0, x1 - r, y0 + t), m_tileHorizontalEdges);
    if (b > 0)
        add(Bottom, MakeRect(x0 + l, y1 - b, x1 - r, y1), m_tileHorizontalEdges);
    add(Centre, MakeRect(x0 + l, y0 + t, x1 - r, y1 - b),
        m_tileHorizontalEdges && m_tileVerticalEdges);

    // With one tiling flag the centre is fitted in the other direction first, on a
    // copy: the slice itself must stay as cut for the next draw.
    CVmDIB fittedCentre;
    Piece& centre = pieces[count - 1];
    RECT shown;
    if (m_tileHorizontalEdges != m_tileVerticalEdges &&
        IntersectRect(&shown, &centre.rect, &visible)) {
        const bool copied = fittedCentre.CopyFrom(m_slices[Centre]);
        const int width = m_tileHorizontalEdges ? fittedCentre.GetWidth()
                                                : int(centre.rect.right - centre.rect.left);
        const int height = m_tileHorizontalEdges ? int(centre.rect.bottom - centre.rect.top)
                                                 : fittedCentre.GetHeight();
        if (!copied || !fittedCentre.Resize(width, height))
            fittedCentre.Clear();
        centre.image = &fittedCentre;
        centre.tiled = true;
    }

    // Pieces are drawn whole under a clip region, so a corner larger than the frame
    // is cut at the frame's edge and a partial repaint matches a full one.
    const int saved = SaveDC(dc);
    if (!saved)
        return;
    IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
    for (int i = 0; i < count; ++i) {
        const Piece& piece = pieces[i];
        // A frame smaller than its margins leaves edges and centre with no room; a
        // negative size would mean "natural size" to CVmDIB::Draw.
        if (!IntersectRect(&shown, &piece.rect, &visible))
            continue;
        if (piece.tiled)
            piece.image->DrawTiled(dc, piece.rect, &visible);
        else
            piece.image->Draw(dc, piece.rect.left, piece.rect.top,
                              int(piece.rect.right - piece.rect.left),
                              int(piece.rect.bottom - piece.rect.top));
    }
    RestoreDC(dc, saved);
}
