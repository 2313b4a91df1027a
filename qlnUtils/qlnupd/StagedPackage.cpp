/*
 * Stages a zip package in a hidden folder next to its destination, then moves it in file by file,
 * recording each step so the destination can be put back. Unpack checks the archive, makes the
 * staging folder (and any folders missing on the way) and unpacks into its "new" subfolder. MoveIn
 * walks that tree: it creates folders, sets replaced files aside under "old", renames new files
 * in, and records a Step for each. RollBack undoes the steps newest first, and Keep drops them
 * along with the staging folder. Without Keep, the destructor rolls back and removes what was
 * made.
 */
#include "StagedPackage.h"

#include <windows.h>

#include "ComponentFolders.h"
#include "FileNames.h"
#include "ProgramPaths.h"

namespace {

// An empty relative path yields the folder itself, with no trailing backslash.
std::wstring Below(const std::wstring& folder, const std::wstring& relative) {
    return relative.empty() ? folder : folder + L"\\" + relative;
}

}  // namespace

CStagedPackage::CStagedPackage(const std::wstring& programFolder, const std::wstring& destination)
    : m_programFolder(programFolder), m_destination(destination) {}

CStagedPackage::~CStagedPackage() {
    // Rollback must come before the staging folder is deleted, because the set-aside originals
    // live inside it under "old".
    if (!m_kept) RollBack();
    if (!m_staging.empty()) DeleteFolderAround(m_staging, {});
    if (m_kept) return;
    // Innermost first, so each folder is already empty when its parent is removed;
    // RemoveDirectoryW removes only empty folders.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) RemoveDirectoryW(made->c_str());
}

std::wstring CStagedPackage::Destination(const std::wstring& relative) const {
    return Below(m_destination, relative);
}

bool CStagedPackage::MakeStagingFolder() {
    // A link on the way would take the elevated writes out of the program folder.
    if (!IsFreeOfLinks(m_programFolder, m_destination)) return false;
    // Beside the destination, so that the moves into it are renames on one volume; inside
    // it when it is the program folder itself.
    const bool below = qln::IsBelowFolder(m_programFolder, m_destination);
    std::wstring program = m_programFolder;
    // Without a trailing backslash, program.size() + 1 is the first character after the separator.
    // For example, "C:\P\" becomes "C:\P", and with parent "C:\P\a\b" the loop checks "C:\P\a" and
    // then "C:\P\a\b".
    if (!program.empty() && program.back() == L'\\') program.pop_back();
    // A destination that is neither below the program folder nor the folder itself is refused.
    if (!below && !qln::SameIgnoringCase(program, m_destination)) return false;
    // For destination "C:\P\plug\x" the parent is "C:\P\plug"; when the destination is the program
    // folder, the parent is the destination.
    const std::wstring parent = below ? m_destination.substr(0, m_destination.find_last_of(L'\\')) : m_destination;
    // The folders missing on the way to it, made from the outermost and removed again
    // when the package does not stay.
    size_t start = program.size() + 1;
    // When parent equals program, start exceeds parent.size() and nothing is made.
    while (start <= parent.size()) {
        size_t end = parent.find(L'\\', start);
        if (end == std::wstring::npos) end = parent.size();
        const std::wstring folder = parent.substr(0, end);
        if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
            m_made.push_back(folder);
        }
        start = end + 1;
    }
    // The names tried are parent\~qlnupd followed by the attempt number; an empty result means no
    // folder could be made.
    m_staging = qln::CreateNewFolder([&](int attempt) { return parent + L"\\~qlnupd" + std::to_wstring(attempt); });
    if (m_staging.empty()) return false;
    // Hidden, and gone again whatever the outcome.
    SetFileAttributesW(m_staging.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Only "new" is made now; "old" appears only when MoveFolder sets a file aside.
    return CreateDirectoryW((m_staging + L"\\new").c_str(), nullptr) != FALSE;
}

bool CStagedPackage::Unpack(CUnzipper* zip) {
    // Every name must fit where it goes, and then where it is unpacked first.
    if (!zip->CheckNames(m_destination.c_str()) || !zip->CheckLimits() || !MakeStagingFolder()) return false;
    const std::wstring unpacked = m_staging + L"\\new";
    // Checked again because the staging path differs from the destination path the names must also
    // fit.
    if (!zip->CheckNames(unpacked.c_str())) return false;
    const int count = zip->GetFileCount();
    for (int index = 0; index < count; ++index) {
        // The first failed entry stops the unpacking; the partly filled staging folder is deleted
        // by the destructor.
        if (!zip->UnzipFileW(index, unpacked.c_str())) return false;
    }
    return true;
}

bool CStagedPackage::MoveIn() {
    if (m_staging.empty()) return false;
    // An empty relative path starts at the destination itself; on any failure the recorded steps
    // are undone at once.
    if (MoveFolder(L"")) return true;
    RollBack();
    return false;
}

bool CStagedPackage::MoveFolder(const std::wstring& relative) {
    const std::wstring target = Destination(relative);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A missing folder is created and recorded so that rollback removes it. An existing one must
    // be a real directory, not a file or reparse point.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(target.c_str(), nullptr)) return false;
        m_steps.push_back({Step::kFolderMade, relative});
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return false;
    }
    const std::wstring source = Below(m_staging + L"\\new", relative);
    std::vector<WIN32_FIND_DATAW> entries;
    if (!ListFolder(source, &entries)) return false;

    for (const WIN32_FIND_DATAW& entry : entries) {
        const std::wstring name = Below(relative, entry.cFileName);
        // Subfolders are handled recursively, depth first, so the steps follow the same order.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!MoveFolder(name)) return false;
            continue;
        }
        const std::wstring into = Destination(name);
        const DWORD existing = GetFileAttributesW(into.c_str());
        if (existing != INVALID_FILE_ATTRIBUTES) {
            // A folder standing where the package has a file stops the move.
            if (existing & FILE_ATTRIBUTE_DIRECTORY) return false;
            // The replaced file keeps its relative path under staging\old, and its step is
            // recorded before the new file arrives, so rollback can restore it.
            const std::wstring aside = m_staging + L"\\old\\" + name;
            if (!qln::CreateFolderTree(aside.substr(0, aside.find_last_of(L'\\') + 1)) ||
                !MoveFileExW(into.c_str(), aside.c_str(), 0))
                return false;
            m_steps.push_back({Step::kSetAside, name});
        }
        // With flags 0 MoveFileExW does not overwrite an existing target, which is why the old
        // file was moved aside first.
        if (!MoveFileExW((source + L"\\" + entry.cFileName).c_str(), into.c_str(), 0)) return false;
        m_steps.push_back({Step::kMovedIn, name});
    }
    return true;
}

void CStagedPackage::RollBack() {
    // Newest first: a moved-in file is deleted before its original returns, and a made folder is
    // removed only after its contents. Failures are not checked.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        const std::wstring target = Destination(step->relative);
        switch (step->kind) {
        case Step::kMovedIn: DeleteFileW(target.c_str()); break;
        case Step::kSetAside:
            MoveFileExW((m_staging + L"\\old\\" + step->relative).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
            break;
        case Step::kFolderMade: RemoveDirectoryW(target.c_str()); break;
        }
    }
    m_steps.clear();
}

void CStagedPackage::Keep() {
    // m_kept stops the destructor from rolling back and from removing the folders made on the way,
    // which may now hold the destination.
    m_kept = true;
    m_steps.clear();
    // Deleting the staging folder also deletes the set-aside originals.
    if (!m_staging.empty()) DeleteFolderAround(m_staging, {});
    m_staging.clear();
}
