// The two jobs on a skin package: the scan finds the skins of the known types in it, the
// install extracts the chosen ones into new folders of their types. A skin is the files
// that lie in the same package folder as its type's ini file.
#pragma once

#include <string>

#include "SkinTypes.h"
#include "TArray.h"
#include "Unzipper.h"

struct IS_ITEM {
    wchar_t iniPath[260];  // the ini file's entry name in the package, '\' separated
    wchar_t skinName[255];
    wchar_t targetFolder[260];  // a new folder directly in the type's root, ending with '\'
    wchar_t typeName[255];
    int installed;  // installed already (scan), or extracted whole (install)
    int selected;  // set by the wizard for the ticked rows
    int failed;  // the install could not write every file of the skin: a SkinFailure
};

// Why an install left a skin out.
enum SkinFailure {
    kSkinNotFailed = 0,
    kSkinNotWritten = 1,  // a file could not be read from the package or written
    kSkinNameTooLong = 2,  // a file's name, or its path once installed, is too long for Windows
};

// How a job ended, and so which page the wizard shows.
enum class SkinJobEnd {
    NotZip,  // the package does not open as a zip archive
    NoSkins,  // no skin of a known type with a name
    SkinsFound,
    Installed,  // every selected skin was written whole
    InstallFailed,  // at least one selected skin failed; see IS_ITEM::failed
    TooLarge,  // the package unpacks past the job's bounds: the job stopped, nothing was installed
    Cancelled,  // the job was told to stop: nothing was installed
};
const wchar_t* SkinJobPage(SkinJobEnd end);

// What a job tells the wizard while it runs, called on the job's thread. An implementation
// must return at once and never wait for the user-interface thread.
class ISkinJobReceiver {
public:
    virtual void JobStarted(int entryCount) = 0;
    // Before entry `index` is looked at; the name is empty when it cannot be read.
    virtual void JobEntry(int index, const wchar_t* entryName) = 0;
    virtual void JobEnded(SkinJobEnd end) = 0;

protected:
    ~ISkinJobReceiver() = default;
};

// What steers a job from outside: the bounds of what the package may unpack, and a flag
// the job polls, set to stop it.
struct SkinJobControl {
    UnzipLimits limits;
    const volatile LONG* cancel = nullptr;
};

// Lists the skins of the package in `items` (emptied first; empty again unless the scan
// ends with SkinsFound). A package whose directory ends before its last entry is NotZip. The ini files are read from a
// private folder made below tempFolder (empty: the user's temporary folder) and removed.
SkinJobEnd ScanPackage(const wchar_t* package, const CSkinTypes& types, CTArray<IS_ITEM>* items,
                       ISkinJobReceiver* receiver, const std::wstring& tempFolder = std::wstring(),
                       const SkinJobControl& control = SkinJobControl());

// Removes the staging folders in the types' roots whose installer no longer runs: what an
// install cut short (killed, or the machine off) left of the skin it was unpacking.
void RemoveAbandonedStaging(const CSkinTypes& types);

// Extracts the selected items' files (those directly in their ini file's package folder,
// the folder's name compared exactly) flat into their target folders, one skin after the
// other, each into a staging folder beside its target and then moved there whole. The
// receiver's entry index counts the files extracted so far, of the count given
// at the start. An item is marked installed only when all its files are written; a failed
// item is marked failed with its SkinFailure and its new folder removed. Past the bounds or
// when cancelled, the install stops and removes every folder it made.
SkinJobEnd InstallSkins(const wchar_t* package, CTArray<IS_ITEM>* items, ISkinJobReceiver* receiver,
                        const SkinJobControl& control = SkinJobControl());
