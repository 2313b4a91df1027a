// Links every cross-built dependency into one program and makes each do real work,
// so a missing library, a wrong link order or a broken static build shows up here
// rather than in one of the programs.
#include <windows.h>

#include <FreeImage.h>
#include <cairo.h>
#include <curl/curl.h>
#include <minizip/unzip.h>
#include <zlib.h>
// iowin32.h relies on unzip.h (ioapi.h) coming first.
#include <minizip/iowin32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// --- cairo ---------------------------------------------------------------------

cairo_status_t AppendToVector(void *closure, const unsigned char *data, unsigned int length) {
  // cairo passes each chunk of the PNG stream here, with the vector as its closure. Returning
  // success lets cairo go on writing; the chunks simply add up to the whole file.
  auto *out = static_cast<std::vector<unsigned char> *>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(DepsLinkCairo, DrawsOnImageSurfaceAndWritesPng) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(surface));
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
  cairo_rectangle(cr, 0, 0, 4, 8);
  cairo_fill(cr);
  EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_status(cr));
  cairo_destroy(cr);
  // The surface is flushed before its pixels are read directly, so the fill has reached the memory
  // behind the surface.
  cairo_surface_flush(surface);

  const unsigned char *data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t inside = 0, outside = 0;
  // ARGB32 keeps 4 bytes per pixel. Row 2, column 1 sits inside the 4-wide red rectangle, and
  // column 6 lies outside it. Each pixel is read as a native 32-bit word: opaque red is
  // 0xFFFF0000, and a pixel never drawn on a fresh surface stays fully transparent, 0.
  std::memcpy(&inside, data + 2 * stride + 1 * 4, 4);
  std::memcpy(&outside, data + 2 * stride + 6 * 4, 4);
  EXPECT_EQ(0xFFFF0000u, inside);
  EXPECT_EQ(0x00000000u, outside);

  std::vector<unsigned char> png;
  EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png_stream(surface, AppendToVector, &png));
  ASSERT_GT(png.size(), 8u);
  // Every PNG begins with this fixed 8-byte signature.
  EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
  cairo_surface_destroy(surface);
}

// --- FreeImage ----------------------------------------------------------------

class DepsLinkFreeImage : public ::testing::Test {
 protected:
  // The library is initialised once before the suite's first test and deinitialised after its
  // last, so every test runs between the two calls.
  static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
  static void TearDownTestSuite() { FreeImage_DeInitialise(); }
};

// A single deleter type with one overload per handle type serves both unique_ptr aliases.
// unique_ptr calls it only for a non-null pointer.
struct FreeImageDeleter {
  void operator()(FIBITMAP *dib) const { FreeImage_Unload(dib); }
  void operator()(FIMEMORY *memory) const { FreeImage_CloseMemory(memory); }
};
using Bitmap = std::unique_ptr<FIBITMAP, FreeImageDeleter>;
using Memory = std::unique_ptr<FIMEMORY, FreeImageDeleter>;

// 16x16 24-bit picture: left half pure red, right half pure blue.
FIBITMAP *MakeTwoColourBitmap() {
  // Returns null if the 24-bit bitmap cannot be allocated; the caller checks for it.
  FIBITMAP *dib = FreeImage_Allocate(16, 16, 24);
  if (!dib) return nullptr;
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 16; ++x) {
      RGBQUAD colour = {};
      (x < 8 ? colour.rgbRed : colour.rgbBlue) = 255;
      FreeImage_SetPixelColor(dib, x, y, &colour);
    }
  }
  return dib;
}

