/*
 * Reads and writes the components manager's settings file, whose path and folder come from
 * UpdaterPlace. Load fills UpdaterSettings from two sections, using defaults for missing keys and
 * turning the stored hex password back into text. Save scrambles the password first and writes
 * nothing when it cannot; otherwise it writes every value through WriteIniValues. The window size
 * lives in the same file, and each read checks it against the virtual screen.
 */
#include "UpdaterSettings.h"

#include <windows.h>

#include <cwchar>
#include <utility>
#include <vector>

#include "HttpReader.h"
#include "ProfileFile.h"
#include "ProgramPaths.h"

namespace {

constexpr wchar_t kProxySection[] = L"proxy server";
constexpr wchar_t kAutoSection[] = L"autoupdate";
constexpr wchar_t kWindowSection[] = L"window size";
// With at most 127 characters the stored form is at most 254 hex digits, which fits ReadText's
// 256-character buffer with its terminator.
constexpr size_t kLongestStoredPassword = 127;

std::wstring ReadText(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, key, L"", text, ARRAYSIZE(text), file.c_str());
    return text;
}

// The folder is made first; when that fails, && skips the write and the result is false.
bool WriteIniValues(const UpdaterPlace& place, const std::vector<ProfileValue>& values) {
    return qln::CreateFolderTree(place.UpdatesFolder()) && WriteProfileValues(place.SettingsFile(), values);
}

}  // namespace

bool ScramblePassword(const std::wstring& password, std::wstring* stored) {
    stored->clear();
    if (password.size() > kLongestStoredPassword) return false;
    for (size_t index = 0; index < password.size(); ++index) {
        if (password[index] > 0xFF) return false;
        wchar_t digits[3];
        // Each character becomes two digits: 'a' (0x61) at index 0 gives 0x61 ^ 0x3B = 0x5A,
        // written "5a". The index stays below 127, so index + 0x3B never passes 0xFF.
        swprintf(digits, ARRAYSIZE(digits), L"%02x", (password[index] ^ (index + 0x3B)) & 0xFF);
        *stored += digits;
    }
    return true;
}

std::wstring UnscramblePassword(const std::wstring& stored) {
    std::wstring password;
    // Reads two digits at a time and undoes the XOR with the same index, so "5a" at index 0 gives
    // back 'a'; an empty value gives an empty password.
    for (size_t index = 0; 2 * index < stored.size(); ++index) {
        const std::wstring digits = stored.substr(2 * index, 2);
        const unsigned value = wcstoul(digits.c_str(), nullptr, 16);
        password += static_cast<wchar_t>((value ^ (index + 0x3B)) & 0xFF);
    }
    return password;
}

void UpdaterSettings::Load(const UpdaterPlace& place) {
    qln::CreateFolderTree(place.UpdatesFolder());
    const std::wstring file = place.SettingsFile();
    AccessType = static_cast<int>(GetPrivateProfileIntW(kProxySection, L"AccessType", 0, file.c_str()));
    server = ReadText(file, kProxySection, L"server");
    port = static_cast<int>(GetPrivateProfileIntW(kProxySection, L"port", 0, file.c_str()));
    login = ReadText(file, kProxySection, L"login");
    password = UnscramblePassword(ReadText(file, kProxySection, L"password"));
    type = static_cast<int>(GetPrivateProfileIntW(kAutoSection, L"type", 0, file.c_str()));
    installBeta = static_cast<int>(GetPrivateProfileIntW(kAutoSection, L"installBeta", 0, file.c_str()));
    // Portable mode ignores the stored choice and always uses type 0.
    if (place.portable) type = 0;
}

UpdaterSettings::SaveResult UpdaterSettings::Save(const UpdaterPlace& place) const {
    std::wstring stored;
    // The password is checked before anything is written, so a refused password leaves the file as
    // it was.
    if (!ScramblePassword(password, &stored)) return kPasswordNotStorable;
    const std::vector<ProfileValue> values = {
        {kProxySection, L"AccessType", std::to_wstring(AccessType)},
        {kProxySection, L"server", server},
        {kProxySection, L"port", std::to_wstring(port)},
        {kProxySection, L"login", login},
        {kProxySection, L"password", stored},
        {kAutoSection, L"type", std::to_wstring(type)},
        {kAutoSection, L"installBeta", std::to_wstring(installBeta)},
    };
    return WriteIniValues(place, values) ? kSaved : kNotWritten;
}

int UpdaterSettings::ReaderProxyMode() const {
    if (AccessType == kSystemSettings) return CHttpReader::kProxySystem;
    if (AccessType == kNamedProxy) return CHttpReader::kProxyExplicit;
    // kDirect and any value the enum does not name, such as 2, give no proxy.
    return CHttpReader::kProxyNone;
}

namespace {

// A stored size larger than all screens together, or not positive, is not used: the
// window would open unusable.
int StoredSize(const UpdaterPlace& place, const wchar_t* key, int defaultSize, int screenMetric) {
    const int stored =
        static_cast<int>(GetPrivateProfileIntW(kWindowSection, key, defaultSize, place.SettingsFile().c_str()));
    const int screen = GetSystemMetrics(screenMetric);
    // A screen metric of 0 or less gives nothing to check against, so only positivity counts. A
    // stored width of 5000 on a 3840-wide virtual screen gives the default.
    return stored > 0 && (screen <= 0 || stored <= screen) ? stored : defaultSize;
}

}  // namespace

int StoredWindowWidth(const UpdaterPlace& place, int defaultWidth) {
    return StoredSize(place, L"width", defaultWidth, SM_CXVIRTUALSCREEN);
}

int StoredWindowHeight(const UpdaterPlace& place, int defaultHeight) {
    return StoredSize(place, L"height", defaultHeight, SM_CYVIRTUALSCREEN);
}

// The sizes are written unchecked; StoredSize filters them when they are read.
bool SaveWindowSize(const UpdaterPlace& place, int width, int height) {
    return WriteIniValues(place, {{kWindowSection, L"width", std::to_wstring(width)},
                                  {kWindowSection, L"height", std::to_wstring(height)}});
}
