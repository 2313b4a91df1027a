// Turning a text into the renderer's items: cleaning the source, the tag set,
// entities, colours and attributes.
#include <cwchar>
#include <new>

#include "HtmlNames.h"
#include "HtmlRenderer.h"

namespace {

// Each value is an index into kTagNames, so the order here and the table's order must agree.
// kTagCount sizes the table, and KnownTag loops up to it.
enum Tag {
    kBr, kI, kIEnd, kB, kBEnd, kStrong, kStrongEnd, kU, kUEnd, kA, kAEnd, kSmall, kSmallEnd, kBig, kBigEnd,
    kCenter, kCenterEnd, kP, kFont, kFontEnd, kImg, kH1, kH1End, kDiv, kDivEnd, kHr, kTable, kTableEnd, kTr,
    kTrEnd, kTd, kTdEnd, kH2, kH2End, kH3, kH3End, kPre, kPreEnd, kInput, kUl, kOl, kLi, kUlEnd, kOlEnd, kSub,
    kSubEnd, kSup, kSupEnd, kStrike, kStrikeEnd, kSelect, kSelectEnd, kOption, kTextarea, kTextareaEnd, kTh,
    kThEnd, kForm, kFormEnd, kBlockquote, kBlockquoteEnd, kPEnd, kTagCount
};

// Each entry holds only "<" or "</" and the name, with no ">", so attributes may follow it.
// KnownTag takes the first entry that matches and is followed by a delimiter. For "<big", "<b"
// matches first but is followed by "i", so the scan goes on to "<big".
const wchar_t* const kTagNames[kTagCount] = {
    L"<br", L"<i", L"</i", L"<b", L"</b", L"<strong", L"</strong", L"<u", L"</u", L"<a", L"</a", L"<small",
    L"</small", L"<big", L"</big", L"<center", L"</center", L"<p", L"<font", L"</font", L"<img", L"<h1",
    L"</h1", L"<div", L"</div", L"<hr", L"<table", L"</table", L"<tr", L"</tr", L"<td", L"</td", L"<h2",
    L"</h2", L"<h3", L"</h3", L"<pre", L"</pre", L"<input", L"<ul", L"<ol", L"<li", L"</ul", L"</ol", L"<sub",
    L"</sub", L"<sup", L"</sup", L"<strike", L"</strike", L"<select", L"</select", L"<option", L"<textarea",
    L"</textarea", L"<th", L"</th", L"<form", L"</form", L"<blockquote", L"</blockquote", L"</p",
};

// Only these four characters split words. Any other character, such as a form feed, is part of a
// word.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// ASCII only: adding 32 maps 'A' (65) to 'a' (97). Letters outside A to Z compare exactly.
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Whether text[pos, end) begins with `prefix`, ignoring ASCII case.
bool StartsNoCase(const wchar_t* text, size_t pos, size_t end, const wchar_t* prefix) {
    // Running past `end` before the prefix is used up is a mismatch, so a prefix is never matched
    // across the range's edge.
    for (size_t i = 0; prefix[i]; ++i) {
        if (pos + i >= end || Lower(text[pos + i]) != Lower(prefix[i])) return false;
    }
    return true;
}

// Returns the first position at or after pos where `what` starts, or `end` when there is none.
// Callers pass that to PastGreater, which then also yields `end`, so an unclosed construct
// swallows the rest of the text.
size_t FindNoCase(const wchar_t* text, size_t pos, size_t end, const wchar_t* what) {
    for (; pos < end; ++pos) {
        if (Lower(text[pos]) == Lower(what[0]) && StartsNoCase(text, pos, end, what)) return pos;
    }
    return end;
}

// Returns `end` when c does not occur, never a position past it.
size_t Find(const wchar_t* text, size_t pos, size_t end, wchar_t c) {
    while (pos < end && text[pos] != c) ++pos;
    return pos;
}

// Just past the next ">" from pos; the end when there is none.
size_t PastGreater(const wchar_t* text, size_t pos, size_t end) {
    pos = Find(text, pos, end, L'>');
    return pos < end ? pos + 1 : end;
}

// The known tag at pos: one of the table's names followed by the end, whitespace or ">".
int KnownTag(const wchar_t* text, size_t pos, size_t end) {
    // Returns a Tag value, or -1 when pos is not at "<" or no name fits. Being cut off by `end`
    // right after the name counts as a match, so a tag at the very end of a cell's range is still
    // seen.
    if (pos >= end || text[pos] != L'<') return -1;
    for (int tag = 0; tag < kTagCount; ++tag) {
        const wchar_t* name = kTagNames[tag];
        if (!StartsNoCase(text, pos, end, name)) continue;
        const size_t after = pos + wcslen(name);
        // The delimiter test keeps "<b" from matching "<br" or "<body".
        if (after >= end || IsSpace(text[after]) || text[after] == L'>') return tag;
    }
    return -1;
}

// lstrcmpiW compares by locale rules, unlike the ASCII-only Lower used for tag names.
bool EqualsNoCase(const std::wstring& a, const wchar_t* b) { return lstrcmpiW(a.c_str(), b) == 0; }

// A decimal number, clamped to [low, high]; an optional sign is read.
int ParseNumber(const wchar_t* text, int low, int high, int fallback) {
    // Only spaces are skipped before the sign, not tabs.
    size_t i = 0;
    while (text[i] == L' ') ++i;
    bool negative = false;
    if (text[i] == L'+' || text[i] == L'-') negative = text[i++] == L'-';
    // No digit after the optional sign gives the fallback. This covers "", "abc" and a lone "-",
    // and is how "border" with no value becomes 1 in Table.
    if (text[i] < L'0' || text[i] > L'9') return fallback;
    long long value = 0;
    for (; text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Digits go on being consumed but stop adding once the value reaches 100000000, so the
        // long long cannot overflow. "12345678901" stops at 123456789 and is then clamped to
        // `high`.
        if (value < 100000000) value = value * 10 + (text[i] - L'0');
    }
    // The sign is applied before clamping, so "-5" with low 0 gives 0.
    if (negative) value = -value;
    if (value < low) value = low;
    if (value > high) value = high;
    return static_cast<int>(value);
}

// Assumes low <= high; otherwise `high` wins for every value above `low`.
int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// A font height changed in magnitude: the base height is usually negative (a
// character height), and "bigger" must mean bigger whatever its sign.
int ChangeMagnitude(int height, int delta) {
    // For a height of -12 and a delta of +2, the magnitude becomes 14 and the result is -14. A
    // height of 0 is treated as positive, and the magnitude never drops below 1.
    const int sign = height < 0 ? -1 : 1;
    const int magnitude = Clamp((height < 0 ? -height : height) + delta, 1, HtmlRenderer::kMaxFontHeight);
    return sign * magnitude;
}

// The product is taken in long long so that height times numerator cannot overflow int. The
// division truncates: -12 scaled by 4/3 gives -16, and scaled by 2/3 gives -8.
int ScaleMagnitude(int height, int numerator, int denominator) {
    const long long magnitude = (height < 0 ? -(long long)height : height) * numerator / denominator;
    return (height < 0 ? -1 : 1) * Clamp(static_cast<int>(magnitude), 1, HtmlRenderer::kMaxFontHeight);
}

// The codes are 0 left, 1 right, 2 centre and 3 justify, the same codes stored in Style::align and
// HtmlItem::align. Any other word returns the fallback.
int Alignment(const std::wstring& value, int fallback) {
    if (EqualsNoCase(value, L"left")) return 0;
    if (EqualsNoCase(value, L"right")) return 1;
    if (EqualsNoCase(value, L"center") || EqualsNoCase(value, L"middle")) return 2;
    if (EqualsNoCase(value, L"justify")) return 3;
    return fallback;
}

// A pixel size, or with "%" a percentage returned negative.
int SizeOrPercent(const std::wstring& value) {
    // "50%" gives -50 and "120" gives 120. Both "0" and "0%" give 0, which the callers treat as no
    // size given.
    if (value.find(L'%') != std::wstring::npos) return -ParseNumber(value.c_str(), 0, 100, 0);
    return ParseNumber(value.c_str(), 0, HtmlRenderer::kMaxSize, 0);
}

}  // namespace

