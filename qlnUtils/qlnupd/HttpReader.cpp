#include "HttpReader.h"

#include "SystemProxy.h"

#include <process.h>
#include <wincrypt.h>

#include <vector>

// The progress function is the interface this reader is built on; libcurl marks it
// deprecated but keeps it working.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace {

const char kDefaultUserAgent[] =
    "Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) AppleWebKit/534.13 (KHTML, like Gecko) "
    "Chrome/9.0.597.47 Safari/534.13";

// libcurl reads the socket in pieces of this size. Its default of 16 KiB costs a system
// call per piece, which under Wine is a round trip to the wine server: large downloads ran
// at half the speed the connection gives.
const long kReceiveBufferBytes = 512 * 1024;

INIT_ONCE g_curlInitOnce = INIT_ONCE_STATIC_INIT;
bool g_curlReady = false;

BOOL CALLBACK InitCurlOnce(PINIT_ONCE, void*, void**) {
    g_curlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
    return TRUE;
}

// curl_global_init is not thread-safe: it runs once, on a thread that starts a transfer,
// never on the transfer threads themselves.
void EnsureCurlInitialised() {
    InitOnceExecuteOnce(&g_curlInitOnce, InitCurlOnce, nullptr, nullptr);
}

// A root of the Windows store that vouches for servers: valid now, allowed to sign
// certificates and, when it names uses, named for server authentication.
bool VouchesForServers(PCCERT_CONTEXT root) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    if (CompareFileTime(&root->pCertInfo->NotBefore, &now) > 0 || CompareFileTime(&now, &root->pCertInfo->NotAfter) > 0)
        return false;
    BYTE keyUsage[2] = {};
    if (CertGetIntendedKeyUsage(root->dwCertEncodingType, root->pCertInfo, keyUsage, sizeof keyUsage)) {
        if (!(keyUsage[0] & CERT_KEY_CERT_SIGN_KEY_USAGE)) return false;
    } else if (GetLastError()) {
        return false;
    }
    DWORD size = 0;
    if (!CertGetEnhancedKeyUsage(root, 0, nullptr, &size)) return false;
    std::vector<BYTE> buffer(size ? size : sizeof(CERT_ENHKEY_USAGE));
    auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
    if (!CertGetEnhancedKeyUsage(root, 0, usage, &size)) return false;
    // No uses named: good for every use, unless Windows says it is good for none.
    if (!usage->cUsageIdentifier) return static_cast<HRESULT>(GetLastError()) == CRYPT_E_NOT_FOUND;
    for (DWORD index = 0; index < usage->cUsageIdentifier; ++index) {
        if (strcmp(usage->rgpszUsageIdentifier[index], szOID_PKIX_KP_SERVER_AUTH) == 0) return true;
    }
    return false;
}

// The roots that Windows trusts, read once per process and shared by every transfer:
// opening the system store takes a third of a second under Wine, which libcurl's own
// import paid again on each transfer.
INIT_ONCE g_rootsOnce = INIT_ONCE_STATIC_INIT;
X509_STORE* g_roots = nullptr;

BOOL CALLBACK LoadRootsOnce(PINIT_ONCE, void*, void**) {
    HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT");
    if (!system) return TRUE;
    X509_STORE* roots = X509_STORE_new();
    int added = 0;
    for (PCCERT_CONTEXT root = nullptr; roots && (root = CertEnumCertificatesInStore(system, root)) != nullptr;) {
        if (!VouchesForServers(root)) continue;
        const unsigned char* der = root->pbCertEncoded;
        X509* certificate = d2i_X509(nullptr, &der, static_cast<long>(root->cbCertEncoded));
        if (!certificate) continue;
        // Windows may hold a root twice; OpenSSL refuses the second copy.
        if (X509_STORE_add_cert(roots, certificate) == 1) ++added;
        X509_free(certificate);
    }
    CertCloseStore(system, 0);
    if (added) {
        // As libcurl sets up its own stores.
        X509_STORE_set_flags(roots, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        g_roots = roots;
    } else {
        X509_STORE_free(roots);
    }
    return TRUE;
}

// Hands each TLS connection the shared roots in place of the store libcurl made.
CURLcode UseWindowsRoots(CURL*, void* tls, void*) {
    InitOnceExecuteOnce(&g_rootsOnce, LoadRootsOnce, nullptr, nullptr);
    if (!g_roots || X509_STORE_up_ref(g_roots) != 1) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(tls), g_roots);
    return CURLE_OK;
}

