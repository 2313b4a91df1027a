/*
 * Decides from the characters alone whether names and paths from outside can be used as written;
 * nothing touches the file system. IsPlainFileName checks one component and uses IsDeviceName for
 * reserved names, and IsPlainRelativePath applies it to each '\'-separated piece. IsBelowFolder
 * splits both paths with SplitComponents and compares them component by component without case.
 */
#include "FileNames.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <utility>
#include <vector>

namespace qln {

namespace {

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Only a is case-folded, so b must be written in upper case; the lengths must match first, so
// "CONX" never equals "CON".
bool SameAscii(const wchar_t* a, size_t length, const wchar_t* b) {
    if (wcslen(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (Upper(a[i]) != b[i]) return false;
    return true;
}

bool IsPortDigit(wchar_t c) { return (c >= L'1' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A path as its leading separators ("\\" of a share or "\\?\" form) and its components.
struct PathComponents {
    // Separators before the first component: 0 for "C:\a", 2 for "\\server\share".
    size_t leading = 0;
    std::vector<std::pair<size_t, size_t>> parts;  // start and length in the path
};

// False for an empty component inside the path (a doubled separator) and for one made of
// dots and blanks only: Windows resolves or shortens those ("C:\a\.." is "C:\", "C:\a\. "
// is "C:\a") instead of opening them as named. One closing separator is allowed.
bool SplitComponents(const std::wstring& path, PathComponents* out) {
    size_t at = 0;
    while (at < path.size() && IsSeparator(path[at])) ++at;
    out->leading = at;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end == at || path.find_first_not_of(L". ", at) >= end) return false;
        out->parts.emplace_back(at, end - at);
        // Stepping past the separator lets one closing separator end the loop without an empty
        // component: "C:\a\" gives "C:" and "a".
        at = end + 1;
    }
    return true;
}

}  // namespace

bool IsDeviceName(const wchar_t* name, size_t length) {
    // The base is the part before the first dot, with trailing spaces cut: "nul.txt" and "con "
    // both give 3 characters.
    size_t base = 0;
    while (base < length && name[base] != L'.') ++base;
    while (base > 0 && name[base - 1] == L' ') --base;
    static const wchar_t* const kFixed[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* fixed : kFixed)
        if (SameAscii(name, base, fixed)) return true;
    // A port name needs exactly four base characters, as in "com1.log", so "COM10" is not a
    // device.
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
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
    // A third separator is refused, so "\\\x" is no share, while "\\?\C:\x" passes because '?' is
    // not a separator.
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool IsBelowFolder(const std::wstring& folder, const std::wstring& path) {
    PathComponents outer, inner;
    if (!SplitComponents(folder, &outer) || !SplitComponents(path, &inner)) return false;
    // Example: folder "C:\a" against "c:\A\b" has 2 and 3 parts that match without case, so true;
    // "C:\ab" has only 2 parts and fails here.
    if (outer.parts.empty() || outer.leading != inner.leading || inner.parts.size() <= outer.parts.size())
        return false;
    for (size_t i = 0; i < outer.parts.size(); ++i) {
        const auto& a = outer.parts[i];
        const auto& b = inner.parts[i];
        if (CompareStringOrdinal(folder.c_str() + a.first, static_cast<int>(a.second), path.c_str() + b.first,
                                 static_cast<int>(b.second), TRUE) != CSTR_EQUAL)
            return false;
    }
    return true;
}

bool IsPlainRelativePath(const std::wstring& path) {
    size_t start = 0;
    for (;;) {
        // '/' is not split on; it stays inside a component, which IsPlainFileName then refuses. An
        // empty path or a closing '\' gives an empty component and false.
        const size_t end = path.find(L'\\', start);
        const size_t stop = end == std::wstring::npos ? path.size() : end;
        if (!IsPlainFileName(path.c_str() + start, stop - start)) return false;
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

}  // namespace qln
