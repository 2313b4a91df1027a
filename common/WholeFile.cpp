#include "WholeFile.h"

#include <algorithm>
#include <cwchar>

#include "Handles.h"

namespace qln {

namespace {

FileWriteFunction g_write = WriteFile;
LONG g_written = 0;  // numbers this process's new files

// Larger pieces gain nothing, and a DWORD must hold every piece.
constexpr size_t kWritePiece = 1 << 20;

// A new file beside `path` that no other write uses: the process and a count of this
// process's writes name it, and CREATE_NEW refuses a name left over from an earlier run.
UniqueFile CreateBeside(const std::wstring& path, std::wstring* name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t suffix[40];
        swprintf(suffix, ARRAYSIZE(suffix), L".%lx-%lx.new", GetCurrentProcessId(),
                 static_cast<unsigned long>(InterlockedIncrement(&g_written)));
        *name = path + suffix;
        UniqueFile file(CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return UniqueFile();
}

// A file that another program has open at that moment (reading it, or setting its
// attributes) cannot be replaced; such holds are short, so the move is tried again for a
// while before the write counts as failed.
constexpr int kMoveAttempts = 50;
constexpr DWORD kMovePauseMs = 20;

bool MoveOver(const std::wstring& fresh, const std::wstring& path) {
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == kMoveAttempts)
            return false;
        Sleep(kMovePauseMs);
    }
}

bool WriteAll(HANDLE file, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min(size, kWritePiece));
        DWORD written = 0;
        if (!g_write(file, next, piece, &written, nullptr)) return false;
        if (written == 0 || written > piece) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        next += written;
        size -= written;
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const wchar_t* path, DWORD maxBytes, std::string* bytes) {
    UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) return false;
    if (size.QuadPart > maxBytes) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (bytes->empty()) return true;
    if (!ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr)) return false;
    if (read != bytes->size()) {
        SetLastError(ERROR_READ_FAULT);
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::wstring& path, const void* bytes, size_t size) {
    std::wstring fresh;
    UniqueFile file = CreateBeside(path, &fresh);
    if (!file) return false;
    // A write that fails (a full disk) or data the disk does not take (flush) must not
    // reach the real name.
    bool done = WriteAll(file.get(), bytes, size) && FlushFileBuffers(file.get());
    if (done) {
        // Closing can report a late failure of the file system; the move needs it closed.
        done = CloseHandle(file.release()) != FALSE;
    }
    if (done) done = MoveOver(fresh, path);
    if (done) return true;
    const DWORD error = GetLastError();
    file.reset();
    DeleteFileW(fresh.c_str());
    SetLastError(error);
    return false;
}

FileWriteFunction SetFileWriteFunction(FileWriteFunction function) {
    const FileWriteFunction before = g_write;
    g_write = function ? function : WriteFile;
    return before;
}

}  // namespace qln
