// The toolbar's look as decisions (drawing mode, themes, glass, layered drawing, the
// taskbar fill, resize depths) and its layered picture as pixels pushed to the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "HostSkin.h"
#include "OsLevel.h"
#include "SkinTestSupport.h"
#include "ToolbarLook.h"
#include "ToolbarPainter.h"
#include "ToolbarSettings.h"

using namespace qlnhost;
using hosttest::FakeDesktop;

namespace {

TEST(ToolbarLook, DrawingModeThemesGlassAndLayeredByLook) {
    struct Case {
        bool skin;
        UINT themeType;
        int osLevel;
        bool composition;
        int mode;                 // with both themes open
        const wchar_t* background;
        bool glass;               // not layered
        bool layeredUnasked;      // after SetTransparency(FALSE)
    } cases[] = {
        {true, kLookRebar, kOsLevel100, false, 1, L"Rebar", false, true},
        {false, kLookPlain, kOsLevel61, true, 0, nullptr, false, false},
        {false, kLookRebar, kOsLevel61, true, 2, L"Rebar", false, false},
        {false, kLookTaskbar, kOsLevel51, false, 1, L"TASKBAR", false, false},
        {false, kLookTaskbar, kOsLevel60, true, 1, L"TASKBAR", true, false},
        {false, kLookTaskbar, kOsLevel61, false, 1, L"TASKBAR2::TASKBAR", false, false},
        {false, kLookTaskbar, kOsLevel61, true, 1, L"TASKBAR2COMPOSITED::TASKBAR", true, false},
        {false, kLookTaskbar, kOsLevel62, true, 1, L"TASKBAR2COMPOSITED::TASKBAR", false, true},
        {false, kLookTaskbar, kOsLevel100, false, 1, L"TASKBAR2COMPOSITED::TASKBAR", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.themeType) + " at level " + std::to_string(c.osLevel));
        EXPECT_EQ(c.mode, DrawingMode(c.skin, c.themeType, true));
        EXPECT_EQ(c.skin ? 1 : 0, DrawingMode(c.skin, c.themeType, false));  // themes failed: plain
        const LookThemes themes = ThemesForLook(c.themeType, c.osLevel, c.composition);
        if (c.background)
            EXPECT_STREQ(c.background, themes.background);
        else
            EXPECT_EQ(nullptr, themes.background);
        EXPECT_EQ(c.glass, WantsBlurBehind(c.themeType, c.osLevel, c.composition, false));
        EXPECT_FALSE(WantsBlurBehind(c.themeType, c.osLevel, c.composition, true));
        EXPECT_EQ(c.layeredUnasked, LayeredAfterTransparency(c.osLevel, c.themeType, c.skin, false));
        EXPECT_TRUE(LayeredAfterTransparency(c.osLevel, c.themeType, c.skin, true));
    }
}

TEST(ToolbarLook, TaskbarFillFromTheColorization) {
    const COLORREF base = RGB(10, 20, 30);
    // Windows 10: the accent darkened to 36 %, its alpha raised toward opaque.
    EXPECT_EQ(DWORD(0xD15B4724), TaskbarFillColour(0x80FFC866, kOsLevel100, base));
    // Windows 8: mixed with the theme's colour by the accent's alpha, alpha 195.
    EXPECT_EQ(DWORD(0xC3FFC866), TaskbarFillColour(0xFFFFC866, kOsLevel62, base));
    EXPECT_EQ(DWORD(0xC30A141E), TaskbarFillColour(0x00FFC866, kOsLevel62, base));
    // Older: as it is.
    EXPECT_EQ(DWORD(0x80FFC866), TaskbarFillColour(0x80FFC866, kOsLevel61, base));
    EXPECT_EQ(0, ColourMix(-500, 0, 1.0));
    EXPECT_EQ(255, ColourMix(900, 0, 1.0));
}

DWORD g_seen[16];
HRESULT WINAPI WritesALongerRecord(void* record) {
    memcpy(g_seen, record, sizeof g_seen);
    auto* words = static_cast<DWORD*>(record);
    for (int i = 0; i < 8; ++i) words[i] = 0x11111111u * (i + 1);
    return S_OK;
}
HRESULT WINAPI Fails(void* record) {
    static_cast<DWORD*>(record)[0] = 0xDEADBEEF;
    return E_FAIL;
}

TEST(ToolbarLook, ColorizationCallGetsRoomAndItsResultCounts) {
    Colorization colorization = {1, 2};
    ASSERT_TRUE(CallColorization(WritesALongerRecord, &colorization));
    EXPECT_EQ(0u, g_seen[0]);
    EXPECT_EQ(100u, g_seen[2]);  // the default intensity
    EXPECT_EQ(0u, g_seen[15]);
    EXPECT_EQ(0x11111111u, colorization.colour);
    EXPECT_EQ(0x33333333u, colorization.intensity);
    EXPECT_FALSE(CallColorization(Fails, &colorization));
    EXPECT_EQ(0x11111111u, colorization.colour);
    EXPECT_FALSE(CallColorization(nullptr, &colorization));
}

