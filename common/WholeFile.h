// Reading and writing a file as a whole. A file written here is never left half-written:
// the new bytes go into a file of this write's own beside it, every write checked and
// flushed to the disk, and only then take the old file's place.
#pragma once

#include <windows.h>

#include <string>

namespace qln {

// Reads a whole file of at most maxBytes. False when it cannot be opened or read whole;
// GetLastError then tells why (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND for a file
// that is not there, ERROR_FILE_TOO_LARGE beyond maxBytes).
bool ReadWholeFile(const wchar_t* path, DWORD maxBytes, std::string* bytes);

// Makes `bytes` the whole content of the file at `path`, which need not exist yet. The
// bytes are written into a new file of a name of this write's own in the same folder,
// flushed, and moved over the old file. On any failure the new file is removed, the old
// one is as it was, and the result is false with the cause in GetLastError. Two writers
// of one file never fail for each other: the last complete write wins.
bool WriteWholeFile(const std::wstring& path, const void* bytes, size_t size);
inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

// The function that writes the bytes through the new file's handle, WriteFile's shape.
// Tests put in one that fails part of the way, as a full disk does; null puts WriteFile
// back. Returns the one it replaces.
using FileWriteFunction = BOOL(WINAPI*)(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                                        LPOVERLAPPED overlapped);
FileWriteFunction SetFileWriteFunction(FileWriteFunction function);

}  // namespace qln
