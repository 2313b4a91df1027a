#include "FileNames.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace qln {

namespace {

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool SameAscii(const wchar_t* a, size_t length, const wchar_t* b) {
    if (wcslen(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (Upper(a[i]) != b[i]) return false;
    return true;
}

bool IsPortDigit(wchar_t c) { return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

}  // namespace

bool IsDeviceName(const wchar_t* name, size_t length) {
    size_t base = 0;
    while (base < length && name[base] != L'.') ++base;
    while (base > 0 && name[base - 1] == L' ') --base;
    static const wchar_t* const kFixed[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* fixed : kFixed)
        if (SameAscii(name, base, fixed)) return true;
    return base == 4 && (SameAscii(name, 3, L"COM") || SameAscii(name, 3, L"LPT")) && IsPortDigit(name[3]);
}

bool IsPlainFileName(const wchar_t* name, size_t length) {
    if (length == 0) return false;
    if ((length == 1 && name[0] == L'.') || (length == 2 && name[0] == L'.' && name[1] == L'.')) return false;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = name[i];
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) return false;
    }
    if (name[length - 1] == L'.' || name[length - 1] == L' ') return false;
    return !IsDeviceName(name, length);
}

bool IsFullPath(const std::wstring& path) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && separator(path[2])) return true;
    return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

bool IsBelowFolder(const std::wstring& folder, const std::wstring& path) {
    size_t length = folder.size();
    if (length > 0 && folder[length - 1] == L'\\') --length;
    return length > 0 && path.size() > length + 1 && path[length] == L'\\' &&
           CompareStringOrdinal(folder.c_str(), static_cast<int>(length), path.c_str(), static_cast<int>(length),
                                TRUE) == CSTR_EQUAL;
}

bool IsPlainRelativePath(const std::wstring& path) {
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(L'\\', start);
        const size_t stop = end == std::wstring::npos ? path.size() : end;
        if (!IsPlainFileName(path.c_str() + start, stop - start)) return false;
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

}  // namespace qln
