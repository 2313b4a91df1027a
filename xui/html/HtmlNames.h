// Tables of the HTML renderer: named colours and character entities.
#pragma once

#include <windows.h>

#include <cstddef>

namespace html {

int NamedColorCount();
// Case-insensitive; false for a name the table does not hold.
bool FindNamedColor(const wchar_t* name, COLORREF* color);
// The entity that `text` (of `length` characters, starting at "&") begins with,
// matched case-sensitively; its character and length.
bool MatchEntity(const wchar_t* text, size_t length, wchar_t* character, size_t* matched);

}  // namespace html
