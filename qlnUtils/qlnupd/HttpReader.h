// Downloads one URL at a time over HTTP or HTTPS on a worker thread of its own (libcurl)
// and hands data, failure and the end of the transfer to a subclass.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

class CHttpReader {
public:
    enum ProxyMode { kProxyNone = 0, kProxyExplicit = 1, kProxySystem = 2 };

    CHttpReader();
    // Waits for a running transfer. A subclass must call Join() in its own destructor:
    // by the time this one runs, the subclass's callbacks are gone.
    virtual ~CHttpReader();
    CHttpReader(const CHttpReader&) = delete;
    CHttpReader& operator=(const CHttpReader&) = delete;

    // Mode 0 goes direct, 1 uses host:port, 2 looks up the system proxy now and becomes
    // 1 or 0; a system list with one proxy per scheme is narrowed down by each Start to
    // the URL's scheme. User name and password are used with a proxy only. Waits for a
    // running transfer first, since that one reads these settings.
    void SetProxy(int mode, const wchar_t* host, int port, const wchar_t* user, const wchar_t* password);
    // Replaces the built-in user agent; null or empty restores it.
    void SetUserAgent(const wchar_t* userAgent);

    // Waits for the previous transfer, then starts fetching the URL on a new thread.
    // False only when the thread cannot start; no callback follows then.
    bool Start(const wchar_t* url);
    // Asks the running transfer to stop; it ends with error 42 at its next progress report.
    void Cancel() { m_cancel = 1; }
    // The running or last transfer's thread (null when none); owners may wait on it.
    HANDLE ThreadHandle() const { return m_thread; }
    // Waits for the transfer thread to end and closes its handle. Like Start and SetProxy,
    // never from a callback: the thread would wait for itself.
    void Join();

    int ProxyMode() const { return m_proxyMode; }
    const std::string& ProxyHost() const { return m_proxyHost; }
    int ProxyPort() const { return m_proxyPort; }

protected:
    // All callbacks run on the transfer thread.
    // Every chunk of the body; total is 0 while the length is unknown.
    virtual void OnData(const char* data, size_t bytes, uint64_t received, uint64_t total) {}
    // Kept in its place among the operations; the transfer never calls it.
    virtual void OnReserved(int value) {}
    // Once, when the transfer failed: libcurl's result code and error text.
    virtual void OnError(int code, const wchar_t* text) {}
    // Once at the end of every transfer, after OnError when there was one.
    virtual void OnComplete() {}

private:
    static unsigned __stdcall ThreadMain(void* reader);
    void Run();
    static size_t WriteCallback(char* data, size_t size, size_t count, void* reader);
    static int ProgressCallback(void* reader, double, double, double, double);

    std::string m_url;  // system code page
    int m_proxyMode = kProxyNone;
    std::string m_proxyHost;
    int m_proxyPort = 0;
    int m_proxyType = 0;  // HTTP proxy
    std::string m_proxyUser;
    std::string m_proxyPassword;
    HANDLE m_thread = nullptr;
    std::atomic<int> m_cancel{0};
    void* m_curl = nullptr;  // the running transfer's easy handle
    std::string m_userAgent;
    uint64_t m_total = 0;
    uint64_t m_received = 0;
    // The system's proxy text when it names a proxy; Start picks the entry for the URL's scheme.
    std::string m_systemProxyServer;
};
