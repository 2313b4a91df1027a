/*
 * Reads zip archives through minizip, using file callbacks that open wide paths and serve
 * minizip's many small reads from a 64 KiB buffer, and extracts entries below a folder. CUnzipper
 * holds the open handle, the current entry's index and the directory positions of every entry
 * reached so far, so GotoFile can jump back or walk on without starting over. An extraction reads
 * the entry's record and resolves its name to a target that must stay under the base folder. It
 * then checks the declared size against the limits and the bytes already unpacked since the open,
 * and inflates into a new file, or into a temporary beside an existing file that is moved over it
 * only when complete. CheckLimits and CheckNames run the same checks over every entry without
 * writing anything.
 */
#include "Unzipper.h"

#include "FileNames.h"
#include "Handles.h"

#include <minizip/unzip.h>

#include <climits>
#include <cstring>
#include <new>

namespace {

// What the record's name field holds; a longer name is refused rather than cut.
const size_t kMaxName = 260;
// Bit 11 of the zip general-purpose flag: the entry's name is UTF-8 rather than the system code
// page.
const unsigned long kUtf8NameFlag = 0x800;
// Size of the stack buffer each entry is copied through: 0x5000 = 20480 bytes.
const DWORD kCopyBuffer = 0x5000;
// The least a central directory header takes, so a directory of n entries takes 46n bytes.
const unsigned long long kMinDirectoryHeader = 46;
// The smallest end-of-central-directory record; it follows the directory, so it is taken off the
// room the entry headers can use.
const unsigned long long kEndRecord = 22;

// m_zip keeps minizip's handle as a void pointer; this turns it back.
unzFile Zip(void* zip) { return static_cast<unzFile>(zip); }

// The archive read through a wide path with a read-ahead buffer: minizip reads each
// header field on its own, a few bytes at a time, and each read would be a system call.
struct ArchiveFile {
    HANDLE file;
    ZPOS64_T position;  // where the next read starts
    // File offset of buffer[0]; the bytes from bufferStart up to bufferStart + bufferLength are
    // cached.
    ZPOS64_T bufferStart;
    DWORD bufferLength;
    // Set by ReadAt on any seek or read failure and reported to minizip through ArchiveError.
    bool failed;
    char buffer[0x10000];
};

// Only plain reading is accepted; any write or create mode yields null, so minizip's open fails.
// The path is the wide string OpenW passes to unzOpen2_64.
voidpf ZCALLBACK OpenArchive(voidpf, const void* path, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    HANDLE file = CreateFileW(static_cast<const wchar_t*>(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // nothrow, so a failed allocation returns null to minizip instead of throwing through its C
    // code; the handle is closed first.
    auto* archive = new (std::nothrow) ArchiveFile;
    if (!archive) {
        CloseHandle(file);
        return nullptr;
    }
    archive->file = file;
    archive->position = archive->bufferStart = 0;
    archive->bufferLength = 0;
    archive->failed = false;
    return archive;
}

// An absolute seek before every read, because the file pointer is not tracked between calls. got
// may be less than size at end of file.
bool ReadAt(ArchiveFile* archive, ZPOS64_T position, void* into, DWORD size, DWORD* got) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(position);
    if (!SetFilePointerEx(archive->file, at, nullptr, FILE_BEGIN) || !ReadFile(archive->file, into, size, got, nullptr)) {
        archive->failed = true;
        return false;
    }
    return true;
}

// Copies from the buffer while position lies inside it, and otherwise refills the buffer at
// position. Example: the buffer holds 0..65535, position is 65530 and size is 10, so 6 bytes are
// copied and a refill at 65536 gives the other 4. The result is the number of bytes copied, which
// is short at end of file or on an error.
uLong ZCALLBACK ReadArchive(voidpf, voidpf stream, void* into, uLong size) {
    auto* archive = static_cast<ArchiveFile*>(stream);
    char* out = static_cast<char*>(into);
    uLong done = 0;
    while (done < size) {
        const ZPOS64_T end = archive->bufferStart + archive->bufferLength;
        if (archive->position >= archive->bufferStart && archive->position < end) {
            const ZPOS64_T available = end - archive->position;
            const uLong take = available < size - done ? static_cast<uLong>(available) : size - done;
            memcpy(out + done, archive->buffer + (archive->position - archive->bufferStart), take);
            archive->position += take;
            done += take;
            continue;
        }
        DWORD got = 0;
        if (size - done >= sizeof archive->buffer) {  // large reads bypass the buffer
            if (!ReadAt(archive, archive->position, out + done, size - done, &got) || got == 0) break;
            archive->position += got;
            done += got;
            continue;
        }
        // A refill leaves position unchanged, and the next pass copies from the new buffer. Zero
        // bytes read means end of file and ends the loop with a short count.
        if (!ReadAt(archive, archive->position, archive->buffer, sizeof archive->buffer, &got) || got == 0) break;
        archive->bufferStart = archive->position;
        archive->bufferLength = got;
    }
    return done;
}

// The archive is only read; every write reports zero bytes.
uLong ZCALLBACK WriteArchive(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf stream) { return static_cast<ArchiveFile*>(stream)->position; }

// A seek only moves position; the buffer stays and is used again if the new position falls inside
// it. SEEK_END asks for the file size each time and returns -1 if that fails.
long ZCALLBACK SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* archive = static_cast<ArchiveFile*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: archive->position = offset; return 0;
    case ZLIB_FILEFUNC_SEEK_CUR: archive->position += offset; return 0;
    case ZLIB_FILEFUNC_SEEK_END: {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(archive->file, &size)) return -1;
        archive->position = static_cast<ZPOS64_T>(size.QuadPart) + offset;
        return 0;
    }
    }
    return -1;
}

