/*
 * Tests the host's painting layer: raw buffers and their alpha fading, drawing contexts placed in
 * a target's coordinates, image drawing and tiling, nine-slice cutting and clipped drawing, and
 * whole skin renders compared against golden PNGs. Small helpers read and write a buffer's 32-bit
 * pixels directly and build solid-row pictures by resizing a sample skin image. Each golden test
 * hands a paint callback to ExpectGolden, which renders it into a fresh cleared context and
 * compares the bits. Skin callbacks load the sample skin's ini for a given dock side, row mode,
 * lock state and kind.
 */
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "HostSkin.h"
#include "NineSliceImage.h"
#include "GoldenImage.h"
#include "PaintContext.h"
#include "SkinTestSupport.h"
#include "ToolbarSettings.h"
#include "VmDIB.h"
#include "qlntest.h"

using namespace qlnhost;
using skintest::PixelAt;

namespace {

// Pixel (x, y) sits y * Stride bytes into the bits, plus 4 bytes per pixel; in a 3-wide buffer
// with stride 12, (2, 1) is at byte 20.
DWORD BufferPixel(const PaintBuffer& buffer, int x, int y) {
    // GDI may batch drawing into the DIB, so the flush makes pending output reach the bits before
    // they are read.
    GdiFlush();
    return *reinterpret_cast<const DWORD*>(buffer.Bits() + size_t(y) * buffer.Stride() + size_t(x) * 4);
}

// Uses the same addressing as BufferPixel and writes straight into the bits.
void SetBufferPixel(PaintBuffer& buffer, int x, int y, DWORD pixel) {
    *reinterpret_cast<DWORD*>(buffer.Bits() + size_t(y) * buffer.Stride() + size_t(x) * 4) = pixel;
}

// A picture of the given size whose rows (top-down) have the given premultiplied colours.
void MakeRows(CVmDIB* image, int width, const std::vector<DWORD>& rows) {
    const int height = int(rows.size());
    CVmDIB blank;
    // The sample grip picture only supplies a CVmDIB to resize into the wanted size; every pixel
    // is overwritten below.
    ASSERT_TRUE(blank.LoadFromFile((skintest::SampleSkinFolder() + L"grip.png").c_str()));
    ASSERT_TRUE(blank.Resize(width, height, image));
    // Image bits are stored bottom-up, so top row y goes to stored row height - 1 - y; with two
    // rows, rows[0] lands in stored row 1.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            reinterpret_cast<DWORD*>(image->GetBits())[size_t(height - 1 - y) * width + x] = rows[y];
    }
}

TEST(PaintBuffer, RefusesSizesItCannotHold) {
    PaintBuffer buffer;
    // Zero and negative sides must fail, and so must the two very large sizes, leaving no buffer
    // and no DC each time.
    for (const SIZE size : {SIZE{0, 10}, SIZE{10, 0}, SIZE{-5, 10}, SIZE{65536, 65536}, SIZE{0x7FFFFFFF, 2}}) {
        EXPECT_FALSE(buffer.Create(size.cx, size.cy)) << size.cx << " x " << size.cy;
        EXPECT_FALSE(buffer.IsReady());
        EXPECT_EQ(nullptr, buffer.Dc());
    }
    ASSERT_TRUE(buffer.Create(3, 2));
    // Three pixels of 4 bytes give a 12-byte row.
    EXPECT_EQ(12, buffer.Stride());
    buffer.Clear();
    EXPECT_EQ(0u, BufferPixel(buffer, 2, 1));
    buffer.FadeAlpha(0);  // and every operation is safe on no buffer at all
    // After Release nothing is held, and Clear, FadeAlpha and End must still return without
    // touching pixels.
    buffer.Release();
    buffer.Clear();
    buffer.FadeAlpha(10);
    buffer.End(true);
}

