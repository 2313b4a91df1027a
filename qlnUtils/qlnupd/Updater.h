// What the components manager's catalogue, lists, settings and installer share: the
// record of one component, the folders they work in and the events they report.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Version.h"

// Longest texts of a record, terminator excluded: names and identifiers, and paths.
constexpr size_t kComponentNameLength = 255;
constexpr size_t kComponentPathLength = 259;

// How an installation of one record ended; every record of a batch starts as not done.
enum class InstallResult { kNotDone = 0, kInstalled = 1, kFailed = 2 };

struct ComponentInfo {
    std::wstring guid;        // braced GUID form, checked before it reaches a path or query
    std::wstring parentGuid;  // braced GUID or empty
    int indent = 0;           // earlier records in the array that are its group
    std::wstring name;
    std::wstring homepage;
    std::wstring picture;      // plain file name of the icon, or empty
    std::wstring setup;        // server path of the setup or, portable, of the zip archive
    std::wstring destination;  // portable: folder below the program folder to unpack into
    std::wstring localFile;    // the downloaded setup
    // Installed list fields.
    std::wstring iconPath;
    std::wstring folder;
    std::wstring uninstallCommand;
    std::wstring registryPath;
    int installed = 0;  // an installed version was found
    int downloaded = 0;
    InstallResult result = InstallResult::kNotDone;
    int isBeta = 0;
    int isGroup = 0;
    int hidden = 0;
    int allowSilent = 1;
    uint32_t size = 0;  // of the download in bytes; 0 when the catalogue gives none
    VersionNumber installedVersion;
    VersionNumber availableVersion;
};
typedef std::vector<ComponentInfo> ComponentArray;

// Where the components manager keeps its files and looks for installed components.
// The program builds it from its own module; tests point it at a folder and keys of
// their own.
struct UpdaterPlace {
    std::wstring programFolder;  // with a trailing backslash
    bool portable = false;
    HKEY classesRoot = HKEY_CLASSES_ROOT;
    HKEY machineRoot = HKEY_LOCAL_MACHINE;

    // The running program's folder and portable flag.
    static UpdaterPlace ForModule(HMODULE module);

    std::wstring UpdatesFolder() const { return programFolder + L"updates\\"; }
    std::wstring IconsFolder() const { return UpdatesFolder() + L"icons\\"; }
    std::wstring BinFolder() const { return UpdatesFolder() + L"bin\\"; }
    std::wstring CatalogueFile() const { return UpdatesFolder() + L"update.xml"; }
    std::wstring HiddenFile() const { return UpdatesFolder() + L"hidden.ini"; }
    std::wstring SettingsFile() const { return UpdatesFolder() + L"qlnupdate.ini"; }
    std::wstring InstalledFile() const { return programFolder + L"common\\installed.xml"; }
};

// The machine-wide key of installed components' uninstall records.
constexpr wchar_t kUninstallKey[] = L"Software\\Halvorn\\Quillon\\Uninstall";

// Events of the workers, reported on the worker's own thread.
enum UpdaterEvent : unsigned {
    kEventUninstallDone = 10,
    kEventUninstallingItem = 11,
    kEventRequestingList = 12,
    kEventDownloadingIcon = 13,
    kEventListError = 14,
    kEventListDone = 15,
    kEventDownloadingComponent = 16,
    kEventInstallingComponent = 17,
    kEventProgress = 18,
    kEventInstallDone = 19,
};

class IUpdaterCallBack {
public:
    // a: an integer, b: a progress block or null, text: a name or message or null.
    virtual void OnUpdateEvent(unsigned type, int a, void* b, const wchar_t* text) = 0;

protected:
    ~IUpdaterCallBack() = default;
};

// The system folder without a trailing backslash; empty when unknown.
std::wstring SystemFolder();

// Starts a command line (program named in full, or null to take it from the line) with
// the creation flags given and waits for it without time-out. False when it did not
// start; the exit code is 1 when it cannot be read.
bool RunAndWait(const wchar_t* program, const std::wstring& commandLine, DWORD flags, DWORD* exitCode);

// Deletes files or folders matching a path or pattern with their contents through the
// shell, without asking or showing anything. Failures are silent.
void ShellDelete(const std::wstring& pattern);

// True for the braced form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" of hexadecimal digits.
bool IsBracedGuid(const std::wstring& text);

// The key that stands for a component identifier wherever identifiers are compared or
// looked up: identifiers with equal keys are the same component. The lists take it as an
// argument, so that their tests can see every comparison they make.
typedef std::wstring (*IdentifierKeyFunction)(const std::wstring& identifier);
// Component identifiers are the same whatever the letter case.
std::wstring IdentifierKey(const std::wstring& identifier);

// Folders in which the install of a portable package may unpack: "/" or "" is the program
// folder itself; otherwise a relative path of plain names ('/' or '\' separated). Gives the
// full folder without a trailing backslash, or false for anything that could leave the
// program folder (a drive, a share, "..", a device name).
bool PortableTargetFolder(const std::wstring& programFolder, const std::wstring& destination, std::wstring* folder);
