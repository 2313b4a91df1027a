#include "folderscanner.h"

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
        // Left alone because it is a link; one short word fits the narrow action column.
        case ClearAction::SkippedLink: return L"Link";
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

std::wstring LongPathOf(const std::wstring& fullPath) {
    static const wchar_t kPrefix[] = L"\\\\?\\";
    if (fullPath.compare(0, 4, kPrefix) == 0) return fullPath;
    std::wstring path = fullPath;
    if (!qln::IsFullPath(path)) {
        wchar_t full[MAX_PATH];
        const DWORD length = GetFullPathNameW(fullPath.c_str(), MAX_PATH, full, nullptr);
        if (length == 0 || length >= MAX_PATH) return L"";
        path.assign(full, length);
    }
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // A share "\\server\share" becomes "\\?\UNC\server\share".
    if (path.compare(0, 2, L"\\\\") == 0) return std::wstring(kPrefix) + L"UNC" + path.substr(1);
    return kPrefix + path;
}

bool IsLinkTag(DWORD reparseTag) {
    // Windows gives every reparse point a tag; Wine lists a Unix link to a folder as one
    // without (0), and that is a link too.
    return reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag);
}

namespace {

bool MarkForDeletion(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Windows refuses to delete a read-only file; the shell's deletion, which the cleaner used
// to call, clears the attribute first, and so does this, on the same handle. The attribute
// comes back when the deletion still fails.
bool MarkReadOnlyForDeletion(HANDLE file, DWORD attributes) {
    const DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
    basic.FileAttributes = attributes & settable & ~FILE_ATTRIBUTE_READONLY;
    if (!basic.FileAttributes) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return false;
    if (MarkForDeletion(file)) return true;
    basic.FileAttributes = attributes & settable;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    return false;
}

}  // namespace

ClearAction DeleteBelow(const wchar_t* longPath, const std::wstring& folderFinalPath,
                        const std::function<void(const wchar_t*)>& checked) {
    if (folderFinalPath.empty()) return ClearAction::Error;
    // Without backup semantics a folder does not open: only files are deleted.
    qln::UniqueFile file(CreateFileW(longPath, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return ClearAction::Error;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return ClearAction::Error;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag))
        return ClearAction::SkippedLink;
    // Where a link is a plain file (Wine's view of a Unix link), and for a file reached
    // through a folder that became a link meanwhile, only the final path tells.
    if (!qln::IsBelowFolder(folderFinalPath, qln::FinalPathOf(file.get()))) return ClearAction::SkippedLink;
    if (checked) checked(longPath);
    if (MarkForDeletion(file.get())) return ClearAction::Deleted;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_READONLY) && MarkReadOnlyForDeletion(file.get(), tag.FileAttributes))
        return ClearAction::Deleted;
    return ClearAction::Error;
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
    const std::wstring longFolder = LongPathOf(folder);
    m_chosenFinalPath = qln::FinalPathOf(longFolder.c_str());
    Walk(folder, longFolder.c_str());
}

void CFolderScanner::Walk(const wchar_t* folder, const wchar_t* longFolder) {
    wchar_t pattern[MAX_PATH], longPattern[kLongPathSize];
    if (!JoinPath(pattern, MAX_PATH, folder, L"*.*") || !JoinPath(longPattern, kLongPathSize, longFolder, L"*.*"))
        return;

    ++m_counters.folders;
    m_observer.OnCountersChanged(m_counters);
    m_observer.OnFolderEntered(folder);

    WIN32_FIND_DATAW entry;
    qln::UniqueFind find(FindFirstFileW(longPattern, &entry));
    if (!find) return;
    do {
        if (StopRequested()) return;
        HandleEntry(folder, longFolder, entry);
    } while (!StopRequested() && FindNextFileW(find.get(), &entry));
}

void CFolderScanner::HandleEntry(const wchar_t* folder, const wchar_t* longFolder, const WIN32_FIND_DATAW& entry) {
    if (IsDotEntry(entry.cFileName)) return;
    // A name is one path element, whatever the file system hands out.
    if (wcspbrk(entry.cFileName, L"\\/")) return;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A link to a folder may lead outside the chosen folder or back into it. Other
        // reparse points (cloud placeholders, say) are folders of their own.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(entry.dwReserved0)) return;
        wchar_t subFolder[MAX_PATH], longSubFolder[kLongPathSize];
        if (JoinPath(subFolder, MAX_PATH, folder, entry.cFileName) &&
            JoinPath(longSubFolder, kLongPathSize, longFolder, entry.cFileName))
            Walk(subFolder, longSubFolder);
        return;
    }
    HandleFile(folder, longFolder, entry.cFileName);
}

void CFolderScanner::HandleFile(const wchar_t* folder, const wchar_t* longFolder, const wchar_t* fileName) {
    wchar_t fullPath[MAX_PATH], longPath[kLongPathSize];
    if (!JoinPath(fullPath, MAX_PATH, folder, fileName) || !JoinPath(longPath, kLongPathSize, longFolder, fileName))
        return;

    ++m_counters.files;
    m_observer.OnCountersChanged(m_counters);
    if (!IsClearTarget(fileName, longPath, m_options)) return;

    ++m_counters.found;
    m_observer.OnCountersChanged(m_counters);
    const ClearAction action =
        m_options.listOnly ? ClearAction::List : DeleteBelow(longPath, m_chosenFinalPath, m_checked);
    m_observer.OnFileHandled(fileName, folder, action);
}
