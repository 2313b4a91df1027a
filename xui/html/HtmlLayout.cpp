// Placing the renderer's items in a rectangle (lines, alignment, floats, tables)
// and painting them. Sizes that grow or spread a pixel at a time are computed in
// one step, so a hostile document cannot make a loop run for long.
#include <algorithm>
#include <climits>

#include "HtmlRenderer.h"

namespace {

// A bottom edge for layouts whose height has no limit; a quarter of INT_MAX leaves room to add a
// few such values without leaving the range of int.
const int kUnbounded = INT_MAX / 4;
// The unwrapped width a cell's content is measured in.
const int kWideMeasure = 2000;
// Floats side by side; one more starts below them.
const size_t kMaxFloats = 16;

// Checks the low bound first, so when low is above high the result is low for small values and
// high for all others.
int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Adds `amount` to the listed entries of `values` as if one unit at a time went round
// them in order: each gets amount / n, the first amount % n one more.
void SpreadEvenly(std::vector<int>& values, const std::vector<int>& indexes, long long amount) {
    // Nothing is added when there are no indexes or the amount is zero or negative, so a shortfall
    // that has gone negative never shrinks a value. Example: 7 spread over three indexes gives
    // each = 2 and rest = 1, so the entries grow by 3, 2 and 2.
    if (indexes.empty() || amount <= 0) return;
    const long long n = static_cast<long long>(indexes.size());
    const long long each = amount / n;
    const long long rest = amount % n;
    for (long long i = 0; i < n; ++i) {
        long long grown = values[indexes[i]] + each + (i < rest ? 1 : 0);
        // The sum is formed in long long and capped at kMaxSize before it is narrowed back to int.
        values[indexes[i]] = static_cast<int>(std::min<long long>(grown, HtmlRenderer::kMaxSize));
    }
}

// The right-most and lowest edge of a list of items (spaces left out).
void Extent(const HtmlItems& items, int* right, int* bottom) {
    // Only ever raises *right and *bottom, so callers seed them: with 0 for a cell's own content,
    // or with the rectangle's left and top edges.
    for (const auto& item : items) {
        // Spaces are skipped so that a trailing space past the last word does not widen the
        // measured extent.
        if (item->IsSpace()) continue;
        *right = std::max(*right, item->x + item->width);
        *bottom = std::max(*bottom, item->y + item->height);
    }
}

// A float beside the text: side 0 narrows the left edge and any other side narrows the right edge
// by width, until the line position reaches bottom.
struct Float {
    int side;
    int width;
    int bottom;
};

// Lays out a flat list of items in one pass. It keeps a pen (m_x, m_y) and the current left and
// right edges, which floats narrow. Finished lines are aligned in place, and tables are placed as
// whole blocks.
class LayoutRun {
public:
    // A measuring run finds the widths content needs: lines and tables stay at the
    // left, since shifting them inside a 2000-pixel rectangle would count as width.
    LayoutRun(HtmlRenderer& renderer, const RECT& rect, HtmlItems& items, bool measuring = false)
        : m_renderer(renderer), m_items(items), m_left(rect.left), m_right(rect.right), m_baseLeft(rect.left),
          m_baseRight(rect.right), m_x(rect.left), m_y(rect.top), m_measuring(measuring) {}

    // Walks the items once, placing each at the pen and ending lines at breaks, at wrapping
    // points, at tables and at the end of the list.
    void Run();

private:
    // Aligns the half-open range [first, last) as one line, moves the pen down by its height and
    // drops floats it has passed; byBreak is true when the line did not end by wrapping.
    void EndLine(size_t first, size_t last, bool byBreak);
    // Removes floats whose bottom the pen has reached, and rebuilds the edges from those that
    // remain.
    void ExpireFloats();
    // Moves below every float and restores the full width.
    void EndAllFloats();
    // Places the table whose frame item is at open and returns the index of the first item after
    // the table.
    size_t PlaceTable(size_t open);
    // Fills cache[1] with the cell's narrowest width and cache[2] with its unwrapped width.
    void MeasureCell(HtmlItem& box);

