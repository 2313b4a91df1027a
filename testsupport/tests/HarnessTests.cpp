// Checks that the test prefix is set up the way the other tests rely on, and that the
// helpers write what they promise.
#include <string>

#include <gtest/gtest.h>

#include "qlntest.h"

namespace {

// Reads a REG_SZ value of at most 63 characters. The size given leaves one wchar_t free, so the
// terminator always fits. A missing or longer value gives "". Each wide character is narrowed by
// truncation, which is enough for the ASCII values compared here.
std::string ReadRegistryString(HKEY root, const wchar_t* key, const wchar_t* value) {
    wchar_t buffer[64] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return "";
    std::string narrow;
    for (const wchar_t* p = buffer; *p; ++p) narrow.push_back((char)*p);
    return narrow;
}

TEST(Harness, PrefixReportsWindows10AndUnmanagedWindows) {
    // The prefix must report Windows 10 and must leave window management to Wine rather than the
    // X11 window manager.
    EXPECT_EQ("win10", ReadRegistryString(HKEY_CURRENT_USER, L"Software\\Wine", L"Version"));
    EXPECT_EQ("N", ReadRegistryString(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed"));
}

TEST(Harness, TempDirIsRemovedWithItsContents) {
    std::wstring path;
    {
        qlntest::TempDir dir(L"harness");
        path = dir.Path();
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
        ASSERT_TRUE(qlntest::WriteFileBytes(dir.File(L"sub\\file.txt"), "abc"));
        // Read-only and hidden, so removal only succeeds if RemoveTree clears attributes first.
        SetFileAttributesW(dir.File(L"sub\\file.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
}

TEST(Harness, ScreenshotOfAWindowIsAPng) {
    HWND window = CreateWindowExW(0, L"STATIC", L"harness", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, 10, 10,
                                  120, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    // Pumping lets the window paint before the screen is copied.
    qlntest::PumpMessages(200);
    std::wstring path = qlntest::SaveScreenshot(window, L"harness-window");
    DestroyWindow(window);
    ASSERT_FALSE(path.empty());
    std::string bytes;
    ASSERT_TRUE(qlntest::ReadFileBytes(path, &bytes));
    // 33 bytes are the 8-byte signature plus the 25-byte IHDR chunk (length, type, 13 data bytes,
    // CRC). Width sits at bytes 16–19 and height at 20–23; only their low two bytes are checked.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(0, bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8));
    // IHDR carries the window's size.
    EXPECT_EQ(120, (unsigned char)bytes[18] << 8 | (unsigned char)bytes[19]);
    EXPECT_EQ(80, (unsigned char)bytes[22] << 8 | (unsigned char)bytes[23]);
}

}  // namespace
