/*
 * Tests for the qln image checks. IdentifyImage names a format from the leading bytes alone, and
 * CheckImage walks the data's headers and blocks, returning a format and, when it refuses, a
 * problem text. Most tests start from a fixture that passes, change a few bytes at the offsets
 * given in the comment above each test, and expect a refusal whose problem contains a given
 * phrase; ExpectRefused does this for each Change. The helpers write little- and big-endian
 * integers into the bytes and wrap an image in a one-entry icon.
 */
#include "ImageCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VmDIBTestSupport.h"

using qln::CheckImage;
using qln::IdentifyImage;
using qln::ImageCheckResult;
using qln::ImageFormat;
using vmdibtest::ResourceBytes;

namespace {

// The result converts to bool, so the tests read it either as a format and problem or simply as
// pass or fail.
ImageCheckResult Check(const std::string& bytes) {
    return CheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Writes the value low byte first into four bytes that must already exist; for example, 22 written
// at 18 gives 16 00 00 00 at bytes 18 to 21.
void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// Writes the low count bytes of the value high byte first; for example, 16385 with count 4 gives
// 00 00 40 01.
void PutBe(std::string& bytes, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + i] = char(value >> (8 * (count - 1 - i)));
}

// An icon holding one image of these bytes.
std::string IconOf(const std::string& image) {
    // A six-byte icon directory (reserved 0, type 1, one entry) followed by one 16-byte entry, all
    // zero until the next two lines fill it.
    std::string icon("\0\0\1\0\1\0", 6);
    icon += std::string(16, '\0');
    // The entry's size field at byte 14 gets the image length, and its offset field at 18 gets 22,
    // the first byte after the directory and the entry, which is where the image is appended.
    PutLe32(icon, 6 + 8, uint32_t(image.size()));
    PutLe32(icon, 6 + 12, 22);
    return icon + image;
}

// Missing bytes add a failure without stopping the test, and the caller still gets npos.
size_t Find(const std::string& bytes, const std::string& what) {
    const size_t at = bytes.find(what);
    EXPECT_NE(std::string::npos, at) << "fixture lacks the bytes looked for";
    return at;
}

// One refusal case: the fixture to load, the edit to make and the phrase the refusal must contain.
struct Change {
    const char* name;
    const wchar_t* fixture;
    std::function<void(std::string&)> change;
    const char* problem;  // a part of the reason given
};

// The unedited fixture must pass first, so a refusal comes from the edit and not from a broken
// fixture. A refused result must have the Unknown format and a problem text.
void ExpectRefused(const Change& c) {
    SCOPED_TRACE(c.name);
    std::string bytes = ResourceBytes(c.fixture);
    // An empty result means the fixture resource could not be loaded.
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(Check(bytes)) << "the unchanged fixture must pass";
    c.change(bytes);
    const ImageCheckResult result = Check(bytes);
    EXPECT_EQ(ImageFormat::Unknown, result.format);
    ASSERT_NE(nullptr, result.problem);
    EXPECT_NE(nullptr, strstr(result.problem, c.problem)) << result.problem;
}

}  // namespace