TEST(PaintBuffer, FadingKeepsTheColourOfTranslucentPixels) {
    struct Case {
        DWORD pixel;  // premultiplied 0xAARRGGBB
        BYTE alpha;
        DWORD expected;
    } cases[] = {
        {0x80808080, 255, 0x80808080},  // no fade
        {0x80808080, 191, 0x40404040},  // 50 % white becomes 25 % white, not grey
        {0xFFFF0000, 128, 0x80800000},
        {0xFF336699, 0, 0x00000000},
        {0x40404040, 191, 0x00000000},  // at or under the lowering: gone
        {0x41414141, 191, 0x01010101},
    };
    PaintBuffer buffer;
    ASSERT_TRUE(buffer.Create(1, 1));
    // The expectations subtract 255 minus the fade alpha from every channel, floored at zero: 0x80
    // at 191 loses 64 and becomes 0x40, so colour and alpha fall together and stay premultiplied.
    for (const Case& c : cases) {
        SetBufferPixel(buffer, 0, 0, c.pixel);
        buffer.FadeAlpha(c.alpha);
        EXPECT_EQ(c.expected, BufferPixel(buffer, 0, 0)) << std::hex << c.pixel << " at " << int(c.alpha);
    }
}

TEST(PaintContext, DrawsInTheTargetsCoordinatesAndCopiesThere) {
    PaintBuffer target;
    ASSERT_TRUE(target.Create(200, 100));
    target.Clear();
    PaintContext context;
    // The buffer is only 10 x 5, so its pixel (0, 0) stands for target (100, 50) and (9, 4) for
    // target (109, 54).
    const RECT rect = {100, 50, 110, 55};
    HDC dc = context.BeginOnDC(target.Dc(), rect);
    ASSERT_NE(nullptr, dc);
    ASSERT_NE(nullptr, context.Cairo());
    EXPECT_EQ(10, context.Buffer().Width());
    context.Buffer().Clear();
    cairo_rectangle(context.Cairo(), 100, 50, 1, 1);  // target coordinates: the first pixel
    cairo_set_source_rgba(context.Cairo(), 1, 0, 0, 1);
    cairo_fill(context.Cairo());
    context.SetSourceColorRef(RGB(0, 0, 255));  // a Windows colour: red in the low byte
    cairo_rectangle(context.Cairo(), 109, 54, 1, 1);
    context.Fill(false);
    // PixelAt reads the context's own buffer, so these coordinates are buffer-relative.
    EXPECT_EQ(0xFFFF0000u, PixelAt(context, 0, 0));
    EXPECT_EQ(0xFF0000FFu, PixelAt(context, 9, 4));
    EXPECT_EQ(0u, PixelAt(context, 1, 0));
    context.End(true);
    EXPECT_EQ(nullptr, context.Cairo());  // nothing left that could draw into freed pixels
    EXPECT_FALSE(context.Buffer().IsReady());
    // The alpha byte is masked off, so only the copied colour is checked; the pixel just left of
    // the rectangle must stay untouched.
    EXPECT_EQ(0xFF0000u, BufferPixel(target, 100, 50) & 0xFFFFFF);
    EXPECT_EQ(0xFFu, BufferPixel(target, 109, 54) & 0xFFFFFF);
    EXPECT_EQ(0u, BufferPixel(target, 99, 50));

    // Blended: half-transparent white over blue.
    for (int x = 0; x < 10; ++x) SetBufferPixel(target, x, 0, 0xFF0000FF);
    // The same context is begun again after End, over a row painted opaque blue.
    ASSERT_NE(nullptr, context.BeginOnDC(target.Dc(), RECT{0, 0, 10, 1}));
    context.Buffer().Clear();
    cairo_set_source_rgba(context.Cairo(), 1, 1, 1, 0.5);
    cairo_paint(context.Cairo());
    // Passing false here blends the buffer over the target instead of copying it as End(true) did
    // above.
    context.End(false);
    const DWORD blended = BufferPixel(target, 5, 0);
    // Half-transparent white is 128 per premultiplied channel; over opaque blue red becomes 128 +
    // 0 and blue 128 + 255 * 0.5, about 255.
    EXPECT_NEAR(128, RedOf(blended), 2);
    EXPECT_NEAR(255, BlueOf(blended), 1);

    // A buffer that cannot be made: no context, and every operation does nothing.
    EXPECT_EQ(nullptr, context.BeginOnDC(target.Dc(), RECT{5, 5, 5, 9}));
    // The zero-width rectangle makes the buffer impossible, so no cairo context exists and the
    // calls below must all be no-ops.
    EXPECT_EQ(nullptr, context.Cairo());
    context.Save();
    context.RectanglePath(RECT{0, 0, 4, 4}, 1);
    context.Fill(true);
    context.Restore();
    context.End(true);
}

