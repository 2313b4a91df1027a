/*
 * Copies, compares and bounds wide strings for the rest of the library; every copy is terminated,
 * and the copying functions return null for null input rather than an empty string.
 */
#include "XUIText.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace xui {

OwnedText CopyText(const wchar_t* text, size_t length) {
    // Allocates length+1 so the terminator always fits; the nothrow form turns out-of-memory into
    // a null return instead of an exception.
    OwnedText copy(new (std::nothrow) wchar_t[length + 1]);
    if (!copy) return nullptr;
    if (length) wmemcpy(copy.get(), text, length);
    copy[length] = 0;
    return copy;
}

OwnedText CopyText(const wchar_t* text) {
    if (!text) return nullptr;
    return CopyText(text, wcslen(text));
}

wchar_t* MallocCopy(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    wchar_t* copy = static_cast<wchar_t*>(std::malloc(bytes));
    if (copy) memcpy(copy, text, bytes);
    return copy;
}

bool EqualsNoCase(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return a == b;
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

void CopyBounded(wchar_t* buffer, size_t capacity, const wchar_t* text) {
    if (!buffer || capacity == 0) return;
    size_t length = text ? wcslen(text) : 0;
    // Cuts the text to capacity-1 characters so the 0 still fits: capacity 4 with "hello" leaves
    // "hel".
    if (length >= capacity) length = capacity - 1;
    if (length) wmemcpy(buffer, text, length);
    buffer[length] = 0;
}

bool HasMnemonic(const wchar_t* label, UINT key) {
    const wchar_t* amp = label ? wcschr(label, L'&') : nullptr;
    // Only the first "&" counts, and keys above 0xFFFF cannot be one wchar_t, so they never match.
    if (!amp || !amp[1] || key == 0 || key > 0xFFFF) return false;
    const wchar_t wanted = static_cast<wchar_t>(key);
    return CompareStringOrdinal(amp + 1, 1, &wanted, 1, TRUE) == CSTR_EQUAL;
}

}  // namespace xui