// The transfer whose callbacks run on this thread, if any.
thread_local const void* t_transferOfThisThread = nullptr;

std::string ToSystemCodePage(const wchar_t* text) {
    if (!text || !*text) return std::string();
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::vector<char> buffer(length);
    if (!WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), length, nullptr, nullptr)) return std::string();
    return std::string(buffer.data());
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& left, const char* right) {
    size_t index = 0;
    for (; index < left.size() && right[index]; ++index) {
        if (LowerAscii(left[index]) != LowerAscii(right[index])) return false;
    }
    return index == left.size() && !right[index];
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The scheme a URL or a redirection target names ("https"), lower case; empty when it
// names none (a relative target).
std::string SchemeOf(const std::string& url) {
    size_t end = 0;
    while (end < url.size() && (isalpha(static_cast<unsigned char>(url[end])) ||
                                (end > 0 && (isdigit(static_cast<unsigned char>(url[end])) || url[end] == '+' ||
                                             url[end] == '-' || url[end] == '.'))))
        ++end;
    if (end == 0 || end >= url.size() || url[end] != ':') return std::string();
    std::string scheme = url.substr(0, end);
    for (char& c : scheme) c = LowerAscii(c);
    return scheme;
}

// A Content-Length value: decimal digits only, within libcurl's signed 64-bit sizes.
bool ParseLength(const std::string& text, uint64_t* length) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > static_cast<uint64_t>(INT64_MAX)) return false;
    *length = value;
    return true;
}

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

// One transfer: what Start fixed for it and what its thread keeps while it runs. The
// reader and the thread share it, so the thread never needs the reader but to call it.
struct CHttpReader::Transfer {
    explicit Transfer(CHttpReader* owner) : reader(owner) {}

    // Fixed by Start.
    std::string url;
    bool secure = false;  // started on HTTPS: every hop stays there
    int proxyMode = kProxyNone;
    std::string proxyHost;
    int proxyPort = 0;
    int proxyType = 0;
    std::string proxyUser;
    std::string proxyPassword;
    std::string userAgent;
    Limits limits;

    // Null once the reader was destroyed from one of its own callbacks.
    std::atomic<CHttpReader*> reader;
    std::atomic<int> cancel{0};
    std::atomic<bool> done{false};  // OnComplete has returned

    // The transfer thread's own.
    CURL* curl = nullptr;
    uint64_t received = 0;
    bool bodyStarted = false;
    // The response being read; redirections and a proxy's answer come before the last one.
    long status = 0;
    bool hasLength = false;
    uint64_t length = 0;
    bool chunked = false;
    // A failure found here rather than by libcurl.
    CURLcode failure = CURLE_OK;
    std::string failureText;

    bool Fail(CURLcode code, const std::string& text) {
        if (failure == CURLE_OK) {
            failure = code;
            failureText = text;
        }
        return false;
    }
    // The length the response announced, for a response that has a body.
    bool Announced(uint64_t* bytes) const {
        const bool bodyless = status < 200 || status == 204 || status == 304;
        if (!hasLength || chunked || bodyless) return false;
        *bytes = length;
        return true;
    }
    // The most bytes the body may have; 0 when unbounded.
    uint64_t SizeBound() const {
        const uint64_t max = limits.maxBytes, expected = limits.expectedBytes;
        if (!max || !expected) return max | expected;
        return max < expected ? max : expected;
    }
    bool TooLarge() {
        return Fail(CURLE_FILESIZE_EXCEEDED, "The download is larger than " + std::to_string(SizeBound()) + " bytes.");
    }
    bool EndedShort(uint64_t of) {
        return Fail(CURLE_PARTIAL_FILE,
                    "The download ended after " + std::to_string(received) + " of " + std::to_string(of) + " bytes.");
    }
};