TEST(PaintContext, ImagesAreDrawnUprightWithTheirConstantAlphaAndTiledFromTheirCorner) {
    CVmDIB image;
    // Because MakeRows stores rows bottom-up, an upright draw shows red at y 0 and blue at y 1.
    MakeRows(&image, 2, {0xFFFF0000, 0xFF0000FF});  // red row over blue row
    PaintContext context;
    ASSERT_TRUE(context.BeginOnSize(6, 6));
    context.Buffer().Clear();
    context.DrawImage(image, 0, 0, 2, 2);
    EXPECT_EQ(0xFFFF0000u, PixelAt(context, 1, 0));
    EXPECT_EQ(0xFF0000FFu, PixelAt(context, 1, 1));
    // Stretched to 4 x 4 at x 2, the top two rows are red and the bottom two blue, so (3, 0) is
    // red and (5, 3) blue.
    context.DrawImage(image, 2, 0, 4, 4);  // stretched
    EXPECT_EQ(0xFFFF0000u, PixelAt(context, 3, 0));
    EXPECT_EQ(0xFF0000FFu, PixelAt(context, 5, 3));
    // The constant alpha scales the drawn pixels: opaque red at 128 gives alpha and red near 128.
    image.SetAlpha(128);
    context.Buffer().Clear();
    context.DrawImage(image, 0, 4, 2, 2);
    EXPECT_NEAR(128, AlphaOf(PixelAt(context, 0, 4)), 1);
    EXPECT_NEAR(128, RedOf(PixelAt(context, 0, 4)), 1);

    image.SetAlpha(255);
    context.Buffer().Clear();
    // Tiling starts at the area's corner (1, 1), so row 1 is red, row 2 blue and so on, matching
    // (y - 1) % 2 below; pixels outside the area stay empty.
    context.TileImage(image, 1, 1, 4, 5);
    EXPECT_EQ(0u, PixelAt(context, 0, 1));
    EXPECT_EQ(0u, PixelAt(context, 1, 0));
    for (int y = 1; y < 6; ++y)
        EXPECT_EQ((y - 1) % 2 ? 0xFF0000FFu : 0xFFFF0000u, PixelAt(context, 4, y)) << y;
    // Zero or negative sizes and an empty image must draw nothing and not fail.
    context.DrawImage(image, 0, 0, 0, 3);  // nothing for an empty size
    context.DrawImage(image, 0, 0, -2, 3);
    context.TileImage(CVmDIB(), 0, 0, 6, 6);
}

class NineSliceTest : public testing::Test {
protected:
    void SetUp() override {
        // 3 x 3 picture, one colour per slice.
        CVmDIB picture;
        // Each pixel gets its own colour, with kColours[y * 3 + x] at top-down row y, written into
        // bottom-up storage.
        MakeRows(&picture, 3, {0, 0, 0});
        DWORD* bits = reinterpret_cast<DWORD*>(picture.GetBits());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) bits[(2 - y) * 3 + x] = kColours[y * 3 + x];
        // Margins of 1 on a 3 x 3 picture make every slice a single pixel.
        ASSERT_TRUE(image.Cut(picture, 1, 1, 1, 1, false, false));
        ASSERT_TRUE(context.BeginOnSize(10, 10));
        context.Buffer().Clear();
    }
    static constexpr DWORD kColours[9] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005,
                                          0xFF000006, 0xFF000007, 0xFF000008, 0xFF000009};
    NineSliceImage image;
    PaintContext context;
};

// The out-of-class definition gives the array storage, which EXPECT_EQ needs since it binds
// kColours[i] by reference.
constexpr DWORD NineSliceTest::kColours[9];