    HtmlRenderer& m_renderer;
    HtmlItems& m_items;
    // m_left and m_right are the current edges, narrowed by floats; m_baseLeft and m_baseRight
    // keep the rectangle's edges so the current edges can be rebuilt.
    int m_left, m_right, m_baseLeft, m_baseRight;
    int m_x, m_y;
    std::vector<Float> m_floats;
    // A horizontal rule that waits for the next line to end, so it can be centred on that line's
    // height.
    HtmlItem* m_pendingRule = nullptr;
    bool m_measuring;
};

void LayoutRun::Run() {
    size_t lineStart = 0;
    size_t i = 0;
    while (i < m_items.size()) {
        HtmlItem& item = *m_items[i];
        // A break that carries a table number opens a table. The line before it ends first, then
        // PlaceTable takes every item of that table, and the next line starts after them.
        if (item.kind == HtmlItem::kBreak && item.table) {
            EndLine(lineStart, i, true);
            i = PlaceTable(i);
            lineStart = i;
            continue;
        }
        if (item.kind == HtmlItem::kBreak) {
            // A rule spans the whole free width between the current edges, floats included.
            if (item.IsRule()) item.width = std::max(0, m_right - m_left);
            item.x = m_x;
            item.y = m_y;
            // The break itself is passed as the last item of the line, so EndLine can place it
            // below the line.
            EndLine(lineStart, i + 1, true);
            // A rule is moved to the left edge after EndLine and kept pending. Its height only
            // counts toward the following line.
            if (item.IsRule()) {
                item.x = m_left;
                m_pendingRule = &item;
            }
            // A clearing break drops the pen below all floats before the next line starts.
            if (item.clear && !m_floats.empty()) EndAllFloats();
            lineStart = ++i;
            continue;
        }
        // Only a word that is not preformatted can wrap. Spaces may hang past the right edge, and
        // a word wider than the whole line is still placed alone on a line of its own.
        if (item.kind == HtmlItem::kText && !item.IsSpace() && !item.pre && m_x + item.width > m_right) {
            // When a word is too wide for the space between floats, the floats are ended so that
            // the word gets the full width below them.
            if (!m_floats.empty() && item.width > m_right - m_left) {
                EndLine(lineStart, i, false);
                EndAllFloats();
            } else {
                EndLine(lineStart, i, false);
            }
            lineStart = i;
        }
        item.x = m_x;
        item.y = m_y;
        m_x += item.width;
        ++i;
    }
    // The last line counts as ended by a break, so it is never justified.
    EndLine(lineStart, m_items.size(), true);
}

void LayoutRun::EndLine(size_t first, size_t last, bool byBreak) {
    // An empty range only resets the pen: y does not move and floats are not checked.
    if (first >= last) {
        m_x = m_left;
        return;
    }
    // Only text items set the line height; boxes and breaks do not count.
    int lineHeight = 0;
    for (size_t i = first; i < last; ++i) {
        const HtmlItem& item = *m_items[i];
        if (item.kind == HtmlItem::kText) lineHeight = std::max(lineHeight, item.height);
    }
    if (m_pendingRule) {
        // A rule stands in the middle of the line after it.
        m_pendingRule->y = m_y + std::max(0, (lineHeight - m_pendingRule->height) / 2);
        if (lineHeight < m_pendingRule->height) lineHeight = m_pendingRule->height;
        m_pendingRule = nullptr;
    }
    size_t lastContent = last;
    while (lastContent > first && m_items[lastContent - 1]->kind == HtmlItem::kBreak) --lastContent;
    int lineWidth = 0;
    for (size_t i = first; i < lastContent; ++i) {
        const HtmlItem& item = *m_items[i];
        // Only items with a non-zero alignment count toward the width that is shifted.
        if (item.align != 0) lineWidth += item.width;
    }
    // A trailing space is taken off the width, so right and centred lines line up on their last
    // word.
    if (lastContent > first && m_items[lastContent - 1]->IsSpace() && m_items[lastContent - 1]->align != 0)
        lineWidth -= m_items[lastContent - 1]->width;

    const int width = m_right - m_left;
    // Alignment is taken from the line's first item. Measuring forces 0, so no shift is added to a
    // measured width.
    const int align = m_measuring ? 0 : m_items[first]->align;
    int shift = 0;
    // Code 2 centres the line and code 1 puts it at the right. Example: a 300-pixel width with 200
    // pixels of content shifts by 50 for centre and 100 for right. An overfull line is never
    // shifted left.
    if (align == 2) shift = std::max(0, (width - lineWidth) / 2);
    if (align == 1) shift = std::max(0, width - lineWidth);
    const int items = static_cast<int>(lastContent - first);
    // Code 3 justifies, but only for a line that was ended by wrapping, has more than two items
    // and still has free space.
    if (align == 3 && !byBreak && items > 2 && lineWidth < width) {
        // Justify: the free pixels go round the words from the line's third item on,
        // each moving the word and everything after it.
        std::vector<size_t> words;
        for (size_t i = first + 2; i < lastContent; ++i)
            if (m_items[i]->kind == HtmlItem::kText && !m_items[i]->IsSpace()) words.push_back(i);
        if (!words.empty()) {
            // The shift builds up: each word adds its share to moved, and every later item, spaces
            // included, takes the running total. Example: 5 free pixels over 2 words move the
            // first word by 3 and the second, with all after it, by 5.
            const long long free = width - lineWidth;
            const long long n = static_cast<long long>(words.size());
            long long moved = 0;
            size_t next = 0;
            for (size_t i = first + 2; i < lastContent; ++i) {
                if (next < words.size() && words[next] == i) {
                    moved += free / n + (static_cast<long long>(next) < free % n ? 1 : 0);
                    ++next;
                }
                m_items[i]->x += static_cast<int>(moved);
            }
        }
    }
    for (size_t i = first; i < last; ++i) {
        HtmlItem& item = *m_items[i];
        if (item.kind == HtmlItem::kBreak) continue;
        if (shift && item.width < m_right) item.x += shift;
        item.y += lineHeight - item.height;
    }
    // The break that ends the line stands at its left, below it.
    if (byBreak && last > first && m_items[last - 1]->kind == HtmlItem::kBreak && !m_items[last - 1]->IsRule()) {
        // Rules are left out here, because the rule branch in Run has already placed them.
        m_items[last - 1]->x = m_left;
        m_items[last - 1]->y = m_y + lineHeight;
    }
    m_y += lineHeight;
    m_x = m_left;
    // Float ends are checked only after y has moved past the finished line.
    ExpireFloats();
}

void LayoutRun::ExpireFloats() {
    // The edges and the pen are rebuilt only when a float was removed, so the pen keeps its place
    // mid-line otherwise.
    bool changed = false;
    for (size_t i = 0; i < m_floats.size();) {
        if (m_y >= m_floats[i].bottom) {
            m_floats.erase(m_floats.begin() + i);
            changed = true;
        } else {
            ++i;
        }
    }
    if (!changed) return;
    m_left = m_baseLeft;
    m_right = m_baseRight;
    // Each remaining float narrows its own side again. Example: base edges 0 and 600 with left
    // floats 100 and 50 wide give a left edge of 150.
    for (const Float& f : m_floats) (f.side == 0 ? m_left : m_right) += f.side == 0 ? f.width : -f.width;
    m_x = m_left;
}

void LayoutRun::EndAllFloats() {
    // y becomes the lowest float bottom, or stays where it is if it is already lower.
    for (const Float& f : m_floats) m_y = std::max(m_y, f.bottom);
    m_floats.clear();
    m_left = m_baseLeft;
    m_right = m_baseRight;
    m_x = m_left;
}

void LayoutRun::MeasureCell(HtmlItem& box) {
    // Results stay cached until ResetLayout sets the entries back to -1.
    if (box.cache[1] >= 0 && box.cache[2] >= 0) return;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 lays out at zero width, so each word that can wrap stands alone and the right
        // extent is the widest word. Pass 1 uses kWideMeasure to get the unwrapped width.
        const RECT rect = {0, 0, pass == 0 ? 0 : kWideMeasure, kUnbounded};
        // A measuring run keeps every line at the left, so the extent is the content's own width.
        LayoutRun run(m_renderer, rect, box.children, true);
        run.Run();
        int right = 0, bottom = 0;
        Extent(box.children, &right, &bottom);
        box.cache[1 + pass] = Clamp(right, 0, HtmlRenderer::kMaxSize);
    }
    // The unwrapped width is kept at least the narrowest width.
    if (box.cache[2] < box.cache[1]) box.cache[2] = box.cache[1];
}

