// The skins installer's run: start-up, the wizard, and the signal to the launch bar.
#pragma once

#include <windows.h>

#include <string>

class CXUIEngine;

// Set at the end of every run, so the launch bar looks for new skins.
constexpr wchar_t kSkinInstalledEvent[] = L"QLN_SKIN_INSTALLED";
constexpr wchar_t kThemerLanguageFile[] = L"installskins.xml";

// The launch bar's language of the profile folder (created when missing) into the
// engine's string table; the number of texts loaded.
int LoadThemerLanguage(CXUIEngine& engine, const std::wstring& profileFolder,
                       HKEY classesRoot = HKEY_CLASSES_ROOT);

// The whole program; the command line is not read and the result is always 0.
int RunThemer(HINSTANCE instance);
