#include "ProfileFile.h"

#include <windows.h>

#include <cstring>

#include "FileNames.h"
#include "WholeFile.h"

namespace {

// The encodings the profile functions read: a byte order mark names UTF-8 or UTF-16,
// anything else is text of the ANSI code page (which is also what they make a new file in).
enum class Encoding { kAnsi, kUtf8, kUtf16, kUtf16BigEndian };

constexpr DWORD kLargestProfile = 64 * 1024 * 1024;
constexpr wchar_t kSpaces[] = L" \t\r\v\f";

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kUtf16Mark[] = "\xFF\xFE";
const char kUtf16BigEndianMark[] = "\xFE\xFF";

bool StartsWith(const std::string& bytes, const char* mark) { return bytes.compare(0, strlen(mark), mark) == 0; }

bool FromCodePage(UINT codePage, const char* bytes, size_t size, std::wstring* text) {
    text->clear();
    if (size == 0) return true;
    const int length = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (length <= 0) return false;
    text->resize(length);
    return MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), &(*text)[0], length) == length;
}

bool ToCodePage(UINT codePage, const std::wstring& text, std::string* bytes) {
    if (text.empty()) return true;
    const int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return false;
    const size_t start = bytes->size();
    bytes->resize(start + length);
    return WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &(*bytes)[start], length,
                               nullptr, nullptr) == length;
}

bool Decode(const std::string& bytes, Encoding* encoding, std::wstring* text) {
    if (StartsWith(bytes, kUtf16Mark) || StartsWith(bytes, kUtf16BigEndianMark)) {
        *encoding = StartsWith(bytes, kUtf16Mark) ? Encoding::kUtf16 : Encoding::kUtf16BigEndian;
        const bool bigEndian = *encoding == Encoding::kUtf16BigEndian;
        text->clear();
        for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
            const unsigned char first = bytes[at], second = bytes[at + 1];
            *text += static_cast<wchar_t>(bigEndian ? (first << 8) | second : first | (second << 8));
        }
        return true;
    }
    if (StartsWith(bytes, kUtf8Mark)) {
        *encoding = Encoding::kUtf8;
        return FromCodePage(CP_UTF8, bytes.data() + 3, bytes.size() - 3, text);
    }
    *encoding = Encoding::kAnsi;
    return FromCodePage(CP_ACP, bytes.data(), bytes.size(), text);
}

bool Encode(const std::wstring& text, Encoding encoding, std::string* bytes) {
    bytes->clear();
    switch (encoding) {
    case Encoding::kUtf16:
    case Encoding::kUtf16BigEndian: {
        const bool bigEndian = encoding == Encoding::kUtf16BigEndian;
        *bytes = bigEndian ? kUtf16BigEndianMark : kUtf16Mark;
        for (const wchar_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            *bytes += bigEndian ? high : low;
            *bytes += bigEndian ? low : high;
        }
        return true;
    }
    case Encoding::kUtf8:
        *bytes = kUtf8Mark;
        return ToCodePage(CP_UTF8, text, bytes);
    case Encoding::kAnsi:
        break;
    }
    return ToCodePage(CP_ACP, text, bytes);
}

// Lines end at '\n'; a '\r' before it belongs to the line end.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(kSpaces);
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// As the profile functions read a line: "[name]" (up to the last "]") starts a section;
// any other line is a key, named by what comes before its "=", or by all of it.
bool IsSection(const std::wstring& trimmed, std::wstring* name) {
    if (trimmed.empty() || trimmed[0] != L'[') return false;
    const size_t end = trimmed.rfind(L']');
    if (end == std::wstring::npos || end == 0) return false;
    *name = trimmed.substr(1, end - 1);
    return true;
}

std::wstring KeyOf(const std::wstring& trimmed) { return Trimmed(trimmed.substr(0, trimmed.find(L'='))); }

// Sets the value where the profile functions look for it: the first key of that name in
// the first section of that name; a new key goes after the section's last line that is
// not blank, a new section at the end.
void SetValue(std::vector<std::wstring>* lines, const std::wstring& section, const std::wstring& key,
              const std::wstring& value) {
    std::wstring name;
    size_t at = 0;
    while (at < lines->size() && !(IsSection(Trimmed((*lines)[at]), &name) && qln::SameIgnoringCase(name, section))) ++at;
    if (at == lines->size()) {
        lines->push_back(L"[" + section + L"]");
        lines->push_back(key + L"=" + value);
        return;
    }
    size_t last = at;
    for (++at; at < lines->size(); ++at) {
        const std::wstring trimmed = Trimmed((*lines)[at]);
        if (IsSection(trimmed, &name)) break;
        if (trimmed.empty()) continue;
        const std::wstring existing = KeyOf(trimmed);
        if (qln::SameIgnoringCase(existing, key)) {
            (*lines)[at] = existing + L"=" + value;
            return;
        }
        last = at;
    }
    lines->insert(lines->begin() + last + 1, key + L"=" + value);
}

}  // namespace

bool WriteProfileValues(const std::wstring& path, const std::vector<ProfileValue>& values) {
    if (values.empty()) return true;
    std::string bytes;
    if (!qln::ReadWholeFile(path.c_str(), kLargestProfile, &bytes)) {
        // Only a file that is not there starts empty: one that cannot be read now (another
        // program holds it) must not be replaced by the new values alone.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        bytes.clear();
    }
    Encoding encoding = Encoding::kAnsi;
    std::wstring text;
    if (!Decode(bytes, &encoding, &text)) return false;
    std::vector<std::wstring> lines = SplitLines(text);
    for (const ProfileValue& value : values) SetValue(&lines, value.section, value.key, value.value);
    text.clear();
    for (const std::wstring& line : lines) text += line + L"\r\n";
    return Encode(text, encoding, &bytes) && qln::WriteWholeFile(path, bytes);
}
