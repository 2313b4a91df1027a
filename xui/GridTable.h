// The table through which an element lays out its children: one cell per child,
// filled along the element's direction, wrapped, spanned and given the free space
// by flex weights. Pure arithmetic over the children's measured sizes.
#pragma once

#include <windows.h>
#include <memory>

// What the table needs to know of one child.
struct GridChild {
    int span;
    int hFlex;
    int vFlex;
    int width;   // measured
    int height;  // measured
};

struct GridCell {
    int width;
    int height;
    int row;
    int column;
    int columnFlex;
    int rowFlex;
    int columnSpan;
    int rowSpan;
};

class GridTable {
public:
    // Fills one cell per child in order. `limit` is "columns" (horizontal) or "rows"
    // (vertical), 0 meaning all children in one line. False when count <= 0 or
    // memory runs out.
    bool Build(const GridChild* children, int count, bool vertical, int limit);

    // Flexible columns (rows) start as wide (high) as the widest flexible one.
    void Normalise(int spacingX, int spacingY);
    // Shares the available size, less spacing and fixed lines, by flex weight.
    void Distribute(int availableWidth, int availableHeight, int spacingX, int spacingY);
    // A spanning cell wider than its columns widens the first column it covers;
    // otherwise it takes the width of the columns it covers.
    void SpreadSpans(int spacingX, int spacingY);

    int ContentWidth(int spacingX) const;
    int ContentHeight(int spacingY) const;

    // The rectangle of each cell (x, y, width, height in RECT's left, top, right, bottom),
    // starting at (originX, originY) and moving along the direction of the element.
    void PlaceCells(int originX, int originY, int spacingX, int spacingY, bool vertical, RECT* cells) const;

    int CellCount() const { return m_count; }
    const GridCell& Cell(int index) const { return m_cells[index]; }

    int ColumnCount() const;
    int RowCount() const;
    int ColumnFlex(int column) const;
    int RowFlex(int row) const;
    int ColumnWidth(int column) const;
    int RowHeight(int row) const;
    void SetColumnWidth(int column, int width);
    void SetRowHeight(int row, int height);

private:
    // Columns and rows follow the same rules; an axis names the fields of one of them.
    struct Axis;
    static const Axis kColumns;
    static const Axis kRows;
    int LineCount(const Axis& axis) const;
    int LineFlex(const Axis& axis, int line) const;
    int LineSize(const Axis& axis, int line) const;
    void SetLineSize(const Axis& axis, int line, int size);
    void NormaliseAxis(const Axis& axis);
    void SpreadAxis(const Axis& axis, int spacing);
    void DistributeAxis(const Axis& axis, int available, int spacing);
    int ContentSize(const Axis& axis, int spacing) const;

    std::unique_ptr<GridCell[]> m_cells;
    int m_count = 0;
};