// Builds items from a cleaned text.
class HtmlBuilder {
public:
    // The formatting in force at a point of the text, copied into every item made there. The base
    // fields hold what closing tags such as </font>, </small> and heading ends restore, so those
    // restore the starting value rather than the previous one.
    struct Style {
        std::wstring face;
        int height = 0;
        COLORREF color = 0;
        std::wstring baseFace;
        int baseHeight = 0;
        COLORREF baseColor = 0;
        bool bold = false, italic = false, underline = false, strike = false, sub = false, sup = false;
        // Index into the renderer's m_links, or -1 outside a link.
        int link = -1;
        bool center = false;
        // Uses the Alignment codes. While `center` is set, items get 2 whatever this holds.
        int align = 0;
        bool pre = false;
    };

    // m_s points into the caller's string, so that string must outlive the builder and stay
    // unmodified while Run works.
    HtmlBuilder(HtmlRenderer& renderer, const std::wstring& text) : m_r(renderer), m_s(text.c_str()) {}

    // Takes the style by value, so formatting changed inside a nested run (a cell, a list item, a
    // block) never leaks back to the caller's run.
    void Run(size_t pos, size_t end, Style style, HtmlItems& out, int depth);

private:
    // State local to one Run call. wordSeen records whether a word was emitted since the last
    // point where a line was ended.
    struct RunState {
        Style style;
        bool wordSeen = false;
        // Characters of the text items since the last item of another kind, counted
        // up to item `counted` (so tabs never walk back over the whole run).
        size_t column = 0;
        // Index into `out` up to which `column` has already been summed. Each tab in preformatted
        // text then only adds the items made since the previous tab.
        size_t counted = 0;
    };

    // Hands ParseAttributes the tag from its "<" up to, but not including, ">" (or `end`).
    // Attributes are read from the first space, so "<td>" yields none.
    std::vector<std::pair<std::wstring, std::wstring>> Attributes(size_t tagPos, size_t end) {
        const size_t close = Find(m_s, tagPos, end, L'>');
        return HtmlRenderer::ParseAttributes(std::wstring(m_s + tagPos, close - tagPos).c_str());
    }

    // A document holds a bounded number of items; what comes after is dropped. A box
    // is counted before its content, so content read up to the bound keeps its box.
    bool Full() const { return m_count >= HtmlRenderer::kMaxItems; }

    // Returns the stored item, or null when the bound is reached or the vector cannot grow. On
    // null the item is destroyed with the parameter, so callers must test the result before
    // filling in or running content into it.
    HtmlItem* Append(HtmlItems& out, std::unique_ptr<HtmlItem> item) {
        if (Full()) return nullptr;
        try {
            out.push_back(std::move(item));
        } catch (const std::bad_alloc&) {
            // Once per document: a beep for every lost item would take minutes.
            if (!m_beeped) Beep(1000, 10);
            m_beeped = true;
            return nullptr;
        }
        // m_count is shared by every list, including box children, so the bound covers the whole
        // document and not one list.
        ++m_count;
        return out.back().get();
    }

    // Declared here, defined below.
    HtmlItem* AddText(HtmlItems& out, const Style& style, std::wstring text);
    HtmlItem* AddSpace(HtmlItems& out, const Style& style) { return AddText(out, style, L" "); }
    HtmlItem* AddBreak(HtmlItems& out, const Style& style);
    // A space item closes the current line's last word before the break when words were seen.
    // wordSeen itself is left for the caller to reset.
    void BlockBreak(HtmlItems& out, RunState& state) {
        if (state.wordSeen) AddSpace(out, state.style);
        AddBreak(out, state.style);
    }
    // Used to collapse whitespace outside preformatted text: a space item follows a word item
    // only, never another space or a break.
    bool LastIsWord(const HtmlItems& out) const {
        return !out.empty() && out.back()->kind == HtmlItem::kText && !out.back()->IsSpace();
    }

    // The end of a construct opened just before pos: the position of its matching
    // end tag (tags of `open` counted as nesting), or the end.
    size_t MatchingEnd(size_t pos, size_t end, const int* open, int openCount, const int* close, int closeCount);
    // Returns the position at which the caller's run resumes, past the matching "</table>" or at
    // `end`.
    size_t Table(size_t tagPos, size_t pos, size_t end, RunState& state, HtmlItems& out, int depth);
    size_t List(size_t pos, size_t end, bool ordered, RunState& state, HtmlItems& out, int depth);
    size_t Block(size_t pos, size_t end, int tag, RunState& state, HtmlItems& out, int depth);
    size_t AlignedBlock(size_t pos, size_t end, int tag, int align, RunState& state, HtmlItems& out, int depth);
    // Applies a font tag's attributes to `style`. Attributes are taken in order, so a repeated one
    // overrides the earlier one.
    void Font(size_t tagPos, size_t end, Style& style);

    // The renderer whose link list, serial counter and list nesting the builder updates as it
    // goes.
    HtmlRenderer& m_r;
    const wchar_t* m_s;
    // Items stored so far in every list of the document. Full compares it with kMaxItems.
    size_t m_count = 0;
    // Set on the first failed allocation, so the beep sounds once per builder.
    bool m_beeped = false;
};

