#include "RegistryString.h"

#include <vector>

namespace qln {

bool ReadRegistryString(HKEY key, const wchar_t* value, DWORD maxBytes, std::wstring* text) {
    text->clear();
    // One spare character so that a value of exactly maxBytes without terminator still ends.
    std::vector<wchar_t> buffer(maxBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD type = 0;
    DWORD bytes = maxBytes;
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    buffer[bytes / sizeof(wchar_t)] = L'\0';
    *text = buffer.data();
    return true;
}

}  // namespace qln
