// Downloads one URL at a time over HTTP or HTTPS on a worker thread of its own (libcurl)
// and hands data, failure and the end of the transfer to a subclass.
//
//   class CIconDownload : public CHttpReader { ...OnData, OnError, OnComplete... };
//   std::unique_ptr<CIconDownload> icon = CHttpReader::Create<CIconDownload>(arguments);
//   icon->Start(url, {maxBytes, expectedBytes, maxMilliseconds});
//   ...OnData per chunk, OnError when it failed, then OnComplete, on the transfer thread...
//   icon->Join();                       // or wait on ThreadHandle(), or just destroy it
//
// Lifetime rules, kept by the class rather than by its users:
// - Readers come from Create only. The object it makes cancels and joins the transfer
//   before any destructor of the subclass runs, so no callback meets a half-destroyed
//   reader. A reader made any other way never starts a transfer.
// - Destroying a reader cancels its transfer and waits only for that to take effect
//   (about a second at most); destroying it from its own callback ends the transfer with
//   no further callback.
// - Start refuses while a transfer runs and Join refuses on the transfer's own thread, so
//   neither ever waits for itself; SetProxy and SetUserAgent never wait: they apply to the
//   next transfer. Only Join (and waiting on ThreadHandle()) waits for a whole transfer.
// Start, Join and the destructor belong to the owner's thread; Cancel, the setters and the
// queries may be called from any thread, callbacks included.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

class CHttpReader {
public:
    enum ProxyMode { kProxyNone = 0, kProxyExplicit = 1, kProxySystem = 2 };

    // Bounds of one transfer; 0 leaves a bound out. A transfer past one fails, and
    // everything OnData handed over for it is to be thrown away.
    struct Limits {
        uint64_t maxBytes = 0;       // a longer body fails with 63
        uint64_t expectedBytes = 0;  // the body must be exactly this long: shorter fails with 18, longer 63
        DWORD maxMilliseconds = 0;   // the whole transfer, connection included; longer fails with 28
    };

    // Makes a reader of class Reader (derived from CHttpReader, not final) from the
    // arguments of one of its constructors, which may be protected.
    template <class Reader, class... Args>
    static std::unique_ptr<Reader> Create(Args&&... args);

    virtual ~CHttpReader();
    CHttpReader(const CHttpReader&) = delete;
    CHttpReader& operator=(const CHttpReader&) = delete;

    // Mode 0 goes direct, 1 uses host:port, 2 looks up the system proxy now and becomes
    // 1 or 0; a system list with one proxy per scheme is narrowed down by each Start to
    // the URL's scheme. User name and password are used with a proxy only.
    void SetProxy(int mode, const wchar_t* host, int port, const wchar_t* user, const wchar_t* password);
    // Replaces the built-in user agent; null or empty restores it.
    void SetUserAgent(const wchar_t* userAgent);

    // Starts fetching the URL on a new thread. False, with no callback to follow, while
    // the previous transfer has not yet returned from OnComplete (this includes every call
    // from a callback), for a reader not made by Create, and when no thread can start.
    // Every failure of a started transfer arrives as OnError then OnComplete: an HTTP
    // status of 400 or more (22), a bound of the limits, a length the server announced
    // but did not send (18) or could not state (8), a redirection from HTTPS to anything
    // else or to another protocol than HTTP (1), more than 10 redirections (47), a header
    // line longer than libcurl reads (63), less than 512 bytes a second for 30 seconds
    // (28), Cancel (42).
    bool Start(const wchar_t* url, const Limits& limits);
    bool Start(const wchar_t* url) { return Start(url, Limits()); }
    // Asks the running transfer to stop; it ends with error 42 at its next progress report.
    void Cancel();
    // True from Start until OnComplete has returned.
    bool IsRunning() const;
    // The running or last transfer's thread (null when none); owners may wait on it.
    HANDLE ThreadHandle() const;
    // Waits for the transfer thread to end and closes its handle. False, at once, when
    // called from the transfer's own callbacks.
    bool Join();

    int ProxyMode() const;
    std::string ProxyHost() const;
    int ProxyPort() const;

protected:
    CHttpReader();

    // All callbacks run on the transfer thread.
    // Every chunk of the body; total is the announced length, 0 while none is known.
    virtual void OnData(const char* data, size_t bytes, uint64_t received, uint64_t total) {}
    // Kept in its place among the operations; the transfer never calls it.
    virtual void OnReserved(int value) {}
    // Once, when the transfer failed: libcurl's result code and error text.
    virtual void OnError(int code, const wchar_t* text) {}
    // Once at the end of every transfer, after OnError when there was one.
    virtual void OnComplete() {}

private:
    template <class Reader>
    class Owned;
    struct Transfer;

    static unsigned __stdcall ThreadMain(void* transfer);
    static void Run(Transfer& transfer);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* transfer);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* transfer);
    static int ProgressCallback(void* transfer, double, double, double, double);
    // The destructor's first step, run by the object Create made.
    void EndTransfer();
    bool OnOwnTransferThread() const;

    mutable std::mutex m_lock;  // guards every field below
    bool m_owned = false;       // made by Create
    int m_proxyMode = kProxyNone;
    std::string m_proxyHost;
    int m_proxyPort = 0;
    int m_proxyType = 0;  // HTTP proxy
    std::string m_proxyUser;
    std::string m_proxyPassword;
    // The system's proxy text when it names a proxy; Start picks the entry for the URL's scheme.
    std::string m_systemProxyServer;
    std::string m_userAgent;
    HANDLE m_thread = nullptr;
    // The running or last transfer, shared with its thread.
    std::shared_ptr<Transfer> m_transfer;
};

// Joins the transfer before the subclass's destructor runs.
template <class Reader>
class CHttpReader::Owned final : public Reader {
public:
    template <class... Args>
    explicit Owned(Args&&... args) : Reader(std::forward<Args>(args)...) {
        static_cast<CHttpReader*>(this)->m_owned = true;
    }
    ~Owned() override { static_cast<CHttpReader*>(this)->EndTransfer(); }
};

template <class Reader, class... Args>
std::unique_ptr<Reader> CHttpReader::Create(Args&&... args) {
    static_assert(std::is_base_of<CHttpReader, Reader>::value, "Create makes readers only");
    return std::unique_ptr<Reader>(new Owned<Reader>(std::forward<Args>(args)...));
}
