// CHttpReader against the stand-in download server (started by the CTest fixture).
#include "HttpReader.h"

#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qlntest.h"

namespace {

const int kCurlUrlMalformat = 3;
const int kCurlCouldNotConnect = 7;
const int kCurlHttpReturnedError = 22;
const int kCurlOperationTimedOut = 28;
const int kCurlAbortedByCallback = 42;
const int kCurlTooManyRedirects = 47;
const int kCurlPeerFailedVerification = 60;

// The stand-in's state folder (ports.ini, ca.der, root\, proxy.log), reached through Z:.
std::wstring StandinDir() {
    wchar_t unixPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"QLN_STANDIN_DIR", unixPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring path = L"Z:";
    for (const wchar_t* at = unixPath; *at; ++at) path += *at == L'/' ? L'\\' : *at;
    return path;
}

int StandinPort(const wchar_t* server) {
    return GetPrivateProfileIntW(L"ports", server, 0, (StandinDir() + L"\\ports.ini").c_str());
}

// server is a key of ports.ini; the ones starting "https" speak TLS.
std::wstring StandinUrl(const wchar_t* server, const std::wstring& path, const wchar_t* host = L"127.0.0.1") {
    const wchar_t* scheme = wcsncmp(server, L"https", 5) == 0 ? L"https" : L"http";
    return std::wstring(scheme) + L"://" + host + L":" + std::to_wstring(StandinPort(server)) + path;
}

std::string StandinPattern(size_t count) {
    std::string bytes(count, '\0');
    for (size_t index = 0; index < count; ++index) bytes[index] = static_cast<char>(index % 251);
    return bytes;
}

bool ProxyLogHas(const std::string& line) {
    std::string log;
    return qlntest::ReadFileBytes(StandinDir() + L"\\proxy.log", &log) && log.find(line + "\n") != std::string::npos;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class RecordingReader : public CHttpReader {
public:
    RecordingReader() : m_dataArrived(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~RecordingReader() override {
        Join();
        CloseHandle(m_dataArrived);
    }

    // Starts and waits for the end; a transfer still running at the time-out is cancelled.
    bool Fetch(const std::wstring& url, DWORD timeoutMs = 30000) {
        if (!Start(url.c_str())) return false;
        const bool ended = WaitForSingleObject(ThreadHandle(), timeoutMs) == WAIT_OBJECT_0;
        if (!ended) Cancel();
        Join();
        return ended;
    }
    bool WaitForData(DWORD timeoutMs) { return WaitForSingleObject(m_dataArrived, timeoutMs) == WAIT_OBJECT_0; }

    // Read only after the transfer thread has been joined.
    std::string body;
    std::vector<uint64_t> totals;
    uint64_t lastReceived = 0;
    int errors = 0;
    int errorCode = 0;
    std::wstring errorText;
    int completions = 0;
    bool errorAfterComplete = false;
    // Set on completion, for a test that outlives the reader.
    volatile LONG* completedFlag = nullptr;

protected:
    void OnData(const char* data, size_t bytes, uint64_t received, uint64_t total) override {
        body.append(data, bytes);
        totals.push_back(total);
        lastReceived = received;
        SetEvent(m_dataArrived);
    }
    void OnError(int code, const wchar_t* text) override {
        ++errors;
        errorCode = code;
        errorText = text;
        if (completions) errorAfterComplete = true;
    }
    void OnComplete() override {
        ++completions;
        if (completedFlag) InterlockedExchange(completedFlag, 1);
    }

private:
    HANDLE m_dataArrived;
};

class HttpReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, StandinPort(L"http")) << "the stand-in server is not running; run this test through ctest";
    }
};

TEST_F(HttpReaderTest, DownloadsFileByteExactWithItsTotal) {
    std::string content(300000, '\0');
    uint32_t seed = 12345;
    for (char& c : content) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    const std::wstring name = L"blob-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    ASSERT_TRUE(qlntest::WriteFileBytes(StandinDir() + L"\\root\\" + name, content));

    RecordingReader reader;
    ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", L"/" + name)));
    DeleteFileW((StandinDir() + L"\\root\\" + name).c_str());
    EXPECT_EQ(0, reader.errors) << reader.errorText;
    EXPECT_EQ(1, reader.completions);
    EXPECT_TRUE(reader.body == content);
    EXPECT_EQ(content.size(), reader.lastReceived);
    ASSERT_FALSE(reader.totals.empty());
    EXPECT_EQ(content.size(), reader.totals.back());
}