CHttpReader::CHttpReader() = default;

CHttpReader::~CHttpReader() = default;

void CHttpReader::EndTransfer() {
    std::shared_ptr<Transfer> transfer;
    HANDLE thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        transfer = m_transfer;
        thread = m_thread;
        m_thread = nullptr;
    }
    if (transfer) transfer->cancel = 1;
    if (transfer && t_transferOfThisThread == transfer.get()) {
        // Destroyed from its own callback: the thread cannot be waited for here, but it
        // calls nothing more and ends by itself.
        transfer->reader = nullptr;
    } else if (thread) {
        WaitForSingleObject(thread, INFINITE);
    }
    if (thread) CloseHandle(thread);
}

bool CHttpReader::OnOwnTransferThread() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_transfer && t_transferOfThisThread == m_transfer.get();
}

bool CHttpReader::Join() {
    if (OnOwnTransferThread()) return false;
    HANDLE thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        thread = m_thread;
    }
    if (!thread) return true;
    WaitForSingleObject(thread, INFINITE);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_thread == thread) {
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    return true;
}

void CHttpReader::Cancel() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_transfer) m_transfer->cancel = 1;
}

bool CHttpReader::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_transfer && !m_transfer->done;
}

HANDLE CHttpReader::ThreadHandle() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_thread;
}

int CHttpReader::ProxyMode() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_proxyMode;
}

std::string CHttpReader::ProxyHost() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_proxyHost;
}

int CHttpReader::ProxyPort() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_proxyPort;
}

void CHttpReader::SetProxy(int mode, const wchar_t* host, int port, const wchar_t* user, const wchar_t* password) {
    std::string systemServer;
    const bool systemProxy = mode == kProxySystem && ReadSystemProxyServer(&systemServer);
    std::lock_guard<std::mutex> lock(m_lock);
    m_proxyHost.clear();
    m_systemProxyServer.clear();
    m_proxyPort = port;
    m_proxyMode = mode;
    m_proxyType = 0;
    if (mode == kProxyExplicit) {
        m_proxyHost = ToSystemCodePage(host);
    } else if (mode == kProxySystem) {
        m_systemProxyServer = systemServer;
        m_proxyMode = systemProxy ? kProxyExplicit : kProxyNone;
    }
    m_proxyUser = ToSystemCodePage(user);
    m_proxyPassword = ToSystemCodePage(password);
}

void CHttpReader::SetUserAgent(const wchar_t* userAgent) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_userAgent = ToSystemCodePage(userAgent);
}

bool CHttpReader::Start(const wchar_t* url, const Limits& limits) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Also refuses every call from a callback, since OnComplete has not returned then.
    if (!m_owned || (m_transfer && !m_transfer->done)) return false;
    // The previous thread is past its last callback and touches only its own transfer.
    if (m_thread) {
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    auto transfer = std::make_shared<Transfer>(this);
    transfer->url = ToSystemCodePage(url);
    const std::string scheme = SchemeOf(transfer->url);
    transfer->secure = scheme == "https";
    if (!m_systemProxyServer.empty()) {
        if (!ProxyForScheme(m_systemProxyServer, scheme.empty() ? "http" : scheme, &m_proxyHost, &m_proxyPort))
            m_proxyHost.clear();
    }
    transfer->proxyMode = m_proxyMode;
    transfer->proxyHost = m_proxyHost;
    transfer->proxyPort = m_proxyPort;
    transfer->proxyType = m_proxyType;
    transfer->proxyUser = m_proxyUser;
    transfer->proxyPassword = m_proxyPassword;
    transfer->userAgent = m_userAgent;
    transfer->limits = limits;
    EnsureCurlInitialised();

    auto* handOver = new std::shared_ptr<Transfer>(transfer);
    const uintptr_t thread = _beginthreadex(nullptr, 0, ThreadMain, handOver, 0, nullptr);
    if (!thread) {
        delete handOver;
        m_transfer.reset();
        return false;
    }
    // The thread's first callback cannot call in before this is set: it needs the lock.
    m_transfer = transfer;
    m_thread = reinterpret_cast<HANDLE>(thread);
    return true;
}

