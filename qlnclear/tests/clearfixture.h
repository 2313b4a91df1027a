// Fixture helpers for the settings cleaner's tests: narrow paths of test folders, files
// with given contents, and folder links as Wine sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "folderscanner.h"

namespace clearfixture {

std::string Narrow(const std::wstring& text);
std::wstring Wide(const std::string& text);

// Creates folder\relative (forward or back slashes) with its folders; works past
// 260 characters.
bool MakeFile(const std::string& folder, const std::string& relative, const std::string& contents = "");
bool MakeFolder(const std::string& folder, const std::string& relative);
bool Exists(const std::string& path);

// Makes link a folder link to target. Wine shows a Unix symbolic link to a folder as a
// reparse-point folder, so the link is made by the Unix "ln". False outside Wine.
bool MakeFolderLink(const std::string& link, const std::string& target);
// Makes link a file link to target, the same way; Wine lists it as a plain file.
bool MakeFileLink(const std::string& link, const std::string& target);

// The Windows form (Z:\...) of a Unix path, empty outside Wine.
std::wstring WindowsPathOfUnix(const std::string& unixPath);

// Exchanges two entries of the Unix file system in one step (renameat2 RENAME_EXCHANGE,
// from the system's python3), as another process racing a scan would: a folder and a link
// to another folder trade names. work is a folder for the helper's script and answer.
// False outside Wine or when the exchange failed.
bool ExchangeEntries(const std::string& first, const std::string& second, const std::string& work);

// Records what a scan reports.
struct Row {
    std::string name;
    std::string folder;
    ClearAction action;
};

// Names are kept narrow, as the tests spell them.
class CRecordingObserver : public IScanObserver {
public:
    void OnFolderEntered(const wchar_t* folder) override { folders.push_back(Narrow(folder)); }
    void OnCountersChanged(const ScanCounters& counters) override { last = counters; }
    void OnFileHandled(const wchar_t* fileName, const wchar_t* folder, ClearAction action) override {
        rows.push_back({Narrow(fileName), Narrow(folder), action});
    }

    std::vector<std::string> folders;
    std::vector<Row> rows;
    ScanCounters last;
};

}  // namespace clearfixture
