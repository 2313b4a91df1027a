#include "SkinPackage.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <unordered_map>
#include <vector>

#include "Handles.h"
#include "ProgramPaths.h"
#include "SkinNames.h"
#include "SkinStaging.h"
#include "Unzipper.h"

namespace {

// An ini file bigger than this is no skin's: it is not extracted to be read.
const DWORD kMaxIniSize = 1 << 20;
// Room left in a target folder's path for the names of the skin's files.
const size_t kFileNameRoom = 64;
const size_t kMaxFolderName = 64;
const size_t kUniqueSuffix = 7;  // " (9999)"

template <size_t N>
bool CopyBounded(wchar_t (&field)[N], const std::wstring& text) {
    if (text.size() >= N) return false;
    wmemcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// The part of an entry name before its last name, with the '\' ("" at the top).
std::wstring FolderOf(const std::wstring& name) {
    const size_t slash = name.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
}

// Deletes the plain files of a folder, then the folder (skins are written flat).
void RemoveFlatFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::wstring file = folder + found.cFileName;
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(file.c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// Removes a staging folder: the skins' folders in it, each flat, then the folder.
void RemoveStagingFolder(const std::wstring& folder) {
    std::vector<std::wstring> skins;
    {
        WIN32_FIND_DATAW found;
        qln::UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &found));
        if (find) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(found.cFileName, L".") != 0 &&
                    wcscmp(found.cFileName, L"..") != 0)
                    skins.push_back(folder + found.cFileName + L"\\");
            } while (FindNextFileW(find.get(), &found));
        }
    }
    for (const std::wstring& skin : skins) RemoveFlatFolder(skin);
    RemoveFlatFolder(folder);
}

// A new folder of this process's own below the temporary folder, with a trailing '\'.
std::wstring MakePrivateFolder(std::wstring temp) {
    if (temp.empty()) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, path);
        if (length == 0 || length >= MAX_PATH) return std::wstring();
        temp = path;
    }
    if (temp.back() != L'\\') temp += L'\\';
    static LONG counter = 0;
    return qln::CreateNewFolder([&](int) {
        return temp + L"qlnskins-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount()) +
               L"-" + std::to_wstring(InterlockedIncrement(&counter)) + L"\\";
    });
}

bool Stopped(const SkinJobControl& control) { return control.cancel && *control.cancel; }

// How a job ends when the reader stopped for its bounds or the cancel flag; InstallFailed
// for any other failure, which ends no job.
SkinJobEnd StopOf(const CUnzipper& zip) {
    switch (zip.LastError()) {
    case UnzipError::TooLarge: return SkinJobEnd::TooLarge;
    case UnzipError::Cancelled: return SkinJobEnd::Cancelled;
    default: return SkinJobEnd::InstallFailed;
    }
}

bool IsStop(SkinJobEnd end) { return end == SkinJobEnd::TooLarge || end == SkinJobEnd::Cancelled; }

// The skin's name read from ini entry `index`, extracted into the private folder and
// deleted. False when the extraction stopped the job (see StopOf).
bool ReadSkinName(CUnzipper* zip, int index, const std::wstring& privateFolder, const std::wstring& iniName,
                  const SUPPORTED_SKINS& type, std::wstring* skinName) {
    skinName->clear();
    UnzipFileInfo info;
    if (!zip->GetFileInfo(&info) || info.uncompressedSize > kMaxIniSize) return true;
    if (!zip->UnzipCurrentFileW(privateFolder.c_str(), true)) return !IsStop(StopOf(*zip));
    // The extracted file carries the entry's own name, whatever case the type gives it. It
    // is read under a name of its own: the profile functions may keep an earlier file of the
    // same name and time stamp cached.
    const std::wstring extracted = privateFolder + iniName;
    const std::wstring file = extracted + L"." + std::to_wstring(index);
    wchar_t name[255] = {};
    if (MoveFileW(extracted.c_str(), file.c_str()))
        GetPrivateProfileStringW(type.section, type.key, L"", name, 255, file.c_str());
    else
        DeleteFileW(extracted.c_str());
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
    *skinName = name;
    return true;
}

