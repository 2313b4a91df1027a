#include "GridTable.h"

#include <algorithm>
#include <new>

bool GridTable::Build(const GridChild* children, int count, bool vertical, int limit) {
    m_cells.reset();
    m_count = 0;
    if (!children || count <= 0) return false;
    m_cells.reset(new (std::nothrow) GridCell[count]);
    if (!m_cells) return false;
    m_count = count;
    if (limit <= 0) limit = count;
    int line = 0;
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const GridChild& child = children[i];
        // A span below 1 would move later cells backwards over earlier ones.
        const int span = std::max(child.span, 1);
        const int storedSpan = position + span > limit ? limit - position : span;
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
        position += span;
        if (position >= limit) {
            ++line;
            position = 0;
        }
    }
    return true;
}

int GridTable::ColumnCount() const {
    int last = 0;
    for (int i = 0; i < m_count; ++i) last = std::max(last, m_cells[i].column);
    return last + 1;
}

int GridTable::RowCount() const {
    int last = 0;
    for (int i = 0; i < m_count; ++i) last = std::max(last, m_cells[i].row);
    return last + 1;
}

int GridTable::ColumnFlex(int column) const {
    int flex = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_cells[i].column == column) flex = std::max(flex, m_cells[i].columnFlex);
    }
    return flex;
}

int GridTable::RowFlex(int row) const {
    int flex = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_cells[i].row == row) flex = std::max(flex, m_cells[i].rowFlex);
    }
    return flex;
}

int GridTable::ColumnWidth(int column) const {
    int width = 0;
    for (int i = 0; i < m_count; ++i) {
        const GridCell& cell = m_cells[i];
        if (cell.column == column && cell.columnSpan == 1) width = std::max(width, cell.width);
    }
    return width;
}

int GridTable::RowHeight(int row) const {
    int height = 0;
    for (int i = 0; i < m_count; ++i) {
        const GridCell& cell = m_cells[i];
        if (cell.row == row && cell.rowSpan == 1) height = std::max(height, cell.height);
    }
    return height;
}

void GridTable::SetColumnWidth(int column, int width) {
    for (int i = 0; i < m_count; ++i) {
        GridCell& cell = m_cells[i];
        if (cell.column == column && cell.columnSpan == 1) cell.width = width;
    }
}

void GridTable::SetRowHeight(int row, int height) {
    for (int i = 0; i < m_count; ++i) {
        GridCell& cell = m_cells[i];
        if (cell.row == row && cell.rowSpan == 1) cell.height = height;
    }
}

void GridTable::Normalise(int spacingX, int spacingY) {
    const int columns = ColumnCount();
    const int rows = RowCount();
    int flexWidth = 0;
    for (int c = 0; c < columns; ++c) {
        if (ColumnFlex(c)) flexWidth = std::max(flexWidth, ColumnWidth(c));
    }
    int flexHeight = 0;
    for (int r = 0; r < rows; ++r) {
        if (RowFlex(r)) flexHeight = std::max(flexHeight, RowHeight(r));
    }
    for (int c = 0; c < columns; ++c) SetColumnWidth(c, ColumnFlex(c) ? flexWidth : ColumnWidth(c));
    for (int r = 0; r < rows; ++r) SetRowHeight(r, RowFlex(r) ? flexHeight : RowHeight(r));
    SpreadSpans(spacingX, spacingY);
}

void GridTable::SpreadSpans(int spacingX, int spacingY) {
    for (int i = 0; i < m_count; ++i) {
        GridCell& cell = m_cells[i];
        if (cell.columnSpan > 1) {
            int covered = spacingX * (cell.columnSpan - 1);
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) covered += ColumnWidth(c);
            if (covered < cell.width)
                SetColumnWidth(cell.column, ColumnWidth(cell.column) + cell.width - covered);
            else
                cell.width = covered;
        }
        if (cell.rowSpan > 1) {
            int covered = spacingY * (cell.rowSpan - 1);
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r) covered += RowHeight(r);
            if (covered < cell.height)
                SetRowHeight(cell.row, RowHeight(cell.row) + cell.height - covered);
            else
                cell.height = covered;
        }
    }
}

void GridTable::Distribute(int availableWidth, int availableHeight, int spacingX, int spacingY) {
    const int columns = ColumnCount();
    int width = availableWidth - spacingX * (columns - 1);
    int columnFlexSum = 0;
    for (int c = 0; c < columns; ++c) {
        const int flex = ColumnFlex(c);
        columnFlexSum += flex;
        if (!flex) width -= ColumnWidth(c);
    }
    if (width > 0 && columnFlexSum) {
        for (int c = 0; c < columns; ++c) {
            const int flex = ColumnFlex(c);
            if (flex) SetColumnWidth(c, static_cast<int>(static_cast<long long>(width) * flex / columnFlexSum));
        }
    }
    const int rows = RowCount();
    int height = availableHeight - spacingY * (rows - 1);
    int rowFlexSum = 0;
    for (int r = 0; r < rows; ++r) {
        const int flex = RowFlex(r);
        rowFlexSum += flex;
        if (!flex) height -= RowHeight(r);
    }
    if (height > 0 && rowFlexSum) {
        for (int r = 0; r < rows; ++r) {
            const int flex = RowFlex(r);
            if (flex) SetRowHeight(r, static_cast<int>(static_cast<long long>(height) * flex / rowFlexSum));
        }
    }
    SpreadSpans(spacingX, spacingY);
}

int GridTable::ContentWidth(int spacingX) const {
    const int columns = ColumnCount();
    int width = spacingX * (columns - 1);
    for (int c = 0; c < columns; ++c) width += ColumnWidth(c);
    return width;
}

int GridTable::ContentHeight(int spacingY) const {
    const int rows = RowCount();
    int height = spacingY * (rows - 1);
    for (int r = 0; r < rows; ++r) height += RowHeight(r);
    return height;
}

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