HtmlItem* HtmlBuilder::AddText(HtmlItems& out, const Style& style, std::wstring text) {
    // Checked before measuring, so text past the bound costs no measurement.
    if (Full()) return nullptr;
    auto item = std::make_unique<HtmlItem>();
    // Entities are decoded after the word was split off. An encoded space such as "&#32;"
    // therefore stays inside one word item.
    HtmlRenderer::DecodeEntities(text);
    item->kind = HtmlItem::kText;
    item->face = style.face;
    // Subscript text is drawn at two thirds of the size: -12 becomes -8. Superscript keeps the
    // size and only sets the flag.
    item->fontHeight = style.sub ? ScaleMagnitude(style.height, 2, 3) : style.height;
    item->sup = style.sup;
    item->bold = style.bold;
    item->italic = style.italic;
    item->textColor = style.color;
    // A link overrides the style's colour with blue and always gets the bottom frame line, whether
    // or not underline is on.
    if (style.link >= 0) {
        item->textColor = RGB(0, 0, 255);
        item->link = style.link;
    }
    // The frame colour follows the final text colour, so underline and strike lines match the
    // text.
    item->frameColor = item->textColor;
    if (style.underline || style.link >= 0) item->frame |= HtmlItem::kBottom;
    if (style.strike) {
        item->frame |= HtmlItem::kStrike;
        item->frameWidth = 1;
    }
    item->align = style.center ? 2 : style.align;
    item->pre = style.pre;
    // Measured after decoding, so "&amp;" is measured as the single character it became.
    const SIZE size = m_r.Measure(item->face, item->fontHeight, item->bold != 0, item->italic != 0, text.c_str(),
                                  static_cast<int>(text.size()));
    item->width = size.cx;
    item->height = size.cy;
    item->text = std::move(text);
    return Append(out, std::move(item));
}

// Break items are not measured. Append still enforces the bound and returns null once it is
// reached.
HtmlItem* HtmlBuilder::AddBreak(HtmlItems& out, const Style& style) {
    auto item = std::make_unique<HtmlItem>();
    item->kind = HtmlItem::kBreak;
    item->align = style.center ? 2 : style.align;
    return Append(out, std::move(item));
}

// level counts open tags met after pos. A close tag returns only when no nested construct is open.
// Looking for the end of a div opened just before "a<div>b</div>c</div>", the inner div raises
// level to 1, the first "</div>" brings it back to 0, and the second is returned.
size_t HtmlBuilder::MatchingEnd(size_t pos, size_t end, const int* open, int openCount, const int* close,
                                int closeCount) {
    int level = 0;
    // Each step restarts at the character after the current "<", so text between tags is never
    // examined.
    for (pos = Find(m_s, pos, end, L'<'); pos < end; pos = Find(m_s, pos + 1, end, L'<')) {
        const int tag = KnownTag(m_s, pos, end);
        if (tag < 0) continue;
        for (int i = 0; i < openCount; ++i) {
            if (tag == open[i]) ++level;
        }
        for (int i = 0; i < closeCount; ++i) {
            // level is decremented only on a close tag and returns when it was 0, so it never goes
            // negative.
            if (tag == close[i] && level-- == 0) return pos;
        }
    }
    return end;
}

void HtmlBuilder::Font(size_t tagPos, size_t end, Style& style) {
    for (const auto& attribute : Attributes(tagPos, end)) {
        if (EqualsNoCase(attribute.first, L"face")) {
            // Only the first family before a comma is kept, cut to kMaxFace characters.
            std::wstring face = attribute.second.substr(0, attribute.second.find(L','));
            if (face.size() > HtmlRenderer::kMaxFace) face.resize(HtmlRenderer::kMaxFace);
            style.face = face;
        } else if (EqualsNoCase(attribute.first, L"color")) {
            style.color = HtmlRenderer::ParseColor(attribute.second.c_str());
        } else if (EqualsNoCase(attribute.first, L"size")) {
            const wchar_t* value = attribute.second.c_str();
            while (*value == L' ') ++value;
            // value already points past the spaces, so the sign test below sees the first real
            // character. Zero or a non-number, such as "+0" or "x", leaves the height unchanged.
            const int number = ParseNumber(value, -HtmlRenderer::kMaxFontHeight, HtmlRenderer::kMaxFontHeight, 0);
            if (number == 0) continue;
            // A signed size moves the base height and not the current one, so "+2" twice still
            // gives base +2: from -12 it gives -14. An unsigned size n gives n*4+8, so 3 becomes
            // 20, a positive height clamped to at least 1.
            if (*value == L'+' || *value == L'-')
                style.height = ChangeMagnitude(style.baseHeight, number);
            else
                style.height = Clamp(number * 4 + 8, 1, HtmlRenderer::kMaxFontHeight);
        }
    }
}