// Only signatures decide: an icon needs type 1 and at least one image, a PNG needs all eight
// signature bytes, and cursors, TIFF, Targa, OS/2 bitmap arrays and other such formats are
// Unknown. A null pointer with a non-zero size also gives Unknown, and CheckImage refuses it.
TEST(ImageCheck, IdentifiesTheAcceptedFormatsByTheirLeadingBytesOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        ImageFormat format;
    } cases[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n", 8), ImageFormat::Png},
        {"jpeg", "\xFF\xD8\xFF\xE0", ImageFormat::Jpeg},
        {"gif87a", "GIF87a", ImageFormat::Gif},
        {"gif89a", "GIF89a", ImageFormat::Gif},
        {"bmp", "BM", ImageFormat::Bmp},
        {"icon", std::string("\0\0\1\0\1\0", 6), ImageFormat::Ico},
        // Formats the decoder knows but the programs never use.
        {"cursor", std::string("\0\0\2\0\1\0", 6), ImageFormat::Unknown},
        {"icon without images", std::string("\0\0\1\0\0\0", 6), ImageFormat::Unknown},
        {"iff", "FORM\0\0\0\x10ILBM", ImageFormat::Unknown},
        {"xbm", "#define a_width 8\n", ImageFormat::Unknown},
        {"sun raster", "\x59\xA6\x6A\x95", ImageFormat::Unknown},
        {"targa", std::string("\0\0\2\0\0\0\0\0", 8), ImageFormat::Unknown},
        {"os/2 bitmap array", "BA", ImageFormat::Unknown},
        {"tiff", "II*\0", ImageFormat::Unknown},
        {"short png", "\x89PNG", ImageFormat::Unknown},
        {"empty", "", ImageFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format, IdentifyImage(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
    }
    EXPECT_EQ(ImageFormat::Unknown, IdentifyImage(nullptr, 10));
    EXPECT_FALSE(CheckImage(nullptr, 10));
}

// Each fixture must pass with its expected format and no problem text.
TEST(ImageCheck, AcceptsTheFixturesOfEveryFormat) {
    struct Case {
        const wchar_t* fixture;
        ImageFormat format;
    } cases[] = {
        {L"half.png", ImageFormat::Png},    {L"palette.png", ImageFormat::Png},
        {L"tiny.jpg", ImageFormat::Jpeg},   {L"opaque.bmp", ImageFormat::Bmp},
        {L"transparent.gif", ImageFormat::Gif}, {L"alpha.ico", ImageFormat::Ico},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.fixture)));
        const ImageCheckResult result = Check(ResourceBytes(c.fixture));
        EXPECT_EQ(c.format, result.format);
        EXPECT_EQ(nullptr, result.problem) << result.problem;
    }
    // An icon image may be a whole PNG.
    EXPECT_EQ(ImageFormat::Ico, Check(IconOf(ResourceBytes(L"half.png"))).format);
    // The decoder skips stray bytes between JPEG segments, and so does the check.
    std::string stray = ResourceBytes(L"tiny.jpg");
    // Four junk bytes go in just before the first FF DB marker.
    stray.insert(Find(stray, "\xFF\xDB"), "junk");
    EXPECT_EQ(ImageFormat::Jpeg, Check(stray).format);
}

// alpha.ico: directory at 0, one entry at 6 (size at 14, offset at 18), image header at 22.
TEST(ImageCheck, RefusesIconsWhoseDirectoryOrImagesDisagreeWithTheData) {
    // Offsets follow the map above: in the image header, width is at 22+4, height at 22+8, bit
    // count at 22+14 and compression at 22+16; in the entry, size is at 14 and offset at 18. A
    // header size of 12 at 22 makes it another kind of header.
    const Change changes[] = {
        {"negative height", L"alpha.ico", [](std::string& b) { PutLe32(b, 22 + 8, uint32_t(-2)); },
         "negative or zero size"},
        {"zero width", L"alpha.ico", [](std::string& b) { PutLe32(b, 22 + 4, 0); }, "negative or zero size"},
        {"more entries than the data holds", L"alpha.ico", [](std::string& b) { b[4] = 9; },
         "directory runs past"},
        {"image offset past the end", L"alpha.ico", [](std::string& b) { PutLe32(b, 18, 1000); },
         "outside the data"},
        {"image offset inside the directory", L"alpha.ico", [](std::string& b) { PutLe32(b, 18, 10); },
         "outside the data"},
        {"image size past the end", L"alpha.ico", [](std::string& b) { PutLe32(b, 14, 0xFFFFFFF0); },
         "outside the data"},
        {"rows past the entry", L"alpha.ico", [](std::string& b) { PutLe32(b, 22 + 8, 40); }, "runs past its entry"},
        {"entry cut before its mask", L"alpha.ico", [](std::string& b) { PutLe32(b, 14, 50); },
         "runs past its entry"},
        {"header of another kind", L"alpha.ico", [](std::string& b) { PutLe32(b, 22, 12); }, "unsupported kind"},
        {"odd bit depth", L"alpha.ico", [](std::string& b) { b[22 + 14] = 7; }, "unsupported bit depth"},
        {"compressed", L"alpha.ico", [](std::string& b) { PutLe32(b, 22 + 16, 1); }, "compressed"},
        {"huge", L"alpha.ico", [](std::string& b) { PutLe32(b, 22 + 4, 40000); }, "too large"},
    };
    for (const Change& c : changes)
        ExpectRefused(c);
    // Every entry is checked, not only the one the decoder reads first.
    std::string two = ResourceBytes(L"alpha.ico");
    // Builds a two-entry icon: the count becomes 2, a second 16-byte entry goes in at 22 and
    // pushes the image to 38. The first entry's offset at 18 becomes 38, and the new entry gets
    // size 52 at 30 and offset 38 at 34, so both point at the same image and the icon passes.
    // Moving the new entry's offset to 5000 must then fail, though the first entry still points at
    // a good image.
    two[4] = 2;
    two.insert(22, std::string(16, '\0'));
    PutLe32(two, 18, 38);
    PutLe32(two, 22 + 8, 52);
    PutLe32(two, 22 + 12, 38);
    ASSERT_TRUE(Check(two));
    PutLe32(two, 22 + 12, 5000);
    EXPECT_FALSE(Check(two));
    // A PNG inside an icon gets the PNG checks.
    EXPECT_FALSE(Check(IconOf(ResourceBytes(L"huge.png"))));
}

