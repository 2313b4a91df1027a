// The image of a skin's image item: a picture cut into nine slices by four margins and
// drawn into any rectangle through a paint context, corners fixed, edges and centre
// stretched or tiled.
#pragma once

#include <windows.h>

#include "VmDIB.h"

namespace qlnhost {

class PaintContext;

class NineSliceImage {
public:
    enum Slice { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight, SliceCount };

    NineSliceImage() = default;
    NineSliceImage(const NineSliceImage&) = delete;
    NineSliceImage& operator=(const NineSliceImage&) = delete;

    // False (slices left empty) when the picture cannot be loaded. Negative margins
    // count as 0, and margins wider or taller than the picture are cut to it.
    bool Load(const wchar_t* path, int leftWidth, int rightWidth, int topHeight, int bottomHeight, bool tileX,
              bool tileY);
    // The same from a picture in memory (tests and callers that hold one).
    bool Cut(const CVmDIB& picture, int leftWidth, int rightWidth, int topHeight, int bottomHeight, bool tileX,
             bool tileY);
    // With a clip, only the pieces whose rectangles meet it are drawn (each one whole).
    void Draw(PaintContext& context, const RECT& rect, const RECT* clip) const;

    bool IsEmpty() const;
    const CVmDIB& GetSlice(Slice slice) const { return m_slices[slice]; }
    int LeftWidth() const { return m_left; }
    int RightWidth() const { return m_right; }
    int TopHeight() const { return m_top; }
    int BottomHeight() const { return m_bottom; }

private:
    void Reset();

    CVmDIB m_slices[SliceCount];
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
    bool m_tileX = false;
    bool m_tileY = false;
};

}  // namespace qlnhost