TEST(ToolbarLook, SkinAndTaskbarLookResizeByTheirOwnEdges) {
    LayoutValues layout = {};
    layout.gripperSpacing = 3;
    layout.edgeSize = 5;
    const HitDepths noFrame = {0, 0};
    // Theme type 1 has no sizing frame: without its own depths nothing could be grabbed.
    const HitDepths horizontal = ResizeDepths(1, layout, kHorizontal, noFrame);
    EXPECT_EQ(3, horizontal.horizontal);
    EXPECT_EQ(5, horizontal.vertical);
    const HitDepths vertical = ResizeDepths(1, layout, kVertical, noFrame);
    EXPECT_EQ(5, vertical.horizontal);
    EXPECT_EQ(3, vertical.vertical);
    const RECT window = {0, 0, 400, 30};
    EXPECT_EQ(HTBOTTOM, HitTest(window, {200, 27}, horizontal, kDockTop, false, false));
    EXPECT_EQ(HTCAPTION, HitTest(window, {200, 27}, noFrame, kDockTop, false, false));
    const HitDepths frame = {4, 4};
    EXPECT_EQ(4, ResizeDepths(2, layout, kHorizontal, frame).vertical);
}

// A band's private interface that records its calls and draws through what it is lent.
class RecordingBand : public IQLNBand {
public:
    std::vector<std::string> calls;
    BandPaintRecord lent = {};
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE PaintBandBackground(BandPaintRecord* record, BYTE alpha) override {
        calls.push_back("paint " + std::to_string(alpha));
        lent = *record;
        if (!record->bits || !record->cairoContext) return E_POINTER;
        // Opaque red at (2, 1) through cairo, opaque blue at (3, 1) straight into the bits.
        auto* cr = static_cast<cairo_t*>(record->cairoContext);
        cairo_save(cr);
        cairo_set_source_rgba(cr, 1, 0, 0, 1);
        cairo_rectangle(cr, 2, 1, 1, 1);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_flush(static_cast<cairo_surface_t*>(record->cairoSurface));
        static_cast<DWORD*>(record->bits)[1 * record->width + 3] = 0xFF0000FF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LayeredRepaintDone(int reserved) override {
        calls.push_back("done " + std::to_string(reserved));
        return S_OK;
    }
};

// The grey layer that keeps every pixel clickable moves colours by a step at most.
bool Near(DWORD want, DWORD got) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) > 1) return false;
    }
    return true;
}

ToolbarLookState PlainState() {
    ToolbarLookState state;
    state.dockState = kDockTop;
    state.layout = PlainLayoutValues(kHorizontal, false, false);
    return state;
}

// A painter over a recording desktop, and a plain top toolbar whose band records.
class ToolbarPainterTest : public testing::Test {
protected:
    ToolbarPainterTest() { state.band = &band; }
    FakeDesktop desktop;
    ToolbarPainter painter{desktop};
    RecordingBand band;
    ToolbarLookState state = PlainState();
};

TEST_F(ToolbarPainterTest, LayeredRepaintPushesOneClickableFrameAfterTheBandsCalls) {
    state.alpha = 77;
    const RECT window = {-300, 40, -180, 64};  // left of the primary monitor
    ASSERT_TRUE(painter.RepaintLayered(nullptr, window, state));
    ASSERT_EQ(1u, desktop.updates.size());
    const hosttest::LayeredUpdate& frame = desktop.updates[0];
    EXPECT_EQ(-300, frame.position.x);
    EXPECT_EQ(40, frame.position.y);
    EXPECT_EQ(120, frame.size.cx);
    EXPECT_EQ(24, frame.size.cy);
    EXPECT_EQ(255, frame.alpha);
    ASSERT_EQ(size_t(120 * 24), frame.pixels.size());
    EXPECT_EQ((std::vector<std::string>{"paint 77", "done 0"}), band.calls);
    EXPECT_EQ(120, band.lent.width);
    EXPECT_EQ(24, band.lent.height);
    EXPECT_TRUE(band.lent.memoryDC && band.lent.bitmap && band.lent.cairoSurface);
    EXPECT_PRED2(Near, 0xFFFF0000u, frame.At(2, 1));
    EXPECT_PRED2(Near, 0xFF0000FFu, frame.At(3, 1));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_PRED2(Near, DWORD(0xFF000000 | GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face)),
                 frame.At(60, 20));
    // The gripper drawn by GDI is opaque too, not a hole in the window.
    EXPECT_EQ(255, frame.AlphaAt(state.layout.gripperSpacing, 12));
}