// opaque.bmp: file header at 0 (pixel offset at 10), info header at 14, pixels at 54.
TEST(ImageCheck, RefusesBitmapsWithInsaneHeaders) {
    // Offsets follow the map above: header size at 14, width 18, height 22, planes 26, bit count
    // 28, compression 30 and pixel offset 10.
    const Change changes[] = {
        {"header of another kind", L"opaque.bmp", [](std::string& b) { PutLe32(b, 14, 108); }, "unsupported kind"},
        {"zero width", L"opaque.bmp", [](std::string& b) { PutLe32(b, 18, 0); }, "no pixels"},
        {"negative width", L"opaque.bmp", [](std::string& b) { PutLe32(b, 18, uint32_t(-2)); }, "no pixels"},
        {"most negative height", L"opaque.bmp", [](std::string& b) { PutLe32(b, 22, 0x80000000); }, "too large"},
        {"two planes", L"opaque.bmp", [](std::string& b) { b[26] = 2; }, "plane"},
        {"odd bit depth", L"opaque.bmp", [](std::string& b) { b[28] = 7; }, "unsupported bit depth"},
        {"run lengths at 24 bits", L"opaque.bmp", [](std::string& b) { PutLe32(b, 30, 1); }, "does not fit"},
        {"compressed top-down", L"opaque.bmp",
         [](std::string& b) { b[28] = 8; PutLe32(b, 30, 1); PutLe32(b, 10, 54 + 1024);
                              // An 8-bit image with compression 1, its pixels after a 1024-byte
                              // palette (256 entries of four bytes), eight bytes of pixel data and
                              // a negative height.
                              b.resize(54 + 1024 + 8); PutLe32(b, 22, uint32_t(-2)); },
         "top-down"},
        {"pixels before the header ends", L"opaque.bmp", [](std::string& b) { PutLe32(b, 10, 20); },
         "do not start inside"},
        {"pixels past the end", L"opaque.bmp", [](std::string& b) { PutLe32(b, 10, 4000); },
         "do not start inside"},
        {"rows past the end", L"opaque.bmp", [](std::string& b) { PutLe32(b, 22, 3); }, "run past the end"},
        {"cut short", L"opaque.bmp", [](std::string& b) { b.resize(60); }, "run past the end"},
        {"cut in its header", L"opaque.bmp", [](std::string& b) { b.resize(40); }, "header runs past"},
    };
    for (const Change& c : changes)
        ExpectRefused(c);
}

