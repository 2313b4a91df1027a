// Owned wide strings and the text comparisons the library uses everywhere.
#pragma once

#include <windows.h>
#include <cstddef>
#include <memory>

namespace xui {

// A heap copy of a text, or null for "absent" (which is not the same as empty).
using OwnedText = std::unique_ptr<wchar_t[]>;

// A copy of text, null when text is null or memory runs out.
OwnedText CopyText(const wchar_t* text);
// A copy of the first `length` characters, terminated; null when memory runs out.
OwnedText CopyText(const wchar_t* text, size_t length);

// A malloc'ed copy for records freed with free(); null for null or out of memory.
wchar_t* MallocCopy(const wchar_t* text);

// Ordinal comparison ignoring letter case (not locale-dependent, so "I" matches "i"
// on every system). Two nulls are equal; null never equals a text.
bool EqualsNoCase(const wchar_t* a, const wchar_t* b);

// Copies text into a buffer of `capacity` characters, cutting it short when needed;
// the buffer always ends with a 0 (nothing is written when capacity is 0).
void CopyBounded(wchar_t* buffer, size_t capacity, const wchar_t* text);

// Whether the letter after the first "&" of a label is the key, ignoring case (Alt+key
// of tabs and pages). A null label has no mnemonic.
bool HasMnemonic(const wchar_t* label, UINT key);

}  // namespace xui
