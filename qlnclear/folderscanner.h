// The settings cleaner's scan: walks a folder tree depth first, counts what it sees and
// lists or deletes the files the rules select, reporting each step to an observer.
// Names are walked wide: a narrow listing gives best-fit names ("．．＼x" becomes "..\x")
// that lead to other files than the ones listed.
#pragma once

#include <windows.h>

#include <stddef.h>

#include <functional>
#include <string>
#include <utility>

#include "clearrules.h"

class IDriveSource;

// Unsigned 32-bit, as the dialog shows them with "%u".
struct ScanCounters {
    DWORD files = 0;
    DWORD folders = 0;
    DWORD found = 0;
};

enum class ClearAction {
    List,
    Deleted,
    Error,
    SkippedLink,  // a link, or a file reached through one: it leads outside the chosen folder
};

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

// The "\\?\" form of a full path, which Windows opens as written: a last dot or blank of
// a name stays ("sub." is not "sub"). A path in that form already is returned as it is.
std::wstring LongPathOf(const std::wstring& fullPath);

// Deletes one file, given in the "\\?\" form, when it lies below the folder whose final path
// is given. The file is opened once, a link at its last step not followed, and what is checked
// on that handle is what is deleted through it: a name that stands for another file by the
// time of the deletion deletes nothing. Deleted, SkippedLink for a link (links and junctions)
// or a file whose final path lies elsewhere, Error when it cannot be opened or deleted.
// `checked`, when given, is called with the path between the check and the deletion.
ClearAction DeleteBelow(const wchar_t* longPath, const std::wstring& folderFinalPath,
                        const std::function<void(const wchar_t*)>& checked = nullptr);

// A reparse point that stands for another name (a symbolic link, a junction) rather than a
// file of its own such as a cloud placeholder or a deduplicated file.
bool IsLinkTag(DWORD reparseTag);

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
    // Called between the check of a file and its deletion, where another process could
    // change the tree: tests change it there.
    void SetCheckedSeam(std::function<void(const wchar_t* longPath)> seam) { m_checked = std::move(seam); }

private:
    // Paths are shown and bounded to MAX_PATH as written; the file system is asked for the
    // same path in the "\\?\" form, which the prefix makes at most this much longer.
    static constexpr size_t kLongPathSize = MAX_PATH + 8;
    void Walk(const wchar_t* folder, const wchar_t* longFolder);
    void HandleEntry(const wchar_t* folder, const wchar_t* longFolder, const WIN32_FIND_DATAW& entry);
    void HandleFile(const wchar_t* folder, const wchar_t* longFolder, const wchar_t* fileName);

    const ClearOptions& m_options;
    ScanCounters& m_counters;
    const volatile LONG& m_stopFlag;
    IScanObserver& m_observer;
    std::wstring m_chosenFinalPath;  // of the folder being scanned, links followed
    std::function<void(const wchar_t*)> m_checked;
};