TEST_F(HttpReaderTest, FailuresReportCodeThenComplete) {
    struct Case {
        std::wstring url;
        int code;
    } cases[] = {
        {StandinUrl(L"http", L"/_test/status/404"), kCurlHttpReturnedError},
        {StandinUrl(L"http", L"/_test/status/500"), kCurlHttpReturnedError},
        {StandinUrl(L"http", L"/no-such-file.bin"), kCurlHttpReturnedError},
        // The stand-in answers hostile paths and refuses bodies past its limit.
        {StandinUrl(L"http", L"/%00"), kCurlHttpReturnedError},
        {StandinUrl(L"http", L"/_test/pattern/16777217"), kCurlHttpReturnedError},
        {StandinUrl(L"http", L"/_test/redirect/11"), kCurlTooManyRedirects},
        {StandinUrl(L"http", L"/_test/redirect/10"), 0},  // ten redirections are still allowed
        {L"http://127.0.0.1:1/", kCurlCouldNotConnect},   // nothing listens there
        {L"", kCurlUrlMalformat},
    };
    for (const Case& c : cases) {
        RecordingReader reader;
        ASSERT_TRUE(reader.Fetch(c.url)) << c.url;
        EXPECT_EQ(1, reader.completions) << c.url;
        EXPECT_FALSE(reader.errorAfterComplete) << c.url;
        if (c.code == 0) {
            EXPECT_EQ(0, reader.errors) << c.url << L": " << reader.errorText;
            EXPECT_EQ("arrived\n", reader.body) << c.url;
            continue;
        }
        EXPECT_EQ(1, reader.errors) << c.url;
        EXPECT_EQ(c.code, reader.errorCode) << c.url;
        EXPECT_FALSE(reader.errorText.empty()) << c.url;
        // The error page is not data.
        EXPECT_TRUE(reader.body.empty()) << c.url;
    }
}

TEST_F(HttpReaderTest, EmptyAndUnsizedBodiesComplete) {
    RecordingReader empty;
    ASSERT_TRUE(empty.Fetch(StandinUrl(L"http", L"/_test/empty")));
    EXPECT_EQ(0, empty.errors) << empty.errorText;
    EXPECT_EQ(1, empty.completions);
    EXPECT_TRUE(empty.totals.empty());

    RecordingReader chunked;
    ASSERT_TRUE(chunked.Fetch(StandinUrl(L"http", L"/_test/chunked/70000")));
    EXPECT_EQ(0, chunked.errors) << chunked.errorText;
    EXPECT_EQ(1, chunked.completions);
    EXPECT_TRUE(chunked.body == StandinPattern(70000));
    ASSERT_FALSE(chunked.totals.empty());
    // No length announced: the total stays 0 rather than a converted -1.
    for (uint64_t total : chunked.totals) EXPECT_EQ(0u, total);
}

TEST_F(HttpReaderTest, ReaderRunsTransfersOneAfterAnother) {
    RecordingReader reader;
    ASSERT_TRUE(reader.Start(StandinUrl(L"http", L"/_test/slow/2000/4000").c_str()));
    // The second start waits for the first transfer before reusing the reader.
    ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", L"/_test/pattern/5000")));
    EXPECT_EQ(2, reader.completions);
    EXPECT_EQ(0, reader.errors) << reader.errorText;
    EXPECT_TRUE(reader.body == StandinPattern(2000) + StandinPattern(5000));
    EXPECT_EQ(5000u, reader.lastReceived);  // counting starts again
    EXPECT_EQ(5000u, reader.totals.back());
}

TEST_F(HttpReaderTest, CancelStopsSlowTransferPromptly) {
    RecordingReader reader;
    // Would take over an hour.
    ASSERT_TRUE(reader.Start(StandinUrl(L"http", L"/_test/slow/1000000/200").c_str()));
    ASSERT_TRUE(reader.WaitForData(10000));
    const ULONGLONG cancelledAt = GetTickCount64();
    reader.Cancel();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader.ThreadHandle(), 5000));
    EXPECT_LT(GetTickCount64() - cancelledAt, 5000u);
    reader.Join();
    EXPECT_EQ(nullptr, reader.ThreadHandle());
    EXPECT_EQ(1, reader.errors);
    EXPECT_EQ(kCurlAbortedByCallback, reader.errorCode);
    EXPECT_EQ(1, reader.completions);
}

TEST_F(HttpReaderTest, DestroyingReaderWaitsForItsTransfer) {
    volatile LONG completed = 0;
    const ULONGLONG startedAt = GetTickCount64();
    {
        auto reader = std::make_unique<RecordingReader>();
        reader->completedFlag = &completed;
        ASSERT_TRUE(reader->Start(StandinUrl(L"http", L"/_test/slow/3000/2000").c_str()));
    }
    EXPECT_EQ(1, static_cast<LONG>(completed));
    EXPECT_GE(GetTickCount64() - startedAt, 1000u);
}

