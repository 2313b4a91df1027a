#include "FileDownload.h"

namespace {

constexpr int kCurlWriteError = 23;
constexpr int kCurlFailedInit = 2;

}  // namespace

int CFileDownload::Fetch(const std::wstring& url, const std::wstring& path, const Limits& limits,
                         std::wstring* errorText) {
    m_path = PartialPath(path);
    m_writeFailed = false;
    m_error = 0;
    m_errorText.clear();
    m_written = 0;
    if (m_path.size() >= MAX_PATH) {
        if (errorText) *errorText = L"The path of the downloaded file is too long.";
        return kCurlWriteError;
    }
    // A part left by a run that ended in the middle is no part of this download.
    DeleteFileW(m_path.c_str());
    if (!Start(url.c_str(), limits)) {
        if (errorText) *errorText = L"The download could not be started.";
        return kCurlFailedInit;
    }
    Join();
    if (m_writeFailed) {
        m_error = kCurlWriteError;
        m_errorText = L"The downloaded file could not be written.";
    }
    // Complete: the reader has held the body to the length announced and to the limits;
    // the file must hold all of it before it takes its name.
    if (!m_error && m_written &&
        (FileSizeOf(m_path) != static_cast<long long>(m_written) ||
         !MoveFileExW(m_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
        DeleteFileW(m_path.c_str());
        m_error = kCurlWriteError;
        m_errorText = L"The downloaded file could not be put in its place.";
    }
    if (errorText) *errorText = m_errorText;
    return m_error;
}

void CFileDownload::OnData(const char* data, size_t bytes, uint64_t, uint64_t) {
    if (m_writeFailed) return;
    if (m_file == INVALID_HANDLE_VALUE) {
        m_file = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    DWORD written = 0;
    if (m_file == INVALID_HANDLE_VALUE || !WriteFile(m_file, data, static_cast<DWORD>(bytes), &written, nullptr) ||
        written != bytes) {
        // The transfer ends with an error and the partial file goes.
        m_writeFailed = true;
        Cancel();
        return;
    }
    m_written += bytes;
    if (onData) onData(bytes);
}

void CFileDownload::OnError(int code, const wchar_t* text) {
    m_error = code;
    m_errorText = text ? text : L"";
}

void CFileDownload::OnComplete() {
    const bool opened = m_file != INVALID_HANDLE_VALUE;
    const bool failed = m_error || m_writeFailed;
    if (opened) {
        // On disk before the file takes its name, so that name never stands for less.
        if (!failed && !FlushFileBuffers(m_file)) m_writeFailed = true;
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    if (opened && (failed || m_writeFailed)) DeleteFileW(m_path.c_str());
}

long long FileSizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