size_t LayoutRun::PlaceTable(size_t open) {
    // The frame is the table's opening break. Every item right after it that has the same table
    // number belongs to the table, and its boxes are the cells, in row order.
    HtmlItem& frame = *m_items[open];
    const int serial = frame.table;
    size_t end = open + 1;
    std::vector<HtmlItem*> boxes;
    for (; end < m_items.size() && m_items[end]->table == serial; ++end) {
        if (m_items[end]->kind == HtmlItem::kBox) boxes.push_back(m_items[end].get());
    }
    const int border = Clamp(frame.border, 0, HtmlRenderer::kMaxBorder);
    const int padding = Clamp(frame.padding, 0, HtmlRenderer::kMaxBorder + 1);
    const int spacing = Clamp(frame.spacing, 0, HtmlRenderer::kMaxBorder);
    // The space each cell adds beyond its column width: padding on both sides plus one spacing.
    const int cellExtra = 2 * padding + spacing;

    // Columns: spans from rows above push a row's cells to the right.
    std::vector<int> occupied;
    int columns = 0, rows = 0;
    for (size_t i = 0; i < boxes.size();) {
        const int row = boxes[i]->row;
        int cursor = 0;
        size_t j = i;
        for (; j < boxes.size() && boxes[j]->row == row; ++j) {
            HtmlItem& box = *boxes[j];
            while (cursor < static_cast<int>(occupied.size()) && occupied[cursor] > 0) ++cursor;
            // A cell's own column can push it to the right but never to the left of the cursor; it
            // is capped at the last allowed column.
            cursor = std::max(cursor, std::min(box.column, HtmlRenderer::kMaxColumns - 1));
            if (cursor >= HtmlRenderer::kMaxColumns) cursor = HtmlRenderer::kMaxColumns - 1;
            box.column = cursor;
            // The span is clipped so that the cell ends within kMaxColumns.
            box.colSpan = Clamp(box.colSpan, 1, HtmlRenderer::kMaxColumns - cursor);
            box.rowSpan = Clamp(box.rowSpan, 1, HtmlRenderer::kMaxSpan);
            if (static_cast<int>(occupied.size()) < cursor + box.colSpan) occupied.resize(cursor + box.colSpan, 0);
            // Example: a row span of 3 marks its columns for this row and the two below, because
            // each finished row counts the marks down by one.
            for (int c = cursor; c < cursor + box.colSpan; ++c) occupied[c] = std::max(occupied[c], box.rowSpan);
            cursor += box.colSpan;
            columns = std::max(columns, cursor);
        }
        for (int& count : occupied)
            if (count > 0) --count;
        // The row count comes from the highest row number, so numbers that are skipped still count
        // as empty rows.
        rows = std::max(rows, row + 1);
        i = j;
    }

    // Single-column cells give each column its narrowest and unwrapped widths. given marks the
    // columns that have a width set, and wantedWidth holds the largest width asked for.
    std::vector<int> minWidth(columns, 0), maxWidth(columns, 0), given(columns, 0), wantedWidth(columns, 0);
    for (HtmlItem* box : boxes) {
        MeasureCell(*box);
        if (box->colSpan != 1) continue;
        int& low = minWidth[box->column];
        int& high = maxWidth[box->column];
        low = std::max(low, box->cache[1]);
        high = std::max(high, box->cache[2]);
        if (box->widthWanted > 0) {
            // The given width is where the column starts; it may shrink to its content.
            const int wanted = Clamp(box->widthWanted, 0, HtmlRenderer::kMaxSize);
            wantedWidth[box->column] = std::max(wantedWidth[box->column], wanted);
            high = std::max(high, wanted);
            given[box->column] = 1;
        }
    }
    // A spanning cell that needs more than its columns give adds the shortfall to those of its
    // columns that have no width set. If all of them have one, nothing grows.
    for (HtmlItem* box : boxes) {
        if (box->colSpan == 1) continue;
        std::vector<int> free;
        for (int c = box->column; c < box->column + box->colSpan; ++c)
            if (!given[c]) free.push_back(c);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int>& widths = pass == 0 ? minWidth : maxWidth;
            // The padding and spacing between the spanned columns also belong to the cell.
            // Example: three columns with cellExtra 6 start the sum at 12.
            long long sum = static_cast<long long>(box->colSpan - 1) * cellExtra;
            for (int c = box->column; c < box->column + box->colSpan; ++c) sum += widths[c];
            // The narrowest pass also honours the cell's own width, so a wide spanning cell widens
            // its columns' minimum.
            long long need = pass == 0 ? std::max(box->cache[1], box->widthWanted) : box->cache[2];
            SpreadEvenly(widths, free, need - sum);
        }
    }
    for (int c = 0; c < columns; ++c) maxWidth[c] = std::max(maxWidth[c], minWidth[c]);

    // Fitting the columns to the target width.
    const long long fixedPart = static_cast<long long>(columns) * cellExtra + spacing + 2LL * border;
    const int tableWidth = Clamp(frame.tableWidth, -100, HtmlRenderer::kMaxSize);
    // A positive width is in pixels. A negative one is a percentage of m_right, at most 100 after
    // the clamp; example: -50 with m_right at 800 gives 400. Zero means m_right.
    long long target = tableWidth > 0 ? tableWidth
                                      : (tableWidth < 0 ? static_cast<long long>(-tableWidth) * m_right / 100 : m_right);
    target = Clamp(static_cast<int>(std::min<long long>(target, HtmlRenderer::kMaxSize)), 0, HtmlRenderer::kMaxSize);
    std::vector<int> width(columns);
    // Columns start at their narrowest width, or the width asked for if that is larger.
    for (int c = 0; c < columns; ++c) width[c] = std::max(minWidth[c], wantedWidth[c]);
    long long total = fixedPart;
    for (int w : width) total += w;
    // Each turn of the loop grows or shrinks a whole group of columns to the next width level at
    // once, so the number of turns depends on the columns, not on the pixels.
    for (;;) {
        if (total < target) {
            std::vector<int> growable;
            int room = INT_MAX;
            for (int c = 0; c < columns; ++c) {
                // Only columns without a set width and still below their unwrapped width can grow.
                // room is the smallest headroom among them, and it is at least 1.
                if (!given[c] && width[c] < maxWidth[c]) {
                    growable.push_back(c);
                    room = std::min(room, maxWidth[c] - width[c]);
                }
            }
            if (!growable.empty()) {
                const long long need = target - total;
                const long long n = static_cast<long long>(growable.size());
                // All growable columns rise together until one reaches its unwrapped width or the
                // rest can no longer be shared evenly. Example: need 10 over 3 columns with room 2
                // adds 2 each, then loops.
                const long long rounds = std::min<long long>(room, need / n);
                if (rounds > 0) {
                    for (int c : growable) width[c] += static_cast<int>(rounds);
                    total += rounds * n;
                } else {
                    // Here need is below the number of columns, so the first need columns get one
                    // pixel each.
                    for (long long k = 0; k < need; ++k) ++width[growable[k]];
                    total += need;
                }
                continue;
            }
            // With a table width given, what is still missing goes evenly to every column without
            // a set width, past its unwrapped width. Without one, the table stays narrower than
            // m_right.
            if (tableWidth != 0) {
                std::vector<int> open;
                for (int c = 0; c < columns; ++c)
                    if (!given[c]) open.push_back(c);
                if (!open.empty()) {
                    SpreadEvenly(width, open, target - total);
                    total = fixedPart;
                    for (int w : width) total += w;
                }
            }
            break;
        }
        if (total > target) {
            // The widest width-given columns shrink, never below 10 pixels or their minimum.
            int widest = -1, level = 0;
            for (int c = 0; c < columns; ++c) {
                if (given[c] && width[c] > 10 && width[c] > minWidth[c] && width[c] > level) {
                    widest = c;
                    level = width[c];
                }
            }
            if (widest < 0) break;
            std::vector<int> top;
            // next is the highest eligible width below the top level. floor is the lowest width
            // the top columns may reach.
            int next = 0, floor = 0;
            for (int c = 0; c < columns; ++c) {
                if (!(given[c] && width[c] > 10 && width[c] > minWidth[c])) continue;
                if (width[c] == level) {
                    top.push_back(c);
                    floor = std::max(floor, std::max(10, minWidth[c]));
                } else {
                    next = std::max(next, width[c]);
                }
            }
            // Every eligible column is above both levels, so the step is at least 1.
            const long long step = level - std::max(next, floor);
            const long long excess = total - target;
            const long long n = static_cast<long long>(top.size());
            // If the excess covers a full step, the top columns drop to the next level and the
            // loop runs again. Otherwise the excess is shared out. Example: two columns at 200,
            // next level 150, excess 30: the step of 50 is too much, so each loses 15.
            if (excess >= step * n) {
                for (int c : top) width[c] -= static_cast<int>(step);
                total -= step * n;
            } else {
                for (long long k = 0; k < n; ++k) width[top[k]] -= static_cast<int>(excess / n + (k < excess % n ? 1 : 0));
                total -= excess;
            }
            continue;
        }
        break;
    }

    // Cells at their widths; rows as tall as their tallest cell.
    std::vector<int> height(rows, 0), fixedRow(rows, 0), contentHeight(boxes.size(), 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        HtmlItem& box = *boxes[i];
        // A cell is as wide as its columns plus its own padding on both sides, plus, across a
        // span, the padding and spacing between the columns.
        long long cellWidth = static_cast<long long>(box.colSpan - 1) * spacing + 2LL * box.colSpan * padding;
        for (int c = box.column; c < box.column + box.colSpan; ++c) cellWidth += width[c];
        box.width = static_cast<int>(std::min<long long>(cellWidth, INT_MAX / 8));
        // The content is laid out by a full layout, so alignment applies, inside the padding at
        // origin (0, 0), and is moved into place further down.
        const RECT rect = {0, 0, std::max(0, box.width - 2 * padding), kUnbounded};
        m_renderer.Layout(rect, box.children);
        int right = 0, bottom = 0;
        Extent(box.children, &right, &bottom);
        contentHeight[i] = bottom;
        box.cache[0] = box.width;
        box.cache[3] = rect.right;
        // Only single-row cells set row heights. A height given on a cell also marks the row as
        // fixed, so extra table height passes it by.
        if (box.rowSpan == 1 && box.row < rows) {
            height[box.row] = std::max(height[box.row], bottom);
            if (box.heightWanted > 0) {
                height[box.row] = std::max(height[box.row], Clamp(box.heightWanted, 0, HtmlRenderer::kMaxSize));
                fixedRow[box.row] = 1;
            }
        }
    }
    // A row-spanning cell adds any shortfall evenly over all its rows, fixed rows included, after
    // the spacing between those rows is counted.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const HtmlItem& box = *boxes[i];
        if (box.rowSpan == 1) continue;
        const int last = std::min(rows, box.row + box.rowSpan);
        std::vector<int> spanned;
        long long sum = static_cast<long long>(last - box.row - 1) * cellExtra;
        for (int r = box.row; r < last; ++r) {
            spanned.push_back(r);
            sum += height[r];
        }
        SpreadEvenly(height, spanned, contentHeight[i] - sum);
    }
    // The vertical counterpart of fixedPart.
    long long rowsTotal = static_cast<long long>(rows) * cellExtra + spacing + 2LL * border;
    for (int h : height) rowsTotal += h;
    const int tableHeight = Clamp(frame.tableHeight, 0, HtmlRenderer::kMaxSize);
    // A set table height that is larger than the rows need goes to the rows that are not fixed,
    // and the total is then summed again.
    if (tableHeight > rowsTotal) {
        std::vector<int> loose;
        for (int r = 0; r < rows; ++r)
            if (!fixedRow[r]) loose.push_back(r);
        SpreadEvenly(height, loose, tableHeight - rowsTotal);
        rowsTotal = static_cast<long long>(rows) * cellExtra + spacing + 2LL * border;
        for (int h : height) rowsTotal += h;
    }

    long long tableTotal = fixedPart;
    for (int w : width) tableTotal += w;
    const int totalWidth = static_cast<int>(std::min<long long>(tableTotal, INT_MAX / 8));
    const int totalHeight = static_cast<int>(std::min<long long>(rowsTotal, INT_MAX / 8));

    // Only float sides 0 (left) and 1 (right) make a floating table.
    const bool floating = frame.floatSide == 0 || frame.floatSide == 1;
    // A float with no room beside the others starts below them.
    if (floating && !m_floats.empty() && (m_floats.size() >= kMaxFloats || totalWidth > m_right - m_left))
        EndAllFloats();
    int originX = m_left;
    const int originY = m_y;
    const int room = m_right - m_left;
    // Order of choice: a measuring run stays at the left, a right float goes to the right edge,
    // and otherwise align 2 centres and align 1 puts the table at the right, never left of the
    // edge.
    if (m_measuring) {
        // Stays at the left edge.
    } else if (frame.floatSide == 1) originX = m_right - totalWidth;
    else if (frame.align == 2) originX += std::max(0, (room - totalWidth) / 2);
    else if (frame.align == 1) originX += std::max(0, room - totalWidth);

    // Running sums in long long: each column starts after the previous cell's width, padding and
    // spacing. Example: originX 10, border 1 and spacing 2 put the first column at 13.
    std::vector<long long> columnX(columns + 1), rowY(rows + 1);
    columnX[0] = originX + border + spacing;
    for (int c = 0; c < columns; ++c) columnX[c + 1] = columnX[c] + width[c] + cellExtra;
    rowY[0] = originY + border + spacing;
    for (int r = 0; r < rows; ++r) rowY[r + 1] = rowY[r] + height[r] + cellExtra;

    for (size_t i = 0; i < boxes.size(); ++i) {
        HtmlItem& box = *boxes[i];
        const int last = std::min(rows, box.row + box.rowSpan);
        box.x = static_cast<int>(columnX[box.column]);
        box.y = static_cast<int>(rowY[std::min(box.row, rows)]);
        // A cell covers its rows, the padding and spacing between them, and its own padding.
        long long cellHeight = 2LL * padding + static_cast<long long>(std::max(0, last - box.row - 1)) * cellExtra;
        for (int r = box.row; r < last; ++r) cellHeight += height[r];
        box.height = static_cast<int>(std::min<long long>(cellHeight, INT_MAX / 8));
        int down = 0;
        // The space below the content: valign 1 puts the content at the bottom and 2 in the
        // middle. Content taller than the cell is not moved up.
        const int free = box.height - 2 * padding - contentHeight[i];
        if (box.valign == 1) down = free;
        if (box.valign == 2) down = free / 2;
        // Moves every descendant of the cell from its (0, 0) layout to the cell's padded corner.
        HtmlRenderer::OffsetChildren(box, box.x + padding, box.y + padding + std::max(0, down));
    }
    frame.x = originX;
    frame.y = originY;
    frame.width = totalWidth;
    frame.height = totalHeight;
    // The other breaks inside the table take the table's corner.
    for (size_t i = open + 1; i < end; ++i) {
        if (m_items[i]->kind != HtmlItem::kBreak) continue;
        m_items[i]->x = originX;
        m_items[i]->y = originY;
    }

    if (floating) {
        // Lines after a floating table start again at its top beside it.
        m_floats.push_back({frame.floatSide, totalWidth, originY + totalHeight});
        if (frame.floatSide == 0)
            m_left += totalWidth;
        else
            m_right -= totalWidth;
        m_y = originY;
    } else {
        m_y = originY + totalHeight;
        // A table that does not float pushes the pen below it and may end floats it has passed.
        ExpireFloats();
    }
    m_x = m_left;
    return end;
}

}  // namespace