// Frees the ArchiveFile made by OpenArchive whether or not the handle closed; -1 reports a failed
// close.
int ZCALLBACK CloseArchive(voidpf, voidpf stream) {
    auto* archive = static_cast<ArchiveFile*>(stream);
    const int result = CloseHandle(archive->file) ? 0 : -1;
    delete archive;
    return result;
}

// Non-zero once any read failed, so minizip sees the stream as in error.
int ZCALLBACK ArchiveError(voidpf, voidpf stream) { return static_cast<ArchiveFile*>(stream)->failed ? 1 : 0; }

// Converts exactly length bytes in the code page; a failed conversion gives an empty string. The
// first call only asks for the count.
std::wstring Widen(const char* text, int length, UINT codePage) {
    if (length == 0) return std::wstring();
    const int count = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    std::wstring wide(count > 0 ? count : 0, L'\0');
    if (count > 0) MultiByteToWideChar(codePage, 0, text, length, &wide[0], count);
    return wide;
}

// A zero-terminated narrow path in the system code page, as the narrow API takes it.
std::wstring Widen(const char* text) { return text ? Widen(text, lstrlenA(text), CP_ACP) : std::wstring(); }

// Zip names use '/', so each one becomes '\' before the checks and before any path is built.
void Backslashes(std::wstring* path) {
    for (wchar_t& c : *path)
        if (c == L'/') c = L'\\';
}

// The DOS value holds the date in the high word and the time in the low word, both in local time,
// so they are converted to UTC before being set as creation and last-write time. A null lastAccess
// leaves the access time unchanged.
bool SetTimes(HANDLE file, DWORD dosDateTime, const FILETIME* lastAccess) {
    FILETIME local, utc;
    return DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local) &&
           LocalFileTimeToFileTime(&local, &utc) && SetFileTime(file, &utc, lastAccess, &utc);
}

// GetFullPathName of both sides: the target must lie below the folder however the
// folder itself was written.
bool IsBelow(const std::wstring& folder, const std::wstring& target) {
    // Both sides are made absolute, which folds '.' and '..', so a relative or dotted folder
    // compares the same. A path that does not fit MAX_PATH counts as not below.
    wchar_t fullFolder[MAX_PATH], fullTarget[MAX_PATH];
    DWORD folderLength = GetFullPathNameW(folder.c_str(), MAX_PATH, fullFolder, nullptr);
    DWORD targetLength = GetFullPathNameW(target.c_str(), MAX_PATH, fullTarget, nullptr);
    if (folderLength == 0 || folderLength >= MAX_PATH || targetLength == 0 || targetLength >= MAX_PATH)
        return false;
    return qln::IsBelowFolder(std::wstring(fullFolder, folderLength), std::wstring(fullTarget, targetLength));
}