// Images are encoded by FreeImage itself into memory, then detected and loaded back.
TEST_F(DepsLinkFreeImage, EncodesAndLoadsBackFromMemory) {
  struct Case {
    FREE_IMAGE_FORMAT format;
    bool lossless;
    bool palettised;
  };
  // GIF only takes a palettised picture, so it is quantised first and marked palettised. JPEG is
  // the one lossy format, so its colours are checked with a tolerance.
  const Case cases[] = {
      {FIF_PNG, true, false}, {FIF_BMP, true, false}, {FIF_ICO, true, false},
      {FIF_JPEG, false, false}, {FIF_GIF, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(FreeImage_GetFormatFromFIF(c.format));
    EXPECT_TRUE(FreeImage_FIFSupportsReading(c.format));
    Bitmap source(MakeTwoColourBitmap());
    ASSERT_NE(nullptr, source.get());
    // This stays null unless the case is palettised. toSave only borrows from one of the two
    // owners and never frees anything itself.
    Bitmap palettised(c.palettised ? FreeImage_ColorQuantize(source.get(), FIQ_WUQUANT) : nullptr);
    FIBITMAP *toSave = c.palettised ? palettised.get() : source.get();
    ASSERT_NE(nullptr, toSave);

    Memory encoded(FreeImage_OpenMemory());
    ASSERT_TRUE(FreeImage_SaveToMemory(c.format, toSave, encoded.get(), 0));
    BYTE *bytes = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(FreeImage_AcquireMemory(encoded.get(), &bytes, &size));
    ASSERT_GT(size, 0u);

    // input reads the bytes that encoded still holds. Because input is declared later, it is
    // destroyed first, while those bytes are still alive.
    Memory input(FreeImage_OpenMemory(bytes, size));
    // The format is detected from the bytes alone and must agree with the one they were saved as.
    ASSERT_EQ(c.format, FreeImage_GetFileTypeFromMemory(input.get(), 0));
    Bitmap loaded(FreeImage_LoadFromMemory(c.format, input.get(), 0));
    ASSERT_NE(nullptr, loaded.get());
    EXPECT_EQ(16u, FreeImage_GetWidth(loaded.get()));
    EXPECT_EQ(16u, FreeImage_GetHeight(loaded.get()));

    // GetPixelColor reads colours only from high-colour bitmaps, so palettised and other loaded
    // depths are all converted to 24 bits first.
    Bitmap rgb(FreeImage_ConvertTo24Bits(loaded.get()));
    ASSERT_NE(nullptr, rgb.get());
    RGBQUAD left = {}, right = {};
    // Column 2 is in the red half and column 13 in the blue half. The halves split by column, so
    // row 5 gives the same answer whichever way the rows are stored.
    FreeImage_GetPixelColor(rgb.get(), 2, 5, &left);
    FreeImage_GetPixelColor(rgb.get(), 13, 5, &right);
    const int tolerance = c.lossless ? 0 : 24;
    EXPECT_NEAR(255, left.rgbRed, tolerance);
    EXPECT_NEAR(0, left.rgbBlue, tolerance);
    EXPECT_NEAR(255, right.rgbBlue, tolerance);
    EXPECT_NEAR(0, right.rgbRed, tolerance);
  }
}

TEST_F(DepsLinkFreeImage, PngFromCairoLoads) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 5, 3);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.0, 1.0, 0.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<unsigned char> png;
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png_stream(surface, AppendToVector, &png));
  cairo_surface_destroy(surface);

  // The PNG bytes come from the vector, which lives to the end of the test and so outlives input.
  Memory input(FreeImage_OpenMemory(png.data(), static_cast<DWORD>(png.size())));
  Bitmap loaded(FreeImage_LoadFromMemory(FIF_PNG, input.get(), 0));
  ASSERT_NE(nullptr, loaded.get());
  EXPECT_EQ(5u, FreeImage_GetWidth(loaded.get()));
  RGBQUAD pixel = {};
  // The whole 5x3 surface was painted pure green, so any pixel serves. Row 1, column 1 must come
  // back with full green and no red.
  ASSERT_TRUE(FreeImage_GetPixelColor(loaded.get(), 1, 1, &pixel));
  EXPECT_EQ(255, pixel.rgbGreen);
  EXPECT_EQ(0, pixel.rgbRed);
}

