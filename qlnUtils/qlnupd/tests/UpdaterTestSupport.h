// Small helpers of the engine's tests.
#pragma once

#include <cwchar>
#include <string>

// ASCII of a wide text for messages and comparisons ('?' for anything else).
inline std::string Narrow(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// The braced identifier of test component n.
inline std::wstring Guid(int n) {
    wchar_t text[40];
    swprintf(text, 40, L"{00001234-0000-4000-8000-00000000%04X}", n);
    return text;
}
