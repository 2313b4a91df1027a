#include "FileDownload.h"

namespace {

constexpr int kCurlWriteError = 23;
constexpr int kCurlFailedInit = 2;

}  // namespace

int CFileDownload::Fetch(const std::wstring& url, const std::wstring& path, const Limits& limits,
                         std::wstring* errorText) {
    m_path = path;
    m_writeFailed = false;
    m_error = 0;
    m_errorText.clear();
    m_written = 0;
    if (!Start(url.c_str(), limits)) {
        if (errorText) *errorText = L"The download could not be started.";
        return kCurlFailedInit;
    }
    Join();
    if (m_writeFailed) {
        m_error = kCurlWriteError;
        m_errorText = L"The downloaded file could not be written.";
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
    if (opened) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    if (opened && (m_error || m_writeFailed)) DeleteFileW(m_path.c_str());
}

long long FileSizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}
