#include "LinkCheck.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>

namespace qln {

namespace {

// Blanks and control characters: a handler's command line splits at blanks, and control
// characters have no place in an address (written percent-encoded when meant).
bool Unsafe(wchar_t c) {
    return c == L'"' || c <= L' ' || (c >= 0x7F && c <= 0x9F) || c == 0xA0 || c == 0x3000 || c == 0xFEFF ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || std::iswspace(c) || std::iswcntrl(c);
}

}  // namespace

bool MayOpenLink(const wchar_t* address) {
    static const wchar_t* const kSchemes[] = {L"http://", L"https://", L"mailto:"};
    if (!address) return false;
    size_t length = 0;
    for (; address[length]; ++length) {
        if (length == kLongestLink || Unsafe(address[length])) return false;
    }
    for (const wchar_t* scheme : kSchemes) {
        const size_t prefix = lstrlenW(scheme);
        if (length > prefix && StrCmpNIW(address, scheme, static_cast<int>(prefix)) == 0) return true;
    }
    return false;
}

}  // namespace qln
