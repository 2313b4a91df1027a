/*
 * Tests nine-slice skinning: a picture is cut by four margins into nine slices, which are drawn
 * into a frame with the corners kept at margin size and the edges and centre stretched or tiled.
 * Each test builds a small synthetic picture with MakeImage, slices it with CVmSkinDIB::Slice,
 * draws onto a Canvas filled with kBackground, and checks pixels against a model built from the
 * same margins by Band. A pixel outside the frame or clip that still holds kBackground shows that
 * drawing stayed inside. The expected slice order is row-major: top row first, left to right.
 */
#include "VmSkinDIB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "VmDIBTestSupport.h"

using vmdibtest::Bgra;
using vmdibtest::Canvas;
using vmdibtest::MakeImage;
using vmdibtest::Near;
using vmdibtest::PixelOf;
using vmdibtest::SameImage;

namespace {

// No slice colour equals this opaque background, so any pixel still holding it was never drawn.
const Bgra kBackground = {0, 0, 0, 255};

// One opaque colour per slice, in slice order.
const Bgra kSliceColours[CVmSkinDIB::SliceCount] = {
    {0, 0, 255, 255},     {0, 255, 0, 255},   {255, 0, 0, 255},
    {0, 255, 255, 255},   {128, 128, 128, 255}, {255, 0, 255, 255},
    {255, 255, 0, 255},   {0, 128, 255, 255}, {128, 0, 0, 255},
};

// 9 x 9 picture cut by margins left 3, right 2, top 3, bottom 2 (asymmetric, so a
// mix-up of sides shows).
const CVmSkinDIB::Margins kMargins = {3, 2, 3, 2};

// 0 before the low margin, 2 from the high one on (it wins where they overlap), else 1.
int Band(int position, int low, int high) {
    // The high test comes first, so it wins on overlap: with low 3 and high 7, position 2 gives 0,
    // 5 gives 1 and 7 gives 2; with low 3 and high 1, position 2 gives 2.
    return position >= high ? 2 : position < low ? 0 : 1;
}

// Gives each margin-bounded region of the 9 x 9 picture its slice colour: pixel (8, 0) has row
// band 0 and column band 2 (8 >= 9 - 2), so it takes kSliceColours[2].
void MakeNineColourPicture(CVmDIB& picture) {
    MakeImage(picture, 9, 9, [](int x, int y) {
        return kSliceColours[Band(y, kMargins.top, 9 - kMargins.bottom) * 3 +
                             Band(x, kMargins.left, 9 - kMargins.right)];
    });
}

// Half-open, so a zero-width or inverted rectangle contains no pixel.
bool Inside(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Walks only a's extent, so both canvases must be the same size.
bool SameCanvas(const Canvas& a, const Canvas& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

}  // namespace

TEST(VmSkinDIBSlice, CutsNineSlicesByTheMargins) {
    CVmDIB picture;
    MakeNineColourPicture(picture);
    CVmSkinDIB skin;
    ASSERT_TRUE(skin.Slice(&picture, kMargins, true, false));
    EXPECT_TRUE(skin.TilesHorizontalEdges());
    EXPECT_FALSE(skin.TilesVerticalEdges());
    // The middle column is 9 - 3 - 2 = 4 wide, and the middle row is the same.
    const int columns[3] = {3, 4, 2};
    const int rows[3] = {3, 4, 2};
    for (int i = 0; i < CVmSkinDIB::SliceCount; ++i) {
        SCOPED_TRACE(testing::Message() << "slice " << i);
        const CVmDIB& slice = skin.GetSlice(CVmSkinDIB::SliceIndex(i));
        ASSERT_EQ(columns[i % 3], slice.GetWidth());
        ASSERT_EQ(rows[i / 3], slice.GetHeight());
        for (int y = 0; y < slice.GetHeight(); ++y)
            for (int x = 0; x < slice.GetWidth(); ++x)
                ASSERT_EQ(kSliceColours[i], PixelOf(slice, x, y)) << "at " << x << "," << y;
    }
    // Slicing leaves the source picture at its full width.
    EXPECT_EQ(9, picture.GetWidth());
}

TEST(VmSkinDIBSlice, ZeroNegativeAndOversizedMargins) {
    CVmDIB picture;
    MakeNineColourPicture(picture);

    CVmSkinDIB plain;
    // With every margin 0, the whole picture becomes the centre slice and the corners are empty.
    ASSERT_TRUE(plain.Slice(&picture, {0, 0, 0, 0}, false, false));
    EXPECT_TRUE(SameImage(picture, plain.GetSlice(CVmSkinDIB::Centre)));
    EXPECT_TRUE(plain.GetSlice(CVmSkinDIB::TopLeft).IsEmpty());
    // All margins 0: the whole picture stretched, just as CVmDIB::Draw stretches it.
    Canvas skinCanvas(20, 16, kBackground), imageCanvas(20, 16, kBackground);
    plain.Draw(skinCanvas.Dc(), RECT{2, 1, 17, 14});
    // CVmDIB::Draw takes x, y, width, height, so 15 x 13 here matches the frame RECT {2, 1, 17,
    // 14}.
    picture.Draw(imageCanvas.Dc(), 2, 1, 15, 13);
    EXPECT_TRUE(SameCanvas(imageCanvas, skinCanvas));

    // Negative margins from a skin file count as none.
    CVmSkinDIB negative;
    // Margins are ordered left, right, top, bottom (see kMargins), so left -4 and top -1 should
    // clamp to 0 while right stays 2.
    ASSERT_TRUE(negative.Slice(&picture, {-4, 2, -1, 2}, false, false));
    EXPECT_EQ(0, negative.GetMargins().left);
    EXPECT_EQ(0, negative.GetMargins().top);
    EXPECT_EQ(2, negative.GetMargins().right);
    Canvas canvas(20, 20, kBackground);
    negative.Draw(canvas.Dc(), RECT{5, 5, 15, 15});
    // Column 4 and row 4 lie just left of and above the frame; an unclamped negative margin would
    // draw there.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(kBackground, canvas.At(4, i));
        EXPECT_EQ(kBackground, canvas.At(i, 4));
    }

    // Margins beyond the picture leave some slices empty; drawing still stays inside.
    CVmSkinDIB oversized;
    // Each 20-pixel margin exceeds the 9-pixel picture. Both tiling flags are set, so the tiling
    // path is also exercised with slices that are empty or clipped.
    ASSERT_TRUE(oversized.Slice(&picture, {20, 20, 20, 20}, true, true));
    EXPECT_TRUE(oversized.GetSlice(CVmSkinDIB::Centre).IsEmpty());
    Canvas big(60, 60, kBackground);
    oversized.Draw(big.Dc(), RECT{10, 10, 50, 50});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (!Inside(RECT{10, 10, 50, 50}, x, y)) {
                ASSERT_EQ(kBackground, big.At(x, y)) << "at " << x << "," << y;
            }

    CVmSkinDIB none;
    // A null picture is refused.
    EXPECT_FALSE(none.Slice(nullptr, kMargins, false, false));
}

// Each pixel shows the slice whose band it lies in; where corners overlap in a frame
// smaller than its margins, the right and bottom pieces are drawn last and win.
// Nothing ever lands outside the frame or the clip.
TEST(VmSkinDIBDraw, FramesOfEverySizeStayInsideTheirRectangle) {
    CVmDIB picture;
    MakeNineColourPicture(picture);
    CVmSkinDIB skin;
    ASSERT_TRUE(skin.Slice(&picture, kMargins, false, false));

    // Each clip is used as a pointer, and a null clip in a case means drawing unclipped.
    const RECT topLeftClip = {0, 0, 12, 10};
    const RECT farClip = {36, 0, 40, 30};
    const RECT stripClip = {7, 0, 9, 30};
    struct Case {
        const char* name;
        RECT frame;
        const RECT* clip;
    } cases[] = {
        {"larger than the margins", {5, 4, 35, 26}, nullptr},
        {"exactly the margins", {5, 4, 10, 9}, nullptr},
        {"narrower than the margins", {5, 4, 9, 20}, nullptr},
        {"lower than the margins", {5, 4, 30, 7}, nullptr},
        {"smaller both ways", {5, 4, 8, 7}, nullptr},
        {"one pixel", {5, 4, 6, 5}, nullptr},
        {"zero width", {5, 4, 5, 20}, nullptr},
        {"inverted", {10, 10, 5, 5}, nullptr},
        {"partly off the surface", {-3, -2, 20, 15}, nullptr},
        {"clipped to a corner", {5, 4, 35, 26}, &topLeftClip},
        {"clipped to a strip", {5, 4, 35, 26}, &stripClip},
        {"clip outside the frame", {5, 4, 35, 26}, &farClip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 30, kBackground);
        skin.Draw(canvas.Dc(), c.frame, c.clip);
        int mismatches = 0;
        std::ostringstream first;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) {
                Bgra expected = kBackground;
                if (Inside(c.frame, x, y) && (!c.clip || Inside(*c.clip, x, y))) {
                    // Expected bands come from the frame, not the picture. For "smaller both ways"
                    // {5, 4, 8, 7}, the row limits are 7 and 5: y 4 is band 0, and y 5 and 6 are
                    // band 2 because the bottom wins.
                    const int row = Band(y, c.frame.top + kMargins.top, c.frame.bottom - kMargins.bottom);
                    const int column = Band(x, c.frame.left + kMargins.left, c.frame.right - kMargins.right);
                    expected = kSliceColours[row * 3 + column];
                }
                // Stretching a flat slice may lose a unit or two to truncated weights.
                const Bgra actual = canvas.At(x, y);
                // Allows 3 units per channel. Every miss is counted, but only the first is
                // described in the failure message.
                if (!Near(actual, expected, 3) && mismatches++ == 0)
                    first << "at " << x << "," << y << ": " << actual << ", expected " << expected;
            }
        EXPECT_EQ(0, mismatches) << first.str();
    }
}

