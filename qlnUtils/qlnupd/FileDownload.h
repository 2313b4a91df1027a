// One download into a file, for the catalogue, the icons and the setups: the body goes
// into a file of the download's own beside the target and takes the target's name only
// when the transfer is complete and of the right length, so a failed, cut or killed
// transfer never leaves a part of a file under the name.
#pragma once

#include <functional>
#include <string>

#include "HttpReader.h"

class CFileDownload : public CHttpReader {
public:
    // Fetches url into path and waits for the end. 0 on success, else the transfer's error
    // code with its text. An empty body writes no file and succeeds; Written() tells.
    // While the transfer runs the body is in PartialPath(path), replaced at each start.
    int Fetch(const std::wstring& url, const std::wstring& path, const Limits& limits, std::wstring* errorText);
    static std::wstring PartialPath(const std::wstring& path) { return path + L".part"; }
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
    std::wstring m_path;  // the part file being written
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_writeFailed = false;
    int m_error = 0;
    std::wstring m_errorText;
    uint64_t m_written = 0;
};

// The file's size in bytes, or -1 when it cannot be read.
long long FileSizeOf(const std::wstring& path);