// Where an entry of that name is extracted below base; empty for a folder entry, which
// writes nothing. False for a name that is not made of plain names (no "..", root, drive,
// share or stream) or a target past the path limit.
bool TargetOf(const std::wstring& base, std::wstring name, bool ignorePath, std::wstring* target) {
    target->clear();
    // A name ending in a separator is a folder entry: it succeeds with the target left empty.
    if (!name.empty() && name.back() == L'\\') return true;
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
    // Example: "a\b\c.txt" becomes "c.txt".
    if (ignorePath) name.erase(0, name.find_last_of(L'\\') + 1);
    if (!qln::IsPlainRelativePath(name)) return false;
    std::wstring path = base;
    // back() needs a non-empty base; CheckNames refuses an empty one, and Extract fails earlier in
    // CreateFolderW.
    if (path.back() != L'\\') path += L'\\';
    path += name;
    // The lexical check above and this resolved check must both pass; a joined path of MAX_PATH or
    // more is refused outright.
    if (path.size() >= MAX_PATH || !IsBelow(base, path)) return false;
    *target = std::move(path);
    return true;
}

}  // namespace

// One entry's directory record as ReadCurrent reads it. The name buffer is one byte longer than
// kMaxName so that an overlong name can be recognised.
struct CUnzipper::Entry {
    unz_file_info64 info;
    char name[kMaxName + 1];  // raw bytes as stored, valid only when nameFits
    // False when the stored name is longer than kMaxName or holds a zero byte; every caller then
    // refuses the entry.
    bool nameFits;
    char comment[256];

    bool Utf8() const { return (info.flag & kUtf8NameFlag) != 0; }
    // Decodes exactly size_filename bytes as UTF-8 or the system code page, by the flag;
    // meaningful only when nameFits.
    std::wstring WideName() const {
        std::wstring wide = Widen(name, static_cast<int>(info.size_filename), Utf8() ? CP_UTF8 : CP_ACP);
        Backslashes(&wide);
        return wide;
    }
};

// A null path leaves the object closed. A failed open is not reported here; IsOpen tells.
CUnzipper::CUnzipper(const char* path) {
    if (path) Open(path);
}

CUnzipper::~CUnzipper() { Close(); }

bool CUnzipper::Open(const char* path) {
    if (!path) {
        Close();
        return false;
    }
    return OpenW(Widen(path).c_str());
}

// The callback table makes minizip read through ArchiveFile; the trailing null is the opaque
// pointer passed back to each callback.
bool CUnzipper::OpenW(const wchar_t* path) {
    Close();
    if (!path || !*path) return false;
    zlib_filefunc64_def files = {OpenArchive, ReadArchive, WriteArchive, TellArchive,
                                 SeekArchive, CloseArchive, ArchiveError, nullptr};
    m_zip = unzOpen2_64(path, &files);
    if (!m_zip) return false;
    // The count comes from the end record alone; walking to a count the directory cannot
    // hold would take as long as the count says. Refused here rather than found out there.
    WIN32_FILE_ATTRIBUTE_DATA file;
    // Stays zero when there are no entries, so the room is then counted from the file's start.
    unz64_file_pos first = {};
    unz_global_info64 global;
    const bool counted = GetFileAttributesExW(path, GetFileExInfoStandard, &file) &&
                         unzGetGlobalInfo64(Zip(m_zip), &global) == UNZ_OK;
    const unsigned long long size =
        counted ? (static_cast<unsigned long long>(file.nFileSizeHigh) << 32) | file.nFileSizeLow : 0;
    if (counted && global.number_entry > 0 && unzGoToFirstFile(Zip(m_zip)) == UNZ_OK)
        unzGetFilePos64(Zip(m_zip), &first);
    // The room is the bytes between the first directory header and the end record. Example: a
    // 1000-byte file whose directory starts at 800 leaves 178 bytes, room for at most 3 headers of
    // 46 bytes, so a count of 4 or more is refused.
    const unsigned long long room = size > first.pos_in_zip_directory + kEndRecord
                                        ? size - first.pos_in_zip_directory - kEndRecord
                                        : 0;
    // INT_MAX as well, because every index in this class is an int.
    if (!counted || global.number_entry > room / kMinDirectoryHeader || global.number_entry > INT_MAX) {
        unzClose(Zip(m_zip));
        m_zip = nullptr;
        return false;
    }
    // The total bound counts from each open.
    m_unpacked = 0;
    m_defaultFolder = path;
    // A dot cuts the path only when it comes after the last separator: "C:\skins\blue.zip" gives
    // "C:\skins\blue", and "C:\skins.v2\blue" stays whole.
    const size_t dot = m_defaultFolder.find_last_of(L'.');
    const size_t separator = m_defaultFolder.find_last_of(L"\\/");
    if (dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator))
        m_defaultFolder.resize(dot);
    return true;
}