// half.png: signature, then IHDR at 8 (width at 16, height at 20, depth 24, colour 25).
TEST(ImageCheck, RefusesPngsWithInsaneHeadersOrChunks) {
    // Big-endian offsets: width 16, height 20, depth 24, colour type 25, interlace 28, and the
    // next chunk's length at 33, right after IHDR's 13 data bytes and its CRC. Byte 15 is the last
    // letter of IHDR's chunk type, and dropping the last 12 bytes removes the empty end chunk.
    const Change changes[] = {
        {"zero width", L"half.png", [](std::string& b) { PutBe(b, 16, 0, 4); }, "no pixels"},
        {"wider than allowed", L"half.png", [](std::string& b) { PutBe(b, 16, 16385, 4); }, "too large"},
        {"too many pixels", L"half.png",
         [](std::string& b) { PutBe(b, 16, 16384, 4); PutBe(b, 20, 4096, 4); }, "too large"},
        {"depth that does not fit", L"half.png", [](std::string& b) { b[24] = 4; }, "bit depth"},
        {"unknown colour type", L"half.png", [](std::string& b) { b[25] = 5; }, "bit depth"},
        {"unknown interlace", L"half.png", [](std::string& b) { b[28] = 2; }, "unknown method"},
        {"header not first", L"half.png", [](std::string& b) { b[15] = 'X'; }, "does not start with its header"},
        {"chunk length past the end", L"half.png", [](std::string& b) { PutBe(b, 33, 0x7FFFFFF0, 4); },
         "runs past"},
        {"chunk length over 2^31", L"half.png", [](std::string& b) { PutBe(b, 33, 0x80000001, 4); }, "runs past"},
        {"no end chunk", L"half.png", [](std::string& b) { b.resize(b.size() - 12); }, "runs past"},
        {"no pixels", L"half.png", [](std::string& b) { b.replace(Find(b, "IDAT"), 4, "abcd"); }, "no pixels"},
    };
    for (const Change& c : changes)
        ExpectRefused(c);
    // The limits themselves are allowed: the header is all the check reads of the size.
    std::string largest = ResourceBytes(L"half.png");
    // Width kMaxImageSide with height kMaxImagePixels / kMaxImageSide is within both limits and
    // passes; one more row makes width times height exceed kMaxImagePixels.
    PutBe(largest, 16, qln::kMaxImageSide, 4);
    PutBe(largest, 20, uint32_t(qln::kMaxImagePixels / qln::kMaxImageSide), 4);
    EXPECT_TRUE(Check(largest));
    PutBe(largest, 20, uint32_t(qln::kMaxImagePixels / qln::kMaxImageSide) + 1, 4);
    EXPECT_FALSE(Check(largest));
}

// transparent.gif: screen descriptor at 6, global table at 13, control extension at 19,
// image descriptor at 27 (size at 32), code size at 37.
TEST(ImageCheck, RefusesGifsWithInsaneBlocks) {
    // Offsets: the picture width's low byte at 32, the LZW code size at 37, the first sub-block's
    // length at 38, the extension introducer at 19 and its block size at 21. "no picture" erases
    // everything from the image descriptor up to the final trailer byte.
    const Change changes[] = {
        {"zero-width picture", L"transparent.gif", [](std::string& b) { b[32] = 0; }, "no pixels"},
        {"code size over 8", L"transparent.gif", [](std::string& b) { b[37] = 12; }, "LZW code size"},
        {"code size 0", L"transparent.gif", [](std::string& b) { b[37] = 0; }, "LZW code size"},
        {"no trailer", L"transparent.gif", [](std::string& b) { b.pop_back(); }, "without its trailer"},
        {"unknown block", L"transparent.gif", [](std::string& b) { b[19] = 0x7F; }, "unknown block"},
        {"short control extension", L"transparent.gif", [](std::string& b) { b[21] = 1; }, "too short"},
        {"sub-block past the end", L"transparent.gif", [](std::string& b) { b[38] = 100; }, "runs past"},
        {"colour table past the end", L"transparent.gif", [](std::string& b) { b.resize(14); }, "trailer"},
        {"no picture", L"transparent.gif", [](std::string& b) { b.erase(27, b.size() - 28); }, "no picture"},
    };
    for (const Change& c : changes)
        ExpectRefused(c);
}

