/*
 * Shared Windows helpers for the test programs: a scratch folder that deletes its own tree,
 * whole-file reads and writes, a write function that runs out of disk space on cue, child
 * processes waited on with a timeout, message pumping, and screenshots saved as zlib-compressed
 * PNG files. TempDir's destructor uses RemoveTree, and RunProcess passes its process handle to
 * FinishProcess. SaveScreenshot copies the screen into a 32-bit DIB, hands the bits to WritePng,
 * and WritePng writes the file with WriteFileBytes into ScreenshotFolder. FillDiskAfter stores a
 * byte allowance in file-scope state that each WriteToFillingDisk call uses up, so it has to be
 * called before the writes it should limit.
 */
#include "qlntest.h"

#include <tlhelp32.h>
#include <zlib.h>

#include <vector>

namespace qlntest {

// The name is the temp path, then the prefix, process id and a counter shared by every TempDir in
// the process, e.g. "...\qlntest-4312-7". Up to 100 names are tried. If none can be created,
// m_path stays empty and the destructor removes nothing.
TempDir::TempDir(const wchar_t* prefix) {
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    // When the buffer is too small, GetTempPathW returns the size it needs, so n >= MAX_PATH means
    // no usable path, the same as 0.
    if (n == 0 || n >= MAX_PATH) lstrcpyW(temp, L"C:\\windows\\temp\\");
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[MAX_PATH];
        wsprintfW(name, L"%s%s-%lu-%ld", temp, prefix, GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
        if (CreateDirectoryW(name, nullptr)) {
            m_path = name;
            return;
        }
    }
}

TempDir::~TempDir() {
    if (!m_path.empty()) RemoveTree(m_path);
}

// Works depth-first: a folder's entries are removed before the folder itself. It returns true when
// the last RemoveDirectoryW succeeds or the path no longer exists, so a path that never existed
// also gives true.
bool RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            // Clearing read-only and hidden attributes lets the DeleteFileW and RemoveDirectoryW
            // calls below succeed on such entries.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A link is removed itself, never followed.
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(full);
            else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(full.c_str());
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RemoveDirectoryW(path.c_str()) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure even when WriteFile returned TRUE.
    return ok && written == bytes.size();
}

namespace {
size_t g_diskSpace = 0;
}  // namespace

void FillDiskAfter(size_t bytes) { g_diskSpace = bytes; }

BOOL WINAPI WriteToFillingDisk(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    // Writes no more than the allowance left. For example, with an allowance of 10 and size 25 it
    // writes 10 bytes, sets *written to 10 and fails with ERROR_DISK_FULL. The allowance is then
    // 0, so each later call writes nothing and fails.
    const DWORD fits = size < g_diskSpace ? size : static_cast<DWORD>(g_diskSpace);
    DWORD done = 0;
    // When no allowance is left, WriteFile is not called at all and done stays 0.
    if (fits && !WriteFile(file, bytes, fits, &done, overlapped)) return FALSE;
    g_diskSpace -= done;
    if (written) *written = done;
    if (done < size) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The caller's string is cleared only once the file has opened, so on failure it keeps its old
    // contents.
    bytes->clear();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes->append(buffer, got);
    CloseHandle(file);
    return true;
}

namespace {

// relative is either empty or ends with '\'. Folders are stored under their path with a trailing
// '\' and empty bytes. skip is compared case-insensitively with a folder's relative path without
// the trailing '\', e.g. L"build" or L"a\\build", and that folder is left out together with
// everything below it.
void ReadTreeInto(const std::wstring& root, const std::wstring& relative, const std::wstring& skip,
                  std::map<std::wstring, std::string>* tree) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((root + L"\\" + relative + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (_wcsicmp(path.c_str(), skip.c_str()) == 0) continue;
            (*tree)[path + L"\\"] = std::string();
            ReadTreeInto(root, path + L"\\", skip, tree);
        } else {
            // operator[] creates the entry before the read, so a file that cannot be opened still
            // appears, with empty bytes.
            ReadFileBytes(root + L"\\" + path, &(*tree)[path]);
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

}  // namespace

std::map<std::wstring, std::string> ReadTree(const std::wstring& folder, const std::wstring& skip) {
    std::map<std::wstring, std::string> tree;
    ReadTreeInto(folder, L"", skip, &tree);
    return tree;
}

bool RunProcess(const std::wstring& commandLine, DWORD timeoutMs, DWORD* exitCode) {
    // CreateProcessW may write into its command-line buffer, so it gets a writable,
    // null-terminated copy.
    std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Waiting needs only the process handle, so the thread handle is closed at once.
    CloseHandle(pi.hThread);
    return FinishProcess(pi.hProcess, timeoutMs, exitCode);
}

bool FinishProcess(HANDLE process, DWORD timeoutMs, DWORD* exitCode) {
    // A failed wait counts as unfinished, the same as a timeout, and the process is then
    // terminated with code 1.
    const bool finished = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    if (!finished) TerminateProcess(process, 1);
    // Stays 1 if GetExitCodeProcess fails.
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (exitCode) *exitCode = code;
    return finished;
}

bool ImportRegFile(const std::wstring& path) {
    DWORD code = 1;
    // True only when regedit starts, exits within 30 seconds and returns 0.
    return RunProcess(L"regedit.exe /s \"" + path + L"\"", 30000, &code) && code == 0;
}

int ThreadsOfThisProcess() {
    // The snapshot lists the threads of every process; the loop counts only those owned by this
    // one.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

void ClickWithMouse(HWND window) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    // The cursor is moved first because the two inputs carry no move flag or coordinates, so the
    // press and release land wherever the cursor is.
    SetCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

void PumpMessages(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        MSG msg;
        // Dispatches everything queued for this thread, then sleeps until new input arrives or the
        // deadline passes. This way the loop neither spins nor overruns the deadline.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        ULONGLONG now = GetTickCount64();
        if (now >= end) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)(end - now), QS_ALLINPUT);
    }
}

