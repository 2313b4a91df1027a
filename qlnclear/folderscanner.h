// The settings cleaner's scan: walks a folder tree depth first, counts what it sees and
// lists or deletes the files the rules select, reporting each step to an observer.
#pragma once

#include <windows.h>

#include <stddef.h>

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
const char* ClearActionText(ClearAction action);

// Receives the scan's progress on the scanning thread.
class IScanObserver {
public:
    virtual void OnFolderEntered(const char* folder) = 0;
    virtual void OnCountersChanged(const ScanCounters& counters) = 0;
    virtual void OnFileHandled(const char* fileName, const char* folder, ClearAction action) = 0;

protected:
    ~IScanObserver() = default;
};

// Writes folder + "\" + name into out (the backslash only when folder lacks one).
// False, with out emptied, when the result and its terminator would not fit in outSize.
bool JoinPath(char* out, size_t outSize, const char* folder, const char* name);

// Deletes one file through the shell: silent, no confirmation, no recycle bin.
// Refuses paths with wildcards: a narrow name that lost characters to '?' must not
// become a pattern that deletes other files or folders.
bool DeleteFileSilently(const char* fullPath);

class CFolderScanner {
public:
    // The stop flag is polled before every directory entry; the counters are the
    // caller's and go on from their current values.
    CFolderScanner(const ClearOptions& options, ScanCounters& counters,
                   const volatile LONG& stopFlag, IScanObserver& observer);
    CFolderScanner(const CFolderScanner&) = delete;
    CFolderScanner& operator=(const CFolderScanner&) = delete;

    // Scans the folder when one is given (non-empty), else every fixed drive of the source.
    void Run(const char* folder, IDriveSource& drives);
    void ScanFolder(const char* folder);
    bool StopRequested() const { return m_stopFlag != 0; }

private:
    void HandleEntry(const char* folder, const WIN32_FIND_DATAA& entry);
    void HandleFile(const char* folder, const char* fileName);

    const ClearOptions& m_options;
    ScanCounters& m_counters;
    const volatile LONG& m_stopFlag;
    IScanObserver& m_observer;
};
