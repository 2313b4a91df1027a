// Times the HTML renderer on hostile documents and on a plain text of the same length,
// the baseline: load and measure, as the context help does with a tip. Then a help
// document that reaches the item bound, measured with GDI as the popup measures it,
// against a GDI canvas that makes a font for every measured text. Prints one line per
// document: "<name> <milliseconds> <baseline> <milliseconds>", medians of the repetitions.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HtmlRenderer.h"

namespace {

class NoProgress : public CHTMLProgress {
public:
    void OnProgress(int) override {}
    void OnProgressRange(int, int) override {}
    void OnTitle(const wchar_t*) override {}
    void OnStatus(int) override {}
};

// Fixed metrics, so the figures are the renderer's own work and not the font engine's.
class FixedCanvas : public HtmlCanvas {
public:
    SIZE MeasureText(const HtmlFont& font, const wchar_t*, int length) override {
        const int h = std::abs(font.height);
        return SIZE{length * (h / 2), h};
    }
    void DrawText(const HtmlFont&, COLORREF, int, int, const wchar_t*, int) override {}
    void FillRect(const RECT&, COLORREF) override {}
    void DrawLine(int, int, int, int, COLORREF) override {}
};

// The baseline of the GDI measure: a screen DC and a new font for every text.
class FontPerTextCanvas : public HtmlCanvas {
public:
    SIZE MeasureText(const HtmlFont& font, const wchar_t* text, int length) override {
        SIZE size = {0, 0};
        HDC dc = GetDC(nullptr);
        HFONT made = CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, font.face ? font.face : L"");
        HGDIOBJ old = SelectObject(dc, made);
        GetTextExtentPoint32W(dc, text, length, &size);
        SelectObject(dc, old);
        DeleteObject(made);
        ReleaseDC(nullptr, dc);
        return size;
    }
    void DrawText(const HtmlFont&, COLORREF, int, int, const wchar_t*, int) override {}
    void FillRect(const RECT&, COLORREF) override {}
    void DrawLine(int, int, int, int, COLORREF) override {}
};

std::wstring Repeat(const std::wstring& text, size_t count) {
    std::wstring out;
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// The canvas measures; null: the renderer's own GDI back-end.
template <class Canvas>
double Milliseconds(const std::wstring& text, int reps) {
    std::vector<double> times;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < reps; ++i) {
        NoProgress progress;
        Canvas canvas;
        HtmlRenderer renderer(&progress, canvas.get());
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        renderer.Load(text.c_str(), L"Tahoma", -11, 0, L"/");
        RECT extent = {10, 10, 320, 10};
        renderer.MeasureExtent(&extent);
        QueryPerformanceCounter(&end);
        times.push_back(1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Holders of the canvas a run measures with.
struct Fixed {
    FixedCanvas canvas;
    HtmlCanvas* get() { return &canvas; }
};
struct FontPerText {
    FontPerTextCanvas canvas;
    HtmlCanvas* get() { return &canvas; }
};
struct OwnGdi {
    HtmlCanvas* get() { return nullptr; }
};

}  // namespace

int main() {
    const char* repsText = std::getenv("QLN_BENCH_REPS");
    const int reps = std::max(1, repsText ? std::atoi(repsText) : 5);
    struct Document {
        const char* name;
        std::wstring text;
    } documents[] = {
        {"deep-lists", Repeat(L"<ul><li>x", 10000)},
        {"nested-tables", Repeat(L"<table><tr><td>", 20) + L"deep" + Repeat(L"</table>", 20)},
        {"huge-sizes", L"<table width=2000000000 height=2000000000><tr>"
                       L"<td width=2000000000 height=2000000000>x</table>"},
        {"huge-border", L"<table border=100000 cellpadding=100000 cellspacing=100000><tr><td>x</table>"},
        {"wide-spans", L"<table><tr>" + Repeat(L"<td colspan=1000>c", 1000) + L"</table>"},
        {"megabyte-word", std::wstring(1 << 20, L'w')},
        {"empty-table-height", L"<table height=1000></table>"},
        {"many-floats", Repeat(L"<table align=left><tr><td>f</table>", 20000)},
        {"preformatted-tabs", L"<pre>" + Repeat(L" \t", 200000)},
    };
    for (const Document& document : documents) {
        // The baseline: ordinary words, as many characters as the document.
        const std::wstring plain = Repeat(L"word ", document.text.size() / 5 + 1);
        std::printf("%s %.3f plain-text %.3f\n", document.name, Milliseconds<Fixed>(document.text, reps),
                    Milliseconds<Fixed>(plain, reps));
        std::fflush(stdout);
    }
    // A help page of words in a few fonts, long enough to reach the item bound.
    const std::wstring help = Repeat(L"Help <b>text</b> in <i>several</i> <a href=x>fonts</a> ", 40000);
    std::printf("gdi-at-item-bound %.3f font-per-text %.3f\n", Milliseconds<OwnGdi>(help, reps),
                Milliseconds<FontPerText>(help, reps));
    return 0;
}