TEST_F(NineSliceTest, AClipThatTouchesOnlyTheTopEdgeDrawsTheTopRow) {
    const RECT rect = {0, 0, 10, 10}, clip = {0, 0, 10, 1};
    // Only the top row meets the clip, so just the two top corners and the top edge are drawn, the
    // edge stretched across x 1 to 8.
    image.Draw(context, rect, &clip);
    EXPECT_EQ(kColours[0], PixelAt(context, 0, 0));
    EXPECT_EQ(kColours[1], PixelAt(context, 5, 0));
    EXPECT_EQ(kColours[2], PixelAt(context, 9, 0));
    EXPECT_EQ(0u, PixelAt(context, 5, 5));  // no centre,
    EXPECT_EQ(0u, PixelAt(context, 0, 5));  // no sides
    EXPECT_EQ(0u, PixelAt(context, 5, 9));
    // Without a clip all nine slices draw, the centre stretched to fill the middle.
    image.Draw(context, rect, nullptr);
    EXPECT_EQ(kColours[4], PixelAt(context, 5, 5));
    EXPECT_EQ(kColours[8], PixelAt(context, 9, 9));
}

TEST_F(NineSliceTest, ZeroMarginsStretchTheCentreAndOversizedMarginsAreCut) {
    CVmDIB picture;
    MakeRows(&picture, 3, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    // With zero margins all of the picture goes to the centre slice and the other eight are empty.
    ASSERT_TRUE(image.Cut(picture, 0, 0, 0, 0, false, false));
    for (int slice = 0; slice < NineSliceImage::SliceCount; ++slice)
        EXPECT_EQ(slice == NineSliceImage::Centre, !image.GetSlice(NineSliceImage::Slice(slice)).IsEmpty()) << slice;
    image.Draw(context, RECT{0, 0, 10, 10}, nullptr);
    EXPECT_EQ(0xFF0000FFu, PixelAt(context, 0, 0));
    EXPECT_EQ(0xFF0000FFu, PixelAt(context, 9, 9));

    // Right is cut from 2 to 1 because left already takes 2 of the 3 columns, top 5 is cut to the
    // 3 rows, and negative bottom becomes 0.
    ASSERT_TRUE(image.Cut(picture, 2, 2, 5, -1, true, true));  // left 2, right 1, top 3, bottom 0
    EXPECT_EQ(2, image.LeftWidth());
    EXPECT_EQ(1, image.RightWidth());
    EXPECT_EQ(3, image.TopHeight());
    EXPECT_EQ(0, image.BottomHeight());
    // No pixels are checked; these draws only must not fail.
    image.Draw(context, RECT{0, 0, 2, 2}, nullptr);  // a rectangle smaller than the margins
    image.Draw(context, RECT{5, 5, 0, 0}, nullptr);  // and an inverted one
    // Cutting an empty picture fails and leaves the image empty, dropping the earlier slices.
    EXPECT_FALSE(image.Cut(CVmDIB(), 1, 1, 1, 1, false, false));
    EXPECT_TRUE(image.IsEmpty());
}

// Golden images ------------------------------------------------------------------------

// Goldens live in tests/golden as straight-alpha RGBA PNGs. A rendering matches when every
// channel of every pixel is within 2 of the golden's premultiplied value (PNG keeps
// straight alpha; the round trip costs at most a step or two). golden/regenerate.sh
// rewrites them; golden/known-differences.txt lists those allowed to differ for now.
void ExpectGolden(const std::string& name, int width, int height, const std::function<void(PaintContext&)>& paint) {
    PaintContext context;
    ASSERT_TRUE(context.BeginOnSize(width, height));
    context.Buffer().Clear();
    paint(context);
    // Cairo may hold pending drawing, so the surface is flushed before its bits are handed to the
    // comparison.
    cairo_surface_flush(cairo_get_target(context.Cairo()));
    qlntest::GoldenRules rules;
    rules.tolerance = 2;
    rules.alpha = true;
    // The golden folder comes from the QLN_GOLDEN_DIR build definition.
    const qlntest::GoldenImages goldens(BuildPath(QLN_GOLDEN_DIR));
    EXPECT_TRUE(goldens.Matches(name, context.Buffer().Bits(), width, height, context.Buffer().Stride(), rules));
}

class SkinGolden : public testing::Test {
protected:
    // COM is initialised for each test and released after it, so every CoInitialize has its
    // CoUninitialize.
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }

    // The entry path and all arguments are captured by value so the callback still works after
    // Node returns; each render loads a new skin.
    std::function<void(PaintContext&)> Node(UINT side, bool fullRow, bool locked, SkinKind kind, RECT rect,
                                            const RECT* clip = nullptr) {
        const std::wstring entry = skintest::SampleSkinFolder() + L"qlnhost-skin.ini";
        return [=](PaintContext& context) {
            HostSkin skin;
            ASSERT_TRUE(skin.Load(entry.c_str(), side, fullRow, locked, kind));
            skin.Draw(context, rect, clip);
        };
    }
};

