/*
 * Exercises CVmDIB end to end. Images load from a file, memory or a resource into 32-bit
 * premultiplied bottom-up pixels. Bad or hostile input must be refused and must leave the image
 * empty. The tests then check copying, cropping, shrinking, resizing, stretching, building a DIB
 * section, and drawing plain or tiled onto a Canvas. Images come either from XUILIB fixtures or
 * pixel by pixel through MakeImage, and are checked in top-down coordinates through PixelOf and
 * ExpectPixels. Tests that call FreeImage directly bracket their work with FreeImage_Initialise
 * and FreeImage_DeInitialise.
 */
#include "VmDIB.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Handles.h"
#include "ImageCheck.h"
#include "VmDIBTestSupport.h"
#include "qlntest.h"

using vmdibtest::Bgra;
using vmdibtest::Canvas;
using vmdibtest::MakeImage;
using vmdibtest::Near;
using vmdibtest::PixelOf;
using vmdibtest::ResourceBytes;
using vmdibtest::SameImage;

namespace {

// The colours are in Bgra order, so red is {0, 0, 255, 255}. kClear is transparent black, which is
// what the transparent white pixel of half.png becomes once premultiplied.
const Bgra kBlack = {0, 0, 0, 255};
const Bgra kWhite = {255, 255, 255, 255};
const Bgra kRed = {0, 0, 255, 255};
const Bgra kGreen = {0, 255, 0, 255};
const Bgra kBlue = {255, 0, 0, 255};
// Premultiplying r 200, g 100, b 50 by alpha 128 gives 200 * 128 / 255 ≈ 100, 100 * 128 / 255 ≈ 50
// and 50 * 128 / 255 ≈ 25. These are stored as b 25, g 50, r 100.
const Bgra kClear = {0, 0, 0, 0};

// half.png: (200, 100, 50) at alpha 128, opaque red / transparent white, opaque blue.
const Bgra kHalfPremultiplied = {25, 50, 100, 128};

// A failed ASSERT here returns only from this helper, so a size mismatch stops the pixel loop but
// not the calling test. topDown is indexed as y * width + x.
void ExpectPixels(const CVmDIB& image, int width, int height, const std::vector<Bgra>& topDown) {
    ASSERT_EQ(width, image.GetWidth());
    ASSERT_EQ(height, image.GetHeight());
    ASSERT_NE(nullptr, image.GetBits());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(topDown[y * width + x], PixelOf(image, x, y)) << "at " << x << "," << y;
}

// 4 x 4 opaque: blue = column × 30, green = row × 40.
void MakeGradient(CVmDIB& image) {
    // Giving each axis its own channel lets the shrink and resize tests tell column averaging
    // apart from row averaging.
    MakeImage(image, 4, 4, [](int x, int y) { return Bgra{BYTE(x * 30), BYTE(y * 40), 0, 255}; });
}

bool LoadHalfFromFile(CVmDIB& image) {
    // The fixture is written out only to give LoadFromFile a real path. The load is skipped, and
    // false returned, if the write fails.
    qlntest::TempDir dir;
    const std::wstring path = dir.File(L"half.png");
    return qlntest::WriteFileBytes(path, ResourceBytes(L"half.png")) &&
           image.LoadFromFile(path.c_str());
}

// A valid picture followed by zeros up to one byte more than any picture may have.
bool LoadGrownFile(CVmDIB& image, const std::string& picture) {
    qlntest::TempDir dir;
    const std::wstring path = dir.File(L"grown.png");
    // A failed setup returns true. The caller expects false, so setup trouble shows up as a test
    // failure instead of a silent pass.
    if (!qlntest::WriteFileBytes(path, picture))
        return true;
    qln::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER end;
    // Moving the file pointer one byte past kMaxImageBytes and calling SetEndOfFile grows the file
    // without writing the padding byte by byte.
    end.QuadPart = LONGLONG(qln::kMaxImageBytes) + 1;
    if (!file || !SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()))
        return true;
    // The handle was opened with share mode 0, so it is closed first; otherwise the loader could
    // not open the same file.
    file.reset();
    return image.LoadFromFile(path.c_str());
}

}  // namespace