// Walks m_s[pos, end) in three cases: a tag, one whitespace character, or a word running to the
// next whitespace or "<". Items are appended to `out`, and nested constructs recurse with depth+1.
void HtmlBuilder::Run(size_t pos, size_t end, Style style, HtmlItems& out, int depth) {
    RunState state;
    state.style = std::move(style);
    Style& st = state.style;
    while (pos < end) {
        const wchar_t c = m_s[pos];
        if (c == L'<') {
            const int tag = KnownTag(m_s, pos, end);
            const size_t tagPos = pos;
            // pos moves past ">" for every tag, so attributes are never read as text. A "<" that
            // starts no known tag is skipped through its ">".
            const size_t after = PastGreater(m_s, pos, end);
            // True when anything follows the name before ">". "<p align=right>" and "<p >" both
            // count, "<p>" does not. AlignedBlock is only tried for such tags.
            const bool hasAttributes = tag >= 0 && tagPos + wcslen(kTagNames[tag]) < end &&
                                       m_s[tagPos + wcslen(kTagNames[tag])] != L'>';
            pos = after;
            switch (tag) {
            // Each br makes a space and a break. The clear flag is set by the mere presence of the
            // attribute, whatever its value.
            case kBr: {
                AddSpace(out, st);
                bool clear = false;
                for (const auto& attribute : Attributes(tagPos, end))
                    if (EqualsNoCase(attribute.first, L"clear")) clear = true;
                if (HtmlItem* item = AddBreak(out, st)) item->clear = clear;
                // In preformatted text wordSeen survives the break, so a following block tag still
                // adds its space.
                if (!st.pre) state.wordSeen = false;
                break;
            }
            case kI: st.italic = true; break;
            case kIEnd: st.italic = false; break;
            case kB: case kStrong: st.bold = true; break;
            case kBEnd: case kStrongEnd: st.bold = false; break;
            case kU: st.underline = true; break;
            case kUEnd: st.underline = false; break;
            // Equal targets share one index, compared case-insensitively, so "A.htm" and "a.htm"
            // get the same link. An <a> without href leaves the current link as it was.
            case kA:
                for (const auto& attribute : Attributes(tagPos, end)) {
                    if (!EqualsNoCase(attribute.first, L"href")) continue;
                    std::wstring target = attribute.second.substr(0, HtmlRenderer::kMaxLink);
                    size_t index = 0;
                    while (index < m_r.m_links.size() && lstrcmpiW(m_r.m_links[index].c_str(), target.c_str()))
                        ++index;
                    if (index == m_r.m_links.size()) m_r.m_links.push_back(target);
                    st.link = static_cast<int>(index);
                }
                break;
            case kAEnd: st.link = -1; break;
            // height - height/3 works for either sign because the division truncates toward zero:
            // -12 gives -12 - (-4) = -8.
            case kSmall: st.height = st.height - st.height / 3; break;
            case kBig: st.height = ScaleMagnitude(st.height, 4, 3); break;
            // Both restore the base height, so nested small and big tags do not unwind one step at
            // a time.
            case kSmallEnd: case kBigEnd: st.height = st.baseHeight; break;
            // Both the opening and the closing tag end the current line before centring changes.
            case kCenter: case kCenterEnd:
                BlockBreak(out, state);
                st.center = tag == kCenter;
                break;
            // With an alignment that differs from the current one, the content goes to
            // AlignedBlock. Otherwise the tag only ends the line. A <p> after words also adds an
            // empty line, a space item followed by a second break.
            case kP: case kDiv: {
                int align = -1;
                if (hasAttributes) {
                    for (const auto& attribute : Attributes(tagPos, end))
                        if (EqualsNoCase(attribute.first, L"align")) align = Alignment(attribute.second, align);
                }
                // At kMaxDepth the alignment is ignored and the content flows in this run.
                if (align >= 0 && align != st.align && depth < HtmlRenderer::kMaxDepth) {
                    pos = AlignedBlock(pos, end, tag, align, state, out, depth);
                    break;
                }
                const bool blank = tag == kP && state.wordSeen;
                BlockBreak(out, state);
                if (blank) {
                    AddSpace(out, st);
                    AddBreak(out, st);
                }
                // wordSeen is reset only for <p> outside preformatted text. </div> and <div> keep
                // it.
                if (tag == kP && !st.pre) state.wordSeen = false;
                break;
            }
            case kDivEnd: BlockBreak(out, state); break;
            case kFont: Font(tagPos, end, st); break;
            // All three fields return to the base values, not to those of an enclosing font tag.
            case kFontEnd:
                st.face = st.baseFace;
                st.height = st.baseHeight;
                st.color = st.baseColor;
                break;
            // h1 doubles the current height, h2 scales it by 3/2 and h3 by 4/3: -12 becomes -24,
            // -18 or -16. Bold is set before the break, so the break's neighbours get the heading
            // style.
            case kH1: case kH2: case kH3:
                st.bold = true;
                st.height = tag == kH1 ? ScaleMagnitude(st.height, 2, 1)
                                       : ScaleMagnitude(st.height, tag == kH2 ? 3 : 4, tag == kH2 ? 2 : 3);
                BlockBreak(out, state);
                break;
            case kH1End: case kH2End: case kH3End:
                st.height = st.baseHeight;
                st.bold = false;
                BlockBreak(out, state);
                break;
            // The rule is a break item of height 2, framed with the same frame value that table
            // boxes use. The space and break after it start the next text on a fresh line.
            case kHr: {
                if (state.wordSeen) AddSpace(out, st);
                auto rule = std::make_unique<HtmlItem>();
                rule->kind = HtmlItem::kBreak;
                rule->height = 2;
                rule->frame = 15;
                rule->frameWidth = 1;
                rule->frameColor = kHtmlSunken;
                rule->align = st.center ? 2 : st.align;
                Append(out, std::move(rule));
                AddSpace(out, st);
                AddBreak(out, st);
                break;
            }
            // Beyond kMaxDepth the table tag is skipped, and its cells' text flows as ordinary
            // text of this run.
            case kTable:
                if (depth < HtmlRenderer::kMaxDepth) pos = Table(tagPos, pos, end, state, out, depth);
                break;
            case kUl: case kOl:
                if (depth < HtmlRenderer::kMaxDepth) pos = List(pos, end, tag == kOl, state, out, depth);
                break;
            case kPre: case kBlockquote:
                if (depth < HtmlRenderer::kMaxDepth) pos = Block(pos, end, tag, state, out, depth);
                break;
            case kSub: st.sub = true; break;
            case kSubEnd: st.sub = false; break;
            case kSup: st.sup = true; break;
            case kSupEnd: st.sup = false; break;
            case kStrike: st.strike = true; break;
            case kStrikeEnd: st.strike = false; break;
            // End tags of cells and list items, input, select, option, form and the other listed
            // tags are consumed here with no item made.
            default: break;  // no effect where they stand
            }
            continue;
        }
        if (IsSpace(c)) {
            // Outside preformatted text a run of whitespace yields at most one space item, and
            // only right after a word.
            if (!st.pre) {
                if (LastIsWord(out)) AddSpace(out, st);
                ++pos;
                continue;
            }
            // In preformatted text tabs advance to the next multiple of 5 characters since the
            // last break or box.
            if (c == L'\t') {
                // Up to the next multiple of 5 characters since the last item of another kind.
                for (; state.counted < out.size(); ++state.counted) {
                    const HtmlItem& item = *out[state.counted];
                    // Any item that is not text, such as a break, resets the count. The space
                    // items added by one tab count toward the next tab.
                    state.column = item.kind == HtmlItem::kText ? state.column + item.text.size() : 0;
                }
                // With items "ab" and "c" since the last break, column is 3, so 2 spaces follow.
                // At column 5, n is 5, so a tab is never empty.
                for (size_t n = 5 - state.column % 5; n > 0; --n) AddSpace(out, st);
            } else {
                // Each preformatted space is its own item. A newline also ends the line, and
                // "\r\n" ends it only once.
                AddSpace(out, st);
                if (c == L'\r' || c == L'\n') AddBreak(out, st);
                if (c == L'\r' && pos + 1 < end && m_s[pos + 1] == L'\n') ++pos;
            }
            ++pos;
            continue;
        }
        // A word stops at "<", so "a<b>c" gives two items "a" and "c" with bold starting at the
        // second.
        size_t wordEnd = pos;
        while (wordEnd < end && !IsSpace(m_s[wordEnd]) && m_s[wordEnd] != L'<') ++wordEnd;
        AddText(out, st, std::wstring(m_s + pos, wordEnd - pos));
        state.wordSeen = true;
        pos = wordEnd;
    }
}

// A div block runs to its matching "</div>" and resumes past it. A p block runs to the next
// paragraph or rule tag and resumes past "</p" or at the tag that ended it. The content is run
// with the new alignment at depth+1, then a break in the outer style closes it.
size_t HtmlBuilder::AlignedBlock(size_t pos, size_t end, int tag, int align, RunState& state, HtmlItems& out,
                                 int depth) {
    size_t blockEnd = end;
    size_t resume = end;
    if (tag == kDiv) {
        const int open[] = {kDiv}, close[] = {kDivEnd};
        blockEnd = MatchingEnd(pos, end, open, 1, close, 1);
        resume = PastGreater(m_s, blockEnd, end);
    } else {
        // The next "</p", "<p" or "<hr" outside nested tables.
        int tables = 0;
        // Tables are counted so that a paragraph inside a cell does not end the enclosing
        // paragraph.
        for (size_t at = Find(m_s, pos, end, L'<'); at < end; at = Find(m_s, at + 1, end, L'<')) {
            const int found = KnownTag(m_s, at, end);
            if (found == kTable) ++tables;
            if (found == kTableEnd && tables > 0) --tables;
            if (tables == 0 && (found == kPEnd || found == kP || found == kHr)) {
                blockEnd = at;
                break;
            }
        }
        // The block's end tag is consumed only for "</p". A following "<p" or "<hr" is left for
        // the caller's run to handle.
        resume = blockEnd < end && KnownTag(m_s, blockEnd, end) == kPEnd ? PastGreater(m_s, blockEnd, end)
                                                                            : blockEnd;
        // Only the paragraph form ends the current line before its content; the div form adds no
        // break here.
        BlockBreak(out, state);
    }
    // centre is cleared so that the block's own alignment is not overridden by an enclosing center
    // tag.
    Style inner = state.style;
    inner.align = align;
    inner.center = false;
    Run(pos, blockEnd, inner, out, depth + 1);
    AddBreak(out, state.style);
    // The block's closing break starts a new line, so no word is pending in the outer run.
    state.wordSeen = false;
    return resume;
}

