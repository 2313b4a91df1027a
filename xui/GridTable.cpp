/*
 * Turns a flat list of children into a grid of cells and sizes its lines. The calls go Build, then
 * Normalise, then Distribute to share out the space, then PlaceCells. One private routine per step
 * serves both directions: an Axis picks either the column fields or the row fields of GridCell
 * through member pointers. Line sizes are stored in the single-span cells of each line, not kept
 * separately, and each query scans every cell.
 */
#include "GridTable.h"

#include <algorithm>
#include <new>

bool GridTable::Build(const GridChild* children, int count, bool vertical, int limit) {
    // Cleared first, so a failed Build leaves an empty table.
    m_cells.reset();
    m_count = 0;
    if (!children || count <= 0) return false;
    m_cells.reset(new (std::nothrow) GridCell[count]);
    if (!m_cells) return false;
    m_count = count;
    // limit is the number of cells per line; 0 or less puts every child on one line.
    if (limit <= 0) limit = count;
    int line = 0;
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const GridChild& child = children[i];
        // A span below 1 would move later cells backwards over earlier ones.
        const int span = std::max(child.span, 1);
        // Compared with the room left, not summed: a huge span must not overflow.
        const int room = limit - position;
        const int storedSpan = span > room ? room : span;
        GridCell& cell = m_cells[i];
        if (vertical) {
            cell.column = line;
            cell.row = position;
            cell.rowSpan = storedSpan;
            cell.columnSpan = 1;
        } else {
            cell.row = line;
            cell.column = position;
            cell.columnSpan = storedSpan;
            cell.rowSpan = 1;
        }
        cell.columnFlex = child.hFlex;
        cell.rowFlex = child.vFlex;
        cell.width = child.width;
        cell.height = child.height;
        // A cell that reaches the end of the line closes it, even when its span was cut.
        if (span >= room) {
            ++line;
            position = 0;
        } else {
            position += span;
        }
    }
    return true;
}

// Member pointers into GridCell: index, span, flex weight and size along one direction.
struct GridTable::Axis {
    int GridCell::*index;
    int GridCell::*span;
    int GridCell::*flex;
    int GridCell::*size;
};

const GridTable::Axis GridTable::kColumns = {&GridCell::column, &GridCell::columnSpan, &GridCell::columnFlex,
                                              &GridCell::width};
const GridTable::Axis GridTable::kRows = {&GridCell::row, &GridCell::rowSpan, &GridCell::rowFlex, &GridCell::height};

int GridTable::LineCount(const Axis& axis) const {
    int last = 0;
    // Highest index plus one; an empty table still reports 1 line.
    for (int i = 0; i < m_count; ++i) last = std::max(last, m_cells[i].*axis.index);
    return last + 1;
}

int GridTable::LineFlex(const Axis& axis, int line) const {
    int flex = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_cells[i].*axis.index == line) flex = std::max(flex, m_cells[i].*axis.flex);
    }
    return flex;
}

int GridTable::LineSize(const Axis& axis, int line) const {
    int size = 0;
    for (int i = 0; i < m_count; ++i) {
        const GridCell& cell = m_cells[i];
        // Only single-span cells set a line's size; spanning cells are fitted afterwards by
        // SpreadAxis. A line holding only spanning cells has size 0.
        if (cell.*axis.index == line && cell.*axis.span == 1) size = std::max(size, cell.*axis.size);
    }
    return size;
}

void GridTable::SetLineSize(const Axis& axis, int line, int size) {
    for (int i = 0; i < m_count; ++i) {
        GridCell& cell = m_cells[i];
        // The size goes into every single-span cell of the line, which is where LineSize reads it
        // back.
        if (cell.*axis.index == line && cell.*axis.span == 1) cell.*axis.size = size;
    }
}

void GridTable::NormaliseAxis(const Axis& axis) {
    const int lines = LineCount(axis);
    int flexSize = 0;
    for (int line = 0; line < lines; ++line) {
        // Every flexible line takes the size of the largest flexible line, e.g. flexible lines of
        // 30 and 50 both become 50; fixed lines keep their own largest cell.
        if (LineFlex(axis, line)) flexSize = std::max(flexSize, LineSize(axis, line));
    }
    for (int line = 0; line < lines; ++line)
        SetLineSize(axis, line, LineFlex(axis, line) ? flexSize : LineSize(axis, line));
}

