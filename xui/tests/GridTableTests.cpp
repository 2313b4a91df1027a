// Grid layout arithmetic: building the table, normalising, distributing, spans, placing.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "GridTable.h"

namespace {

GridChild Child(int width, int height, int hFlex = 0, int vFlex = 0, int span = 1) {
    return {span, hFlex, vFlex, width, height};
}

struct Layout {
    GridTable table;
    std::vector<RECT> cells;
};

// Builds, normalises, distributes and places, as an element's Arrange does.
void Lay(const std::vector<GridChild>& children, bool vertical, int limit, int width, int height, int spacingX,
         int spacingY, Layout* layout) {
    // A fatal failure here returns only from Lay, so the calling test goes on with an empty cell
    // list and its later checks fail too.
    ASSERT_TRUE(layout->table.Build(children.data(), static_cast<int>(children.size()), vertical, limit));
    // Normalise comes before Distribute, so the sizes Distribute shares out already include
    // spanning cells and spacing.
    layout->table.Normalise(spacingX, spacingY);
    layout->table.Distribute(width, height, spacingX, spacingY);
    layout->cells.resize(children.size());
    // Placing starts at 0,0, and each RECT keeps width and height in right and bottom rather than
    // far edges, as the placing test reads them.
    layout->table.PlaceCells(0, 0, spacingX, spacingY, vertical, layout->cells.data());
}

TEST(GridTable, BuildingFillsCellsAlongTheDirection) {
    const std::vector<GridChild> five(5, Child(10, 10));
    struct Case {
        const char* name;
        std::vector<GridChild> children;
        bool vertical;
        int limit;
        std::vector<std::vector<int>> expected;  // row, column, column span, row span per cell
    };
    // Horizontal tables fill across and limit counts columns; vertical ones fill down and limit
    // counts rows. A span is cut to what is left of its line, and the next child then starts a new
    // line; with no limit, an INT_MAX span is stored as 2 and ends row 0.
    const Case cases[] = {
        {"one row", {Child(1, 1), Child(1, 1), Child(1, 1)}, false, 0, {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}}},
        {"one column", {Child(1, 1), Child(1, 1)}, true, 0, {{0, 0, 1, 1}, {1, 0, 1, 1}}},
        {"two columns, five children",
         five,
         false,
         2,
         {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 1}}},
        {"two rows vertical", {Child(1, 1), Child(1, 1), Child(1, 1)}, true, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}}},
        {"span 3 in two columns is cut to 2, next child on a new row",
         {Child(1, 1, 0, 0, 3), Child(1, 1)},
         false,
         2,
         {{0, 0, 2, 1}, {1, 0, 1, 1}}},
        {"span past the end of a row", {Child(1, 1), Child(1, 1, 0, 0, 2), Child(1, 1)}, false, 2,
         {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}}},
        {"vertical span fills a line of two", {Child(1, 1, 0, 0, 2), Child(1, 1)}, true, 0, {{0, 0, 1, 2}, {0, 1, 1, 1}}},
        {"span 0 and negative spans count as 1", {Child(1, 1, 0, 0, 0), Child(1, 1, 0, 0, -4), Child(1, 1)}, false, 0,
         {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}}},
        {"negative limit is no limit", {Child(1, 1), Child(1, 1)}, false, -3, {{0, 0, 1, 1}, {0, 1, 1, 1}}},
        {"a huge span from a description ends the line", {Child(1, 1), Child(1, 1, 0, 0, INT_MAX), Child(1, 1)}, false,
         0, {{0, 0, 1, 1}, {0, 1, 2, 1}, {1, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridTable table;
        ASSERT_TRUE(table.Build(c.children.data(), static_cast<int>(c.children.size()), c.vertical, c.limit));
        ASSERT_EQ(static_cast<int>(c.expected.size()), table.CellCount());
        for (int i = 0; i < table.CellCount(); ++i) {
            const GridCell& cell = table.Cell(i);
            EXPECT_EQ(c.expected[i], (std::vector<int>{cell.row, cell.column, cell.columnSpan, cell.rowSpan}))
                << "cell " << i;
        }
    }
    // Building from no children reports failure, yet the table still answers with one column.
    GridTable empty;
    EXPECT_FALSE(empty.Build(nullptr, 0, false, 0));
    EXPECT_EQ(1, empty.ColumnCount());
}

TEST(GridTable, FlexibleColumnsShareTheFreeWidth) {
    struct Case {
        const char* name;
        std::vector<GridChild> children;
        int width;
        int spacing;
        std::vector<int> widths;
    };
    // In the first case 360 - 60 leaves 300 for weights 1 and 2, giving 100 and 200. With spacing
    // 4, 128 - 2 * 4 - 20 leaves 100, split into 50 and 50. Three weights of INT_MAX still split
    // 90 evenly without overflowing.
    const Case cases[] = {
        {"1:2 beside a fixed 60", {Child(10, 5, 1), Child(10, 5, 2), Child(60, 5)}, 360, 0, {100, 200, 60}},
        {"301 pixels for two equal columns: one stays unused", {Child(0, 5, 1), Child(0, 5, 1)}, 301, 0, {150, 150}},
        {"spacing is taken first", {Child(0, 5, 1), Child(0, 5, 1), Child(20, 5)}, 128, 4, {50, 50, 20}},
        {"no free space: flexible columns as wide as the widest of them",
         {Child(30, 5, 1), Child(80, 5, 3), Child(100, 5)},
         100,
         0,
         {80, 80, 100}},
        {"negative free space", {Child(30, 5, 1), Child(10, 5, 1), Child(100, 5)}, 50, 0, {30, 30, 100}},
        {"no flexible column keeps measured widths", {Child(30, 5), Child(10, 5)}, 500, 0, {30, 10}},
        {"huge weights from a description", {Child(0, 5, INT_MAX), Child(0, 5, INT_MAX), Child(0, 5, INT_MAX)}, 90, 0,
         {30, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        Lay(c.children, false, 0, c.width, 5, c.spacing, 0, &layout);
        std::vector<int> widths;
        // Only cell widths from the table are compared here; the placed RECTs are not checked.
        for (int i = 0; i < layout.table.CellCount(); ++i) widths.push_back(layout.table.Cell(i).width);
        EXPECT_EQ(c.widths, widths);
    }
}

TEST(GridTable, FlexibleRowsShareTheFreeHeight) {
    Layout layout;
    // Vertical with no limit, so the three children stack in one column of height 110 with spacing
    // 2.
    Lay({Child(10, 20), Child(10, 5, 0, 1), Child(10, 5, 0, 3)}, true, 0, 10, 110, 0, 2, &layout);
    EXPECT_EQ(20, layout.table.Cell(0).height);
    EXPECT_EQ(21, layout.table.Cell(1).height);  // (110 - 4 - 20) * 1 / 4
    // 86 * 3 / 4 is 64.5 and truncates to 64, so with the 21 above, one pixel of the 86 stays
    // unused.
    EXPECT_EQ(64, layout.table.Cell(2).height);
    EXPECT_EQ(0, layout.cells[0].top);
    // Each top adds the heights and spacing above it: 20 + 2 = 22, then 22 + 21 + 2 = 45.
    EXPECT_EQ(22, layout.cells[1].top);
    EXPECT_EQ(45, layout.cells[2].top);
}

TEST(GridTable, SpanningCells) {
    // A spanning child wider than its columns widens only the first column it covers.
    {
        Layout layout;
        // Width and height 0 leave nothing to distribute, so only Normalise shapes the columns.
        // The span-2 child is alone on row 0, and the 20 and 30 wide children share row 1.
        Lay({Child(100, 5, 0, 0, 2), Child(20, 5), Child(30, 5)}, false, 2, 0, 0, 4, 0, &layout);
        EXPECT_EQ(66, layout.table.ColumnWidth(0));  // 20 + (100 - (20 + 4 + 30))
        EXPECT_EQ(30, layout.table.ColumnWidth(1));
        // The spanning cell covers 66 + 4 + 30 = 100, spacing included.
        EXPECT_EQ(100, layout.table.Cell(0).width);
        // Content width is the columns plus the single gap between them: 66 + 4 + 30.
        EXPECT_EQ(100, layout.table.ContentWidth(4));
    }
    // A narrower spanning child takes the width of the columns it covers.
    {
        Layout layout;
        Lay({Child(10, 5, 0, 0, 2), Child(20, 5), Child(30, 5)}, false, 2, 0, 0, 4, 0, &layout);
        // 20 + 4 + 30 = 54; the child's own 10 is widened, and column 0 keeps 20 because nothing
        // needed more.
        EXPECT_EQ(54, layout.table.Cell(0).width);
        EXPECT_EQ(20, layout.table.ColumnWidth(0));
    }
}

TEST(GridTable, PlacingWrapsAtLineChanges) {
    Layout layout;
    // Two columns, three children, spacing 5 by 3: the third starts row 1 at x 0.
    Lay({Child(40, 10), Child(60, 20), Child(50, 15)}, false, 2, 0, 0, 5, 3, &layout);
    // Each cell takes its column's width and its row's height, not its own measure. Column 0 is
    // 50, the wider of 40 and 50, and row 0 is 20, so the first child is 50 by 20 and the second
    // starts at 50 + 5.
    const RECT expected[] = {{0, 0, 50, 20}, {55, 0, 60, 20}, {0, 23, 50, 15}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].left, layout.cells[i].left);
        EXPECT_EQ(expected[i].top, layout.cells[i].top);
        EXPECT_EQ(expected[i].right, layout.cells[i].right);    // width
        EXPECT_EQ(expected[i].bottom, layout.cells[i].bottom);  // height
    }
    // 50 + 5 + 60 across, and 20 + 3 + 15 down.
    EXPECT_EQ(115, layout.table.ContentWidth(5));
    EXPECT_EQ(38, layout.table.ContentHeight(3));

    Layout vertical;
    // With limit 2 in vertical mode, the first two children fill column 0 and the third begins
    // column 1 at row 0.
    Lay({Child(40, 10), Child(60, 20), Child(50, 15)}, true, 2, 0, 0, 5, 3, &vertical);
    EXPECT_EQ(0, vertical.cells[1].left);
    EXPECT_EQ(18, vertical.cells[1].top);  // row 0 is 15 high (the third child), then spacing
    EXPECT_EQ(65, vertical.cells[2].left);  // column 0 is 60 wide, then spacing
    EXPECT_EQ(0, vertical.cells[2].top);
}

}  // namespace
