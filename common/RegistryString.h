// Reading text values of the registry, which need not be terminated and may be longer
// than the reader expects.
#pragma once

#include <windows.h>

#include <string>

namespace qln {

// The REG_SZ or REG_EXPAND_SZ value (null: the key's default value) of at most maxBytes,
// terminated here. False when it is missing, is not text or is longer (a cut text would
// name something else).
bool ReadRegistryString(HKEY key, const wchar_t* value, DWORD maxBytes, std::wstring* text);

}  // namespace qln
