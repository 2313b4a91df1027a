// Helpers shared by the test programs: scratch folders, child processes, registry
// fixtures, message pumping and screenshots of what a GUI test shows.
#pragma once

#include <windows.h>
#include <map>
#include <string>

namespace qlntest {

// A fresh folder under %TEMP%, removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(const wchar_t* prefix = L"qlntest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// Removes a folder tree (files first, read-only and hidden ones too). True when it is gone.
bool RemoveTree(const std::wstring& path);

// Writes bytes to a file, replacing it; creates no folders.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// Reads a whole file; false when it cannot be opened.
bool ReadFileBytes(const std::wstring& path, std::string* bytes);

// A disk that fills up: a writer of WriteFile's shape (for the programs' file-write seam)
// that writes the bytes FillDiskAfter allowed and then fails with ERROR_DISK_FULL.
void FillDiskAfter(size_t bytes);
BOOL WINAPI WriteToFillingDisk(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);

// Every file and folder below a folder, by path relative to it ('\' separated, folders
// with a trailing '\'), with the files' bytes; `skip` names a relative folder left out.
std::map<std::wstring, std::string> ReadTree(const std::wstring& folder, const std::wstring& skip = L"");

// Starts a command line and waits for it; false when it could not start or timed out.
bool RunProcess(const std::wstring& commandLine, DWORD timeoutMs, DWORD* exitCode);
// Waits for a started process to end, ends it after timeoutMs, and closes its handle.
// False when it had to be ended; the exit code is read either way.
bool FinishProcess(HANDLE process, DWORD timeoutMs, DWORD* exitCode);

// Loads a .reg file into the registry of the prefix (regedit /s).
bool ImportRegFile(const std::wstring& path);

// Dispatches messages of this thread for the given time.
void PumpMessages(DWORD milliseconds);
// Dispatches messages until the predicate holds or the time is up; returns the predicate.
template <class Pred>
bool PumpUntil(Pred pred, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!pred()) {
        if (GetTickCount64() >= end) return false;
        PumpMessages(10);
    }
    return true;
}

// How many threads this process has now, as the system lists them; -1 when it cannot.
int ThreadsOfThisProcess();

// A press and release of the mouse's left button in the middle of the window, as the user
// makes it: through the input queue (SendInput), behind what is posted there. Returns at
// once; the window's thread takes the click from its queue.
void ClickWithMouse(HWND window);

// A path of the build machine ("/a/b") as the Wine prefix sees it ("Z:\a\b").
std::wstring FromUnixPath(const char* unixPath);

// The execution level ("asInvoker", "requireAdministrator" ...) that a built program's
// manifest resource asks for; empty when it has no manifest or names no level.
std::string ManifestExecutionLevel(const std::wstring& program);

// The run's screenshot folder (QLN_SCREENSHOT_DIR as a Wine path, else the current folder).
std::wstring ScreenshotFolder();

// Saves what the screen shows of a window (or the whole screen for nullptr) as
// <name>.png in the run's screenshot folder (QLN_SCREENSHOT_DIR, else the current folder).
// Returns the file's path, empty on failure.
std::wstring SaveScreenshot(HWND window, const std::wstring& name);

// Encodes 32-bit top-down BGRA pixels as an RGB PNG file, or with their alpha as an RGBA
// one (straight alpha, as PNG holds it).
bool WritePng(const std::wstring& path, const void* bgra, int width, int height, int stride, bool withAlpha = false);

}  // namespace qlntest