// A painter over a recording desktop and a top toolbar with the sample skin.
class SkinnedPainterTest : public testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);  // the skin definition is read through MSXML
        ASSERT_TRUE(skin.Load((skintest::SampleSkinFolder() + L"qlnhost-skin.ini").c_str(), kDockTop, false, false,
                              kSkinBackground));
        state.skin = &skin;
        state.layout = SkinLayoutValues(skin.GetMetrics());
    }
    void TearDown() override { CoUninitialize(); }

    FakeDesktop desktop;
    ToolbarPainter painter{desktop};
    HostSkin skin;
    ToolbarLookState state = PlainState();
};

TEST_F(SkinnedPainterTest, TransparentPartsStillTakeClicksAndTheCurrentOpacityCounts) {
    state.alpha = 255;   // the setting
    state.opacity = 128; // what the band last asked for
    ASSERT_TRUE(painter.RepaintLayered(nullptr, RECT{0, 0, 200, 30}, state));
    const hosttest::LayeredUpdate& frame = desktop.updates.at(0);
    BYTE highest = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 200; ++x) {
            ASSERT_GE(frame.AlphaAt(x, y), 1) << x << "," << y;
            highest = std::max(highest, frame.AlphaAt(x, y));
        }
    }
    EXPECT_LE(highest, 129);
    EXPECT_GE(highest, 120);
    // The same size again reuses the buffer and draws the same picture.
    ASSERT_TRUE(painter.RepaintLayered(nullptr, RECT{5, 5, 205, 35}, state));
    EXPECT_EQ(desktop.updates[0].pixels, desktop.updates[1].pixels);
}

TEST_F(SkinnedPainterTest, RepaintingBuildsNoPatternAnew) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(painter.RepaintLayered(nullptr, RECT{0, 0, 300, 30}, state));
    int patterns = 0;
    for (const auto& item : skin.Items()) {
        const auto* coloured = dynamic_cast<const colored_skin_item*>(item.get());
        if (!coloured) continue;
        for (const auto* list : {&coloured->fills(), &coloured->strokes()}) {
            for (const auto& pattern : *list) {
                EXPECT_EQ(1, pattern->builds());
                ++patterns;
            }
        }
    }
    EXPECT_GE(patterns, 3);  // the sample's gradient, its white veil and its stroke
}

TEST(ToolbarPainter, BandPaintsIntoTheKeptBufferAtItsPlace) {
    FakeDesktop desktop;
    ToolbarPainter painter(desktop);
    BandPaintRecord record = {};
    const RECT windowRect = {100, 0, 260, 28};
    // No buffer yet (or after a failed repaint): the band gets nothing and nothing is pushed.
    EXPECT_FALSE(painter.BeginBandPaint(&record, RECT{10, 4, 60, 24}));
    EXPECT_EQ(nullptr, record.bits);
    EXPECT_FALSE(painter.EndBandPaint(nullptr, windowRect));
    EXPECT_FALSE(painter.RepaintLayered(nullptr, RECT{0, 0, 0, 28}, PlainState()));
    EXPECT_FALSE(painter.RepaintLayered(nullptr, RECT{0, 0, -5, 28}, PlainState()));
    EXPECT_FALSE(painter.BeginBandPaint(&record, RECT{10, 4, 60, 24}));
    EXPECT_TRUE(desktop.updates.empty());

    ASSERT_TRUE(painter.RepaintLayered(nullptr, windowRect, PlainState()));
    ASSERT_TRUE(painter.BeginBandPaint(&record, RECT{10, 4, 60, 24}));
    const RECT lentRect = {0, 0, 50, 20};
    EXPECT_TRUE(EqualRect(&lentRect, &record.bandRect));
    ASSERT_TRUE(record.bits && record.cairoContext && record.memoryDC);
    auto* cr = static_cast<cairo_t*>(record.cairoContext);
    cairo_set_source_rgba(cr, 0, 1, 0, 1);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    RECT gdi = {1, 0, 2, 1};  // GDI in band coordinates as well
    FillRect(record.memoryDC, &gdi, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_TRUE(painter.EndBandPaint(nullptr, windowRect));
    ASSERT_EQ(2u, desktop.updates.size());
    EXPECT_PRED2(Near, 0xFF00FF00u, desktop.updates[1].At(10, 4));
    EXPECT_EQ(0u, desktop.updates[1].At(11, 4) & 0x00FFFFFF);
    POINT origin = {1, 1};
    GetWindowOrgEx(record.memoryDC, &origin);
    EXPECT_EQ(0, origin.x);
    EXPECT_EQ(0, origin.y);
    EXPECT_FALSE(painter.EndBandPaint(nullptr, windowRect));  // one End per Begin
}

TEST_F(ToolbarPainterTest, EmptyClipPaintsNothing) {
    qln::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(dc.get(), empty);
    DeleteObject(empty);
    painter.PaintOnDC(dc.get(), RECT{0, 0, 50, 20}, state, true, false, 0);
    EXPECT_TRUE(band.calls.empty());
}

}  // namespace
