/*
 * Moves a band's persisted state between memory streams and text, and converts class identifiers
 * to and from their braced string form. MakeBandStateStream hands a band a fixed, zero-padded
 * block to load from. SaveBandState lets the band write itself to a growable memory stream, reads
 * back only the bytes written as text, and keeps it only if IsXmlText accepts it. GuidToString and
 * StringToGuid give the registry form of the class the state belongs to.
 */
#include "BandState.h"

#include <ole2.h>
#include <vector>

#include "BandInterfaces.h"

namespace qlnhost {

// Accepts tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, and a high
// surrogate followed directly by a low one. A lone surrogate, other control characters, U+FFFE and
// U+FFFF give false; empty text gives true.
bool IsXmlText(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\t' || c == L'\n' || c == L'\r' || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

Microsoft::WRL::ComPtr<IStream> MakeBandStateStream(const std::wstring& text) {
    wchar_t block[kBandStateBytes / sizeof(wchar_t)] = {};
    // 260 elements, so at most 259 characters are copied and the zeroed last element stays the
    // terminator.
    const size_t maxChars = sizeof(block) / sizeof(block[0]) - 1;
    const size_t chars = text.size() < maxChars ? text.size() : maxChars;
    memcpy(block, text.data(), chars * sizeof(wchar_t));

    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()))) return nullptr;
    ULONG written = 0;
    LARGE_INTEGER start = {};
    if (FAILED(stream->Write(block, sizeof(block), &written)) || written != sizeof(block) ||
        FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return nullptr;
    return stream;
}

bool SaveBandState(IPersistStream* band, CLSID* bandClass, std::wstring* text) {
    if (!band) return false;
    CLSID cls = {};
    if (FAILED(band->GetClassID(&cls))) return false;

    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()))) return false;
    bool saved = SUCCEEDED(band->Save(stream.Get(), TRUE));
    std::wstring result;
    if (saved) {
        // The stream's own size, not the memory block's (which may be rounded up).
        STATSTG stat = {};
        LARGE_INTEGER start = {};
        saved = SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
                SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) && stat.cbSize.HighPart == 0;
        if (saved) {
            const ULONG bytes = stat.cbSize.LowPart;
            // One element beyond the bytes read, so a terminator always fits: 6 bytes give 4
            // elements with the terminator at index 3; an odd 5 bytes give 3, and the stray byte
            // is overwritten at index 2.
            std::vector<wchar_t> chars(bytes / sizeof(wchar_t) + 1, L'\0');
            ULONG read = 0;
            saved = SUCCEEDED(stream->Read(chars.data(), bytes, &read));
            if (saved) {
                chars[read / sizeof(wchar_t)] = L'\0';
                result = chars.data();  // up to the band's terminator or the end of its bytes
            }
        }
    }
    // On any failure both outputs keep their earlier values.
    if (!saved || !IsXmlText(result)) return false;
    *bandClass = cls;
    *text = std::move(result);
    return true;
}

std::wstring GuidToString(const GUID& guid) {
    wchar_t text[40] = {};
    if (!StringFromGUID2(guid, text, 40)) return std::wstring();
    return text;
}

bool StringToGuid(const wchar_t* text, GUID* guid) {
    if (!text) return false;
    // CLSIDFromString also accepts ProgIDs; the store holds only the braced form.
    if (wcslen(text) != 38 || text[0] != L'{') return false;
    // 39 elements hold the 38 characters and their terminator.
    wchar_t copy[39];
    memcpy(copy, text, sizeof(copy));
    return SUCCEEDED(IIDFromString(copy, guid));
}

}  // namespace qlnhost