// A full layout (not measuring) of the items in the rectangle; tables inside cells come back here
// through PlaceTable.
void HtmlRenderer::Layout(const RECT& rect, HtmlItems& items) {
    LayoutRun run(*this, rect, items);
    run.Run();
}

// Setting every cache entry to -1, through all nested items, makes MeasureCell measure cells
// again.
void HtmlRenderer::ResetLayout(HtmlItems& items) {
    for (auto& item : items) {
        for (int& value : item->cache) value = -1;
        ResetLayout(item->children);
    }
}

// Moves every descendant, to any depth, but not the box itself.
void HtmlRenderer::OffsetChildren(HtmlItem& box, int dx, int dy) {
    for (auto& child : box.children) {
        child->x += dx;
        child->y += dy;
        OffsetChildren(*child, dx, dy);
    }
}

// Lays out 2 pixels narrower than the rectangle and reports the right and bottom extent. Because
// the extent is seeded with the rectangle's left and top, the result never ends left of or above
// its start.
void HtmlRenderer::MeasureExtent(RECT* rect) {
    // Cell measures are cleared before and after, so none from this call carry into the next
    // layout.
    ResetLayout(m_items);
    RECT inner = *rect;
    inner.right -= 2;
    Layout(inner, m_items);
    int right = rect->left, bottom = rect->top;
    Extent(m_items, &right, &bottom);
    rect->right = right;
    rect->bottom = bottom;
    ResetLayout(m_items);
}