TEST(VmSkinDIBDraw, PartialRepaintMatchesTheFullPicture) {
    // A gradient shows whether a stretched piece was squeezed into the clip.
    CVmDIB picture;
    // x * 28 reaches at most 224, so it fits in a BYTE; the gradient makes each stretched pixel's
    // position visible.
    MakeImage(picture, 9, 9, [](int x, int y) { return Bgra{BYTE(x * 28), BYTE(y * 28), 90, 255}; });
    CVmSkinDIB skin;
    ASSERT_TRUE(skin.Slice(&picture, kMargins, false, false));
    const RECT frame = {2, 2, 38, 28};
    Canvas full(40, 30, kBackground), partial(40, 30, kBackground);
    skin.Draw(full.Dc(), frame);
    const RECT clip = {15, 10, 25, 18};
    skin.Draw(partial.Dc(), frame, &clip);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Inside(clip, x, y) ? full.At(x, y) : kBackground, partial.At(x, y))
                << "at " << x << "," << y;
}

// 6 x 6 picture, margins 2: edges two pixels long with two colours each, centre 2 x 2
// with four colours; repeats show tiling, blends show stretching.
TEST(VmSkinDIBDraw, TilingFlagsRepeatEdgesAndCentre) {
    const Bgra a = {0, 0, 255, 255}, b = {0, 255, 0, 255}, c = {255, 0, 0, 255},
               d = {0, 255, 255, 255}, centre[2][2] = {{{255, 0, 255, 255}, {255, 255, 0, 255}},
                                                       {{0, 0, 128, 255}, {128, 128, 128, 255}}};
    CVmDIB picture;
    MakeImage(picture, 6, 6, [&](int x, int y) {
        // Pixels in the two-pixel border on either axis; where both are true the pixel belongs to
        // a corner, which is painted white.
        const bool edgeColumn = x < 2 || x >= 4, edgeRow = y < 2 || y >= 4;
        if (edgeColumn && edgeRow)
            return Bgra{255, 255, 255, 255};
        if (edgeRow)
            return x == 2 ? a : b;
        if (edgeColumn)
            return y == 2 ? c : d;
        return centre[y - 2][x - 2];
    });
    const RECT frame = {0, 0, 12, 12};  // edges and centre 8 long
    // A tiled two-pixel slice repeats with period 2 from x 2 to 9, while a stretched one forms
    // longer runs or blends that break the match.
    auto repeatsAcross = [](const Canvas& canvas, int y) {
        for (int x = 2; x < 8; ++x)
            if (canvas.At(x, y) != canvas.At(x + 2, y))
                return false;
        return true;
    };
    auto repeatsDown = [](const Canvas& canvas, int x) {
        for (int y = 2; y < 8; ++y)
            if (canvas.At(x, y) != canvas.At(x, y + 2))
                return false;
        return true;
    };
    for (int flags = 0; flags < 4; ++flags) {
        // Bit 0 selects horizontal tiling and bit 1 vertical, so all four combinations run.
        const bool tileHorizontal = flags & 1, tileVertical = flags & 2;
        SCOPED_TRACE(testing::Message() << "tile horizontal " << tileHorizontal << ", vertical "
                                        << tileVertical);
        CVmSkinDIB skin;
        ASSERT_TRUE(skin.Slice(&picture, {2, 2, 2, 2}, tileHorizontal, tileVertical));
        CVmDIB centreBefore;
        // Snapshot of the centre slice, compared after drawing to show that Draw did not alter it.
        centreBefore.CopyFrom(skin.GetSlice(CVmSkinDIB::Centre));

        Canvas canvas(12, 12, kBackground);
        skin.Draw(canvas.Dc(), frame);
        EXPECT_EQ(tileHorizontal, repeatsAcross(canvas, 0)) << "top edge";
        EXPECT_EQ(tileHorizontal, repeatsAcross(canvas, 11)) << "bottom edge";
        EXPECT_EQ(tileVertical, repeatsDown(canvas, 0)) << "left edge";
        EXPECT_EQ(tileVertical, repeatsDown(canvas, 11)) << "right edge";
        EXPECT_EQ(tileHorizontal, repeatsAcross(canvas, 3)) << "centre across";
        EXPECT_EQ(tileVertical, repeatsDown(canvas, 3)) << "centre down";
        if (tileHorizontal) {
            // Tiling starts at the edge's own origin, so x 2, the first pixel past the corner,
            // shows a.
            EXPECT_EQ(a, canvas.At(2, 0));
        }
        if (tileHorizontal && tileVertical) {
            // The centre starts at 2, so (9, 9) is offset 7, and 7 % 2 = 1 on both axes gives
            // centre[1][1].
            EXPECT_EQ(centre[1][1], canvas.At(9, 9));
        }

        // The centre is fitted on a copy: the slice and the next picture stay the same.
        EXPECT_TRUE(SameImage(centreBefore, skin.GetSlice(CVmSkinDIB::Centre)));
        // A second draw must match the first, so nothing left over from the first draw changes the
        // result.
        Canvas again(12, 12, kBackground);
        skin.Draw(again.Dc(), frame);
        EXPECT_TRUE(SameCanvas(canvas, again));
    }
}