TEST(ImageCheck, RefusesJpegsWithInsaneFramesOrScans) {
    // Finds the frame marker FF C0; after it come the length at +2, sample precision at +4, height
    // at +5, width at +7, component count at +9 and the first component's sampling byte at +11.
    // Setting the marker's second byte to C3 makes the frame lossless, and setting it to FE turns
    // it into a comment, so the scan appears with no frame before it.
    const auto frame = [](const std::string& b) { return Find(b, "\xFF\xC0"); };
    const Change changes[] = {
        {"12-bit samples", L"tiny.jpg", [&](std::string& b) { b[frame(b) + 4] = 12; }, "not 8-bit"},
        {"zero height", L"tiny.jpg", [&](std::string& b) { PutBe(b, frame(b) + 5, 0, 2); }, "no pixels"},
        {"too wide", L"tiny.jpg", [&](std::string& b) { PutBe(b, frame(b) + 7, 20000, 2); }, "too large"},
        {"lossless coding", L"tiny.jpg", [&](std::string& b) { b[frame(b) + 1] = char(0xC3); },
         "unsupported coding"},
        {"five components", L"tiny.jpg", [&](std::string& b) { b[frame(b) + 9] = 5; }, "component count"},
        {"zero sampling", L"tiny.jpg", [&](std::string& b) { b[frame(b) + 11] = 0x10; }, "sampling"},
        {"segment past the end", L"tiny.jpg", [&](std::string& b) { PutBe(b, frame(b) + 2, 0xFFF0, 2); },
         "runs past"},
        {"scan before the frame", L"tiny.jpg", [&](std::string& b) { b[frame(b) + 1] = char(0xFE); },
         "before its frame"},
        {"no scan", L"tiny.jpg", [](std::string& b) { b.resize(Find(b, "\xFF\xDA")); }, "no scan"},
        // The decoder would read on right after the marker, into what looks like its body.
        {"unknown marker", L"tiny.jpg",
         [](std::string& b) { b.insert(2, std::string("\xFF\x03\x00\x0A\xFF\xFE\x00\x04zz", 10)); },
         "unknown marker"},
        {"second frame", L"tiny.jpg",
         [&](std::string& b) { const size_t at = frame(b); b.insert(at, b.substr(at, 19)); }, "second frame"},
        {"thousands of scans", L"tiny.jpg",
         [](std::string& b) {
             // Copies the scan's marker and twelve header bytes, and puts 2000 copies, each
             // followed by two bytes of data, before the real scan.
             const size_t scan = Find(b, "\xFF\xDA");
             const std::string header = b.substr(scan, 2 + 12);
             std::string many;
             for (int i = 0; i < 2000; ++i)
                 many += header + std::string("\x01\x02", 2);
             b.insert(scan, many);
         },
         "too many scans"},
    };
    for (const Change& c : changes)
        ExpectRefused(c);
}

// tiny.jpg holds JFIF, tables, frame and scan only: with everything else left out of a
// copy laden with metadata, the copy is tiny.jpg again.
TEST(ImageCheck, JpegMetadataAndThumbnailsAreLeftOut) {
    // JpegWithMetadata adds segments to tiny.jpg; JpegWithoutMetadata must give back exactly the
    // original bytes.
    const std::string tiny = ResourceBytes(L"tiny.jpg");
    const std::string laden = vmdibtest::JpegWithMetadata(tiny);
    ASSERT_TRUE(Check(laden));
    const std::vector<uint8_t> kept =
        qln::JpegWithoutMetadata(reinterpret_cast<const uint8_t*>(laden.data()), laden.size());
    EXPECT_EQ(tiny, std::string(kept.begin(), kept.end()));
    // Adobe's colour transform segment stays: the decoder needs it for CMYK pictures.
    std::string adobe = tiny;
    // A 16-byte segment with marker FF EE and length 14 goes in right after the start marker, and
    // the output must equal the input byte for byte.
    adobe.insert(2, std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x02", 16));
    const std::vector<uint8_t> keptAdobe =
        qln::JpegWithoutMetadata(reinterpret_cast<const uint8_t*>(adobe.data()), adobe.size());
    EXPECT_EQ(adobe, std::string(keptAdobe.begin(), keptAdobe.end()));
}

TEST(ImageCheck, RefusesDataLargerThanAnyPicture) {
    // Only the size passed differs from the call that passes, so the refusal can only come from
    // the size being one byte over kMaxImageBytes.
    std::string bytes = ResourceBytes(L"opaque.bmp");
    ASSERT_TRUE(CheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const ImageCheckResult result =
        CheckImage(reinterpret_cast<const uint8_t*>(bytes.data()), qln::kMaxImageBytes + 1);
    EXPECT_FALSE(result);
    EXPECT_NE(nullptr, strstr(result.problem, "too large"));
}
