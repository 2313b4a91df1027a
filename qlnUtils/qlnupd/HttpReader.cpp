#include "HttpReader.h"

#include "SystemProxy.h"

#include <process.h>

#include <memory>
#include <vector>

// The progress function and the floating-point content length are the interfaces this
// reader is built on; libcurl marks them deprecated but keeps them working.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

namespace {

const char kDefaultUserAgent[] =
    "Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) AppleWebKit/534.13 (KHTML, like Gecko) "
    "Chrome/9.0.597.47 Safari/534.13";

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

std::string ToSystemCodePage(const wchar_t* text) {
    if (!text || !*text) return std::string();
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::vector<char> buffer(length);
    if (!WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), length, nullptr, nullptr)) return std::string();
    return std::string(buffer.data());
}

std::string SchemeOf(const std::string& url) {
    const size_t end = url.find("://");
    if (end == std::string::npos) return "http";
    std::string scheme = url.substr(0, end);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

CHttpReader::CHttpReader() = default;

CHttpReader::~CHttpReader() {
    Join();
}

void CHttpReader::Join() {
    if (!m_thread) return;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

void CHttpReader::SetProxy(int mode, const wchar_t* host, int port, const wchar_t* user, const wchar_t* password) {
    Join();
    m_proxyHost.clear();
    m_proxyUser.clear();
    m_proxyPassword.clear();
    m_systemProxyServer.clear();
    m_proxyPort = port;
    m_proxyMode = mode;
    m_proxyType = 0;
    if (mode == kProxyExplicit) {
        m_proxyHost = ToSystemCodePage(host);
    } else if (mode == kProxySystem) {
        std::string server;
        if (ReadSystemProxyServer(&server)) {
            m_systemProxyServer = server;
            m_proxyMode = kProxyExplicit;
        } else {
            m_proxyMode = kProxyNone;
        }
    }
    m_proxyUser = ToSystemCodePage(user);
    m_proxyPassword = ToSystemCodePage(password);
}

void CHttpReader::SetUserAgent(const wchar_t* userAgent) {
    Join();
    m_userAgent = ToSystemCodePage(userAgent);
}

bool CHttpReader::Start(const wchar_t* url) {
    // The previous transfer reads these fields until it ends.
    Join();
    m_url = ToSystemCodePage(url);
    if (!m_systemProxyServer.empty()) {
        if (!ProxyForScheme(m_systemProxyServer, SchemeOf(m_url), &m_proxyHost, &m_proxyPort)) m_proxyHost.clear();
    }
    m_total = 0;
    m_received = 0;
    m_cancel = 0;
    EnsureCurlInitialised();
    const uintptr_t thread = _beginthreadex(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (!thread) return false;
    m_thread = reinterpret_cast<HANDLE>(thread);
    return true;
}

unsigned __stdcall CHttpReader::ThreadMain(void* reader) {
    static_cast<CHttpReader*>(reader)->Run();
    return 0;
}

void CHttpReader::Run() {
    std::unique_ptr<CURL, CurlCleanup> curl(g_curlReady ? curl_easy_init() : nullptr);
    CURLcode result = CURLE_BAD_FUNCTION_ARGUMENT;
    char errorText[CURL_ERROR_SIZE] = "";
    if (curl) {
        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
        if (m_proxyMode == kProxyExplicit && !m_proxyHost.empty()) {
            curl_easy_setopt(handle, CURLOPT_PROXY, m_proxyHost.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(m_proxyPort));
            curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(m_proxyType));
            if (!m_proxyUser.empty()) curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, m_proxyUser.c_str());
            if (!m_proxyPassword.empty()) curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, m_proxyPassword.c_str());
        } else {
            // Direct means direct: an empty proxy keeps libcurl from taking one from the environment.
            curl_easy_setopt(handle, CURLOPT_PROXY, "");
        }
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteCallback);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 512L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(handle, CURLOPT_PROGRESSFUNCTION, ProgressCallback);
        curl_easy_setopt(handle, CURLOPT_PROGRESSDATA, this);
        // Downloaded setups run with administrator rights: the server must prove who it is,
        // against the roots that Windows trusts.
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(handle, CURLOPT_USERAGENT, m_userAgent.empty() ? kDefaultUserAgent : m_userAgent.c_str());

        m_curl = handle;
        result = curl_easy_perform(handle);
        m_curl = nullptr;
        curl.reset();
    }
    if (result != CURLE_OK) {
        errorText[CURL_ERROR_SIZE - 1] = 0;
        // libcurl leaves the buffer empty for failures found before the transfer starts
        // (a malformed URL, a handle that could not be made); the owner still gets a text.
        if (!errorText[0]) lstrcpynA(errorText, curl_easy_strerror(result), CURL_ERROR_SIZE);
        wchar_t wideText[CURL_ERROR_SIZE] = L"";
        if (!MultiByteToWideChar(CP_ACP, 0, errorText, -1, wideText, CURL_ERROR_SIZE)) wideText[0] = 0;
        OnError(result, wideText);
    }
    OnComplete();
}

size_t CHttpReader::WriteCallback(char* data, size_t size, size_t count, void* context) {
    auto* reader = static_cast<CHttpReader*>(context);
    const size_t bytes = size * count;
    reader->m_received += bytes;
    if (reader->m_total == 0 && reader->m_curl) {
        double length = -1;
        // -1 means unknown: the total stays 0 rather than wrapping to a huge number.
        if (curl_easy_getinfo(static_cast<CURL*>(reader->m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD, &length) ==
                CURLE_OK &&
            length > 0 && length < 9.0e18)
            reader->m_total = static_cast<uint64_t>(length);
    }
    reader->OnData(data, bytes, reader->m_received, reader->m_total);
    return bytes;
}

int CHttpReader::ProgressCallback(void* context, double, double, double, double) {
    return static_cast<CHttpReader*>(context)->m_cancel.load();
}