// Reads the table's attributes and adds an opening break that carries them and the outer frame. It
// then walks the rows and cells at nesting level 0, appending one box per cell, with the cell's
// content run into the box's children at depth+1. It returns the position past "</table>".
size_t HtmlBuilder::Table(size_t tagPos, size_t pos, size_t end, RunState& state, HtmlItems& out, int depth) {
    COLORREF background = kHtmlNoColor, borderColor = kHtmlNoColor;
    // "<table border>" has an empty value, so ParseNumber returns its fallback of 1. Padding and
    // spacing default to 4.
    int width = 0, height = 0, border = 0, padding = 4, spacing = 4, align = -1, floatSide = -1;
    bool borderColorGiven = false;
    for (const auto& attribute : Attributes(tagPos, end)) {
        const std::wstring& name = attribute.first;
        const wchar_t* value = attribute.second.c_str();
        if (EqualsNoCase(name, L"bgcolor")) background = HtmlRenderer::ParseColor(value);
        else if (EqualsNoCase(name, L"bordercolor")) borderColor = HtmlRenderer::ParseColor(value), borderColorGiven = true;
        else if (EqualsNoCase(name, L"width")) width = SizeOrPercent(attribute.second);
        else if (EqualsNoCase(name, L"height")) height = ParseNumber(value, 0, HtmlRenderer::kMaxSize, 0);
        else if (EqualsNoCase(name, L"border")) border = ParseNumber(value, 0, HtmlRenderer::kMaxBorder, 1);
        else if (EqualsNoCase(name, L"cellpadding")) padding = ParseNumber(value, 0, HtmlRenderer::kMaxBorder, 4);
        else if (EqualsNoCase(name, L"cellspacing")) spacing = ParseNumber(value, 0, HtmlRenderer::kMaxBorder, 4);
        else if (EqualsNoCase(name, L"align")) {
            // Centre sets the opening break's alignment. Right also floats the table to the right,
            // while left only floats it and keeps the current alignment.
            if (EqualsNoCase(attribute.second, L"center") || EqualsNoCase(attribute.second, L"middle")) align = 2;
            else if (EqualsNoCase(attribute.second, L"right")) align = 1, floatSide = 1;
            else if (EqualsNoCase(attribute.second, L"left")) floatSide = 0;
        }
    }
    // A border widens the padding by one: border 1 with padding 4 gives 5.
    if (border > 0) ++padding;
    // The serial ties together every item of this table. It comes from the same counter as lists
    // and blocks, which Load resets to 0.
    const int serial = ++m_r.m_tableSerial;
    const Style& st = state.style;

    // Every box of the table, and the break that opens it, carries its settings.
    auto carry = [&](HtmlItem& item) {
        item.table = serial;
        item.tableWidth = width;
        item.tableHeight = height;
        item.border = border;
        item.padding = padding;
        item.spacing = spacing;
        item.floatSide = floatSide;
    };
    HtmlItem* frame = AddBreak(out, st);
    if (frame) {
        if (align >= 0) frame->align = align;
        carry(*frame);
        frame->frame = 15;
        frame->frameWidth = border;
        // The table frame defaults to kHtmlRaised, while cells below default to kHtmlSunken.
        frame->frameColor = borderColorGiven ? borderColor : kHtmlRaised;
        frame->background = background;
    }

    const int openTags[] = {kTable}, closeTags[] = {kTableEnd};
    // The content ends at the matching "</table>", or at the end of the range when there is none.
    const size_t tableEnd = MatchingEnd(pos, end, openTags, 1, closeTags, 1);
    // row starts at -1 and is incremented by the first cell of each row, so cells without any <tr>
    // still land in row 0.
    int row = -1, column = 0;
    bool rowHasCells = false;
    COLORREF rowBackground = kHtmlNoColor;
    int rowAlign = -1;
    // A row break is added only after a row that placed a box, so an empty <tr> makes no break and
    // does not advance `row`.
    auto endRow = [&]() {
        if (!rowHasCells) return;
        if (HtmlItem* item = AddBreak(out, st)) item->table = serial;
        rowHasCells = false;
    };
    int nested = 0;
    size_t at = Find(m_s, pos, tableEnd, L'<');
    while (at < tableEnd) {
        const int tag = KnownTag(m_s, at, tableEnd);
        if (tag == kTable) ++nested;
        if (tag == kTableEnd && nested > 0) --nested;
        // Anything other than a row or cell tag at this level is skipped, including text between
        // cells, which produces no items.
        if (nested > 0 || (tag != kTr && tag != kTd && tag != kTh)) {
            at = Find(m_s, at + 1, tableEnd, L'<');
            continue;
        }
        const size_t contentStart = PastGreater(m_s, at, tableEnd);
        // A new row ends the previous one and resets the row colour and alignment to none.
        if (tag == kTr) {
            endRow();
            rowBackground = kHtmlNoColor;
            rowAlign = -1;
            for (const auto& attribute : Attributes(at, tableEnd)) {
                if (EqualsNoCase(attribute.first, L"bgcolor")) rowBackground = HtmlRenderer::ParseColor(attribute.second.c_str());
                else if (EqualsNoCase(attribute.first, L"align")) {
                    const int a = Alignment(attribute.second, -1);
                    // Only right, centre and justify are kept; left and unknown values leave the
                    // cell default.
                    if (a > 0) rowAlign = a;
                }
            }
            column = 0;
            at = Find(m_s, contentStart, tableEnd, L'<');
            continue;
        }
        // A cell: its content runs to the next cell or row tag of this table.
        size_t contentEnd = tableEnd;
        int inner = 0;
        for (size_t scan = Find(m_s, contentStart, tableEnd, L'<'); scan < tableEnd;
             scan = Find(m_s, scan + 1, tableEnd, L'<')) {
            const int found = KnownTag(m_s, scan, tableEnd);
            if (found == kTable) ++inner;
            if (found == kTableEnd && inner > 0) --inner;
            if (inner == 0 && (found == kTr || found == kTd || found == kTh || found == kTrEnd ||
                               found == kTdEnd || found == kThEnd)) {
                contentEnd = scan;
                break;
            }
        }
        if (!rowHasCells) ++row;
        auto box = std::make_unique<HtmlItem>();
        box->kind = HtmlItem::kBox;
        box->row = row < 0 ? 0 : row;
        box->background = rowBackground;
        // Header cells are centred by default, and other cells take the row's alignment or left. A
        // cell's own align attribute, read below, wins over both.
        box->align = tag == kTh ? 2 : (rowAlign >= 0 ? rowAlign : 0);
        bool noWrap = false;
        int cellWidth = 0;
        for (const auto& attribute : Attributes(at, tableEnd)) {
            const std::wstring& name = attribute.first;
            const wchar_t* value = attribute.second.c_str();
            if (EqualsNoCase(name, L"width")) {
                const int w = SizeOrPercent(attribute.second);
                // A percentage is taken of the table's pixel width: with width 400, "25%" gives
                // 100. When the table width is a percentage or unset, the cell width is 0.
                cellWidth = w >= 0 ? w : (width > 0 ? width * -w / 100 : 0);
            } else if (EqualsNoCase(name, L"height")) box->heightWanted = ParseNumber(value, 0, HtmlRenderer::kMaxSize, 0);
            else if (EqualsNoCase(name, L"bgcolor")) box->background = HtmlRenderer::ParseColor(value);
            else if (EqualsNoCase(name, L"colspan")) box->colSpan = ParseNumber(value, 1, HtmlRenderer::kMaxSpan, 1);
            else if (EqualsNoCase(name, L"rowspan")) box->rowSpan = ParseNumber(value, 1, HtmlRenderer::kMaxSpan, 1);
            else if (EqualsNoCase(name, L"align")) box->align = Alignment(attribute.second, box->align);
            else if (EqualsNoCase(name, L"valign")) {
                // valign gives 1 for bottom and 2 for centre or middle. Any other value keeps the
                // box's default.
                if (EqualsNoCase(attribute.second, L"bottom")) box->valign = 1;
                else if (EqualsNoCase(attribute.second, L"center") || EqualsNoCase(attribute.second, L"middle")) box->valign = 2;
            } else if (EqualsNoCase(name, L"nowrap") || EqualsNoCase(name, L"nobreak")) noWrap = true;
        }
        box->widthWanted = cellWidth;
        carry(*box);
        // Cells are framed only when the table has a border, and always one pixel wide whatever
        // the border value.
        if (border > 0) {
            box->frame = 15;
            box->frameWidth = 1;
            box->frameColor = borderColorGiven ? borderColor : kHtmlSunken;
        }
        // Cells past the last column a table may have are dropped.
        if (column < HtmlRenderer::kMaxColumns) {
            box->column = column;
            if (box->colSpan > HtmlRenderer::kMaxColumns - column) box->colSpan = HtmlRenderer::kMaxColumns - column;
            column += box->colSpan;
            // Cells start with no link. nowrap is honoured only when no width was given, by
            // running the content as preformatted.
            Style cell = st;
            cell.align = box->align;
            cell.center = false;
            cell.link = -1;
            cell.pre = noWrap && cellWidth == 0;
            if (tag == kTh) {
                // Header cells are 4 units bigger in magnitude than the base. The base moves too,
                // so closing tags inside the cell restore the header size.
                cell.height = cell.baseHeight = ChangeMagnitude(st.baseHeight, 4);
            }
            // Leading whitespace is skipped so that a preformatted cell does not start with spaces
            // or a break.
            size_t start = contentStart;
            while (start < contentEnd && IsSpace(m_s[start])) ++start;
            // The content is run only when the box was stored. A dropped box also leaves
            // rowHasCells unset.
            if (HtmlItem* placed = Append(out, std::move(box))) {
                rowHasCells = true;
                Run(start, contentEnd, cell, placed->children, depth + 1);
            }
        }
        // When the cell ended at an end tag, the scan moves on to the next "<". A row or cell tag
        // is left for the next pass of the loop.
        at = contentEnd;
        if (at < tableEnd && KnownTag(m_s, at, tableEnd) != kTr && KnownTag(m_s, at, tableEnd) != kTd &&
            KnownTag(m_s, at, tableEnd) != kTh)
            at = Find(m_s, at + 1, tableEnd, L'<');
    }
    endRow();
    AddBreak(out, st);
    return PastGreater(m_s, tableEnd, end);
}