// dx and dy are subtracted from every item's position, and the whole rectangle is filled first
// when a background is set.
void HtmlRenderer::Paint(HtmlCanvas& canvas, const RECT& rect, int dx, int dy) {
    if (m_background != kHtmlNoColor) canvas.FillRect(rect, m_background);
    PaintItems(canvas, rect, m_items, dx, dy);
}

// For each item whose box meets the clip: background, then text, then a box's children, then frame
// lines, so a cell's frame is drawn over its contents.
void HtmlRenderer::PaintItems(HtmlCanvas& canvas, const RECT& clip, const HtmlItems& items, int dx, int dy) {
    for (const auto& owned : items) {
        const HtmlItem& item = *owned;
        RECT box = {item.x - dx, item.y - dy, item.x - dx + item.width, item.y - dy + item.height};
        RECT common;
        // An item outside the clip is skipped together with all its children.
        if (!IntersectRect(&common, &box, &clip)) continue;
        if (item.background != kHtmlNoColor) canvas.FillRect(box, item.background);
        // The item belongs to the link under the pointer; it is then drawn in red.
        const bool hovered = item.link >= 0 && item.link == m_hoveredLink;
        if (item.kind == HtmlItem::kText && item.width > 0) {
            // Raised text uses two thirds of the font height. Example: 12 gives 8, and a result of
            // 0 falls back to the full height.
            const int height = item.sup ? item.fontHeight * 2 / 3 : item.fontHeight;
            // The underline flag is set only when the frame is exactly kBottom; strike-through is
            // set whenever the kStrike bit is present.
            const HtmlFont font = {item.face.c_str(), height != 0 ? height : item.fontHeight, item.bold != 0,
                                   item.italic != 0, item.frame == HtmlItem::kBottom,
                                   (item.frame & HtmlItem::kStrike) != 0};
            canvas.DrawText(font, hovered ? RGB(255, 0, 0) : item.textColor, box.left, box.top, item.text.c_str(),
                            static_cast<int>(item.text.size()));
        }
        if (item.kind == HtmlItem::kBox) PaintItems(canvas, clip, item.children, dx, dy);

        // For text, a lone bottom or strike frame is already drawn by the font, so no lines are
        // added.
        const bool textLine = item.kind == HtmlItem::kText &&
                              (item.frame == HtmlItem::kBottom || item.frame == HtmlItem::kStrike);
        if (!item.frame || !item.frameWidth || textLine) continue;
        RECT ring = box;
        // Each ring is drawn one pixel inside the one before. The loop stops early when the ring's
        // rectangle becomes empty.
        const int rings = std::min(item.frameWidth, HtmlRenderer::kMaxBorder);
        for (int k = 0; k < rings && ring.left < ring.right && ring.top < ring.bottom; ++k) {
            // Sunken: grey top-left, white bottom-right; raised the other way round.
            COLORREF first = item.frameColor, second = item.frameColor;
            if (item.frameColor == kHtmlSunken) first = RGB(128, 128, 128), second = RGB(255, 255, 255);
            else if (item.frameColor == kHtmlRaised) first = RGB(255, 255, 255), second = RGB(128, 128, 128);
            // Hover turns the first colour red, and the second too unless the frame is sunken or
            // raised.
            if (hovered) {
                first = RGB(255, 0, 0);
                if (item.frameColor != kHtmlSunken && item.frameColor != kHtmlRaised) second = first;
            }
            if (item.frame & HtmlItem::kLeft) canvas.DrawLine(ring.left, ring.top, ring.left, ring.bottom, first);
            if (item.frame & HtmlItem::kTop) canvas.DrawLine(ring.left, ring.top, ring.right, ring.top, first);
            // RECT right and bottom edges are exclusive, so the right and bottom lines are drawn
            // one pixel inside.
            if (item.frame & HtmlItem::kRight)
                canvas.DrawLine(ring.right - 1, ring.top, ring.right - 1, ring.bottom, second);
            if (item.frame & HtmlItem::kBottom)
                canvas.DrawLine(ring.left, ring.bottom - 1, ring.right, ring.bottom - 1, second);
            if (item.frame & HtmlItem::kStrike) {
                // Example: a ring from top 0 to bottom 10 draws the strike line at y = 4.
                const int y = ring.bottom - (ring.bottom - ring.top) / 2 - 1;
                canvas.DrawLine(ring.left, y, ring.right, y, second);
            }
            // Each pass moves all four edges one pixel inward.
            ++ring.left, ++ring.top, --ring.right, --ring.bottom;
        }
    }
}