// Formats left out of the build still register, so every format keeps its usual id.
TEST_F(DepsLinkFreeImage, FormatIdsMatchTheHeader) {
  const struct {
    const char *name;
    FREE_IMAGE_FORMAT id;
  } formats[] = {
      {"BMP", FIF_BMP},   {"ICO", FIF_ICO},   {"JPEG", FIF_JPEG}, {"PNG", FIF_PNG},
      {"TIFF", FIF_TIFF}, {"GIF", FIF_GIF},   {"G3", FIF_FAXG3},  {"EXR", FIF_EXR},
      {"J2K", FIF_J2K},   {"JP2", FIF_JP2},   {"PFM", FIF_PFM},   {"PICT", FIF_PICT},
      {"RAW", FIF_RAW},   {"WebP", FIF_WEBP}, {"JPEG-XR", FIF_JXR},
  };
  for (const auto &f : formats) {
    EXPECT_EQ(f.id, FreeImage_GetFIFFromFormat(f.name)) << f.name;
  }
  // The ids run from 0 up to FIF_JXR with none past it, so the count is FIF_JXR + 1.
  EXPECT_EQ(FIF_JXR + 1, FreeImage_GetFIFCount());
  EXPECT_TRUE(FreeImage_FIFSupportsWriting(FIF_PNG));
  // TIFF keeps its id, as listed above, yet reports that it has no reader.
  EXPECT_FALSE(FreeImage_FIFSupportsReading(FIF_TIFF));
}

// --- libcurl --------------------------------------------------------------------

TEST(DepsLinkCurl, HasOpenSslAndZlib) {
  // Global setup comes before any easy handle is made and is paired with the cleanup at the end of
  // the test.
  ASSERT_EQ(CURLE_OK, curl_global_init(CURL_GLOBAL_DEFAULT));
  const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(nullptr, info);
  EXPECT_TRUE(info->features & CURL_VERSION_SSL);
  EXPECT_TRUE(info->features & CURL_VERSION_LIBZ);
  ASSERT_NE(nullptr, info->ssl_version);
  // The SSL backend's version string names the library, so a substring search is enough.
  EXPECT_NE(nullptr, std::strstr(info->ssl_version, "OpenSSL")) << info->ssl_version;
  EXPECT_NE(nullptr, info->libz_version);
  bool https = false;
  // The protocol list ends with a null pointer.
  for (const char *const *p = info->protocols; *p; ++p) {
    if (std::strcmp(*p, "https") == 0) https = true;
  }
  EXPECT_TRUE(https);

  CURL *easy = curl_easy_init();
  ASSERT_NE(nullptr, easy);
  // Setting options only stores them; no transfer is started, so the test needs no network.
  // Accepting CURLSSLOPT_NATIVE_CA shows the build knows that option.
  EXPECT_EQ(CURLE_OK, curl_easy_setopt(easy, CURLOPT_URL, "https://127.0.0.1/"));
  EXPECT_EQ(CURLE_OK, curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, (long)CURLSSLOPT_NATIVE_CA));
  curl_easy_cleanup(easy);
  curl_global_cleanup();
}

// --- minizip --------------------------------------------------------------------