// A new folder directly in the type's root, not on disk and not given to an earlier item.
bool ChooseTarget(const SUPPORTED_SKINS& type, const std::wstring& skinName, CUniquePaths* names,
                  std::wstring* target) {
    const std::wstring root = type.root;
    const size_t used = root.size() + kUniqueSuffix + 1 + kFileNameRoom;
    if (used >= MAX_PATH - 1) return false;
    const size_t room = MAX_PATH - 1 - used;
    *target = root + SkinFolderName(skinName, room < kMaxFolderName ? room : kMaxFolderName);
    if (!names->Claim(target)) return false;
    *target += L'\\';
    return true;
}

// This process in its staging folders' names: its id and its start time, so a folder of a
// process that has ended is known as such even when another process has its id now.
std::wstring ProcessMark(HANDLE process, DWORD id) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::wstring();
    wchar_t mark[32];
    swprintf(mark, 32, L"%lx-%08lx%08lx", static_cast<unsigned long>(id), created.dwHighDateTime,
             created.dwLowDateTime);
    return mark;
}

// A new staging folder in the type's root (made when missing), with a trailing '\'. The
// install unpacks each skin into a folder of its own in it: a new name in a root of many
// skins costs a walk of the whole root under Wine, so only the move into place makes one.
std::wstring MakeStagingFolder(const std::wstring& root) {
    static const std::wstring mark = ProcessMark(GetCurrentProcess(), GetCurrentProcessId());
    static LONG counter = 0;
    if (mark.empty() || !CUnzipper::CreateFolderW(root.c_str())) return std::wstring();
    return qln::CreateNewFolder([&](int) {
        wchar_t number[16];
        swprintf(number, 16, L"-%lx", static_cast<unsigned long>(InterlockedIncrement(&counter)));
        return root + qln::kSkinStagingPrefix + mark + number + L"\\";
    });
}

// Whether the process that made the staging folder of this name still runs.
bool StagingOwnerRuns(const std::wstring& name) {
    const size_t at = wcslen(qln::kSkinStagingPrefix);
    const DWORD id = wcstoul(name.c_str() + at, nullptr, 16);
    qln::UniqueKernelHandle process(id ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id) : nullptr);
    DWORD code = 0;
    if (!process || !GetExitCodeProcess(process.get(), &code) || code != STILL_ACTIVE) return false;
    const std::wstring mark = ProcessMark(process.get(), id) + L"-";
    return mark.size() > 1 && name.compare(at, mark.size(), mark) == 0;
}

// Moves the skin, complete in its staging folder, to its target folder. Only a name free
// now is taken: a folder that appeared since the scan is someone else's, so another new
// name is chosen.
bool PlaceStagedSkin(const std::wstring& staging, IS_ITEM* item) {
    const size_t length = wcslen(item->targetFolder);
    if (length < 2) return false;
    std::wstring target(item->targetFolder, length - 1);
    const std::wstring from = staging.substr(0, staging.size() - 1);
    if (MoveFileW(from.c_str(), target.c_str())) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) || !MakeUniquePath(&target) ||
        target.size() + 1 >= MAX_PATH)
        return false;
    return MoveFileW(from.c_str(), target.c_str()) && CopyBounded(item->targetFolder, target + L"\\");
}

// Tells the receiver the name of the current entry; false when the name cannot be read.
bool ReportEntry(CUnzipper* zip, int index, ISkinJobReceiver* receiver, std::wstring* name) {
    const bool read = zip->GetFileNameW(name);
    receiver->JobEntry(index, read ? name->c_str() : L"");
    return read;
}

}  // namespace

const wchar_t* SkinJobPage(SkinJobEnd end) {
    switch (end) {
    case SkinJobEnd::NotZip: return L"tabNotZip";
    case SkinJobEnd::NoSkins: return L"tabNoSkins";
    case SkinJobEnd::SkinsFound: return L"tabSelectSkins";
    case SkinJobEnd::Installed:
    case SkinJobEnd::InstallFailed:
    case SkinJobEnd::TooLarge:
    case SkinJobEnd::Cancelled: return L"tabFinished";
    }
    return L"tabFinished";
}

