#include "TransferTexts.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>

std::wstring ByteSizeText(uint64_t bytes) {
    wchar_t text[64] = L"";
    StrFormatByteSizeW(static_cast<LONGLONG>(bytes), text, ARRAYSIZE(text));
    return text;
}

std::wstring SpeedText(uint32_t bytesPerSecond) {
    // The shell writes one second as " 1 sec" in the user's language; its unit is what
    // follows the leading space and digit.
    wchar_t second[64] = L"";
    StrFromTimeIntervalW(second, ARRAYSIZE(second), 1000, 1);
    const wchar_t* unit = second;
    while (*unit == L' ') ++unit;
    while (iswdigit(*unit)) ++unit;
    while (*unit == L' ') ++unit;
    return ByteSizeText(bytesPerSecond) + L"/" + unit;
}

std::wstring TimeLeftText(int32_t seconds) {
    if (seconds < 0) return std::wstring();
    wchar_t text[64] = L"";
    StrFromTimeIntervalW(text, ARRAYSIZE(text), static_cast<DWORD>(seconds) * 1000, 1);
    const wchar_t* start = text;
    while (*start == L' ') ++start;
    return start;
}
