// The components manager's settings in "updates\qlnupdate.ini": connection and proxy,
// what silent mode installs, and the main window's size.
#pragma once

#include <string>

#include "Updater.h"

struct UpdaterSettings {
    enum AccessTypes { kSystemSettings = 0, kDirect = 1, kNamedProxy = 3 };

    int AccessType = kSystemSettings;
    std::wstring server;
    int port = 0;
    std::wstring login;
    std::wstring password;  // plain here, scrambled in the file
    int type = 0;           // 0 let the user choose, 1 updates only, 2 updates and new components
    int installBeta = 0;    // 0 ignore betas, 1 let the user choose, 2 install them

    enum SaveResult { kSaved, kPasswordNotStorable, kNotWritten };

    // Defaults for whatever is missing; in portable mode type is always 0.
    void Load(const UpdaterPlace& place);
    // Writes all seven values beside the file, then puts that in its place, so a failure
    // leaves the old file whole. Refuses a password the file's form cannot hold.
    SaveResult Save(const UpdaterPlace& place) const;

    // The proxy mode of the HTTP reader for AccessType.
    int ReaderProxyMode() const;
};

// The message for a refused save, as a string-table id and its English default.
constexpr wchar_t kBadPasswordTextId[] = L"XUI_STR_MSG_BADPASSWORD";
constexpr wchar_t kBadPasswordText[] =
    L"The proxy password can be up to 127 characters long and can hold only characters of "
    L"Western European languages. The settings were not saved.";
constexpr wchar_t kSettingsNotWrittenTextId[] = L"XUI_STR_MSG_SETTINGSNOTSAVED";
constexpr wchar_t kSettingsNotWrittenText[] = L"The settings could not be saved.";

// The stored form of a password: each character's byte XOR (index + 0x3B), as two
// lower-case hexadecimal digits. False when the form cannot hold it: more than 127
// characters or a character above U+00FF.
bool ScramblePassword(const std::wstring& password, std::wstring* stored);
std::wstring UnscramblePassword(const std::wstring& stored);

// The main window's size; the default when none is stored.
int StoredWindowWidth(const UpdaterPlace& place, int defaultWidth);
int StoredWindowHeight(const UpdaterPlace& place, int defaultHeight);
bool SaveWindowSize(const UpdaterPlace& place, int width, int height);
