/*
 * Reads a host skin from the XML definition in a skin folder and paints it with cairo.
 * SkinDefinition::Open loads the definition file beside the given path and remembers its folder.
 * HostSkin::Load picks one node by side, full-row state, lock state and kind from a fixed path
 * table. It reads that node's clamped metrics and turns its rectangle and image children into
 * items, and its background-clip child into the clip. Each item places itself inside the drawing
 * rectangle from optional edge and size attributes. Rectangles then fill and stroke a rounded path
 * with pattern lists; images draw through their loaded image. Image sources are joined to the
 * folder only after IsContainedRelativePath accepts them.
 */
#include "HostSkin.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>

#include "PaintContext.h"
#include "XUIXml.h"
#include "XmlDocument.h"

namespace qlnhost {

namespace {

using xui::ComPtr;

constexpr double kPi = 3.14159265358979323846;

// One row of the node table: the side (1 top, 2 bottom, 3 left, 4 right, as the paths show),
// full-row and locked as 0 or 1, the kind, and the path handed to SelectNode. Marker rows match
// only when full-row and locked are both false.
struct SkinNodeRow {
    UINT side;
    int fullRow;
    int locked;
    SkinKind kind;
    const wchar_t* path;
};

// First match wins; the markers are listed though no caller asks for them.
const SkinNodeRow kSkinNodes[] = {
    {3, 1, 0, kSkinBackground, L"qlnhostskin/left/full-row/unlocked"},
    {3, 1, 1, kSkinBackground, L"qlnhostskin/left/full-row/locked"},
    {3, 0, 0, kSkinBackground, L"qlnhostskin/left/floating/unlocked"},
    {3, 0, 1, kSkinBackground, L"qlnhostskin/left/floating/locked"},
    {4, 1, 0, kSkinBackground, L"qlnhostskin/right/full-row/unlocked"},
    {4, 1, 1, kSkinBackground, L"qlnhostskin/right/full-row/locked"},
    {4, 0, 0, kSkinBackground, L"qlnhostskin/right/floating/unlocked"},
    {4, 0, 1, kSkinBackground, L"qlnhostskin/right/floating/locked"},
    {1, 1, 0, kSkinBackground, L"qlnhostskin/top/full-row/unlocked"},
    {1, 1, 1, kSkinBackground, L"qlnhostskin/top/full-row/locked"},
    {1, 0, 0, kSkinBackground, L"qlnhostskin/top/floating/unlocked"},
    {1, 0, 1, kSkinBackground, L"qlnhostskin/top/floating/locked"},
    {2, 1, 0, kSkinBackground, L"qlnhostskin/bottom/full-row/unlocked"},
    {2, 1, 1, kSkinBackground, L"qlnhostskin/bottom/full-row/locked"},
    {2, 0, 0, kSkinBackground, L"qlnhostskin/bottom/floating/unlocked"},
    {2, 0, 1, kSkinBackground, L"qlnhostskin/bottom/floating/locked"},
    {3, 1, 0, kSkinShadow, L"qlnhostskin/left/full-row/shadow-unlocked"},
    {3, 1, 1, kSkinShadow, L"qlnhostskin/left/full-row/shadow-locked"},
    {3, 0, 0, kSkinShadow, L"qlnhostskin/left/floating/shadow-unlocked"},
    {3, 0, 1, kSkinShadow, L"qlnhostskin/left/floating/shadow-locked"},
    {4, 1, 0, kSkinShadow, L"qlnhostskin/right/full-row/shadow-unlocked"},
    {4, 1, 1, kSkinShadow, L"qlnhostskin/right/full-row/shadow-locked"},
    {4, 0, 0, kSkinShadow, L"qlnhostskin/right/floating/shadow-unlocked"},
    {4, 0, 1, kSkinShadow, L"qlnhostskin/right/floating/shadow-locked"},
    {1, 1, 0, kSkinShadow, L"qlnhostskin/top/full-row/shadow-unlocked"},
    {1, 1, 1, kSkinShadow, L"qlnhostskin/top/full-row/shadow-locked"},
    {1, 0, 0, kSkinShadow, L"qlnhostskin/top/floating/shadow-unlocked"},
    {1, 0, 1, kSkinShadow, L"qlnhostskin/top/floating/shadow-locked"},
    {2, 1, 0, kSkinShadow, L"qlnhostskin/bottom/full-row/shadow-unlocked"},
    {2, 1, 1, kSkinShadow, L"qlnhostskin/bottom/full-row/shadow-locked"},
    {2, 0, 0, kSkinShadow, L"qlnhostskin/bottom/floating/shadow-unlocked"},
    {2, 0, 1, kSkinShadow, L"qlnhostskin/bottom/floating/shadow-locked"},
    {3, 0, 0, kSkinMarker, L"qlnhostskin/left/marker"},
    {4, 0, 0, kSkinMarker, L"qlnhostskin/right/marker"},
    {1, 0, 0, kSkinMarker, L"qlnhostskin/top/marker"},
    {2, 0, 0, kSkinMarker, L"qlnhostskin/bottom/marker"},
};

// Negative values become 0 and values over kMaxSkinMetric become kMaxSkinMetric; e.g. -5 gives 0.
int ClampMetric(int64_t value) { return int(std::min<int64_t>(std::max<int64_t>(value, 0), kMaxSkinMetric)); }

// Saturates a 64-bit placement into int, so an overflowing result ends at INT_MIN or INT_MAX
// instead of wrapping.
int FitInt(int64_t value) { return int(std::min<int64_t>(std::max<int64_t>(value, INT_MIN), INT_MAX)); }

int MetricAttribute(IXMLDOMNode* node, const wchar_t* name, int defaultValue) {
    // The default passes through the same clamp as a value read from the attribute.
    return ClampMetric(xui::AttributeInt(node, name, defaultValue));
}

OptionalInt OptionalAttribute(IXMLDOMNode* node, const wchar_t* name) {
    // set is true only when the attribute is present and TryParseInt accepts it, so an unparsable
    // value counts as absent.
    OptionalInt result;
    xui::OwnedText text = xui::AttributeText(node, name);
    result.set = text && xui::TryParseInt(text.get(), &result.value);
    return result;
}

// Blank-separated integers, as "radius" and "margins" give them; negatives count as 0.
std::vector<int> MetricList(IXMLDOMNode* node, const wchar_t* name) {
    std::vector<int> values;
    xui::OwnedText text = xui::AttributeText(node, name);
    if (!text) return values;
    std::vector<std::wstring> tokens;
    Tokenize(text.get(), &tokens, L" ", L"", L"\"", L"\\");
    // Only the first four tokens are kept, each clamped like any metric.
    for (size_t i = 0; i < tokens.size() && i < 4; ++i) values.push_back(ClampMetric(xui::ParseInt(tokens[i].c_str(), 0)));
    return values;
}

// One axis of the placement: the source span [s0, s1) and the item's near, far and size values.
void PlaceAxis(int64_t s0, int64_t s1, const OptionalInt& nearEdge, const OptionalInt& farEdge,
               const OptionalInt& size, LONG* start, LONG* end) {
    // Both edges set: the item spans between the insets and size is ignored. One edge with a size:
    // it anchors to that edge. One edge without a size: it reaches the opposite source edge. Size
    // alone centres the item, and nothing at all fills the span. Negative size counts as 0.
    // Example: source 10..110 with only size 20 gives a = 50 + 10 - 10 = 50 and b = 70.
    const int64_t extent = size.set ? std::max(size.value, 0) : 0;
    int64_t a, b;
    if (nearEdge.set && farEdge.set) {
        a = s0 + nearEdge.value;
        b = s1 - farEdge.value;
    } else if (nearEdge.set) {
        a = s0 + nearEdge.value;
        b = size.set ? a + extent : s1;
    } else if (farEdge.set) {
        b = s1 - farEdge.value;
        a = size.set ? b - extent : s0;
    } else if (size.set) {
        a = (s1 - s0) / 2 + s0 - extent / 2;
        b = a + extent;
    } else {
        a = s0;
        b = s1;
    }
    *start = FitInt(a);
    *end = FitInt(b);
}

// An inverted rectangle also counts as empty; PlaceAxis yields one when the insets exceed the
// span.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Each child of `parent` whose name a pattern knows becomes a pattern of the list.
void ReadPatterns(IXMLDOMNode* parent, std::vector<std::unique_ptr<color_pattern>>* patterns) {
    // Children are read in order until the list holds kMaxItemPatterns. Names PatternFactory does
    // not know are skipped, and a failing or absent next sibling ends the walk.
    ComPtr<IXMLDOMNode> child;
    if (parent->get_firstChild(child.GetAddressOf()) != S_OK) return;
    while (child && patterns->size() < kMaxItemPatterns) {
        xui::OwnedText name = xui::NodeName(child.Get());
        if (std::unique_ptr<color_pattern> pattern = PatternFactory(name.get())) {
            pattern->read(child.Get());
            patterns->push_back(std::move(pattern));
        }
        ComPtr<IXMLDOMNode> next;
        if (child->get_nextSibling(next.GetAddressOf()) != S_OK) break;
        child = next;
    }
}

void PaintWith(cairo_t* cairo, const std::vector<std::unique_ptr<color_pattern>>& patterns, const RECT& r,
               bool stroke) {
    // Each pattern paints over the same preserved path in turn, so later patterns lie on top. A
    // pattern whose create returns null is skipped. The caller clears the path afterwards.
    for (const auto& pattern : patterns) {
        cairo_pattern_t* source = pattern->create(r.left, r.top, r.right, r.bottom);
        if (!source) continue;
        cairo_set_source(cairo, source);
        if (stroke)
            cairo_stroke_preserve(cairo);
        else
            cairo_fill_preserve(cairo);
        cairo_pattern_destroy(source);
    }
}

bool IsReservedDeviceName(const wchar_t* name, size_t length) {
    // The stem before any extension, trailing blanks ignored, as Windows compares it.
    size_t stem = 0;
    while (stem < length && name[stem] != L'.') ++stem;
    while (stem > 0 && name[stem - 1] == L' ') --stem;
    // Comparison ignores case. Example: "com1.txt" has stem "com1", length 4, and is reserved,
    // while "COM0" and "con2" are not.
    static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (const wchar_t* device : kPlain) {
        if (stem == 3 && _wcsnicmp(name, device, 3) == 0) return true;
    }
    return stem == 4 && (_wcsnicmp(name, L"COM", 3) == 0 || _wcsnicmp(name, L"LPT", 3) == 0) && name[3] >= L'1' &&
           name[3] <= L'9';
}

}  // namespace

const wchar_t* SkinNodePath(UINT side, bool fullRow, bool locked, SkinKind kind) {
    // Linear scan, first match wins. Null when no row matches, e.g. a side outside 1..4, or a
    // marker asked for with full-row or locked set.
    for (const SkinNodeRow& row : kSkinNodes) {
        if (row.side == side && row.fullRow == int(fullRow) && row.locked == int(locked) && row.kind == kind)
            return row.path;
    }
    return nullptr;
}

bool IsContainedRelativePath(const wchar_t* path) {
    // Splits at either slash and checks each component. Empty components from doubled or trailing
    // slashes pass. Example: "a/./b.png" is accepted, while "a/../b.png", "C:\x", "aux.png" and
    // "x?" are refused.
    if (!path || !*path) return false;
    if (path[0] == L'\\' || path[0] == L'/') return false;  // root, UNC or device path
    const wchar_t* component = path;
    for (const wchar_t* p = path;; ++p) {
        const wchar_t c = *p;
        if (c == L'\\' || c == L'/' || c == 0) {
            const size_t length = size_t(p - component);
            bool dotsOnly = length > 0;
            for (size_t i = 0; i < length; ++i) dotsOnly = dotsOnly && (component[i] == L'.' || component[i] == L' ');
            // "." stays where it is; "..", "..." and the like leave or are trimmed away.
            if (dotsOnly && !(length == 1 && component[0] == L'.')) return false;
            if (IsReservedDeviceName(component, length)) return false;
            if (c == 0) return true;
            component = p + 1;
            continue;
        }
        // Drives and streams (":"), wildcards and characters no file name holds.
        if (c < 0x20 || wcschr(L":*?\"<>|", c)) return false;
    }
}

// skin_item -------------------------------------------------------------------------------

void skin_item::read(IXMLDOMNode* node, const std::wstring&) {
    // Each placement attribute is optional; an absent one is left to PlaceAxis's cases.
    m_left = OptionalAttribute(node, L"left");
    m_top = OptionalAttribute(node, L"top");
    m_right = OptionalAttribute(node, L"right");
    m_bottom = OptionalAttribute(node, L"bottom");
    m_height = OptionalAttribute(node, L"height");
    m_width = OptionalAttribute(node, L"width");
}

void skin_item::place(const RECT& source, RECT* result) const {
    // The axes are independent: left, right and width against the source's horizontal span; top,
    // bottom and height against its vertical span.
    PlaceAxis(source.left, source.right, m_left, m_right, m_width, &result->left, &result->right);
    PlaceAxis(source.top, source.bottom, m_top, m_bottom, m_height, &result->top, &result->bottom);
}

// colored_skin_item ---------------------------------------------------------------------

void colored_skin_item::read(IXMLDOMNode* node, const std::wstring& skinFolder) {
    skin_item::read(node, skinFolder);
    // Earlier fills, strokes and line width are dropped first, so reading a node again does not
    // add to them. Without a stroke child the line width stays 0 and there are no stroke patterns;
    // with one, it defaults to 1.
    m_fills.clear();
    m_strokes.clear();
    m_lineWidth = 0;
    if (ComPtr<IXMLDOMNode> fill = xui::SelectNode(node, L"fill")) ReadPatterns(fill.Get(), &m_fills);
    if (ComPtr<IXMLDOMNode> stroke = xui::SelectNode(node, L"stroke")) {
        m_lineWidth = MetricAttribute(stroke.Get(), L"line-width", 1);
        ReadPatterns(stroke.Get(), &m_strokes);
    }
}

void colored_skin_item::draw(PaintContext& context, const RECT& rect, const RECT*) {
    cairo_t* cairo = context.Cairo();
    if (!cairo) return;
    // Draws in the rectangle placed inside rect, or nothing if that is empty. Fill and stroke
    // paths are built separately and each is cleared after painting. The save and restore keep the
    // line width and sources from reaching the next item.
    RECT item;
    place(rect, &item);
    if (IsEmptyRect(item)) return;
    cairo_save(cairo);
    fill_path(context, item);
    PaintWith(cairo, m_fills, item, false);
    cairo_new_path(cairo);
    stroke_path(context, item);
    cairo_set_line_width(cairo, m_lineWidth);
    PaintWith(cairo, m_strokes, item, true);
    cairo_new_path(cairo);
    cairo_restore(cairo);
}

// rectangle ----------------------------------------------------------------------------

void rectangle::read(IXMLDOMNode* node, const std::wstring& skinFolder) {
    colored_skin_item::read(node, skinFolder);
    // A single radius serves all four corners. With fewer than four values, a missing corner takes
    // the first; e.g. "4 8" gives top-left 4, top-right 8 and 4 for both bottom corners. The named
    // corner attributes then override one corner each.
    const std::vector<int> radii = MetricList(node, L"radius");
    const int first = radii.empty() ? 0 : radii[0];
    auto at = [&](size_t i) { return i < radii.size() ? radii[i] : first; };
    m_topLeft = MetricAttribute(node, L"radius-top-left", at(0));
    m_topRight = MetricAttribute(node, L"radius-top-right", at(1));
    m_bottomLeft = MetricAttribute(node, L"radius-bottom-left", at(2));
    m_bottomRight = MetricAttribute(node, L"radius-bottom-right", at(3));
}

void rectangle::fill_path(PaintContext& context, const RECT& r) {
    cairo_t* cairo = context.Cairo();
    if (!cairo) return;
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    const double f = m_lineWidth;
    int64_t tl = m_topLeft, tr = m_topRight, bl = m_bottomLeft, br = m_bottomRight;
    // With all radii zero it is a plain rectangle inset by half the line width on every side, so a
    // stroke of that width stays inside r.
    if (tl == 0 && tr == 0 && bl == 0 && br == 0) {
        cairo_rectangle(cairo, r.left + f / 2, r.top + f / 2, double(w) - f, double(h) - f);
        return;
    }
    // Two corners on one edge share it; a lone corner may take all of it.
    auto fit = [](int64_t* a, int64_t* b, int64_t length) {
        if (length >= *a + *b) return;
        if (*a && *b) {
            *a = *b = length / 2;
        } else if (*a) {
            *a = length;
        } else if (*b) {
            *b = length;
        }
    };
    // Left and right edges are fitted to the height first, then top and bottom to the width, so a
    // corner may shrink twice.
    fit(&tl, &bl, h);
    fit(&tr, &br, h);
    fit(&tl, &tr, w);
    fit(&bl, &br, w);
    double left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    // A nonzero line width insets the path by half of it; the radii are not reduced for the inset.
    if (f != 0) {
        left += f / 2;
        top += f / 2;
        right = left + double(w) - f;
        bottom = top + double(h) - f;
    }
    // Clockwise from the end of the top-left corner: each corner is a quarter arc or a sharp
    // corner, and the path closes back at the start.
    cairo_new_path(cairo);
    cairo_move_to(cairo, left + tl, top);
    if (tr)
        cairo_arc(cairo, right - tr, top + tr, double(tr), 3 * kPi / 2, 2 * kPi);
    else
        cairo_line_to(cairo, right, top);
    if (br)
        cairo_arc(cairo, right - br, bottom - br, double(br), 0, kPi / 2);
    else
        cairo_line_to(cairo, right, bottom);
    if (bl)
        cairo_arc(cairo, left + bl, bottom - bl, double(bl), kPi / 2, kPi);
    else
        cairo_line_to(cairo, left, bottom);
    if (tl)
        cairo_arc(cairo, left + tl, top + tl, double(tl), kPi, 3 * kPi / 2);
    else
        cairo_line_to(cairo, left, top);
    cairo_close_path(cairo);
}

// image_skin_item -------------------------------------------------------------------------

void image_skin_item::read(IXMLDOMNode* node, const std::wstring& skinFolder) {
    skin_item::read(node, skinFolder);
    xui::OwnedText src = xui::AttributeText(node, L"src");
    // A name that leaves the skin's folder (or reaches the network) is never opened, and
    // one that does not fit a path is refused rather than cut into another name.
    if (!src || !IsContainedRelativePath(src.get())) return;
    std::wstring path = skinFolder;
    // A backslash is added only when the folder does not already end in one.
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += src.get();
    if (path.size() >= MAX_PATH) return;

    const std::vector<int> m = MetricList(node, L"margins");
    int l = 0, t = 0, r = 0, b = 0;
    // One value sets all four sides. Two set left and right, then top and bottom; e.g. "2 5" gives
    // 2 across and 5 down. Three reuse the second for the bottom. Four run left, top, right,
    // bottom.
    switch (m.size()) {
        case 0: break;
        case 1: l = t = r = b = m[0]; break;
        case 2: l = r = m[0]; t = b = m[1]; break;
        case 3: l = m[0]; t = m[1]; r = m[2]; b = m[1]; break;
        default: l = m[0]; t = m[1]; r = m[2]; b = m[3]; break;
    }
    // Each named width or height overrides the shorthand for its own side.
    l = MetricAttribute(node, L"left-width", l);
    r = MetricAttribute(node, L"right-width", r);
    t = MetricAttribute(node, L"top-height", t);
    b = MetricAttribute(node, L"bottom-height", b);
    const bool tileX = xui::AttributeBool(node, L"tile-x", false);
    const bool tileY = xui::AttributeBool(node, L"tile-y", false);
    // Paths of MAX_PATH characters or more were refused above, so Load only ever gets a full name.
    m_image.Load(path.c_str(), l, r, t, b, tileX, tileY);
}

void image_skin_item::draw(PaintContext& context, const RECT& rect, const RECT* clip) {
    RECT item;
    place(rect, &item);
    if (IsEmptyRect(item)) return;
    m_image.Draw(context, item, clip);
}

// HostSkin ----------------------------------------------------------------------------------

void HostSkin::Clear() {
    // Resets every field Load sets, so a failed Load leaves an empty skin rather than part of the
    // previous one.
    m_items.clear();
    m_contentLeft = m_contentRight = m_contentTop = m_contentBottom = 0;
    m_border = m_sideBorder = 0;
    m_clip.reset();
    m_width = m_height = 0;
    m_nodePath.clear();
}

bool SkinDefinition::Open(const wchar_t* path) {
    // Any earlier document is dropped first, so the object stays empty on every failure. The file
    // opened is always kSkinDefinitionName in the folder of the given path, never the named file
    // itself; e.g. "C:\skins\blue\x.xml" opens the definition in "C:\skins\blue\".
    m_document.Reset();
    m_folder.clear();
    if (!path) return false;
    const std::wstring given = path;
    const size_t slash = given.find_last_of(L"\\/");
    // Without a folder the definition would be looked for in the current folder.
    if (given.size() >= MAX_PATH || slash == std::wstring::npos) return false;
    const std::wstring folder = given.substr(0, slash + 1);
    const std::wstring definition = folder + kSkinDefinitionName;
    if (definition.size() >= MAX_PATH) return false;
    ComPtr<IXMLDOMDocument2> document;
    // A file, never a URL, and no larger than a skin's definition can sensibly be.
    if (FAILED(CreateXmlDocument(document.GetAddressOf())) ||
        !LoadXmlFile(document.Get(), definition.c_str(), kMaxSkinDefinitionBytes))
        return false;
    m_document = document;
    m_folder = folder;
    return true;
}

bool HostSkin::Load(const wchar_t* path, UINT side, bool fullRow, bool locked, SkinKind kind) {
    // Clear runs first, so a failed open also leaves the skin empty.
    Clear();
    SkinDefinition definition;
    return definition.Open(path) && Load(definition, side, fullRow, locked, kind);
}

bool HostSkin::Load(const SkinDefinition& definition, UINT side, bool fullRow, bool locked, SkinKind kind) {
    Clear();
    const wchar_t* nodePath = SkinNodePath(side, fullRow, locked, kind);
    if (!nodePath || !definition.Document()) return false;
    const std::wstring& folder = definition.Folder();
    ComPtr<IXMLDOMNode> node = xui::SelectNode(definition.Document(), nodePath);
    if (!node) return false;

    // Content metrics default to 0. Border defaults to 3 unless locked, side-border to 3 unless
    // full-row, and the size to 16 by 16.
    m_contentLeft = MetricAttribute(node.Get(), L"content-left", 0);
    m_contentRight = MetricAttribute(node.Get(), L"content-right", 0);
    m_contentTop = MetricAttribute(node.Get(), L"content-top", 0);
    m_contentBottom = MetricAttribute(node.Get(), L"content-bottom", 0);
    m_border = MetricAttribute(node.Get(), L"border", locked ? 0 : 3);
    m_sideBorder = MetricAttribute(node.Get(), L"side-border", fullRow ? 0 : 3);
    m_width = MetricAttribute(node.Get(), L"width", 16);
    m_height = MetricAttribute(node.Get(), L"height", 16);

    ComPtr<IXMLDOMNode> child;
    if (node->get_firstChild(child.GetAddressOf()) != S_OK) child.Reset();
    // Children are walked in document order until kMaxSkinItems items are held. Item names match
    // without regard to case; background-clip must match exactly.
    while (child && m_items.size() < kMaxSkinItems) {
        xui::OwnedText name = xui::NodeName(child.Get());
        if (name) {
            std::unique_ptr<skin_item> item;
            if (_wcsicmp(name.get(), L"rectangle") == 0)
                item = std::make_unique<rectangle>();
            else if (_wcsicmp(name.get(), L"image") == 0)
                item = std::make_unique<image_skin_item>();
            if (item) {
                item->read(child.Get(), folder);
                m_items.push_back(std::move(item));
            } else if (wcscmp(name.get(), L"background-clip") == 0) {
                // The last one read is the clip.
                auto clip = std::make_unique<rectangle>();
                clip->read(child.Get(), folder);
                m_clip = std::move(clip);
            }
        }
        ComPtr<IXMLDOMNode> next;
        if (child->get_nextSibling(next.GetAddressOf()) != S_OK) break;
        child = next;
    }
    // A node with no drawable item is a failed load, even when it set metrics or a clip.
    if (m_items.empty()) {
        Clear();
        return false;
    }
    m_nodePath = nodePath;
    return true;
}

// Items paint in document order, later ones on top. The save and restore keep whatever state an
// item leaves from reaching the caller.
void HostSkin::Draw(PaintContext& context, const RECT& rect, const RECT* clip) const {
    cairo_t* cairo = context.Cairo();
    if (!cairo) return;
    cairo_save(cairo);
    for (const auto& item : m_items) item->draw(context, rect, clip);
    cairo_restore(cairo);
}

void HostSkin::ApplyClip(PaintContext& context, const RECT& rect) const {
    cairo_t* cairo = context.Cairo();
    // Intersects the current cairo clip with the clip item placed in rect, or does nothing when no
    // background-clip was read. The clip is not restored here, so it holds until the caller
    // restores.
    if (!cairo || !m_clip) return;
    RECT item;
    m_clip->place(rect, &item);
    m_clip->fill_path(context, item);
    cairo_clip(cairo);
}

SkinMetrics HostSkin::GetMetrics() const {
    // Fields in SkinMetrics order: side border, the four content insets, then border.
    return {m_sideBorder, m_contentLeft, m_contentRight, m_contentTop, m_contentBottom, m_border};
}

bool SkinFitsMonitor(const HostSkin& skin, const RECT& monitor) {
    // Sums are taken in 64 bits so large metrics cannot overflow. Content insets must fit each
    // span, the skin's size must fit the monitor, and both borders must fit its smaller side.
    // Example: a 1920-wide monitor fails a skin with content-left 2000.
    const int64_t width = int64_t(monitor.right) - monitor.left, height = int64_t(monitor.bottom) - monitor.top;
    const SkinMetrics m = skin.GetMetrics();
    return int64_t(m.contentLeft) + m.contentRight <= width && int64_t(m.contentTop) + m.contentBottom <= height &&
           skin.Width() <= width && skin.Height() <= height && m.border <= std::min(width, height) &&
           m.sideBorder <= std::min(width, height);
}

}  // namespace qlnhost
