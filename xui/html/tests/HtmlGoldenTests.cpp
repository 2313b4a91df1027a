// The GDI back-end: its fonts, and a help page using the whole tag set painted with
// Wine's fonts and compared with its golden image.
//
// Pixels count as equal when no colour channel differs by more than 48; up to 0.5 % of
// the pixels may differ (glyph edges move with font versions). A known difference is
// marked by adding its rectangle and the reason to the rules' known areas.
// After a deliberate change, the test leaves the new picture as
// html-helppage-actual.png among the screenshots; it replaces golden/html-helppage.png.
#include <gtest/gtest.h>

#include <windows.h>


#include "GoldenImage.h"
#include "GuiCounts.h"
#include "Handles.h"
#include "HtmlRenderer.h"
#include "qlntest.h"

namespace {

qlntest::GoldenRules HelpPageRules() {
    qlntest::GoldenRules rules;
    rules.tolerance = 48;
    rules.allowedShare = 0.005;
    rules.knownAreas = {};  // none so far
    return rules;
}

const wchar_t kHelpPage[] =
    L"<title>Help &amp; tips</title><body bgcolor=#FFFFE1>"
    L"<h1>Toolbar</h1><h2>Docking</h2><h3>Options</h3>"
    L"A <b>bold</b>, <strong>strong</strong>, <i>italic</i>, <u>underlined</u> and <strike>struck</strike> word; "
    L"<a href='help.htm'>a link</a>, <small>small</small> and <big>big</big> text, H<sub>2</sub>O and "
    L"x<sup>2</sup>. <font face='Courier New, monospace' color=navy size=+2>Courier</font> "
    L"<font color=#C00000 size=3>sized</font> &copy; &euro; &#8364; &hellip;"
    L"<hr><center>centred line</center><p align=right>right aligned</p>"
    L"<p align=justify>Justified text spreads its words over the whole width of the line, "
    L"so that both edges are straight, except on the last line.</p>"
    L"<div align=center>a centred <i>block</i></div>"
    L"<table border=1 cellpadding=2 cellspacing=2 width=90% bgcolor=#F0F0F0>"
    L"<tr><th>Key</th><th colspan=2>Meaning</th></tr>"
    L"<tr bgcolor=#E0E8FF><td rowspan=2 valign=middle>F1</td><td>help</td><td nowrap>on this control</td></tr>"
    L"<tr><td align=right>Esc</td><td bgcolor=yellow>closes</td></tr></table>"
    L"<ul><li>first<li>second<ul><li>nested</ul></ul>"
    L"<ol><li>one<li>two<ol><li>alpha<li>beta</ol></ol>"
    L"<pre>pre  formatted\n\tline</pre>"
    L"<blockquote>A quotation stands apart, indented on both sides.</blockquote>"
    L"<table align=left border=1 bordercolor=red cellpadding=1><tr><td>float</td></tr></table>"
    L"Text flows beside a floating table<br clear=all>and continues below it."
    L"<img src=x.png><input type=text><select><option>o</select><textarea>t</textarea><form></form>";

class NoProgress : public CHTMLProgress {
public:
    void OnProgress(int) override {}
    void OnProgressRange(int, int) override {}
    void OnTitle(const wchar_t*) override {}
    void OnStatus(int) override {}
};

TEST(HtmlGolden, HelpPageMatchesItsGoldenImage) {
    NoProgress progress;
    qln::UniqueMemoryDC measureDc(CreateCompatibleDC(nullptr));
    HtmlGdiCanvas measure(measureDc.get());
    HtmlRenderer renderer(&progress, &measure);
    renderer.Load(kHelpPage, L"Tahoma", -11, RGB(0, 0, 0), L"/");
    RECT extent = {10, 10, 320, 10};
    renderer.MeasureExtent(&extent);
    const int width = extent.right + 10, height = extent.bottom + 10;
    ASSERT_GT(width, 300);
    ASSERT_LT(height, 2000);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    qln::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_TRUE(bitmap && bits);
    {
        qln::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
        qln::SelectedObject selected(dc.get(), bitmap.get());
        HtmlGdiCanvas canvas(dc.get());
        const RECT all = {0, 0, width, height};
        canvas.FillRect(all, RGB(255, 255, 255));
        renderer.Paint(canvas, all, 0, 0);
        GdiFlush();
    }
    const qlntest::GoldenImages goldens(qlntest::FromUnixPath(QLN_GOLDEN_DIR));
    EXPECT_TRUE(goldens.Matches("html-helppage", bits, width, height, width * 4, HelpPageRules()));
}

TEST(HtmlGdiCanvas, MeasuresWithAFewFontsKeptUntilItGoes) {
    const qlntest::GuiCounts before = qlntest::CountGuiObjects();
    {
        HtmlGdiCanvas canvas;
        const HtmlFont regular = {L"Tahoma", -11, false, false, false, false};
        HtmlFont heavy = regular;
        heavy.bold = true;
        const SIZE plain = canvas.MeasureText(regular, L"words", 5);
        for (int i = 0; i < 100; ++i) canvas.MeasureText(regular, L"words", 5);
        const SIZE bold = canvas.MeasureText(heavy, L"words", 5);
        EXPECT_EQ(2u, canvas.CachedFonts()) << "one font a style, not one a word";
        EXPECT_GT(bold.cx, plain.cx) << "each style measures in its own font";
        // A document of many sizes keeps only the latest fonts, and measures as before.
        for (int height = 1; height <= 100; ++height) {
            const HtmlFont sized = {L"Tahoma", -height, false, false, false, false};
            canvas.MeasureText(sized, L"w", 1);
        }
        EXPECT_EQ(HtmlGdiCanvas::kMaxFonts, canvas.CachedFonts());
        const SIZE again = canvas.MeasureText(regular, L"words", 5);
        EXPECT_EQ(plain.cx, again.cx);
        EXPECT_EQ(plain.cy, again.cy);
    }
    const qlntest::GuiCounts after = qlntest::CountGuiObjects();
    EXPECT_EQ(before.font, after.font) << "the fonts go with the canvas";
    EXPECT_EQ(before.dc, after.dc);
}

}  // namespace