TEST_F(HttpReaderTest, StalledTransferFailsOnLowSpeed) {
    RecordingReader reader;
    // 100 bytes a second stays under the 512 bytes a second that must be kept up for 30 s.
    const ULONGLONG startedAt = GetTickCount64();
    ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", L"/_test/slow/100000/100"), 90000));
    EXPECT_EQ(kCurlOperationTimedOut, reader.errorCode) << reader.errorText;
    EXPECT_EQ(1, reader.completions);
    EXPECT_GE(GetTickCount64() - startedAt, 29000u);
    EXPECT_FALSE(reader.body.empty());
}

TEST_F(HttpReaderTest, ExplicitProxyCarriesRequestsAndCredentials) {
    const int proxyPort = StandinPort(L"proxy");
    const std::wstring httpPath = L"/_test/pattern/3000?explicit-" + std::to_wstring(GetCurrentProcessId());
    RecordingReader reader;
    reader.SetProxy(CHttpReader::kProxyExplicit, L"127.0.0.1", proxyPort, L"tester", L"secret");
    ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", httpPath)));
    EXPECT_EQ(0, reader.errors) << reader.errorText;
    EXPECT_TRUE(reader.body == StandinPattern(3000));
    EXPECT_TRUE(ProxyLogHas("GET " + Narrow(StandinUrl(L"http", httpPath)) + " user=tester"));

    // Mode 0 leaves the proxy out again.
    const std::wstring directPath = L"/_test/pattern/10?direct-" + std::to_wstring(GetCurrentProcessId());
    reader.SetProxy(CHttpReader::kProxyNone, L"127.0.0.1", proxyPort, nullptr, nullptr);
    ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", directPath)));
    EXPECT_EQ(0, reader.errors) << reader.errorText;
    EXPECT_FALSE(ProxyLogHas("GET " + Narrow(StandinUrl(L"http", directPath)) + " user="));
}