// All three load paths must give the same four pixels and the same default alpha.
TEST(VmDIBLoad, FileMemoryAndResourceGivePremultipliedBottomUpPixels) {
    const std::string bytes = ResourceBytes(L"half.png");
    ASSERT_FALSE(bytes.empty());
    struct Source {
        const char* name;
        std::function<bool(CVmDIB&)> load;
    } sources[] = {
        {"file", LoadHalfFromFile},
        {"memory", [&](CVmDIB& image) { return image.LoadFromMemory(bytes.data(), DWORD(bytes.size())); }},
        {"resource",
         [](CVmDIB& image) {
             return image.LoadFromResource(vmdibtest::FindImageResource(L"half.png"),
                                           GetModuleHandleW(nullptr));
         }},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        CVmDIB image;
        ASSERT_TRUE(source.load(image));
        // Top-down order: the half-alpha pixel, then red, then the transparent pixel and blue. The
        // transparent pixel reads as kClear because premultiplying zeroes its colour.
        ExpectPixels(image, 2, 2, {kHalfPremultiplied, kRed, kClear, kBlue});
        // Rows are bottom-up: memory starts with the picture's bottom-left pixel.
        Bgra first;
        memcpy(&first, image.GetBits(), 4);
        EXPECT_EQ(kClear, first);
        // A freshly loaded image has a constant alpha of 255, the value Draw scales the whole
        // image by.
        EXPECT_EQ(255, image.GetAlpha());
    }
}

// The palette's blue at alpha 128 premultiplies to b 255 * 128 / 255 = 128, which is why that
// expected pixel reads {128, 0, 0, 128}.
TEST(VmDIBLoad, OtherFormatsAndPixelLayoutsAreConvertedTo32Bits) {
    struct Case {
        const wchar_t* resource;
        int width, height;
        std::vector<Bgra> topDown;
    } cases[] = {
        // Palette with a transparency table: blue at alpha 128, then opaque green.
        {L"palette.png", 2, 1, {{128, 0, 0, 128}, kGreen}},
        // 24-bit BMP: no alpha, so opaque.
        {L"opaque.bmp", 2, 2, {kRed, kWhite, kBlue, kGreen}},
        // GIF transparency index: red, then nothing.
        {L"transparent.gif", 2, 1, {kRed, kClear}},
        // A 32-bit icon keeps its alpha.
        {L"alpha.ico", 2, 1, {kHalfPremultiplied, kBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.resource)));
        const std::string bytes = ResourceBytes(c.resource);
        CVmDIB image;
        // Every format goes through LoadFromMemory and is checked for width, height and each
        // pixel, top-down.
        ASSERT_TRUE(image.LoadFromMemory(bytes.data(), DWORD(bytes.size())));
        ExpectPixels(image, c.width, c.height, c.topDown);
    }
}

TEST(VmDIBLoad, JpegDecodesOpaque) {
    // No JPEG fixture: FreeImage encodes one from a flat 8 x 8 colour.
    FreeImage_Initialise(FALSE);
    FIBITMAP* flat = FreeImage_Allocate(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // RGBQUAD's order is blue, green, red, reserved, so this is b 50, g 100, r 200, the
            // same Bgra checked below.
            RGBQUAD colour = {50, 100, 200, 0};
            FreeImage_SetPixelColor(flat, x, y, &colour);
        }
    FIMEMORY* stream = FreeImage_OpenMemory();
    // Superb quality keeps the lossy round trip close to the flat colour, so a tolerance of 4 per
    // channel is enough below.
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_JPEG, flat, stream, JPEG_QUALITYSUPERB));
    BYTE* data = nullptr;
    DWORD size = 0;
    // The acquired buffer belongs to the stream and is used before CloseMemory releases it.
    ASSERT_TRUE(FreeImage_AcquireMemory(stream, &data, &size));
    CVmDIB image;
    EXPECT_TRUE(image.LoadFromMemory(data, size));
    EXPECT_EQ(8, image.GetWidth());
    // This guard keeps a failed load from reading pixels out of an empty image; the EXPECT above
    // already reports that failure.
    if (!image.IsEmpty()) {
        // JPEG carries no alpha, so the decoded pixel is expected to be opaque.
        EXPECT_TRUE(Near(PixelOf(image, 3, 4), {50, 100, 200, 255}, 4)) << PixelOf(image, 3, 4);
    }
    FreeImage_CloseMemory(stream);
    FreeImage_Unload(flat);
    FreeImage_DeInitialise();
}

