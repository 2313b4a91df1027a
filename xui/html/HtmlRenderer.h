// A small HTML renderer: turns a text into a flat list of items (words, spaces,
// breaks, rules and boxes with children), places them in a rectangle and paints them.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HtmlCanvas.h"
#include "LinkCheck.h"

// The renderer's callback. Only the title slot is called.
class CHTMLProgress {
public:
    virtual void OnProgress(int value) = 0;
    virtual void OnProgressRange(int low, int high) = 0;
    virtual void OnTitle(const wchar_t* title) = 0;
    virtual void OnStatus(int value) = 0;
    virtual ~CHTMLProgress() = default;
};

const COLORREF kHtmlNoColor = static_cast<COLORREF>(-1);
// Frame colours: sunken (grey top-left, white bottom-right) and raised.
const COLORREF kHtmlSunken = static_cast<COLORREF>(-1);
const COLORREF kHtmlRaised = static_cast<COLORREF>(-2);

struct HtmlItem {
    enum Kind { kText = 0, kBreak = 2, kBox = 3 };
    enum Frame { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kStrike = 0x10 };

    int kind = kText;
    int width = 0, height = 0;
    int x = 0, y = 0;
    int frame = 0;
    int frameWidth = 0;
    COLORREF frameColor = kHtmlSunken;
    std::wstring face;
    int fontHeight = 0;
    int bold = 0, italic = 0;
    COLORREF textColor = 0;
    COLORREF background = kHtmlNoColor;
    int align = 0;   // 0 left, 1 right, 2 centre, 3 justify
    int valign = 0;  // boxes: 0 top, 1 bottom, 2 middle
    std::wstring text;
    int row = 0, column = 0;
    int colSpan = 1, rowSpan = 1;
    int widthWanted = 0;
    int tableWidth = 0;  // negative: a percentage
    int border = 0;
    int heightWanted = 0, tableHeight = 0;
    int padding = 0;
    int spacing = 0;
    int link = -1;
    // Boxes: chosen width, minimum and maximum content width, and the width they were
    // computed for; -1 = unknown.
    int cache[4] = {-1, -1, -1, -1};
    int pre = 0;
    int floatSide = -1;  // -1 none, 0 left, 1 right
    int clear = 0;
    std::vector<std::unique_ptr<HtmlItem>> children;

    // Breaks that open a table and the boxes of that table share a number (0: none).
    int table = 0;
    // Superscript text is measured at its height and drawn at two thirds of it.
    int sup = 0;

    bool IsSpace() const { return kind == kText && text == L" "; }
    bool IsRule() const { return kind == kBreak && height > 0; }
};

using HtmlItems = std::vector<std::unique_ptr<HtmlItem>>;

class HtmlRenderer {
public:
    // Bounds on what a document may ask for: a hostile text must lay out quickly
    // and in bounded sizes.
    static constexpr int kMaxDepth = 12;           // nested tables, lists, blocks
    static constexpr int kMaxColumns = 1000;
    static constexpr int kMaxSpan = 1000;
    static constexpr int kMaxSize = 10000;         // widths, heights in pixels
    static constexpr int kMaxBorder = 50;          // border, padding, spacing
    static constexpr int kMaxFontHeight = 200;
    static constexpr int kMaxFace = 100;
    static constexpr int kMaxLink = static_cast<int>(qln::kLongestLink);
    static constexpr size_t kMaxItems = 200000;  // in the whole document

    // The canvas measures the text items; null measures on the screen through GDI.
    explicit HtmlRenderer(CHTMLProgress* callback, HtmlCanvas* canvas = nullptr);
    HtmlRenderer(const HtmlRenderer&) = delete;
    HtmlRenderer& operator=(const HtmlRenderer&) = delete;
    ~HtmlRenderer();

    void Load(const wchar_t* text, const wchar_t* face, int fontHeight, COLORREF textColor, const wchar_t* fileName);
    void Clear();

    // Lays the document out in the rectangle (right edge moved in by 2) and grows the
    // rectangle to the right-most and lowest item.
    void MeasureExtent(RECT* rect);
    void Layout(const RECT& rect, HtmlItems& items);
    void Paint(HtmlCanvas& canvas, const RECT& rect, int dx, int dy);
    void PaintItems(HtmlCanvas& canvas, const RECT& clip, const HtmlItems& items, int dx, int dy);
    static void OffsetChildren(HtmlItem& box, int dx, int dy);
    static void ResetLayout(HtmlItems& items);

    // The extent of a text (length -1: up to its end) in a font of the document.
    SIZE MeasureText(const wchar_t* face, int height, bool bold, bool italic, const wchar_t* text, int length);

    static COLORREF ParseColor(const wchar_t* text);
    static std::vector<std::pair<std::wstring, std::wstring>> ParseAttributes(const wchar_t* tagText);
    static void DecodeEntities(std::wstring& text);

    const HtmlItems& Items() const { return m_items; }
    HtmlItems& Items() { return m_items; }
    // The document's link targets, relative ones included; nothing here opens them. One
    // handed to the shell passes qln::MayOpenLink first.
    const std::vector<std::wstring>& Links() const { return m_links; }
    COLORREF Background() const { return m_background; }
    int HoveredLink() const { return m_hoveredLink; }
    void SetHoveredLink(int link) { m_hoveredLink = link; }

private:
    friend class HtmlBuilder;
    SIZE Measure(const std::wstring& face, int height, bool bold, bool italic, const wchar_t* text, int length);

    HtmlItems m_items;
    CHTMLProgress* m_callback;
    HtmlCanvas* m_canvas;
    // Measures on the screen while a document loads without a canvas of its own.
    std::unique_ptr<HtmlGdiCanvas> m_screen;
    std::vector<std::wstring> m_links;
    COLORREF m_background = kHtmlNoColor;
    int m_hoveredLink = -1;
    int m_listNesting = 0;
    int m_loading = 0;
    int m_tableSerial = 0;
};