TEST_F(SkinGolden, SampleSkinNodes) {
    ExpectGolden("top-floating-unlocked", 160, 28, Node(kDockTop, false, false, kSkinBackground, {0, 0, 160, 28}));
    ExpectGolden("top-floating-locked", 160, 28, Node(kDockTop, false, true, kSkinBackground, {0, 0, 160, 28}));
    ExpectGolden("bottom-full-row-unlocked", 160, 28, Node(kDockBottom, true, false, kSkinBackground, {0, 0, 160, 28}));
    ExpectGolden("left-floating-unlocked", 28, 120, Node(kDockLeft, false, false, kSkinBackground, {0, 0, 28, 120}));
    // The offset rectangle inside a larger surface checks that drawing follows the rectangle's
    // origin rather than starting at 0, 0.
    ExpectGolden("right-floating-unlocked-offset", 40, 130,
                 Node(kDockRight, false, false, kSkinBackground, {6, 5, 34, 125}));
    ExpectGolden("right-shadow", 40, 120, Node(kDockRight, false, false, kSkinShadow, {0, 0, 40, 120}));
    ExpectGolden("top-marker", 40, 24, Node(kDockTop, false, false, kSkinMarker, {0, 0, 40, 24}));
}

TEST_F(SkinGolden, ClippedRepaintAndBackgroundClip) {
    // Only the image pieces that meet the clip are drawn (each one whole); rectangles
    // always draw.
    const RECT topEdge = {0, 0, 160, 1};
    ExpectGolden("top-full-row-unlocked-clipped", 160, 28,
                 Node(kDockTop, true, false, kSkinBackground, {0, 0, 160, 28}, &topEdge));
    ExpectGolden("top-floating-unlocked-background-clip", 160, 28, [](PaintContext& context) {
        HostSkin skin;
        ASSERT_TRUE(skin.Load((skintest::SampleSkinFolder() + L"qlnhost-skin.ini").c_str(), kDockTop, false, false,
                              kSkinBackground));
        // Painting the whole surface after ApplyClip leaves orange only where the skin's
        // background clip lets it through.
        skin.ApplyClip(context, RECT{0, 0, 160, 28});
        context.SetSourceColorRef(RGB(255, 128, 0));
        cairo_paint(context.Cairo());
    });
}

TEST_F(SkinGolden, NineSliceImages) {
    ExpectGolden("nine-slice-zero-margins", 48, 20, [](PaintContext& context) {
        NineSliceImage image;
        ASSERT_TRUE(image.Load((skintest::SampleSkinFolder() + L"frame.png").c_str(), 0, 0, 0, 0, false, false));
        image.Draw(context, RECT{0, 0, 48, 20}, nullptr);
    });
    ExpectGolden("nine-slice-tiled", 48, 20, [](PaintContext& context) {
        NineSliceImage grip, frame;
        ASSERT_TRUE(frame.Load((skintest::SampleSkinFolder() + L"frame.png").c_str(), 3, 3, 3, 3, true, false));
        // The grip keeps one-pixel left and right margins and no top or bottom margin, drawn
        // inside the frame's 3-pixel border.
        ASSERT_TRUE(grip.Load((skintest::SampleSkinFolder() + L"grip.png").c_str(), 1, 1, 0, 0, false, true));
        frame.Draw(context, RECT{0, 0, 48, 20}, nullptr);
        grip.Draw(context, RECT{4, 4, 44, 16}, nullptr);
    });
}

}  // namespace
