// The settings cleaner's scan: walks a folder tree depth first, counts what it sees and
// lists or deletes the files the rules select, reporting each step to an observer.
// Names are walked wide: a narrow listing gives best-fit names ("．．＼x" becomes "..\x")
// that lead to other files than the ones listed.
#pragma once

#include <windows.h>

#include <stddef.h>

#include <string>

#include "clearrules.h"

class IDriveSource;

// Unsigned 32-bit, as the dialog shows them with "%u".
struct ScanCounters {
    DWORD files = 0;
    DWORD folders = 0;
    DWORD found = 0;
};

enum class ClearAction { List, Deleted, Error };

// The text of the result list's "Action" column.
const wchar_t* ClearActionText(ClearAction action);

// Receives the scan's progress on the scanning thread.
class IScanObserver {
public:
    virtual void OnFolderEntered(const wchar_t* folder) = 0;
    virtual void OnCountersChanged(const ScanCounters& counters) = 0;
    virtual void OnFileHandled(const wchar_t* fileName, const wchar_t* folder, ClearAction action) = 0;

protected:
    ~IScanObserver() = default;
};

// Writes folder + "\" + name into out (the backslash only when folder lacks one).
// False, with out emptied, when the result and its terminator would not fit in outSize.
bool JoinPath(wchar_t* out, size_t outSize, const wchar_t* folder, const wchar_t* name);

// Deletes one file through the shell: silent, no confirmation, no recycle bin.
// Refuses paths with wildcards, which the shell would take as patterns.
bool DeleteFileSilently(const wchar_t* fullPath);

// True when the file, with every link followed, lies below the folder whose final path
// (qln::FinalPathOf) is given.
bool LiesBelow(const wchar_t* path, const std::wstring& folderFinalPath);

class CFolderScanner {
public:
    // The stop flag is polled before every directory entry; the counters are the
    // caller's and go on from their current values.
    CFolderScanner(const ClearOptions& options, ScanCounters& counters,
                   const volatile LONG& stopFlag, IScanObserver& observer);
    CFolderScanner(const CFolderScanner&) = delete;
    CFolderScanner& operator=(const CFolderScanner&) = delete;

    // Scans the folder when one is given (non-empty), else every fixed drive of the source.
    void Run(const wchar_t* folder, IDriveSource& drives);
    // Scans one chosen folder; nothing outside it is deleted.
    void ScanFolder(const wchar_t* folder);
    bool StopRequested() const { return m_stopFlag != 0; }

private:
    void Walk(const wchar_t* folder);
    void HandleEntry(const wchar_t* folder, const WIN32_FIND_DATAW& entry);
    void HandleFile(const wchar_t* folder, const wchar_t* fileName);

    const ClearOptions& m_options;
    ScanCounters& m_counters;
    const volatile LONG& m_stopFlag;
    IScanObserver& m_observer;
    std::wstring m_chosenFinalPath;  // of the folder being scanned, links followed
};
