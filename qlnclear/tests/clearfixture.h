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

// The Windows form (Z:\...) of a Unix path, empty outside Wine.
std::wstring WindowsPathOfUnix(const std::string& unixPath);

// Records what a scan reports.
struct Row {
    std::string name;
    std::string folder;
    ClearAction action;
};

class CRecordingObserver : public IScanObserver {
public:
    void OnFolderEntered(const char* folder) override { folders.push_back(folder); }
    void OnCountersChanged(const ScanCounters& counters) override { last = counters; }
    void OnFileHandled(const char* fileName, const char* folder, ClearAction action) override {
        rows.push_back({fileName, folder, action});
    }

    std::vector<std::string> folders;
    std::vector<Row> rows;
    ScanCounters last;
};

}  // namespace clearfixture
