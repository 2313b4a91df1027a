/*
 * Converts version numbers between text, file version resources and the two-word VersionNumber,
 * and orders them. ParseVersion and FormatVersion pack and unpack the four 16-bit parts in the
 * same layout that FileVersion reads from VS_FIXEDFILEINFO, so versions from either source compare
 * directly.
 */
#include "Version.h"

#include <windows.h>

#include <vector>

VersionNumber ParseVersion(const wchar_t* text) {
    uint32_t parts[4] = {};
    if (text) {
        const wchar_t* at = text;
        for (int index = 0; index < 4 && *at; ++index) {
            // Arithmetic modulo 2^16 keeps the low 16 bits of any run, however long,
            // without overflowing.
            uint32_t value = 0;
            while (*at >= L'0' && *at <= L'9') {
                // A run such as "70000" keeps 70000 mod 65536 = 4464.
                value = (value * 10 + static_cast<uint32_t>(*at - L'0')) & 0xFFFF;
                ++at;
            }
            parts[index] = value;
            // Any non-digit ends a part, so "1..2" reads 1, then an empty part as 0, then 2.
            if (*at) ++at;  // the separator, whatever it is
        }
    }
    VersionNumber version;
    // "1.2.3" gives high 0x00010002 and low 0x00030000.
    version.high = parts[0] << 16 | parts[1];
    version.low = parts[2] << 16 | parts[3];
    return version;
}

VersionNumber FileVersion(const wchar_t* path) {
    VersionNumber version;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return version;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return version;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize)) return version;
    // A block that is too short or lacks the fixed-info signature gives 0.0.0.0.
    if (!fixed || fixedSize < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD) return version;
    version.high = fixed->dwFileVersionMS;
    version.low = fixed->dwFileVersionLS;
    return version;
}

std::wstring FormatVersion(uint32_t high, uint32_t low) {
    const uint32_t parts[4] = {high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF};
    int count = 4;
    while (count > 0 && parts[count - 1] == 0) --count;
    if (count == 0) count = 4;
    else if (count < 2) count = 2;
    std::wstring text;
    for (int index = 0; index < count; ++index) {
        if (index) text += L'.';
        text += std::to_wstring(parts[index]);
    }
    return text;
}

int CompareVersions(VersionNumber left, VersionNumber right) {
    if (left.high != right.high) return left.high < right.high ? -1 : 1;
    if (left.low != right.low) return left.low < right.low ? -1 : 1;
    return 0;
}
