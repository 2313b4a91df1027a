// One download into a file, for the catalogue, the icons and the setups: a failed or
// cut transfer leaves no file behind.
#pragma once

#include <functional>
#include <string>

#include "HttpReader.h"

class CFileDownload : public CHttpReader {
public:
    // Fetches url into path and waits for the end. 0 on success, else the transfer's error
    // code with its text. An empty body writes no file and succeeds; Written() tells.
    int Fetch(const std::wstring& url, const std::wstring& path, const Limits& limits, std::wstring* errorText);
    // Bytes written by the last Fetch.
    uint64_t Written() const { return m_written; }
    // Called on the transfer thread after each block is written.
    std::function<void(size_t bytes)> onData;

protected:
    CFileDownload() = default;
    void OnData(const char* data, size_t bytes, uint64_t received, uint64_t total) override;
    void OnError(int code, const wchar_t* text) override;
    void OnComplete() override;

private:
    std::wstring m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_writeFailed = false;
    int m_error = 0;
    std::wstring m_errorText;
    uint64_t m_written = 0;
};

// The file's size in bytes, or -1 when it cannot be read.
long long FileSizeOf(const std::wstring& path);