TEST(VmDIBLoad, JpegMetadataDoesNotChangeThePixels) {
    const std::string tiny = ResourceBytes(L"tiny.jpg");
    // This is the same picture with metadata segments and a thumbnail copy of itself inserted
    // after its start marker.
    const std::string laden = vmdibtest::JpegWithMetadata(tiny);
    CVmDIB plain, withMetadata;
    ASSERT_TRUE(plain.LoadFromMemory(tiny.data(), DWORD(tiny.size())));
    ASSERT_TRUE(withMetadata.LoadFromMemory(laden.data(), DWORD(laden.size())));
    // SameImage compares size and every byte, so a one-unit change in any channel of any pixel
    // fails this.
    EXPECT_TRUE(SameImage(plain, withMetadata));
}

// Its Exif directory once crashed the decoder; the metadata is never read now, and the
// picture itself is sound.
TEST(VmDIBLoad, JpegWithACraftedExifDirectoryLoads) {
    // A missing fixture would otherwise look like an ordinary failed load, so its presence is
    // asserted first.
    const std::string bytes = ResourceBytes(L"fuzzed-exif.jpg");
    ASSERT_FALSE(bytes.empty());
    CVmDIB image;
    ASSERT_TRUE(image.LoadFromMemory(bytes.data(), DWORD(bytes.size())));
    // The 13 x 9 size shows that the picture itself decoded, not just that some image came back.
    EXPECT_EQ(13, image.GetWidth());
    EXPECT_EQ(9, image.GetHeight());
}