// Sets the current user's Windows Internet proxy, and puts the old values back.
class SystemProxyOverride {
public:
    SystemProxyOverride(DWORD enable, const std::wstring& server) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                            &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        DWORD size = sizeof m_oldEnable;
        m_hadEnable = RegQueryValueExW(m_key, L"ProxyEnable", nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&m_oldEnable), &size) == ERROR_SUCCESS;
        wchar_t old[1024] = {};
        size = sizeof old - sizeof(wchar_t);
        m_hadServer = RegQueryValueExW(m_key, L"ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                       &size) == ERROR_SUCCESS;
        m_oldServer = old;
        SetValues(enable, server);
    }
    ~SystemProxyOverride() {
        if (!m_key) return;
        if (m_hadEnable) RegSetValueExW(m_key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_oldEnable), sizeof m_oldEnable);
        else RegDeleteValueW(m_key, L"ProxyEnable");
        if (m_hadServer) SetString(L"ProxyServer", m_oldServer);
        else RegDeleteValueW(m_key, L"ProxyServer");
        RegCloseKey(m_key);
    }
    SystemProxyOverride(const SystemProxyOverride&) = delete;
    SystemProxyOverride& operator=(const SystemProxyOverride&) = delete;

    bool Applied() const { return m_key != nullptr; }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

    void SetValues(DWORD enable, const std::wstring& server) {
        RegSetValueExW(m_key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
        SetString(L"ProxyServer", server);
    }
    void SetString(const wchar_t* name, const std::wstring& value) {
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    HKEY m_key = nullptr;
    bool m_hadEnable = false;
    DWORD m_oldEnable = 0;
    bool m_hadServer = false;
    std::wstring m_oldServer;
};

TEST_F(HttpReaderTest, SystemProxyPerProtocolIsHonoured) {
    const int proxyPort = StandinPort(L"proxy");
    const std::wstring path = L"/_test/pattern/100?system-" + std::to_wstring(GetCurrentProcessId());
    {
        // Only the http entry leads anywhere: picking another one would fail the transfer.
        SystemProxyOverride proxy(1, L"ftp=127.0.0.1:1;http=127.0.0.1:" + std::to_wstring(proxyPort) +
                                         L";https=127.0.0.1:1");
        ASSERT_TRUE(proxy.Applied());
        RecordingReader reader;
        reader.SetProxy(CHttpReader::kProxySystem, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(CHttpReader::kProxyExplicit, reader.ProxyMode());
        ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", path)));
        EXPECT_EQ(0, reader.errors) << reader.errorText;
        EXPECT_EQ("127.0.0.1", reader.ProxyHost());
        EXPECT_EQ(proxyPort, reader.ProxyPort());
        EXPECT_TRUE(ProxyLogHas("GET " + Narrow(StandinUrl(L"http", path)) + " user="));
    }
    {
        SystemProxyOverride proxy(0, L"127.0.0.1:1");
        ASSERT_TRUE(proxy.Applied());
        RecordingReader reader;
        reader.SetProxy(CHttpReader::kProxySystem, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(CHttpReader::kProxyNone, reader.ProxyMode());
        ASSERT_TRUE(reader.Fetch(StandinUrl(L"http", L"/_test/empty")));
        EXPECT_EQ(0, reader.errors) << reader.errorText;
    }
}

// Puts the stand-in's test authority among the current user's trusted roots, where
// libcurl's native certificate store support looks, and takes it out again. The registry
// store writes its changes when it is closed, so every change closes it at once.
class TrustedTestAuthority {
public:
    TrustedTestAuthority() {
        if (!qlntest::ReadFileBytes(StandinDir() + L"\\ca.der", &m_der) || m_der.empty()) return;
        HCERTSTORE store = OpenRoots();
        if (!store) return;
        m_installed = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, Bytes(), Size(),
                                                       CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
        CertCloseStore(store, 0);
    }
    ~TrustedTestAuthority() {
        if (!m_installed) return;
        HCERTSTORE store = OpenRoots();
        if (!store) return;
        PCCERT_CONTEXT ours = CertCreateCertificateContext(X509_ASN_ENCODING, Bytes(), Size());
        PCCERT_CONTEXT found =
            ours ? CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, ours, nullptr) : nullptr;
        if (found) CertDeleteCertificateFromStore(found);  // frees the found context too
        if (ours) CertFreeCertificateContext(ours);
        CertCloseStore(store, 0);
    }
    TrustedTestAuthority(const TrustedTestAuthority&) = delete;
    TrustedTestAuthority& operator=(const TrustedTestAuthority&) = delete;

    bool Installed() const { return m_installed; }

private:
    static HCERTSTORE OpenRoots() {
        return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    }
    const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(m_der.data()); }
    DWORD Size() const { return static_cast<DWORD>(m_der.size()); }

    std::string m_der;
    bool m_installed = false;
};

class HttpsReaderTest : public HttpReaderTest {
protected:
    static void SetUpTestSuite() { s_authority = new TrustedTestAuthority(); }
    static void TearDownTestSuite() {
        delete s_authority;
        s_authority = nullptr;
    }
    void SetUp() override {
        HttpReaderTest::SetUp();
        ASSERT_TRUE(s_authority && s_authority->Installed());
    }
    static TrustedTestAuthority* s_authority;
};
TrustedTestAuthority* HttpsReaderTest::s_authority = nullptr;

TEST_F(HttpsReaderTest, TrustedServerIsAccepted) {
    for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
        RecordingReader reader;
        ASSERT_TRUE(reader.Fetch(StandinUrl(L"https", L"/_test/pattern/40000", host))) << host;
        EXPECT_EQ(0, reader.errors) << host << L": " << reader.errorText;
        EXPECT_TRUE(reader.body == StandinPattern(40000)) << host;
    }
}

TEST_F(HttpsReaderTest, UntrustedOrMisnamedServerIsRefused) {
    for (const wchar_t* server : {L"https_untrusted", L"https_wrongname"}) {
        RecordingReader reader;
        ASSERT_TRUE(reader.Fetch(StandinUrl(server, L"/_test/pattern/100"))) << server;
        EXPECT_EQ(1, reader.errors) << server;
        EXPECT_EQ(kCurlPeerFailedVerification, reader.errorCode) << server << L": " << reader.errorText;
        EXPECT_TRUE(reader.body.empty()) << server;
        EXPECT_EQ(1, reader.completions) << server;
    }
}

TEST_F(HttpsReaderTest, ProxyTunnelsHttps) {
    const int proxyPort = StandinPort(L"proxy");
    RecordingReader reader;
    reader.SetProxy(CHttpReader::kProxyExplicit, L"127.0.0.1", proxyPort, nullptr, nullptr);
    ASSERT_TRUE(reader.Fetch(StandinUrl(L"https", L"/_test/pattern/1000")));
    EXPECT_EQ(0, reader.errors) << reader.errorText;
    EXPECT_TRUE(reader.body == StandinPattern(1000));
    EXPECT_TRUE(ProxyLogHas("CONNECT 127.0.0.1:" + std::to_string(StandinPort(L"https")) + " user="));
}

}  // namespace