SkinJobEnd ScanPackage(const wchar_t* package, const CSkinTypes& types, CTArray<IS_ITEM>* items,
                       ISkinJobReceiver* receiver, const std::wstring& tempFolder, const SkinJobControl& control) {
    items->Clear();
    CUnzipper zip;
    if (!package || !zip.OpenW(package)) return SkinJobEnd::NotZip;
    zip.SetLimits(control.limits);
    zip.SetCancelFlag(control.cancel);
    const int count = zip.GetFileCount();
    receiver->JobStarted(count);
    const std::wstring privateFolder = MakePrivateFolder(tempFolder);
    CUniquePaths names;
    SkinJobEnd end = SkinJobEnd::SkinsFound;
    for (int i = 0; i < count && end == SkinJobEnd::SkinsFound; ++i) {
        if (Stopped(control)) {
            end = SkinJobEnd::Cancelled;
            break;
        }
        // An entry that cannot be reached ends the directory before its count.
        if (!zip.GotoFile(i)) {
            end = SkinJobEnd::NotZip;
            break;
        }
        std::wstring name;
        if (!ReportEntry(&zip, i, receiver, &name)) continue;
        const std::wstring last = name.substr(name.find_last_of(L'\\') + 1);
        const int typeIndex = last.empty() ? -1 : types.FindByIniFile(last.c_str());
        if (typeIndex < 0 || privateFolder.empty()) continue;
        const SUPPORTED_SKINS& type = types[typeIndex];

        IS_ITEM item = {};
        std::wstring skinName;
        if (!ReadSkinName(&zip, i, privateFolder, last, type, &skinName)) {
            end = StopOf(zip);
            break;
        }
        std::wstring target;
        // The target is chosen last: a name claimed is always given to an item.
        if (skinName.empty() || !CopyBounded(item.iniPath, name) || !CopyBounded(item.skinName, skinName) ||
            !CopyBounded(item.typeName, std::wstring(type.name)) || !ChooseTarget(type, skinName, &names, &target) ||
            !CopyBounded(item.targetFolder, target))
            continue;
        item.installed = types.IsInstalled(typeIndex, skinName.c_str()) ? 1 : 0;
        items->Add(item);
    }
    zip.Close();
    if (!privateFolder.empty()) RemoveFlatFolder(privateFolder);
    if (end != SkinJobEnd::SkinsFound) {
        items->Clear();
        return end;
    }
    return items->GetCount() ? SkinJobEnd::SkinsFound : SkinJobEnd::NoSkins;
}