void PutLe(std::vector<unsigned char> &out, uint32_t value, int bytes) {
  // The low byte is written first, so 0x04034b50 with 4 bytes becomes 50 4b 03 04.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The fields from "version needed" to "extra length" that the local and the
// central header of a stored entry share.
void PutStoredEntryFields(std::vector<unsigned char> &out, uint32_t crc, uint32_t size,
                          uint32_t nameLength) {
  // These are in the order both headers lay them out. Time and date share one zeroed 4-byte field,
  // and because the entry is stored, its compressed and real sizes are the same.
  const struct {
    uint32_t value;
    int bytes;
  } fields[] = {
      {10, 2},  // version needed
      {0, 2},   // flags
      {0, 2},   // method: stored
      {0, 4},   // time, date
      {crc, 4},        {size, 4}, {size, 4},  // crc, compressed and real size
      {nameLength, 2}, {0, 2},              // name and extra length
  };
  for (const auto &field : fields) PutLe(out, field.value, field.bytes);
}

// A zip archive holding one stored (uncompressed) entry.
std::vector<unsigned char> MakeStoredZip(const std::string &name, const std::string &content) {
  // zlib's crc32 started from 0 gives the CRC-32 that zip records and that minizip checks when the
  // entry is closed.
  const uint32_t crc = crc32(0L, reinterpret_cast<const Bytef *>(content.data()),
                             static_cast<uInt>(content.size()));
  const auto size = static_cast<uint32_t>(content.size());
  const auto nameLength = static_cast<uint32_t>(name.size());
  std::vector<unsigned char> zip;
  PutLe(zip, 0x04034b50, 4);  // local file header
  PutStoredEntryFields(zip, crc, size, nameLength);
  zip.insert(zip.end(), name.begin(), name.end());
  zip.insert(zip.end(), content.begin(), content.end());

  // The central directory starts right after the single entry. For "dir/hello.txt" (13 bytes)
  // holding the test's 29-byte text, that is 30 + 13 + 29 = 72.
  const auto centralOffset = static_cast<uint32_t>(zip.size());
  PutLe(zip, 0x02014b50, 4);  // central directory header
  PutLe(zip, 20, 2);          // version made by
  PutStoredEntryFields(zip, crc, size, nameLength);
  PutLe(zip, 0, 2);  // comment length
  PutLe(zip, 0, 2);  // disk
  PutLe(zip, 0, 2);  // internal attributes
  PutLe(zip, 0, 4);  // external attributes
  // The only entry's local header starts at byte 0.
  PutLe(zip, 0, 4);  // local header offset
  zip.insert(zip.end(), name.begin(), name.end());
  // This is the 46-byte central header plus the name: 46 + 13 = 59 for the test's entry.
  const auto centralSize = static_cast<uint32_t>(zip.size()) - centralOffset;

  PutLe(zip, 0x06054b50, 4);  // end of central directory
  PutLe(zip, 0, 4);           // disk numbers
  PutLe(zip, 1, 2);           // entries on this disk
  PutLe(zip, 1, 2);           // entries
  PutLe(zip, centralSize, 4);
  PutLe(zip, centralOffset, 4);
  PutLe(zip, 0, 2);  // comment length
  return zip;
}

class TempZipFile {
 public:
  explicit TempZipFile(const std::vector<unsigned char> &bytes) {
    wchar_t dir[MAX_PATH] = {};
    // GetTempFileNameW with 0 for its unique number creates an empty file under a new name.
    // CREATE_ALWAYS then overwrites that file.
    if (GetTempPathW(MAX_PATH, dir) == 0 || GetTempFileNameW(dir, L"qzt", 0, path_) == 0) return;
    HANDLE file = CreateFileW(path_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    // ok_ is true only when every byte was written; any earlier return leaves it false.
    ok_ = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
          written == bytes.size();
    CloseHandle(file);
  }
  ~TempZipFile() {
    // The file is deleted only if a name was ever obtained. That includes a file that
    // GetTempFileNameW made but which could not then be written.
    if (path_[0]) DeleteFileW(path_);
  }
  // Copying is deleted so that two objects can never delete the same file.
  TempZipFile(const TempZipFile &) = delete;
  TempZipFile &operator=(const TempZipFile &) = delete;
  bool ok() const { return ok_; }
  const wchar_t *path() const { return path_; }

 private:
  wchar_t path_[MAX_PATH] = {};
  bool ok_ = false;
};

TEST(DepsLinkMinizip, OpenOfMissingFileFails) {
  // Opening a path that does not exist must give a null handle rather than crash.
  EXPECT_EQ(nullptr, unzOpen("C:\\qln-deps-link-no-such-file.zip"));
}

TEST(DepsLinkMinizip, ReadsEntryThroughWin32FileFunctions) {
  const std::string content = "hello from a stored zip entry";
  TempZipFile zipFile(MakeStoredZip("dir/hello.txt", content));
  ASSERT_TRUE(zipFile.ok());

  zlib_filefunc64_def win32Functions;
  // These I/O functions take the path as wide characters, so unzOpen2_64 is given the wchar_t name
  // from TempZipFile.
  fill_win32_filefunc64W(&win32Functions);
  unzFile zip = unzOpen2_64(zipFile.path(), &win32Functions);
  ASSERT_NE(nullptr, zip);
  // 0 asks for the operating system's usual case rule when names are compared.
  ASSERT_EQ(UNZ_OK, unzLocateFile(zip, "dir/hello.txt", 0));
  ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(zip));
  char buffer[64] = {};
  // The 64-byte buffer is larger than the 29-byte entry, so a single read returns all of it.
  const int read = unzReadCurrentFile(zip, buffer, sizeof(buffer));
  EXPECT_EQ(static_cast<int>(content.size()), read);
  EXPECT_EQ(content, std::string(buffer, read > 0 ? read : 0));
  EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(zip));  // also checks the CRC
  // The archive holds only one entry, so moving past it reaches the end of the list.
  EXPECT_EQ(UNZ_END_OF_LIST_OF_FILE, unzGoToNextFile(zip));
  unzClose(zip);
}

}  // namespace