namespace {

// Big-endian, as PNG requires; e.g. 120 is appended as 00 00 00 78.
void AppendBE32(std::string* out, uint32_t v) {
    out->push_back((char)(v >> 24));
    out->push_back((char)(v >> 16));
    out->push_back((char)(v >> 8));
    out->push_back((char)v);
}

// A PNG chunk holds the length of the data alone, then the type and the data, then a CRC-32 over
// type and data but not the length.
void AppendChunk(std::string* out, const char* type, const std::string& data) {
    AppendBE32(out, (uint32_t)data.size());
    std::string body(type, 4);
    body += data;
    out->append(body);
    AppendBE32(out, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

}  // namespace

std::wstring ScreenshotFolder() {
    wchar_t dir[MAX_PATH];
    // n is the length copied, or the size needed when the value is too long, so both 0 and n >=
    // MAX_PATH fall back to the current folder.
    DWORD n = GetEnvironmentVariableW(L"QLN_SCREENSHOT_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L".";
    std::wstring folder = dir;
    // The run passes a Linux path; under Wine drive Z: is the Linux root.
    if (!folder.empty() && folder[0] == L'/') {
        for (auto& c : folder)
            if (c == L'/') c = L'\\';
        // E.g. "/tmp/shots" becomes "Z:\tmp\shots".
        folder = L"Z:" + folder;
    }
    return folder;
}

bool WritePng(const std::wstring& path, const void* bgra, int width, int height, int stride, bool withAlpha) {
    if (width <= 0 || height <= 0) return false;
    const int channels = withAlpha ? 4 : 3;
    std::string raw;
    raw.reserve((size_t)height * (width * channels + 1));
    // Each output row starts with filter byte 0, followed by the pixels reordered from BGRA to RGB
    // or RGBA. stride is the distance between source rows, so padded rows are read correctly. A
    // width of 2 without alpha gives rows of 1 + 6 = 7 bytes.
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = (const unsigned char*)bgra + (size_t)y * stride;
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            raw.push_back((char)row[x * 4 + 2]);
            raw.push_back((char)row[x * 4 + 1]);
            raw.push_back((char)row[x * 4 + 0]);
            if (withAlpha) raw.push_back((char)row[x * 4 + 3]);
        }
    }
    // compressBound gives the worst-case size, so one compress2 call at level 6 is enough; the
    // buffer is then trimmed to the size actually used.
    uLongf packedSize = compressBound((uLong)raw.size());
    std::string packed(packedSize, '\0');
    if (compress2((Bytef*)&packed[0], &packedSize, (const Bytef*)raw.data(), (uLong)raw.size(), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    // IHDR's 13 bytes are width, height, bit depth 8 and colour type (6 for RGBA, 2 for RGB), then
    // zero for compression, filter and interlace; a single IDAT chunk holds all the pixel data.
    AppendBE32(&header, (uint32_t)width);
    AppendBE32(&header, (uint32_t)height);
    header += withAlpha ? std::string("\x08\x06\x00\x00\x00", 5)   // 8-bit RGBA
                        : std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    AppendChunk(&png, "IHDR", header);
    AppendChunk(&png, "IDAT", packed);
    AppendChunk(&png, "IEND", std::string());
    return WriteFileBytes(path, png);
}

std::wstring SaveScreenshot(HWND window, const std::wstring& name) {
    RECT rc;
    if (window) {
        if (!GetWindowRect(window, &rc)) return std::wstring();
    } else {
        rc = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return std::wstring();

    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, the row order WritePng reads. At 32 bits per pixel
    // each row is exactly width * 4 bytes, the stride passed below.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    bool ok = false;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY) != FALSE;
        // Finishes pending GDI work before the DIB's bits are read directly.
        GdiFlush();
        SelectObject(memory, old);
    }
    std::wstring path = ScreenshotFolder() + L"\\" + name + L".png";
    if (ok) ok = WritePng(path, bits, width, height, width * 4);
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return ok ? path : std::wstring();
}

std::string ManifestExecutionLevel(const std::wstring& program) {
    // The program is mapped only for its resources; its code is not run.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return std::string();
    std::string manifest;
    // A program's own manifest is resource 1 of type RT_MANIFEST.
    if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        HGLOBAL loaded = LoadResource(module, resource);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes) manifest.assign(static_cast<const char*>(bytes), SizeofResource(module, resource));
    }
    FreeLibrary(module);
    // E.g. <requestedExecutionLevel level="asInvoker" uiAccess="false"/> gives "asInvoker". 7 is
    // the length of level=", and the closing quote must come before the element's first '>',
    // otherwise the result is empty.
    const size_t element = manifest.find("<requestedExecutionLevel");
    if (element == std::string::npos) return std::string();
    const size_t level = manifest.find("level=\"", element);
    const size_t end = level == std::string::npos ? level : manifest.find('"', level + 7);
    if (end == std::string::npos || end > manifest.find('>', element)) return std::string();
    return manifest.substr(level + 7, end - level - 7);
}

std::wstring FromUnixPath(const char* unixPath) {
    std::wstring path = L"Z:";
    // Each byte is widened to one wchar_t, with no character-set conversion.
    for (const char* c = unixPath; *c; ++c) path += (*c == '/') ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

}  // namespace qlntest