// The index and the cached positions belong to the archive, so they are dropped even when nothing
// was open. An entry left open by a failed extraction is closed before the archive.
bool CUnzipper::Close() {
    m_index = -1;
    m_positions.clear();
    if (!m_zip) return false;
    unzCloseCurrentFile(Zip(m_zip));
    const bool closed = unzClose(Zip(m_zip)) == UNZ_OK;
    m_zip = nullptr;
    return closed;
}

// The 32-bit count; OpenW refused archives of more than INT_MAX entries, so the cast holds. Zero
// when nothing is open.
int CUnzipper::GetFileCount() const {
    unz_global_info global;
    if (!m_zip || unzGetGlobalInfo(Zip(m_zip), &global) != UNZ_OK) return 0;
    return static_cast<int>(global.number_entry);
}

// Zeroes the whole Entry first, so the buffers stay terminated when minizip writes fewer bytes.
// The comment buffer is passed one byte short so its last byte stays zero.
bool CUnzipper::ReadCurrent(Entry* entry) {
    if (!m_zip) return false;
    memset(entry, 0, sizeof *entry);
    // One byte more than the record holds, so a longer name shows as one.
    if (unzGetCurrentFileInfo64(Zip(m_zip), &entry->info, entry->name, kMaxName + 1, nullptr, 0,
                                entry->comment, sizeof entry->comment - 1) != UNZ_OK)
        return false;
    // size_filename is the stored length, not what was copied: a 300-byte name fills 261 bytes and
    // fails here. A zero byte inside the stored length would cut the name short wherever it is
    // used as a C string, so that fails too.
    entry->nameFits = entry->info.size_filename <= kMaxName &&
                      memchr(entry->name, 0, entry->info.size_filename) == nullptr;
    // Terminates the name even when all kMaxName + 1 bytes were filled.
    entry->name[kMaxName] = 0;
    entry->comment[sizeof entry->comment - 1] = 0;
    return true;
}

bool CUnzipper::GetFileInfo(UnzipFileInfo* info) {
    if (!info) return false;
    memset(info, 0, sizeof *info);
    Entry entry;
    if (!ReadCurrent(&entry) || !entry.nameFits) return false;
    // UTF-8 names are converted to the system code page so that the narrow field is always in it.
    // The output is capped at kMaxName bytes, leaving the zeroed last byte as terminator, and a
    // conversion that does not fit fails.
    if (entry.Utf8()) {
        const std::wstring wide = entry.WideName();
        const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                               info->name, static_cast<int>(kMaxName), nullptr, nullptr);
        if (length <= 0 && !wide.empty()) return false;
    } else {
        // nameFits guarantees at most kMaxName bytes with no zero among them, so the zeroed tail
        // of info->name ends the copy.
        memcpy(info->name, entry.name, entry.info.size_filename);
        for (char* c = info->name; *c; ++c)
            if (*c == '/') *c = '\\';
    }
    memcpy(info->comment, entry.comment, sizeof info->comment);
    const unz_file_info64& i = entry.info;
    info->versionMadeBy = i.version;
    info->versionNeeded = i.version_needed;
    info->flags = i.flag;
    info->compressionMethod = i.compression_method;
    info->dosDateTime = i.dosDate;
    info->crc32 = i.crc;
    // Sizes of large entries saturate rather than wrap to a small number.
    info->compressedSize = static_cast<DWORD>(i.compressed_size < MAXDWORD ? i.compressed_size : MAXDWORD);
    info->uncompressedSize = static_cast<DWORD>(i.uncompressed_size < MAXDWORD ? i.uncompressed_size : MAXDWORD);
    info->internalAttributes = i.internal_fa;
    info->externalAttributes = i.external_fa;
    const size_t length = strlen(info->name);
    // Judged on the converted name, the same rule TargetOf applies to folder entries.
    info->isFolder = length > 0 && info->name[length - 1] == '\\';
    return true;
}

bool CUnzipper::GetFileNameW(std::wstring* name) {
    Entry entry;
    if (!name || !ReadCurrent(&entry) || !entry.nameFits) return false;
    *name = entry.WideName();
    return true;
}