unsigned __stdcall CHttpReader::ThreadMain(void* handOver) {
    std::shared_ptr<Transfer> transfer = std::move(*static_cast<std::shared_ptr<Transfer>*>(handOver));
    delete static_cast<std::shared_ptr<Transfer>*>(handOver);
    t_transferOfThisThread = transfer.get();
    Run(*transfer);
    t_transferOfThisThread = nullptr;
    return 0;
}

void CHttpReader::Run(Transfer& transfer) {
    std::unique_ptr<CURL, CurlCleanup> curl(g_curlReady ? curl_easy_init() : nullptr);
    CURLcode result = CURLE_BAD_FUNCTION_ARGUMENT;
    char errorText[CURL_ERROR_SIZE] = "";
    if (curl) {
        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, transfer.url.c_str());
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
        // Setups run as administrator: what began on HTTPS stays there, and nothing but
        // HTTP and HTTPS is ever spoken. The header callback checks every hop once more.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, transfer.secure ? "https" : "http,https");
        if (transfer.proxyMode == kProxyExplicit && !transfer.proxyHost.empty()) {
            curl_easy_setopt(handle, CURLOPT_PROXY, transfer.proxyHost.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(transfer.proxyPort));
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(transfer.proxyType));
            if (!transfer.proxyUser.empty()) curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, transfer.proxyUser.c_str());
            if (!transfer.proxyPassword.empty())
                curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, transfer.proxyPassword.c_str());
        } else {
            // Direct means direct: an empty proxy keeps libcurl from taking one from the environment.
            curl_easy_setopt(handle, CURLOPT_PROXY, "");
        }
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteCallback);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, HeaderCallback);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 512L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 30L);
        if (transfer.limits.maxMilliseconds) {
            // libcurl takes a signed long: a bound past it (24 days) is as good as none.
            const DWORD bound = transfer.limits.maxMilliseconds;
            curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, bound > LONG_MAX ? LONG_MAX : static_cast<long>(bound));
        }
        curl_easy_setopt(handle, CURLOPT_PROGRESSFUNCTION, ProgressCallback);
        curl_easy_setopt(handle, CURLOPT_PROGRESSDATA, &transfer);
        // Downloaded setups run with administrator rights: the server must prove who it is,
        // against the roots that Windows trusts.
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, UseWindowsRoots);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(handle, CURLOPT_USERAGENT,
                         transfer.userAgent.empty() ? kDefaultUserAgent : transfer.userAgent.c_str());

        transfer.curl = handle;
        result = curl_easy_perform(handle);
        transfer.curl = nullptr;
        curl.reset();
    }
    // libcurl reads a header line into a buffer of CURL_MAX_HTTP_HEADER bytes and calls a
    // longer one running out of memory: the server's answer was too large.
    if (transfer.failure == CURLE_OK && result == CURLE_OUT_OF_MEMORY && !transfer.bodyStarted)
        transfer.Fail(CURLE_FILESIZE_EXCEEDED, "The server's answer was too large: a line of its header is longer than " +
                                                   std::to_string(CURL_MAX_HTTP_HEADER) + " bytes.");
    uint64_t announced = 0;
    if (transfer.failure == CURLE_OK && result == CURLE_OK) {
        // libcurl takes a body cut short for whole when the connection closes, and a
        // length it cannot read for none at all.
        if (transfer.Announced(&announced) && transfer.received != announced)
            transfer.EndedShort(announced);
        else if (transfer.limits.expectedBytes && transfer.received != transfer.limits.expectedBytes)
            transfer.EndedShort(transfer.limits.expectedBytes);
    }
    // Our own reason replaces the "write error" that stopping libcurl leaves.
    if (transfer.failure != CURLE_OK) {
        result = transfer.failure;
        lstrcpynA(errorText, transfer.failureText.c_str(), CURL_ERROR_SIZE);
    }
    if (result != CURLE_OK) {
        errorText[CURL_ERROR_SIZE - 1] = 0;
        // libcurl leaves the buffer empty for failures found before the transfer starts
        // (a malformed URL, a handle that could not be made); the owner still gets a text.
        if (!errorText[0]) lstrcpynA(errorText, curl_easy_strerror(result), CURL_ERROR_SIZE);
        wchar_t wideText[CURL_ERROR_SIZE] = L"";
        if (!MultiByteToWideChar(CP_ACP, 0, errorText, -1, wideText, CURL_ERROR_SIZE)) wideText[0] = 0;
        if (CHttpReader* reader = transfer.reader.load()) reader->OnError(result, wideText);
    }
    if (CHttpReader* reader = transfer.reader.load()) reader->OnComplete();
    transfer.done = true;
}

