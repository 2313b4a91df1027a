// A nine-slice image: fixed corners, stretched or tiled edges and centre, drawn into
// any rectangle.
#pragma once

#include "VmDIB.h"

class CVmSkinDIB {
public:
    enum SliceIndex {
        TopLeft, Top, TopRight,
        Left, Centre, Right,
        BottomLeft, Bottom, BottomRight,
        SliceCount
    };

    struct Margins {
        int left;    // width of the left column
        int right;   // width of the right column
        int top;     // height of the top row
        int bottom;  // height of the bottom row
    };

    CVmSkinDIB();
    virtual ~CVmSkinDIB();
    CVmSkinDIB(const CVmSkinDIB&) = delete;
    CVmSkinDIB& operator=(const CVmSkinDIB&) = delete;

    // Cuts the source by the margins; false only for a null source. A slice that a
    // zero margin leaves out keeps what it held and is never drawn.
    bool Slice(CVmDIB* source, const Margins& margins, bool tileHorizontalEdges,
               bool tileVerticalEdges);
    // Nothing is drawn outside the destination (nor outside the clip, when given).
    void Draw(HDC dc, const RECT& destination, const RECT* clip = nullptr) const;

    const CVmDIB& GetSlice(SliceIndex index) const { return m_slices[index]; }
    const Margins& GetMargins() const { return m_margins; }
    bool TilesHorizontalEdges() const { return m_tileHorizontalEdges; }
    bool TilesVerticalEdges() const { return m_tileVerticalEdges; }

private:
    CVmDIB m_slices[SliceCount];
    Margins m_margins = {0, 0, 0, 0};
    bool m_tileHorizontalEdges = false;
    bool m_tileVerticalEdges = false;
};
