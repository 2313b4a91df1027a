#include "folderscanner.h"

#include <shellapi.h>
#include <string.h>

#include "fixeddrives.h"

namespace {

class CFindHandle {
public:
    explicit CFindHandle(HANDLE handle) : m_handle(handle) {}
    ~CFindHandle() {
        if (Valid()) FindClose(m_handle);
    }
    CFindHandle(const CFindHandle&) = delete;
    CFindHandle& operator=(const CFindHandle&) = delete;
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool IsDotEntry(const char* name) {
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}  // namespace

const char* ClearActionText(ClearAction action) {
    switch (action) {
        case ClearAction::List: return "List";
        case ClearAction::Deleted: return "Deleted";
        case ClearAction::Error: break;
    }
    return "Error";
}

bool JoinPath(char* out, size_t outSize, const char* folder, const char* name) {
    if (outSize == 0) return false;
    out[0] = 0;
    const size_t folderLength = strlen(folder);
    const bool needsSeparator = folderLength == 0 || folder[folderLength - 1] != '\\';
    const size_t total = folderLength + (needsSeparator ? 1 : 0) + strlen(name);
    if (total >= outSize) return false;
    memcpy(out, folder, folderLength);
    size_t at = folderLength;
    if (needsSeparator) out[at++] = '\\';
    memcpy(out + at, name, strlen(name) + 1);
    return true;
}

bool DeleteFileSilently(const char* fullPath) {
    if (strpbrk(fullPath, "*?")) return false;
    // The shell takes a list of names ended by an empty one: two terminating zeros.
    char from[MAX_PATH + 1] = {};
    const size_t length = strlen(fullPath);
    if (length == 0 || length >= MAX_PATH) return false;
    memcpy(from, fullPath, length);

    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

CFolderScanner::CFolderScanner(const ClearOptions& options, ScanCounters& counters,
                               const volatile LONG& stopFlag, IScanObserver& observer)
    : m_options(options), m_counters(counters), m_stopFlag(stopFlag), m_observer(observer) {}

void CFolderScanner::Run(const char* folder, IDriveSource& drives) {
    if (folder[0]) {
        ScanFolder(folder);
        return;
    }
    for (const std::string& root : drives.FixedDriveRoots()) {
        if (StopRequested()) return;
        if (root.size() < MAX_PATH) ScanFolder(root.c_str());
    }
}

void CFolderScanner::ScanFolder(const char* folder) {
    char pattern[MAX_PATH];
    if (!JoinPath(pattern, sizeof pattern, folder, "*.*")) return;

    ++m_counters.folders;
    m_observer.OnCountersChanged(m_counters);
    m_observer.OnFolderEntered(folder);

    WIN32_FIND_DATAA entry;
    CFindHandle find(FindFirstFileA(pattern, &entry));
    if (!find.Valid()) return;
    do {
        if (StopRequested()) return;
        HandleEntry(folder, entry);
    } while (!StopRequested() && FindNextFileA(find.Get(), &entry));
}

void CFolderScanner::HandleEntry(const char* folder, const WIN32_FIND_DATAA& entry) {
    if (IsDotEntry(entry.cFileName)) return;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A linked folder may lead outside the chosen one or back into it.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return;
        char subFolder[MAX_PATH];
        if (JoinPath(subFolder, sizeof subFolder, folder, entry.cFileName)) ScanFolder(subFolder);
        return;
    }
    HandleFile(folder, entry.cFileName);
}

void CFolderScanner::HandleFile(const char* folder, const char* fileName) {
    char fullPath[MAX_PATH];
    if (!JoinPath(fullPath, sizeof fullPath, folder, fileName)) return;

    ++m_counters.files;
    m_observer.OnCountersChanged(m_counters);
    if (!IsClearTarget(fileName, fullPath, m_options)) return;

    ++m_counters.found;
    m_observer.OnCountersChanged(m_counters);
    ClearAction action = ClearAction::List;
    if (!m_options.listOnly) action = DeleteFileSilently(fullPath) ? ClearAction::Deleted : ClearAction::Error;
    m_observer.OnFileHandled(fileName, folder, action);
}