// Each list item becomes one row of two boxes sharing a serial: the marker in column 0 and the
// content in column 1. A break carrying the serial follows each row, and breaks open and close the
// list.
size_t HtmlBuilder::List(size_t pos, size_t end, bool ordered, RunState& state, HtmlItems& out, int depth) {
    const int openTags[] = {kUl, kOl}, closeTags[] = {kUlEnd, kOlEnd};
    const size_t listEnd = MatchingEnd(pos, end, openTags, 2, closeTags, 2);
    const int serial = ++m_r.m_tableSerial;
    const Style& st = state.style;
    if (HtmlItem* opening = AddBreak(out, st)) {
        opening->table = serial;
        opening->padding = 2;
    }
    // m_listNesting is raised only while item content runs. A list inside an item therefore sees
    // the opposite parity and switches markers: a numbered list's nested ordered list counts a, b,
    // c, and the level below counts 1, 2, 3 again.
    const bool odd = (m_r.m_listNesting & 1) != 0;
    int index = 0;
    int nested = 0;
    size_t at = Find(m_s, pos, listEnd, L'<');
    while (at < listEnd) {
        const int tag = KnownTag(m_s, at, listEnd);
        if (tag == kUl || tag == kOl) ++nested;
        if ((tag == kUlEnd || tag == kOlEnd) && nested > 0) --nested;
        // Only <li> at this list's level starts an item. Text before the first one makes no items.
        if (nested > 0 || tag != kLi) {
            at = Find(m_s, at + 1, listEnd, L'<');
            continue;
        }
        const size_t contentStart = PastGreater(m_s, at, listEnd);
        size_t contentEnd = listEnd;
        int inner = 0;
        for (size_t scan = Find(m_s, contentStart, listEnd, L'<'); scan < listEnd;
             scan = Find(m_s, scan + 1, listEnd, L'<')) {
            const int found = KnownTag(m_s, scan, listEnd);
            if (found == kUl || found == kOl) ++inner;
            if ((found == kUlEnd || found == kOlEnd) && inner > 0) --inner;
            // An item's content runs to the next <li> of this level or to the list's end. "</li>"
            // is not looked for and is consumed by Run.
            if (inner == 0 && found == kLi) {
                contentEnd = scan;
                break;
            }
        }
        for (int column = 0; column < 2; ++column) {
            auto made = std::make_unique<HtmlItem>();
            made->kind = HtmlItem::kBox;
            made->table = serial;
            made->row = index;
            made->column = column;
            made->padding = 2;
            made->align = column == 0 ? 0 : st.align;
            HtmlItem* box = Append(out, std::move(made));
            // At the bound no further box of this item is made. The row break is still attempted
            // and the index still advances.
            if (!box) break;
            if (column == 0) {
                Style bullet = st;
                bullet.link = -1;
                bullet.underline = bullet.strike = bullet.sub = bullet.sup = false;
                std::wstring text;
                if (!ordered) {
                    bullet.face = L"Wingdings";
                    // These strings are drawn in the Wingdings face set just above, so the
                    // characters shown are that font's glyphs for them.
                    text = odd ? L" m " : L" l ";
                } else {
                    text = L"   ";
                    // Letters wrap after 26 items, so the 27th item of a lettered list shows "a"
                    // again. Item 0 reads "   1.    " or "   a.    ".
                    text += odd ? std::wstring(1, static_cast<wchar_t>(L'a' + index % 26)) : std::to_wstring(index + 1);
                    text += L".    ";
                }
                AddText(box->children, bullet, text);
            } else {
                size_t start = contentStart;
                while (start < contentEnd && IsSpace(m_s[start])) ++start;
                Style content = st;
                content.center = false;
                content.align = st.center ? 2 : st.align;
                // The nesting is raised around the content run only, so it is back to its old
                // value for the next item's marker.
                ++m_r.m_listNesting;
                Run(start, contentEnd, content, box->children, depth + 1);
                --m_r.m_listNesting;
            }
        }
        if (HtmlItem* item = AddBreak(out, st)) item->table = serial;
        ++index;
        // contentEnd is the next <li> of this level or listEnd, so the loop resumes exactly at the
        // next item.
        at = contentEnd;
    }
    return PastGreater(m_s, listEnd, end);
}