// Asks for the record once without buffers to learn size_filename, then again into a buffer of
// exactly that size, so no length limit applies; an embedded zero byte still fails.
bool CUnzipper::GetLongFileNameW(std::wstring* name) {
    unz_file_info64 info;
    if (!name || !m_zip || unzGetCurrentFileInfo64(Zip(m_zip), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::string bytes(info.size_filename, '\0');
    if (!bytes.empty() && unzGetCurrentFileInfo64(Zip(m_zip), &info, &bytes[0], static_cast<uLong>(bytes.size()),
                                                  nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (bytes.find('\0') != std::string::npos) return false;
    *name = Widen(bytes.data(), static_cast<int>(bytes.size()), (info.flag & kUtf8NameFlag) ? CP_UTF8 : CP_ACP);
    Backslashes(name);
    return true;
}

bool CUnzipper::MatchesExtension(const char* extension) {
    UnzipFileInfo info;
    if (!GetFileInfo(&info)) return false;
    // The text after the last dot anywhere in the name. An entry whose GetFileInfo fails, such as
    // one with an overlong name, never matches a filter.
    const char* dot = strrchr(info.name, '.');
    return dot && lstrcmpiA(dot + 1, extension) == 0;
}

// Advances one entry and keeps m_index in step; reaching the end sets it to -1. An index equal to
// the number of cached positions is an entry seen for the first time, so its position is appended,
// and the cache stays a prefix of the directory in order.
bool CUnzipper::Step() {
    if (unzGoToNextFile(Zip(m_zip)) != UNZ_OK) {
        m_index = -1;
        return false;
    }
    if (m_index >= 0) ++m_index;
    if (m_index >= 0 && static_cast<size_t>(m_index) == m_positions.size()) {
        unz_file_pos position;
        if (unzGetFilePos(Zip(m_zip), &position) == UNZ_OK)
            m_positions.push_back({position.pos_in_zip_directory, position.num_of_file});
    }
    return true;
}

// Sets m_index to 0 and, the first time, seeds the cache with entry 0's position. When entry 0
// does not match the filter it walks on.
bool CUnzipper::GotoFirstFile(const char* extension) {
    if (!m_zip) return false;
    if (unzGoToFirstFile(Zip(m_zip)) != UNZ_OK) {
        m_index = -1;
        return false;
    }
    m_index = 0;
    if (m_positions.empty()) {
        unz_file_pos position;
        if (unzGetFilePos(Zip(m_zip), &position) == UNZ_OK)
            m_positions.push_back({position.pos_in_zip_directory, position.num_of_file});
    }
    if (!extension || !*extension || MatchesExtension(extension)) return true;
    return GotoNextFile(extension);
}

bool CUnzipper::GotoNextFile(const char* extension) {
    if (!m_zip) return false;
    for (;;) {
        // Stepping past the last entry leaves m_index at -1 and returns false.
        if (!Step()) return false;
        if (!extension || !*extension || MatchesExtension(extension)) return true;
    }
}

// index must be below m_positions.size(); GotoFile checks this before calling.
bool CUnzipper::JumpTo(size_t index) {
    unz_file_pos position = {m_positions[index].directoryOffset, m_positions[index].number};
    if (unzGoToFilePos(Zip(m_zip), &position) != UNZ_OK) {
        m_index = -1;
        return false;
    }
    m_index = static_cast<int>(index);
    return true;
}

// A cached index is a direct jump. Beyond the cache, the walk goes on from the current entry if it
// is the last one cached, else from the last cached entry, or from the first when nothing is
// cached. Example: 0-4 cached, current 2, index 7: jump to 4, then step three times.
bool CUnzipper::GotoFile(int index) {
    if (!m_zip || index < 0 || index >= GetFileCount()) return false;
    if (index == m_index) return true;
    const size_t known = m_positions.size();
    if (static_cast<size_t>(index) < known) return JumpTo(static_cast<size_t>(index));
    // Past what was seen: step on from the current entry, or from the last one seen.
    if (m_index < 0 || static_cast<size_t>(m_index) + 1 < known) {
        if (known == 0 ? !GotoFirstFile(nullptr) : !JumpTo(known - 1)) return false;
    }
    while (m_index < index)
        if (!Step()) return false;
    return true;
}

// before is checked against the total before the subtraction, so entryBytes + before is never
// computed and cannot overflow. Example: total 1 GiB, before 1 GiB - 10, an entry of 11 bytes: 11
// > 10, refused.
bool CUnzipper::Fits(unsigned long long entryBytes, unsigned long long before) const {
    return entryBytes <= m_limits.maxEntryBytes && before <= m_limits.maxTotalBytes &&
           entryBytes <= m_limits.maxTotalBytes - before;
}

// Starts from m_unpacked, so bytes already extracted since the open count too. Sizes come from the
// directory. The error stays Failed when an entry cannot be reached or read. The current entry is
// moved.
bool CUnzipper::CheckLimits() {
    m_error = UnzipError::Failed;
    const int count = GetFileCount();
    unsigned long long total = m_unpacked;
    for (int i = 0; i < count; ++i) {
        Entry entry;
        if (!GotoFile(i) || !ReadCurrent(&entry)) return false;
        if (!Fits(entry.info.uncompressed_size, total)) {
            m_error = UnzipError::TooLarge;
            return false;
        }
        total += entry.info.uncompressed_size;
    }
    m_error = UnzipError::None;
    return true;
}

// The same path checks as extracting with ignorePath false, but nothing is created. An entry whose
// name is too long for the record fails here too. The current entry is moved.
bool CUnzipper::CheckNames(const wchar_t* folder) {
    m_error = UnzipError::Failed;
    const std::wstring base = folder ? folder : m_defaultFolder;
    if (base.empty()) return false;
    const int count = GetFileCount();
    for (int i = 0; i < count; ++i) {
        Entry entry;
        std::wstring target;
        if (!GotoFile(i) || !ReadCurrent(&entry) || !entry.nameFits ||
            !TargetOf(base, entry.WideName(), false, &target))
            return false;
    }
    m_error = UnzipError::None;
    return true;
}

bool CUnzipper::GetFileInfoAt(int index, UnzipFileInfo* info) { return GotoFile(index) && GetFileInfo(info); }

bool CUnzipper::UnzipFile(int index, const char* folder, bool ignorePath) {
    return GotoFile(index) && UnzipCurrentFile(folder, ignorePath);
}

bool CUnzipper::UnzipFileW(int index, const wchar_t* folder, bool ignorePath) {
    return GotoFile(index) && UnzipCurrentFileW(folder, ignorePath);
}

bool CUnzipper::UnzipCurrentFile(const char* folder, bool ignorePath) {
    if (!folder) return UnzipCurrentFileW(nullptr, ignorePath);
    return UnzipCurrentFileW(Widen(folder).c_str(), ignorePath);
}

// Clears the error so that Extract sets only the specific reasons; any other failure becomes
// Failed.
bool CUnzipper::UnzipCurrentFileW(const wchar_t* folder, bool ignorePath) {
    m_error = UnzipError::None;
    const bool done = Extract(folder, ignorePath);
    if (!done && m_error == UnzipError::None) m_error = UnzipError::Failed;
    return done;
}

// The order is: make the base folder, read and check the name, check the bounds, make the parent
// folders, then write. The base is therefore made even for an entry that then fails.
bool CUnzipper::Extract(const wchar_t* folder, bool ignorePath) {
    if (!m_zip) return false;
    const std::wstring base = folder ? folder : m_defaultFolder;
    if (!CreateFolderW(base.c_str())) return false;
    Entry entry;
    if (!ReadCurrent(&entry) || !entry.nameFits) return false;
    std::wstring target;
    if (!TargetOf(base, entry.WideName(), ignorePath, &target)) return false;
    if (target.empty()) return true;  // a folder entry
    // What bounds an entry: minizip inflates no byte past the size the entry declares, and
    // that size is checked here, before anything is written.
    if (!Fits(entry.info.uncompressed_size, m_unpacked)) {
        m_error = UnzipError::TooLarge;
        return false;
    }
    if (!CreateFilePathW(target.c_str())) return false;
    return ExtractTo(target, entry);
}

bool CUnzipper::ExtractTo(const std::wstring& target, const Entry& entry) {
    const unz_file_info64& info = entry.info;
    // The entry is opened before any file is made, so a failed open creates nothing.
    if (unzOpenCurrentFile(Zip(m_zip)) != UNZ_OK) return false;
    // A file that is there already is replaced only by a complete one: the entry is
    // written beside it first.
    std::wstring written = target;
    qln::UniqueFile out(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // CREATE_NEW fails with ERROR_FILE_EXISTS when the target exists; only that case switches to a
    // temporary file, and any other failure ends the extraction.
    const bool replace = !out && GetLastError() == ERROR_FILE_EXISTS;
    if (replace) {
        // The temporary is made in the target's own folder so the final move stays on one volume.
        // GetTempFileNameW with 0 creates an empty file, which is why it is opened with
        // TRUNCATE_EXISTING.
        const std::wstring folder = target.substr(0, target.find_last_of(L'\\'));
        wchar_t temporary[MAX_PATH];
        if (GetTempFileNameW(folder.c_str(), L"unz", 0, temporary)) {
            written = temporary;
            out.reset(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
            if (!out) DeleteFileW(temporary);
        }
    }
    if (!out) {
        unzCloseCurrentFile(Zip(m_zip));
        return false;
    }
    char buffer[kCopyBuffer];
    ZPOS64_T total = 0;
    bool failed = false;
    for (;;) {
        // Checked before each read, so a set flag stops the copy within one buffer.
        if (m_cancel && *m_cancel) {
            m_error = UnzipError::Cancelled;
            failed = true;
            break;
        }
        const int got = unzReadCurrentFile(Zip(m_zip), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            failed = true;
            break;
        }
        total += static_cast<ZPOS64_T>(got);
        // Counted as soon as it is read, even if the write then fails, so a partial entry still
        // uses up the total.
        m_unpacked += static_cast<unsigned long long>(got);
        DWORD put = 0;
        if (!WriteFile(out.get(), buffer, static_cast<DWORD>(got), &put, nullptr) || put != static_cast<DWORD>(got)) {
            failed = true;
            break;
        }
    }
    // The checksum is only compared when every byte was read; a stream that ends
    // early shows in the size.
    if (unzCloseCurrentFile(Zip(m_zip)) != UNZ_OK || total != info.uncompressed_size) failed = true;
    // The time is set before the handle closes; a failure to set it does not fail the entry.
    if (!failed) SetTimes(out.get(), info.dosDate, nullptr);
    // The handle must be closed before the move or the delete.
    out.reset();
    // Over an existing file, the complete temporary replaces it; if the move fails, the temporary
    // is deleted below and the old file stays.
    if (!failed && replace && !MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        failed = true;
    // written is the target itself when the file was new, and the temporary in the replace case,
    // so a failure never removes a file that was there before.
    if (failed) DeleteFileW(written.c_str());
    return !failed;
}

bool CUnzipper::CreateFolder(const char* path) { return path && CreateFolderW(Widen(path).c_str()); }

// Recurses on the part before the last separator, so parents are made first. A path that already
// exists ends the climb: true only when it is a folder.
bool CUnzipper::CreateFolderW(const wchar_t* path) {
    if (!path || !*path || wcslen(path) >= MAX_PATH) return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring folder = path;
    const size_t separator = folder.find_last_of(L'\\');
    if (separator != std::wstring::npos && separator > 0 && !CreateFolderW(folder.substr(0, separator).c_str()))
        return false;
    if (CreateDirectoryW(path, nullptr)) return true;
    // The directory may have appeared meanwhile; the existing folder counts as success.
    attributes = GetFileAttributesW(path);  // made meanwhile by someone else
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CUnzipper::CreateFilePath(const char* path) { return path && CreateFilePathW(Widen(path).c_str()); }

// Only the folder part is made; the file itself is not created.
bool CUnzipper::CreateFilePathW(const wchar_t* path) {
    if (!path) return false;
    const std::wstring file = path;
    const size_t separator = file.find_last_of(L'\\');
    return separator != std::wstring::npos && CreateFolderW(file.substr(0, separator).c_str());
}

bool CUnzipper::SetFileModTime(const char* path, DWORD dosDateTime) {
    return path && SetFileModTimeW(Widen(path).c_str(), dosDateTime);
}

bool CUnzipper::SetFileModTimeW(const wchar_t* path, DWORD dosDateTime) {
    if (!path) return false;
    // The open needs exclusive access, so a file open elsewhere fails. The access time read here
    // is written back unchanged by SetTimes.
    qln::UniqueFile file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME created, accessed, modified;
    return file && GetFileTime(file.get(), &created, &accessed, &modified) &&
           SetTimes(file.get(), dosDateTime, &accessed);
}