TEST(VmDIBLoad, UndecodableDataFailsAndLeavesAnEmptyImage) {
    const std::string half = ResourceBytes(L"half.png");
    const std::string huge = ResourceBytes(L"huge.png");
    const std::string garbage = "this is not a picture at all";
    struct Case {
        const char* name;
        std::function<bool(CVmDIB&)> load;
    } cases[] = {
        {"garbage", [&](CVmDIB& i) { return i.LoadFromMemory(garbage.data(), DWORD(garbage.size())); }},
        {"truncated png", [&](CVmDIB& i) { return i.LoadFromMemory(half.data(), 40); }},
        // 50000 x 50000 declared: must fail without touching memory it never got.
        {"huge declared size", [&](CVmDIB& i) { return i.LoadFromMemory(huge.data(), DWORD(huge.size())); }},
        {"null data", [](CVmDIB& i) { return i.LoadFromMemory(nullptr, 100); }},
        {"zero size", [&](CVmDIB& i) { return i.LoadFromMemory(half.data(), 0); }},
        {"missing file", [](CVmDIB& i) { return i.LoadFromFile(L"C:\\no\\such\\picture.png"); }},
        {"file larger than any picture", [&](CVmDIB& i) { return LoadGrownFile(i, half); }},
        {"null resource", [](CVmDIB& i) { return i.LoadFromResource(nullptr, GetModuleHandleW(nullptr)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVmDIB image;
        // Each case starts from a loaded half.png, which proves a failed load clears an existing
        // image rather than just leaving an empty one empty.
        ASSERT_TRUE(image.LoadFromMemory(half.data(), DWORD(half.size())));
        EXPECT_FALSE(c.load(image));
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(0, image.GetWidth());
        EXPECT_EQ(0, image.GetHeight());
    }
}

// Crafted files that made the decoder write past its buffer, read through a null
// pointer or loop forever: each is refused from memory, a file and a resource alike.
TEST(VmDIBLoad, HostileFilesAreRefusedBeforeDecoding) {
    const std::vector<std::wstring> names = vmdibtest::ImageResourcesNamed(L"hostile-");
    // At least six hostile fixtures must be found. If none are embedded, this fails instead of
    // passing with an empty loop.
    ASSERT_GE(names.size(), 6u);
    qlntest::TempDir dir;
    for (const std::wstring& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string bytes = ResourceBytes(name.c_str());
        ASSERT_FALSE(bytes.empty());
        // One path is rewritten for each fixture in turn.
        const std::wstring path = dir.File(L"hostile.img");
        ASSERT_TRUE(qlntest::WriteFileBytes(path, bytes));
        CVmDIB image;
        // All three entry points must refuse, so the rejection has to hold on every one of the
        // load paths.
        EXPECT_FALSE(image.LoadFromMemory(bytes.data(), DWORD(bytes.size())));
        EXPECT_FALSE(image.LoadFromFile(path.c_str()));
        EXPECT_FALSE(image.LoadFromResource(vmdibtest::FindImageResource(name.c_str()),
                                            GetModuleHandleW(nullptr)));
        EXPECT_TRUE(image.IsEmpty());
    }
}

// Bitmaps loaded with FIF_LOAD_NOPIXELS carry a size but no pixels: the huge one
// must be refused before any allocation, the small one for its missing bits.
TEST(VmDIBFromBitmap, HeaderOnlyBitmapsAreRefused) {
    FreeImage_Initialise(FALSE);
    for (const wchar_t* name : {L"huge.png", L"half.png"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::string bytes = ResourceBytes(name);
        FIMEMORY* stream = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(&bytes[0]), DWORD(bytes.size()));
        // FIF_LOAD_NOPIXELS reads only the header, giving a bitmap with a size but no pixel
        // buffer.
        FIBITMAP* header = FreeImage_LoadFromMemory(FIF_PNG, stream, FIF_LOAD_NOPIXELS);
        ASSERT_NE(nullptr, header);
        ASSERT_FALSE(FreeImage_HasPixels(header));
        CVmDIB image;
        // The image starts non-empty so the refusal is seen to clear it.
        MakeGradient(image);
        EXPECT_FALSE(image.FromBitmap(header));
        EXPECT_TRUE(image.IsEmpty());
        FreeImage_Unload(header);
        FreeImage_CloseMemory(stream);
    }
    CVmDIB image;
    // A null bitmap must be refused as well.
    EXPECT_FALSE(image.FromBitmap(nullptr));
    FreeImage_DeInitialise();
}

TEST(VmDIBCopy, CopyFromTakesPixelsSizeAndAlphaAsItsOwn) {
    CVmDIB source, copy;
    MakeGradient(source);
    source.SetAlpha(90);
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_TRUE(SameImage(source, copy));
    EXPECT_EQ(90, copy.GetAlpha());
    // Changing the source after the copy must not affect the copy, so CopyFrom gives the target
    // its own pixels.
    source.GetBits()[0] ^= 0xFF;
    EXPECT_FALSE(SameImage(source, copy));

    // Copying an image onto itself succeeds and keeps it 4 x 4.
    EXPECT_TRUE(copy.CopyFrom(copy));
    EXPECT_EQ(4, copy.GetWidth());

    CVmDIB empty;
    // Copying an empty image succeeds and empties the target.
    EXPECT_TRUE(copy.CopyFrom(empty));
    EXPECT_TRUE(copy.IsEmpty());

    EXPECT_TRUE(source.Clear());
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(0, source.GetWidth());
}

TEST(VmDIBCrop, RectanglesAreClampedAndCutTopDown) {
    // Right and bottom are exclusive, and the rectangle is clamped to the image. For example,
    // "partly outside" {-5, 1, 2, 99} on the 4 x 3 source becomes columns 0-1 and rows 1-2, a 2 x
    // 2 result at origin (0, 1).
    struct Case {
        const char* name;
        RECT rect;
        bool produced;
        int width, height, originX, originY;
    } cases[] = {
        {"inside", {1, 1, 3, 3}, true, 2, 2, 1, 1},
        {"whole", {0, 0, 4, 3}, true, 4, 3, 0, 0},
        {"partly outside", {-5, 1, 2, 99}, true, 2, 2, 0, 1},
        {"entirely outside", {5, 5, 9, 9}, false, 0, 0, 0, 0},
        {"inverted", {3, 1, 1, 2}, false, 0, 0, 0, 0},
    };
    CVmDIB source;
    // Blue differs per column and green per row, so each destination pixel can be traced back to
    // its source position.
    MakeImage(source, 4, 3, [](int x, int y) { return Bgra{BYTE(x * 10), BYTE(y * 10), 7, 255}; });
    source.SetAlpha(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVmDIB destination;
        // The destination starts as a 4 x 4 gradient so that a refused crop is seen to empty it.
        MakeGradient(destination);
        EXPECT_EQ(c.produced, source.Crop(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom,
                                          &destination));
        // Cropping into a separate destination leaves the source's size unchanged.
        EXPECT_EQ(4, source.GetWidth());
        EXPECT_EQ(3, source.GetHeight());
        EXPECT_EQ(c.width, destination.GetWidth());
        EXPECT_EQ(c.height, destination.GetHeight());
        if (!c.produced) {
            EXPECT_TRUE(destination.IsEmpty());
            continue;
        }
        // The constant alpha is carried over to the cropped image.
        EXPECT_EQ(77, destination.GetAlpha());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(PixelOf(source, c.originX + x, c.originY + y), PixelOf(destination, x, y));
    }
}

TEST(VmDIBCrop, InPlaceKeepsTheImageWhenTheRectangleIsEmpty) {
    CVmDIB image;
    MakeGradient(image);
    // The rectangle spans columns 2 to 2, which is zero wide, so the in-place crop returns false
    // and the 4 x 4 image is kept.
    EXPECT_FALSE(image.Crop(2, 2, 2, 4));
    EXPECT_EQ(4, image.GetWidth());
    // This keeps columns 1-3 and rows 2-3, so blue runs 30, 60, 90 and green takes 80 and 120.
    ASSERT_TRUE(image.Crop(1, 2, 4, 4));
    ExpectPixels(image, 3, 2,
                 {{30, 80, 0, 255}, {60, 80, 0, 255}, {90, 80, 0, 255},
                  {30, 120, 0, 255}, {60, 120, 0, 255}, {90, 120, 0, 255}});
}

TEST(VmDIBShrink, BoxesAdvanceColumnsPastTheWidthAndRowsAtIt) {
    CVmDIB source;
    MakeGradient(source);
    struct Case {
        const char* name;
        int width, height;
        std::vector<Bgra> topDown;
    } cases[] = {
        // Columns 0-2 then 3 alone; rows 0-1 and 2-3.
        {"4x4 to 2x2", 2, 2, {{30, 20, 0, 255}, {90, 20, 0, 255}, {30, 100, 0, 255}, {90, 100, 0, 255}}},
        // An unchanged width keeps every column as it is.
        {"4x4 to 4x2", 4, 2,
         {{0, 20, 0, 255}, {30, 20, 0, 255}, {60, 20, 0, 255}, {90, 20, 0, 255},
          {0, 100, 0, 255}, {30, 100, 0, 255}, {60, 100, 0, 255}, {90, 100, 0, 255}}},
        {"4x4 to 2x4", 2, 4,
         {{30, 0, 0, 255}, {90, 0, 0, 255}, {30, 40, 0, 255}, {90, 40, 0, 255},
          {30, 80, 0, 255}, {90, 80, 0, 255}, {30, 120, 0, 255}, {90, 120, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVmDIB destination;
        // Going from 4 to 2 wide, box columns 0-2 average their blue to (0 + 30 + 60) / 3 = 30 and
        // column 3 stays 90. Rows 0-1 average their green to (0 + 40) / 2 = 20, and rows 2-3 give
        // (80 + 120) / 2 = 100.
        ASSERT_TRUE(source.Shrink(c.width, c.height, &destination));
        ExpectPixels(destination, c.width, c.height, c.topDown);
    }
}

TEST(VmDIBResize, ShrinksOnlyWhenBothSizesGetSmaller) {
    CVmDIB source;
    MakeGradient(source);
    struct Case {
        const char* name;
        int width, height;
        BYTE greenTop, greenBottom;  // left column, top and bottom rows
    } cases[] = {
        {"both smaller: box average", 2, 2, 20, 100},
        // Stretch samples memory rows 0 and 2 (picture rows 3 and 1) without blending.
        {"wider and lower: bilinear", 8, 2, 40, 120},
    };
    // For the box case, the left column's green is 20 at the top and 100 at the bottom, the row
    // averages from the 2 x 2 shrink.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVmDIB destination;
        ASSERT_TRUE(source.Resize(c.width, c.height, &destination));
        ASSERT_EQ(c.width, destination.GetWidth());
        ASSERT_EQ(c.height, destination.GetHeight());
        EXPECT_EQ(c.greenTop, PixelOf(destination, 0, 0).g);
        EXPECT_EQ(c.greenBottom, PixelOf(destination, 0, c.height - 1).g);
    }
    // Halfway between columns 0 and 1 of the wider image: (0 + 30) / 2.
    CVmDIB wide;
    // The return value is not checked here, because the loop above already showed that 8 x 2
    // succeeds.
    source.Resize(8, 2, &wide);
    EXPECT_EQ(15, PixelOf(wide, 1, 0).b);
    // Column 2 of 8 maps onto source column 1 and reads its blue of 30.
    EXPECT_EQ(30, PixelOf(wide, 2, 0).b);
}

TEST(VmDIBStretch, OnePixelToThreeByThreeSamplesThatPixel) {
    const Bgra pixel = {200, 100, 50, 255};
    CVmDIB image;
    MakeImage(image, 1, 1, [&](int, int) { return pixel; });
    ASSERT_TRUE(image.Stretch(3, 3));
    // The first pixel in memory is exact; truncated weights may take a few units off elsewhere.
    Bgra first;
    memcpy(&first, image.GetBits(), 4);
    EXPECT_EQ(pixel, first);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const Bgra actual = PixelOf(image, x, y);
            EXPECT_TRUE(Near(actual, pixel, 3)) << actual << " at " << x << "," << y;
            // Truncated weights can only lower a channel, so no channel may exceed the source
            // pixel.
            EXPECT_LE(actual.b, pixel.b);
            EXPECT_LE(actual.a, pixel.a);
        }
}

// original holds an untouched copy, so each refusal can be checked to leave the source byte for
// byte the same.
TEST(VmDIBResize, RefusedSizesLeaveSourceAndDestinationAlone) {
    CVmDIB source, original;
    MakeGradient(source);
    original.CopyFrom(source);
    struct Case {
        int width, height;
        bool stretches;  // larger sizes cannot be shrunk to but can be stretched to
    } cases[] = {
        {5, 2, true}, {2, 5, true}, {0, 2, false}, {2, 0, false}, {0, 0, false}, {-3, -3, false},
        // 40000 x 40000 x 4 bytes wraps a 32-bit size; 23200 x 23200 x 4 exceeds a DIB section.
        {40000, 40000, false}, {23200, 23200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CVmDIB destination;
        // A 1 x 1 red destination must survive each refusal unchanged.
        MakeImage(destination, 1, 1, [](int, int) { return kRed; });
        EXPECT_FALSE(source.Shrink(c.width, c.height, &destination));
        EXPECT_FALSE(source.Shrink(c.width, c.height));
        // Larger sizes are valid targets for Resize and Stretch, so those two are tried only with
        // the sizes that must be refused.
        if (!c.stretches) {
            EXPECT_FALSE(source.Resize(c.width, c.height, &destination));
            EXPECT_FALSE(source.Resize(c.width, c.height));
            EXPECT_FALSE(source.Stretch(c.width, c.height, &destination));
            EXPECT_FALSE(source.Stretch(c.width, c.height));
        }
        EXPECT_TRUE(SameImage(original, source));
        EXPECT_EQ(1, destination.GetWidth());
        EXPECT_EQ(kRed, PixelOf(destination, 0, 0));
    }
    // An empty source is refused by Shrink, Resize and Stretch.
    CVmDIB empty, destination;
    EXPECT_FALSE(empty.Shrink(1, 1, &destination));
    EXPECT_FALSE(empty.Resize(2, 2));
    EXPECT_FALSE(empty.Stretch(2, 2));

    // Shrinking to the same size copies into a destination and leaves an in-place image alone.
    EXPECT_TRUE(source.Shrink(4, 4, &destination));
    EXPECT_TRUE(SameImage(original, destination));
    EXPECT_TRUE(source.Shrink(4, 4));
    EXPECT_TRUE(SameImage(original, source));
}

TEST(VmDIBCreateBitmap, GivesABottomUp32BitSectionHoldingThePixels) {
    CVmDIB image;
    MakeGradient(image);
    // The returned section is owned by the caller and is deleted below.
    HBITMAP bitmap = image.CreateBitmap();
    ASSERT_NE(nullptr, bitmap);
    DIBSECTION section = {};
    ASSERT_EQ(int(sizeof(section)), GetObjectW(bitmap, sizeof(section), &section));
    EXPECT_EQ(4, section.dsBmih.biWidth);
    // A positive biHeight marks a bottom-up DIB, so its bits line up byte for byte with GetBits.
    EXPECT_EQ(4, section.dsBmih.biHeight);
    EXPECT_EQ(32, section.dsBmih.biBitCount);
    ASSERT_NE(nullptr, section.dsBm.bmBits);
    // The compared length is 4 x 4 pixels of 4 bytes each.
    EXPECT_EQ(0, memcmp(section.dsBm.bmBits, image.GetBits(), 4 * 4 * 4));
    DeleteObject(bitmap);

    CVmDIB empty;
    EXPECT_EQ(nullptr, empty.CreateBitmap());
}

TEST(VmDIBDraw, BlendsPremultipliedPixelsOverTheTarget) {
    const std::string bytes = ResourceBytes(L"half.png");
    CVmDIB image;
    ASSERT_TRUE(image.LoadFromMemory(bytes.data(), DWORD(bytes.size())));
    Canvas canvas(4, 4, kWhite);
    // Drawing at (1, 1) places the 2 x 2 image on canvas pixels 1 to 2 in each direction. For the
    // half-alpha pixel, white contributes 255 * (255 - 128) / 255 = 127 to each channel.
    ASSERT_TRUE(image.Draw(canvas.Dc(), 1, 1));
    // Source over: premultiplied colour + background × (255 − alpha) / 255.
    EXPECT_TRUE(Near(canvas.At(1, 1), {25 + 127, 50 + 127, 100 + 127, 255}, 1)) << canvas.At(1, 1);
    // Opaque pixels replace the background outright. The transparent pixel at (1, 2) adds nothing,
    // so the canvas stays white there.
    EXPECT_EQ(kRed, canvas.At(2, 1));
    EXPECT_EQ(kWhite, canvas.At(1, 2));
    EXPECT_EQ(kBlue, canvas.At(2, 2));
    // The one-pixel border around the drawn image must stay white.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kWhite, canvas.At(i, 0));
        EXPECT_EQ(kWhite, canvas.At(0, i));
        EXPECT_EQ(kWhite, canvas.At(3, i));
        EXPECT_EQ(kWhite, canvas.At(i, 3));
    }
}

TEST(VmDIBDraw, ConstantAlphaScalesTheWholeImage) {
    CVmDIB image;
    MakeImage(image, 1, 1, [](int, int) { return kRed; });
    image.SetAlpha(128);
    Canvas canvas(1, 1, kBlack);
    ASSERT_TRUE(image.Draw(canvas.Dc(), 0, 0));
    // Red 255 scaled by the constant alpha 128 / 255 gives about 128 over black. The tolerance
    // allows for rounding.
    EXPECT_TRUE(Near(canvas.At(0, 0), {0, 0, 128, 255}, 1)) << canvas.At(0, 0);
}

TEST(VmDIBDraw, SizeArgumentsChooseNaturalStretchedOrNothing) {
    const std::string bytes = ResourceBytes(L"half.png");
    CVmDIB image;
    ASSERT_TRUE(image.LoadFromMemory(bytes.data(), DWORD(bytes.size())));
    struct Case {
        int cx, cy;
        bool drawn;
        int width, height;  // drawn size: red ends up in its top-right corner
    } cases[] = {
        {0, -1, false, 0, 0}, {-1, 0, false, 0, 0}, {0, 0, false, 0, 0},
        {-1, -1, true, 2, 2}, {2, 2, true, 2, 2},   {5, 4, true, 5, 4},
        {-1, 5, false, 0, 0}, {5, -1, false, 0, 0}, {-1, 2, true, 2, 2},
        {40000, 40000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cx " << c.cx << ", cy " << c.cy);
        Canvas canvas(8, 8, kBlack);
        // Per these cases, a zero in either size draws nothing, and -1 in both sizes draws at
        // natural size. A -1 next to the natural height of 2 also draws, while a -1 next to 5 does
        // not. A size of 40000 is refused.
        EXPECT_EQ(c.drawn, image.Draw(canvas.Dc(), 1, 1, c.cx, c.cy));
        int changed = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                changed += canvas.At(x, y) != kBlack;
        if (!c.drawn) {
            EXPECT_EQ(0, changed);
            continue;
        }
        // The image is drawn at (1, 1) with the given width and height, so its top-right pixel is
        // at x = width. For 5 x 4, red lands at (5, 1) and blue at (5, 4).
        EXPECT_EQ(kRed, canvas.At(c.width, 1));
        EXPECT_EQ(kBlue, canvas.At(c.width, c.height));
        // The pixels just past the right and bottom edges stay black, which shows the requested
        // size was honoured.
        EXPECT_EQ(kBlack, canvas.At(c.width + 1, 1));
        EXPECT_EQ(kBlack, canvas.At(1, c.height + 1));
    }
    CVmDIB empty;
    Canvas canvas(2, 2, kBlack);
    // An empty image refuses to draw.
    EXPECT_FALSE(empty.Draw(canvas.Dc(), 0, 0));
}

TEST(VmDIBDrawTiled, RepeatsFromTheAreaCornerWithinAreaAndClip) {
    CVmDIB image;
    MakeImage(image, 2, 1, [](int x, int) { return x ? kGreen : kBlue; });
    // Tiles ignore the constant alpha.
    image.SetAlpha(10);
    // The area covers x 1-5 and y 1-2 (right and bottom exclusive), so each row holds two full
    // 2-pixel tiles and a half tile.
    const RECT area = {1, 1, 6, 3};
    // The clip keeps only x 2-3, and those still show G then B. So the tile pattern stays anchored
    // at the area's left edge instead of restarting at the clip.
    const RECT clip = {2, 0, 4, 10};
    struct Case {
        const char* name;
        const RECT* clip;
        const char* rows[5];
    } cases[] = {
        {"whole area", nullptr, {".......", ".BGBGB.", ".BGBGB.", ".......", "......."}},
        {"clipped", &clip, {".......", "..GB...", "..GB...", ".......", "......."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(7, 5, kBlack);
        // A null clip draws the whole area.
        image.DrawTiled(canvas.Dc(), area, c.clip);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const char expected = c.rows[y][x];
                const Bgra colour = expected == 'B' ? kBlue : expected == 'G' ? kGreen : kBlack;
                EXPECT_EQ(colour, canvas.At(x, y)) << "at " << x << "," << y;
            }
    }
    Canvas canvas(4, 4, kBlack);
    // An inverted area draws nothing.
    image.DrawTiled(canvas.Dc(), RECT{3, 3, 1, 1}, nullptr);
    EXPECT_EQ(kBlack, canvas.At(2, 2));
}