// Handles pre and blockquote: one box between an opening and a closing break that share a serial.
// Blockquote content is padded by 15, pre content is not. MatchingEnd nests only tags of the same
// kind.
size_t HtmlBuilder::Block(size_t pos, size_t end, int tag, RunState& state, HtmlItems& out, int depth) {
    const bool pre = tag == kPre;
    const int openTags[] = {pre ? kPre : kBlockquote}, closeTags[] = {pre ? kPreEnd : kBlockquoteEnd};
    const size_t blockEnd = MatchingEnd(pos, end, openTags, 1, closeTags, 1);
    const int serial = ++m_r.m_tableSerial;
    const Style& st = state.style;
    if (HtmlItem* opening = AddBreak(out, st)) {
        opening->table = serial;
        opening->padding = pre ? 0 : 15;
    }
    auto made = std::make_unique<HtmlItem>();
    made->kind = HtmlItem::kBox;
    made->table = serial;
    made->padding = pre ? 0 : 15;
    made->align = st.center ? 2 : st.align;
    Style inner = st;
    inner.center = false;
    inner.align = made->align;
    if (pre) {
        // Preformatted content gets a fixed-width face and keeps its whitespace.
        inner.face = L"Courier New";
        inner.pre = true;
    }
    if (HtmlItem* box = Append(out, std::move(made))) Run(pos, blockEnd, inner, box->children, depth + 1);
    if (HtmlItem* closing = AddBreak(out, st)) closing->table = serial;
    // After a blockquote no word is pending. After pre, wordSeen is kept as the surrounding run
    // left it.
    if (!pre) state.wordSeen = false;
    size_t resume = PastGreater(m_s, blockEnd, end);
    // Whitespace right after "</pre>" is skipped, so the newline that usually follows it adds no
    // space or break in the surrounding run.
    if (pre) {
        while (resume < end && IsSpace(m_s[resume])) ++resume;
    }
    return resume;
}

HtmlRenderer::HtmlRenderer(CHTMLProgress* callback, HtmlCanvas* canvas) : m_callback(callback), m_canvas(canvas) {}

HtmlRenderer::~HtmlRenderer() = default;

// Only items and links are cleared; Load resets the serial, nesting and background itself.
void HtmlRenderer::Clear() {
    m_items.clear();
    m_links.clear();
}

// Measures with the supplied canvas if there is one. Otherwise it uses the screen canvas that
// exists while Load runs, and outside Load it builds a temporary GDI canvas for the single call.
SIZE HtmlRenderer::Measure(const std::wstring& face, int height, bool bold, bool italic, const wchar_t* text,
                           int length) {
    const HtmlFont font = {face.c_str(), height, bold, italic, false, false};
    if (m_canvas) return m_canvas->MeasureText(font, text, length);
    if (m_screen) return m_screen->MeasureText(font, text, length);
    HtmlGdiCanvas screen;
    return screen.MeasureText(font, text, length);
}

SIZE HtmlRenderer::MeasureText(const wchar_t* face, int height, bool bold, bool italic, const wchar_t* text,
                               int length) {
    // A null text measures as 0 by 0. A negative length measures up to the terminating NUL, and a
    // null face is passed as an empty name.
    if (!text) return SIZE{0, 0};
    if (length < 0) length = static_cast<int>(wcslen(text));
    return Measure(face ? face : L"", height, bold, italic, text, length);
}

