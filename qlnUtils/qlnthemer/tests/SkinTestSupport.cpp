/*
 * Builds the fixtures the skins installer's tests share: ini texts in ANSI or UTF-16, files
 * written together with their folders, registry imports through a UTF-16 .reg file, and removal of
 * the plug-in keys the tests create.
 */
#include "SkinTestSupport.h"

#include "Unzipper.h"
#include "qlntest.h"

namespace skintest {

std::string Ini(const std::string& section, const std::string& key, const std::string& value) {
    return "[" + section + "]\r\n" + key + "=" + value + "\r\n";
}

std::string UnicodeIni(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    // With the 2-byte wchar_t of Windows, the leading U+FEFF is stored as the bytes FF FE, the
    // UTF-16LE byte-order mark.
    const std::wstring text = L"\xFEFF[" + section + L"]\r\n" + key + L"=" + value + L"\r\n";
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

bool WriteFileAt(const std::wstring& path, const std::string& bytes) {
    return CUnzipper::CreateFilePathW(path.c_str()) && qlntest::WriteFileBytes(path, bytes);
}

bool ImportReg(const std::wstring& folder, const std::string& text) {
    std::string utf16 = "\xFF\xFE";  // regedit reads hex(1) data as text only from a UTF-16 file
    // Each byte followed by a zero byte is its UTF-16LE code unit, which holds for ASCII text
    // only.
    for (char c : text) utf16 += std::string{c, '\0'};
    const std::wstring file = folder + L"\\fixture.reg";
    return qlntest::WriteFileBytes(file, utf16) && qlntest::ImportRegFile(file);
}

void RemovePluginRegistrations() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Halvorn\\Quillon\\plugins");
    for (wchar_t letter = L'A'; letter <= L'F'; ++letter) {
        std::wstring key = L"CLSID\\{0?000000-0000-0000-0000-00000000000?}";
        // Index 8 is the id's second digit and index 42 its last, so letter C gives
        // {0C000000-0000-0000-0000-000000000003}.
        key[8] = letter;
        key[42] = static_cast<wchar_t>(L'1' + (letter - L'A'));
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
}

}  // namespace skintest