void GridTable::SpreadAxis(const Axis& axis, int spacing) {
    for (int i = 0; i < m_count; ++i) {
        GridCell& cell = m_cells[i];
        const int span = cell.*axis.span;
        if (span <= 1) continue;
        const int first = cell.*axis.index;
        int covered = spacing * (span - 1);
        for (int line = first; line < first + span; ++line) covered += LineSize(axis, line);
        if (covered < cell.*axis.size)
            SetLineSize(axis, first, LineSize(axis, first) + cell.*axis.size - covered);
        else
            cell.*axis.size = covered;
    }
}

void GridTable::DistributeAxis(const Axis& axis, int available, int spacing) {
    const int lines = LineCount(axis);
    // free is the space left after the gaps and the fixed lines. E.g. available 300, 3 lines,
    // spacing 10 and one fixed line of 80 give 200, which flexible lines weighted 1 and 3 share as
    // 50 and 150.
    int free = available - spacing * (lines - 1);
    // Weights come from descriptions: their sum may not fit an int.
    long long flexSum = 0;
    for (int line = 0; line < lines; ++line) {
        const int flex = LineFlex(axis, line);
        flexSum += flex;
        if (!flex) free -= LineSize(axis, line);
    }
    // With no space left or no flexible line, sizes stay as they were.
    if (free <= 0 || !flexSum) return;
    for (int line = 0; line < lines; ++line) {
        const int flex = LineFlex(axis, line);
        // The division truncates, so flexible lines may total a few pixels less than free.
        if (flex) SetLineSize(axis, line, static_cast<int>(static_cast<long long>(free) * flex / flexSum));
    }
}

int GridTable::ContentSize(const Axis& axis, int spacing) const {
    const int lines = LineCount(axis);
    int size = spacing * (lines - 1);
    for (int line = 0; line < lines; ++line) size += LineSize(axis, line);
    return size;
}

int GridTable::ColumnCount() const { return LineCount(kColumns); }
int GridTable::RowCount() const { return LineCount(kRows); }
int GridTable::ColumnFlex(int column) const { return LineFlex(kColumns, column); }
int GridTable::RowFlex(int row) const { return LineFlex(kRows, row); }
int GridTable::ColumnWidth(int column) const { return LineSize(kColumns, column); }
int GridTable::RowHeight(int row) const { return LineSize(kRows, row); }
void GridTable::SetColumnWidth(int column, int width) { SetLineSize(kColumns, column, width); }
void GridTable::SetRowHeight(int row, int height) { SetLineSize(kRows, row, height); }

void GridTable::Normalise(int spacingX, int spacingY) {
    NormaliseAxis(kColumns);
    NormaliseAxis(kRows);
    // Spans are fitted after both axes are normalised, so they measure the equalised lines.
    SpreadSpans(spacingX, spacingY);
}

// Widths and heights are independent, so columns and rows spread one after the other.
void GridTable::SpreadSpans(int spacingX, int spacingY) {
    SpreadAxis(kColumns, spacingX);
    SpreadAxis(kRows, spacingY);
}

void GridTable::Distribute(int availableWidth, int availableHeight, int spacingX, int spacingY) {
    DistributeAxis(kColumns, availableWidth, spacingX);
    DistributeAxis(kRows, availableHeight, spacingY);
    // Spans are fitted again because distribution changes only the flexible lines.
    SpreadSpans(spacingX, spacingY);
}

int GridTable::ContentWidth(int spacingX) const { return ContentSize(kColumns, spacingX); }
int GridTable::ContentHeight(int spacingY) const { return ContentSize(kRows, spacingY); }

// Walks the cells in Build's order, where line numbers only increase. When the line changes, it
// moves past the finished line's size plus spacing and restarts at the origin. Each RECT holds
// left, top, width and height, not right and bottom; cells must have room for every cell.
void GridTable::PlaceCells(int originX, int originY, int spacingX, int spacingY, bool vertical, RECT* cells) const {
    int x = originX;
    int y = originY;
    int currentLine = 0;
    for (int i = 0; i < m_count; ++i) {
        const GridCell& cell = m_cells[i];
        if (vertical) {
            if (cell.column != currentLine) {
                y = originY;
                x += ColumnWidth(currentLine) + spacingX;
                currentLine = cell.column;
            }
        } else if (cell.row != currentLine) {
            x = originX;
            y += RowHeight(currentLine) + spacingY;
            currentLine = cell.row;
        }
        cells[i] = {x, y, cell.width, cell.height};
        if (vertical)
            y += cell.height + spacingY;
        else
            x += cell.width + spacingX;
    }
}
