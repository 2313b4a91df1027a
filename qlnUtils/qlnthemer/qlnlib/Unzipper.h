// Reading zip archives: walking the entries, describing them and extracting them below
// a folder. Entry names are hostile: an entry is written only where it stays inside the
// folder it is extracted to.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The description of one entry; zero-filled before every fill.
struct UnzipFileInfo {
    char name[261];  // '/' turned into '\'
    char comment[256];
    DWORD versionMadeBy;
    DWORD versionNeeded;
    DWORD flags;
    DWORD compressionMethod;
    DWORD dosDateTime;  // date in the high 16 bits, time in the low 16
    DWORD crc32;
    DWORD compressedSize;
    DWORD uncompressedSize;
    DWORD internalAttributes;
    DWORD externalAttributes;
    BOOL isFolder;  // the name ends with '\'
};

// What one open archive may unpack. An archive is hostile: a few megabytes can inflate to
// many gigabytes. The bounds lie far above any skin or component package.
struct UnzipLimits {
    unsigned long long maxEntryBytes = 256ull << 20;  // one entry
    unsigned long long maxTotalBytes = 1ull << 30;  // every entry extracted since the open
};

// Why the last extraction failed.
enum class UnzipError {
    None,
    Failed,  // the entry's name, the archive's data or the disk
    TooLarge,  // the entry would pass a bound of UnzipLimits
    Cancelled,  // the cancel flag was set
};

// Narrow paths are in the system code page; the ...W operations take wide paths for
// names that do not fit it.
class CUnzipper {
public:
    explicit CUnzipper(const char* path = nullptr);
    virtual ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    // Closes any open archive first. True when an archive is open afterwards. An archive
    // whose directory could not hold the entries it counts does not open.
    bool Open(const char* path);
    bool OpenW(const wchar_t* path);
    // True when an open archive was closed cleanly.
    bool Close();
    bool IsOpen() const { return m_zip != nullptr; }

    int GetFileCount() const;
    // The current entry. Fails for a name the record cannot hold whole.
    bool GetFileInfo(UnzipFileInfo* info);
    // The current entry's full name as wide text, '\' separated (UTF-8 names decoded).
    bool GetFileNameW(std::wstring* name);
    // The same for a name of any length, for saying which entry was too long to extract.
    bool GetLongFileNameW(std::wstring* name);

    // Walking; an absent or empty extension (without the dot, case ignored) means every entry.
    bool GotoFirstFile(const char* extension = nullptr);
    bool GotoNextFile(const char* extension = nullptr);
    // Index 0 to count - 1; an index out of range fails and does not move.
    bool GotoFile(int index);
    bool GetFileInfoAt(int index, UnzipFileInfo* info);

    // Extracts the current entry below the folder (null: the default folder), with its
    // path or, with ignorePath, only its last name. A folder entry writes nothing and
    // succeeds. Fails, writing nothing, for a name that is not made of plain names or a
    // target past the path limit; fails and removes what it wrote on a read, write or
    // checksum error, leaving a file it would have replaced as it was. An entry is never
    // inflated past the size it declares, so that size is checked against the bounds before
    // anything is written (TooLarge); an entry whose data holds more than it declares yields
    // those bytes only, and fails unless its checksum is of them. Once the total is spent
    // every later entry is TooLarge.
    bool UnzipCurrentFile(const char* folder = nullptr, bool ignorePath = false);
    bool UnzipCurrentFileW(const wchar_t* folder, bool ignorePath = false);
    bool UnzipFile(int index, const char* folder = nullptr, bool ignorePath = false);
    bool UnzipFileW(int index, const wchar_t* folder, bool ignorePath = false);

    void SetLimits(const UnzipLimits& limits) { m_limits = limits; }
    const UnzipLimits& Limits() const { return m_limits; }
    // Whether every entry fits the bounds by the size the directory gives it, one by one and
    // together, so a caller that unpacks the whole archive can refuse it before writing any
    // of it (an entry never inflates past the size it gives). Sets LastError: TooLarge when
    // one does not fit, Failed when the directory cannot be read.
    bool CheckLimits();
    // Whether every entry could be extracted with its path below the folder (null: the
    // default folder) by its name: made of plain names, within the path limit. Writes
    // nothing; LastError is Failed for the first that could not.
    bool CheckNames(const wchar_t* folder);
    // Polled while an entry is copied; a non-zero value stops the copy (UnzipError::Cancelled).
    void SetCancelFlag(const volatile LONG* cancel) { m_cancel = cancel; }
    // Why the last UnzipCurrentFile or UnzipFile failed; None after a success.
    UnzipError LastError() const { return m_error; }

    // The archive path cut at the last '.' of its file name; empty before an open.
    const std::wstring& DefaultFolder() const { return m_defaultFolder; }

    // True when the folder exists afterwards (made with its parents); false over a file.
    static bool CreateFolder(const char* path);
    static bool CreateFolderW(const wchar_t* path);
    // Makes the folder that holds the file; false for a path without '\'.
    static bool CreateFilePath(const char* path);
    static bool CreateFilePathW(const wchar_t* path);
    // Gives an existing file the DOS date and time (local) as creation and last-write time.
    static bool SetFileModTime(const char* path, DWORD dosDateTime);
    static bool SetFileModTimeW(const wchar_t* path, DWORD dosDateTime);

private:
    struct Entry;
    bool ReadCurrent(Entry* entry);
    bool Step();
    bool MatchesExtension(const char* extension);
    bool JumpTo(size_t index);
    bool ExtractTo(const std::wstring& target, const Entry& entry);
    bool Extract(const wchar_t* folder, bool ignorePath);
    // Whether an entry of that many bytes, after `before` bytes of others, is within the bounds.
    bool Fits(unsigned long long entryBytes, unsigned long long before) const;

    void* m_zip = nullptr;
    UnzipLimits m_limits;
    unsigned long long m_unpacked = 0;  // bytes inflated since the open
    const volatile LONG* m_cancel = nullptr;
    UnzipError m_error = UnzipError::None;
    std::wstring m_defaultFolder;
    // The current entry's index (-1: unknown) and where each entry seen so far starts,
    // so walking to an index never starts over from the first entry.
    int m_index = -1;
    struct Position {
        unsigned long directoryOffset;
        unsigned long number;
    };
    std::vector<Position> m_positions;
};