size_t CHttpReader::HeaderCallback(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    const std::string line(data, bytes);
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response: a redirection's, a proxy's or the last one.
        const size_t space = line.find(' ');
        transfer.status = space == std::string::npos ? 0 : atol(line.c_str() + space + 1);
        transfer.hasLength = false;
        transfer.chunked = false;
        char* url = nullptr;
        if (transfer.secure && curl_easy_getinfo(transfer.curl, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url &&
            SchemeOf(url) != "https")
            return transfer.Fail(CURLE_UNSUPPORTED_PROTOCOL, "A secure download reached an address that is not secure.");
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return bytes;
    const std::string name = Trimmed(line.substr(0, colon));
    const std::string value = Trimmed(line.substr(colon + 1));
    if (EqualsIgnoringCase(name, "Content-Length")) {
        uint64_t length = 0;
        if (!ParseLength(value, &length) || (transfer.hasLength && length != transfer.length))
            return transfer.Fail(CURLE_WEIRD_SERVER_REPLY, "The server sent an invalid length.");
        transfer.hasLength = true;
        transfer.length = length;
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
        std::string lower = value;
        for (char& c : lower) c = LowerAscii(c);
        if (lower.find("chunked") != std::string::npos) transfer.chunked = true;
    } else if (EqualsIgnoringCase(name, "Location") && transfer.status >= 300 && transfer.status < 400) {
        const std::string scheme = SchemeOf(value);
        if (transfer.secure && !scheme.empty() && scheme != "https")
            return transfer.Fail(CURLE_UNSUPPORTED_PROTOCOL,
                                 "A secure download was redirected to an address that is not secure.");
        if (!scheme.empty() && scheme != "https" && scheme != "http")
            return transfer.Fail(CURLE_UNSUPPORTED_PROTOCOL, "The download was redirected to another protocol.");
    }
    return bytes;
}

size_t CHttpReader::WriteCallback(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    uint64_t announced = 0;
    const bool known = transfer.Announced(&announced);
    const uint64_t bound = transfer.SizeBound();
    // An announced length past the bound fails before any of it arrives.
    if (bound && ((!transfer.bodyStarted && known && announced > bound) || bytes > bound - transfer.received))
        return transfer.TooLarge();
    transfer.bodyStarted = true;
    transfer.received += bytes;
    CHttpReader* reader = transfer.reader.load();
    if (!reader) return 0;
    reader->OnData(data, bytes, transfer.received, known ? announced : 0);
    return transfer.reader.load() ? bytes : 0;
}

int CHttpReader::ProgressCallback(void* context, double, double, double, double) {
    const auto& transfer = *static_cast<const Transfer*>(context);
    return transfer.cancel.load() || !transfer.reader.load();
}