SkinJobEnd InstallSkins(const wchar_t* package, CTArray<IS_ITEM>* items, ISkinJobReceiver* receiver,
                        const SkinJobControl& control) {
    const int itemCount = items->GetCount();
    // The selected items by their ini file's package folder, kept apart by case as the
    // package keeps its folders apart; several items may share one folder.
    std::unordered_map<std::wstring, std::vector<int>> byFolder;
    for (int k = 0; k < itemCount; ++k) {
        IS_ITEM& item = (*items)[k];
        item.failed = kSkinNotFailed;
        if (item.selected) byFolder[FolderOf(item.iniPath)].push_back(k);
    }

    CUnzipper zip;
    const bool opened = package && zip.OpenW(package);
    zip.SetLimits(control.limits);
    zip.SetCancelFlag(control.cancel);
    // One walk of the directory finds each item's entries, so the install takes time with
    // the package's size rather than with its entries times its skins.
    std::vector<std::vector<int>> entriesOf(itemCount);
    int total = 0;
    SkinJobEnd stop = SkinJobEnd::Installed;
    const int count = opened ? zip.GetFileCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (Stopped(control)) {
            stop = SkinJobEnd::Cancelled;
            break;
        }
        if (!zip.GotoFile(i)) {
            // The directory ends before its count: the skins lack the files past here.
            for (int k = 0; k < itemCount; ++k) (*items)[k].failed = kSkinNotWritten;
            break;
        }
        std::wstring name;
        const bool fits = zip.GetFileNameW(&name);
        if (!fits && !zip.GetLongFileNameW(&name)) continue;  // no name: no skin's file
        const auto found = byFolder.find(FolderOf(name));
        if (found == byFolder.end()) continue;
        for (int k : found->second) {
            if (!fits) {
                (*items)[k].failed = kSkinNameTooLong;
                continue;
            }
            entriesOf[k].push_back(i);
            ++total;
        }
    }

    // Whether each item's target folder was made by this install; this install's staging
    // folder in each type's root.
    std::vector<bool> created(itemCount, false);
    std::map<std::wstring, std::wstring> stagingOf;
    if (opened && stop == SkinJobEnd::Installed) receiver->JobStarted(total);
    int done = 0;
    for (int k = 0; k < itemCount && stop == SkinJobEnd::Installed; ++k) {
        IS_ITEM& item = (*items)[k];
        if (!item.selected || item.failed) continue;
        // Unpacked beside its place and moved there whole: cut short, the install leaves no
        // half skin under a skin's name.
        const std::wstring target = item.targetFolder;
        const std::wstring root = target.substr(0, target.find_last_of(L'\\', target.size() - 2) + 1);
        std::wstring& rootStaging = stagingOf[root];
        if (rootStaging.empty() && !entriesOf[k].empty()) rootStaging = MakeStagingFolder(root);
        const std::wstring staging = rootStaging.empty() ? std::wstring() : rootStaging + std::to_wstring(k) + L"\\";
        if (entriesOf[k].empty() || staging.empty() || !CreateDirectoryW(staging.c_str(), nullptr)) {
            item.failed = kSkinNotWritten;
            continue;
        }
        const size_t folderLength = std::max(target.size(), staging.size());
        for (int entry : entriesOf[k]) {
            if (Stopped(control)) {
                stop = SkinJobEnd::Cancelled;
                item.failed = kSkinNotWritten;
                break;
            }
            std::wstring name;
            if (!zip.GotoFile(entry) || !ReportEntry(&zip, done++, receiver, &name)) {
                item.failed = kSkinNotWritten;
                break;
            }
            // Written flat: the last name joins the target folder.
            if (folderLength + name.size() - (name.find_last_of(L'\\') + 1) >= MAX_PATH) {
                item.failed = kSkinNameTooLong;
                break;
            }
            if (zip.UnzipCurrentFileW(staging.c_str(), true)) continue;
            item.failed = kSkinNotWritten;
            if (IsStop(StopOf(zip))) stop = StopOf(zip);
            break;
        }
        if (!item.failed && !PlaceStagedSkin(staging, &item)) item.failed = kSkinNotWritten;
        if (item.failed)
            RemoveFlatFolder(staging);
        else
            created[k] = true;
    }
    if (opened) zip.Close();
    for (const auto& staging : stagingOf)
        if (!staging.second.empty()) RemoveStagingFolder(staging.second);
    if (IsStop(stop)) {
        for (int k = 0; k < itemCount; ++k) {
            IS_ITEM& item = (*items)[k];
            if (item.selected && !item.failed) item.failed = kSkinNotWritten;
            if (created[k]) RemoveFlatFolder(item.targetFolder);
        }
        return stop;
    }

    bool anyFailed = false;
    for (int k = 0; k < itemCount; ++k) {
        IS_ITEM& item = (*items)[k];
        if (!item.selected) continue;
        if (!created[k] && !item.failed) item.failed = kSkinNotWritten;
        if (item.failed)
            anyFailed = true;
        else
            item.installed = 1;
    }
    return anyFailed ? SkinJobEnd::InstallFailed : SkinJobEnd::Installed;
}

void RemoveAbandonedStaging(const CSkinTypes& types) {
    for (int t = 0; t < types.GetCount(); ++t) {
        const std::wstring root = types[t].root;
        WIN32_FIND_DATAW found;
        std::vector<std::wstring> abandoned;
        {
            qln::UniqueFind find(FindFirstFileW((root + qln::kSkinStagingPrefix + L"*").c_str(), &found));
            if (!find) continue;
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && qln::IsSkinStagingFolder(found.cFileName) &&
                    !StagingOwnerRuns(found.cFileName))
                    abandoned.push_back(root + found.cFileName + L"\\");
            } while (FindNextFileW(find.get(), &found));
        }
        for (const std::wstring& folder : abandoned) RemoveStagingFolder(folder);
    }
}