// Resets the document state, cleans the source into `clean`, then builds m_items from it in a
// single run at depth 0. Titles and the body colour are taken during cleaning.
void HtmlRenderer::Load(const wchar_t* text, const wchar_t* face, int fontHeight, COLORREF textColor,
                        const wchar_t* fileName) {
    m_loading = 1;
    m_background = kHtmlNoColor;
    m_listNesting = 0;
    m_tableSerial = 0;
    Clear();

    const std::wstring source = text ? text : L"";
    const size_t n = source.size();
    const wchar_t* s = source.c_str();
    bool plain = false;
    // Only the text after the last dot is compared, case-insensitively: "notes.TXT" is plain, a
    // name without a dot is not. Plain text still has its tags handled, but is set in Courier New
    // with every whitespace character kept.
    if (fileName) {
        const wchar_t* dot = wcsrchr(fileName, L'.');
        plain = dot && lstrcmpiW(dot + 1, L"txt") == 0;
    }
    HtmlBuilder::Style style;
    style.face = plain ? L"Courier New" : (face ? face : L"");
    if (style.face.size() > kMaxFace) style.face.resize(kMaxFace);
    // The sign of the requested height is kept, and only its size is bounded.
    style.height = Clamp(fontHeight, -kMaxFontHeight, kMaxFontHeight);
    style.color = textColor;
    style.baseFace = style.face;
    style.baseHeight = style.height;
    style.baseColor = style.color;
    style.pre = plain;

    // Cleaning: every construct left open stops at the end of the text.
    std::wstring clean;
    clean.reserve(n);
    int preformatted = 0;
    size_t pos = 0;
    while (pos < n) {
        const wchar_t c = s[pos];
        if (c == L'<') {
            if (StartsNoCase(s, pos, n, L"<script") || StartsNoCase(s, pos, n, L"<style")) {
                // An unclosed script or style makes FindNoCase return n, so the rest of the text
                // is dropped.
                const size_t close = FindNoCase(s, pos, n, StartsNoCase(s, pos, n, L"<script") ? L"</script" : L"</style");
                pos = PastGreater(s, close, n);
                continue;
            }
            if (StartsNoCase(s, pos, n, L"<!--")) {
                // The search starts after "<!--", so in "<!-->" the dashes of the opening are not
                // taken as its close.
                pos = PastGreater(s, FindNoCase(s, pos + 4, n, L"-->"), n);
                continue;
            }
            if (StartsNoCase(s, pos, n, L"<title")) {
                // Skips "<title" and the one character after it, usually its ">". "<title> Home
                // </title>" passes "Home" to the callback after trimming.
                size_t start = pos + 7 < n ? pos + 7 : n;
                while (start < n && IsSpace(s[start])) ++start;
                const size_t close = FindNoCase(s, start, n, L"</title>");
                size_t last = close;
                while (last > start && IsSpace(s[last - 1])) --last;
                std::wstring title(s + start, last - start);
                DecodeEntities(title);
                if (m_callback) m_callback->OnTitle(title.c_str());
                pos = PastGreater(s, close, n);
                continue;
            }
            if (StartsNoCase(s, pos, n, L"<body")) {
                // The body tag itself is removed; only its bgcolor is kept, as the document
                // background.
                const size_t close = Find(s, pos, n, L'>');
                for (const auto& attribute : ParseAttributes(std::wstring(s + pos, close - pos).c_str()))
                    if (EqualsNoCase(attribute.first, L"bgcolor")) m_background = ParseColor(attribute.second.c_str());
                pos = close < n ? close + 1 : n;
                continue;
            }
            const int tag = KnownTag(s, pos, n);
            // Unknown tags vanish with their attributes: "<span class=x>" leaves nothing.
            if (tag < 0) {
                pos = PastGreater(s, pos, n);
                continue;
            }
            // pre tags are counted so that whitespace stays intact up to the matching close,
            // nested pre included.
            if (tag == kPre) ++preformatted;
            if (tag == kPreEnd && preformatted > 0) --preformatted;
            // Only the "<" is copied here. The rest of the tag passes through the branch below, so
            // whitespace inside a tag outside pre becomes a single space, the only separator
            // ParseAttributes splits on.
            clean.push_back(c);
            ++pos;
            continue;
        }
        // Outside pre and plain text, any run of whitespace becomes one space and none is kept at
        // the start: "a \n\t b" becomes "a b".
        if (preformatted > 0 || plain || !IsSpace(c)) {
            clean.push_back(c);
        } else if (!clean.empty() && clean.back() != L' ') {
            clean.push_back(L' ');
        }
        ++pos;
    }

    // One screen canvas for the whole document, so its fonts serve every word.
    if (!m_canvas) m_screen = std::make_unique<HtmlGdiCanvas>();
    HtmlBuilder builder(*this, clean);
    builder.Run(0, clean.size(), style, m_items, 0);
    m_screen.reset();
    m_loading = 0;
}

// A null text gives 0. Names from the table are tried first, then "#" is optional before the hex
// digits.
COLORREF HtmlRenderer::ParseColor(const wchar_t* text) {
    if (!text) return 0;
    COLORREF named;
    if (html::FindNamedColor(text, &named)) return named;
    if (*text == L'#') ++text;
    // Six hexadecimal digits; missing or other characters read as 0.
    int digits[6] = {0, 0, 0, 0, 0, 0};
    // Characters count by position even when they are not hex, and the loop stops at the string's
    // end. "#ff8000" gives RGB(255, 128, 0), and "#f80" leaves the last three digits at 0, giving
    // RGB(248, 0, 0).
    for (int i = 0; i < 6 && text[i]; ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') digits[i] = c - L'0';
        else if (c >= L'a' && c <= L'f') digits[i] = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F') digits[i] = c - L'A' + 10;
    }
    return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}

// Reads from the first space to the first ">" or the end. A name runs to "=" or a space, and a
// value is either quoted or runs to the next space. `<font color="red" size=3>` yields (color,
// red) and (size, 3). A name without "=" gets an empty value. Only spaces separate, not tabs.
std::vector<std::pair<std::wstring, std::wstring>> HtmlRenderer::ParseAttributes(const wchar_t* tagText) {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    if (!tagText) return rows;
    const wchar_t* p = wcschr(tagText, L' ');
    if (!p) return rows;
    const wchar_t* end = wcschr(p, L'>');
    if (!end) end = p + wcslen(p);
    while (p < end) {
        while (p < end && *p == L' ') ++p;
        if (p >= end) break;
        const wchar_t* name = p;
        while (p < end && *p != L'=' && *p != L' ') ++p;
        rows.emplace_back(std::wstring(name, p - name), std::wstring());
        if (p < end && *p == L'=') {
            ++p;
            while (p < end && *p == L' ') ++p;
            if (p < end && (*p == L'"' || *p == L'\'')) {
                const wchar_t quote = *p++;
                const wchar_t* value = p;
                while (p < end && *p != quote) ++p;
                if (p >= end) {
                    rows.pop_back();  // a value without its closing quote ends the scan
                    break;
                }
                rows.back().second.assign(value, p - value);
                ++p;
            } else {
                const wchar_t* value = p;
                while (p < end && *p != L' ') ++p;
                rows.back().second.assign(value, p - value);
            }
        }
    }
    return rows;
}

// Decodes into a new string that replaces `text`. Named entities from the table are tried first,
// then decimal "&#" forms. Any other "&" is kept as it stands.
void HtmlRenderer::DecodeEntities(std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    const wchar_t* s = text.c_str();
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        if (s[pos] != L'&') {
            out.push_back(s[pos++]);
            continue;
        }
        wchar_t character;
        size_t matched;
        if (html::MatchEntity(s + pos, n - pos, &character, &matched)) {
            out.push_back(character);
            pos += matched;
            continue;
        }
        // Only decimal digits are read, so "&#x41;" has no digits and gives U+FFFD, with "x41;"
        // consumed up to the semicolon.
        if (pos + 1 < n && s[pos + 1] == L'#') {
            size_t i = pos + 2;
            unsigned long code = 0;
            bool digits = false;
            for (; i < n && s[i] >= L'0' && s[i] <= L'9'; ++i) {
                digits = true;
                // Accumulation stops once the code passes 0x10FFFF, so a long run of digits cannot
                // overflow: "9999999" stops at a value past the limit and gives U+FFFD.
                if (code <= 0x10FFFF) code = code * 10 + (s[i] - L'0');
            }
            // No NUL may cut the text: a missing, zero, surrogate or too large code
            // is the replacement character.
            if (!digits || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                out.push_back(0xFFFD);
            } else if (code > 0xFFFF) {
                // Codes above 0xFFFF become a surrogate pair: 128512 (0x1F600) becomes 0xF600,
                // giving 0xD83D followed by 0xDE00.
                code -= 0x10000;
                out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
            } else {
                out.push_back(static_cast<wchar_t>(code));
            }
            // Up to and including the next ";", or up to the next space.
            while (i < n && s[i] != L';' && s[i] != L' ') ++i;
            if (i < n && s[i] == L';') ++i;
            pos = i;
            continue;
        }
        out.push_back(s[pos++]);
    }
    text.swap(out);
}
