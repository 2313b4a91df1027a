// Fixtures of the skins installer's tests: ini files, plug-in registrations and a
// receiver that records what a job reports.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "SkinPackage.h"

namespace skintest {

// "[section]\r\nkey=value\r\n" as the ANSI bytes of an ini file.
std::string Ini(const std::string& section, const std::string& key, const std::string& value);
// The same as a UTF-16 file with its byte-order mark, for names outside the code page.
std::string UnicodeIni(const std::wstring& section, const std::wstring& key, const std::wstring& value);
// Writes a file, making its folders.
bool WriteFileAt(const std::wstring& path, const std::string& bytes);

// Imports a .reg text (ASCII) through a UTF-16 file in the folder.
bool ImportReg(const std::wstring& folder, const std::string& text);
// Removes every plug-in registration the tests make: ids {0A000000-...-000000000001}
// to {0F000000-...-000000000006}.
void RemovePluginRegistrations();

class RecordingReceiver : public ISkinJobReceiver {
public:
    void JobStarted(int entryCount) override { started.push_back(entryCount); }
    void JobEntry(int index, const wchar_t* name) override { entries.push_back(name); }
    void JobEnded(SkinJobEnd end) override { ends.push_back(end); }

    std::vector<int> started;
    std::vector<std::wstring> entries;
    std::vector<SkinJobEnd> ends;
};

}  // namespace skintest
