#include "folderscanner.h"

#include <shellapi.h>
#include <wchar.h>

#include <vector>

#include "FileNames.h"
#include "Handles.h"
#include "ProgramPaths.h"
#include "fixeddrives.h"

namespace {

bool IsDotEntry(const wchar_t* name) {
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

std::wstring WideRoot(const std::string& root) {
    wchar_t wide[MAX_PATH] = L"";
    if (!MultiByteToWideChar(CP_ACP, 0, root.c_str(), -1, wide, MAX_PATH)) return L"";
    return wide;
}

}  // namespace

const wchar_t* ClearActionText(ClearAction action) {
    switch (action) {
        case ClearAction::List: return L"List";
        case ClearAction::Deleted: return L"Deleted";
        case ClearAction::Error: break;
    }
    return L"Error";
}

bool JoinPath(wchar_t* out, size_t outSize, const wchar_t* folder, const wchar_t* name) {
    if (outSize == 0) return false;
    out[0] = 0;
    const size_t folderLength = wcslen(folder);
    const bool needsSeparator = folderLength == 0 || folder[folderLength - 1] != L'\\';
    const size_t total = folderLength + (needsSeparator ? 1 : 0) + wcslen(name);
    if (total >= outSize) return false;
    wmemcpy(out, folder, folderLength);
    size_t at = folderLength;
    if (needsSeparator) out[at++] = L'\\';
    wmemcpy(out + at, name, wcslen(name) + 1);
    return true;
}

bool DeleteFileSilently(const wchar_t* fullPath) {
    if (wcspbrk(fullPath, L"*?")) return false;
    // The shell takes a list of names ended by an empty one: two terminating zeros.
    wchar_t from[MAX_PATH + 1] = {};
    const size_t length = wcslen(fullPath);
    if (length == 0 || length >= MAX_PATH) return false;
    wmemcpy(from, fullPath, length);

    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

bool LiesBelow(const wchar_t* path, const std::wstring& folderFinalPath) {
    return qln::IsBelowFolder(folderFinalPath, qln::FinalPathOf(path));
}

CFolderScanner::CFolderScanner(const ClearOptions& options, ScanCounters& counters,
                               const volatile LONG& stopFlag, IScanObserver& observer)
    : m_options(options), m_counters(counters), m_stopFlag(stopFlag), m_observer(observer) {}

void CFolderScanner::Run(const wchar_t* folder, IDriveSource& drives) {
    if (folder[0]) {
        ScanFolder(folder);
        return;
    }
    for (const std::string& root : drives.FixedDriveRoots()) {
        if (StopRequested()) return;
        const std::wstring wideRoot = WideRoot(root);
        if (!wideRoot.empty()) ScanFolder(wideRoot.c_str());
    }
}

void CFolderScanner::ScanFolder(const wchar_t* folder) {
    m_chosenFinalPath = qln::FinalPathOf(folder);
    Walk(folder);
}

void CFolderScanner::Walk(const wchar_t* folder) {
    wchar_t pattern[MAX_PATH];
    if (!JoinPath(pattern, MAX_PATH, folder, L"*.*")) return;

    ++m_counters.folders;
    m_observer.OnCountersChanged(m_counters);
    m_observer.OnFolderEntered(folder);

    WIN32_FIND_DATAW entry;
    qln::UniqueFind find(FindFirstFileW(pattern, &entry));
    if (!find) return;
    do {
        if (StopRequested()) return;
        HandleEntry(folder, entry);
    } while (!StopRequested() && FindNextFileW(find.get(), &entry));
}

void CFolderScanner::HandleEntry(const wchar_t* folder, const WIN32_FIND_DATAW& entry) {
    if (IsDotEntry(entry.cFileName)) return;
    // A name is one path element, whatever the file system hands out.
    if (wcspbrk(entry.cFileName, L"\\/")) return;
    // A link, to a folder or a file, may lead outside the chosen folder or back into it.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        wchar_t subFolder[MAX_PATH];
        if (JoinPath(subFolder, MAX_PATH, folder, entry.cFileName)) Walk(subFolder);
        return;
    }
    HandleFile(folder, entry.cFileName);
}

void CFolderScanner::HandleFile(const wchar_t* folder, const wchar_t* fileName) {
    wchar_t fullPath[MAX_PATH];
    if (!JoinPath(fullPath, MAX_PATH, folder, fileName)) return;

    ++m_counters.files;
    m_observer.OnCountersChanged(m_counters);
    if (!IsClearTarget(fileName, fullPath, m_options)) return;

    ++m_counters.found;
    m_observer.OnCountersChanged(m_counters);
    ClearAction action = ClearAction::List;
    // Where links are plain files (Wine's view of a Unix link) only the file's final path
    // tells that deleting it would remove a file elsewhere.
    if (!m_options.listOnly)
        action = LiesBelow(fullPath, m_chosenFinalPath) && DeleteFileSilently(fullPath) ? ClearAction::Deleted
                                                                                        : ClearAction::Error;
    m_observer.OnFileHandled(fileName, folder, action);
}
