// CHttpReader against the stand-in download server (started by the CTest fixture).
#include "HttpReader.h"

#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qlntest.h"
#include "Standin.h"

namespace {

// The codes OnError is expected to pass for each failure these tests provoke. They are named here
// so each case reads by its cause.
const int kCurlUnsupportedProtocol = 1;
const int kCurlUrlMalformat = 3;
const int kCurlWeirdServerReply = 8;
const int kCurlPartialFile = 18;
const int kCurlCouldNotConnect = 7;
const int kCurlHttpReturnedError = 22;
const int kCurlOperationTimedOut = 28;
const int kCurlAbortedByCallback = 42;
const int kCurlTooManyRedirects = 47;
const int kCurlPeerFailedVerification = 60;
const int kCurlFileSizeExceeded = 63;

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

// Kept outside the reader so the test can read what the callbacks saw after the reader is
// destroyed. It is written with Interlocked calls from the transfer.
struct Outcome {
    volatile LONG errorCode = 0;
    volatile LONG completed = 0;
};

class RecordingReader : public CHttpReader {
public:
    // The event is manual-reset and never reset. Once data has come, every later WaitForData
    // returns at once.
    RecordingReader() : m_dataArrived(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    // No Join here: the object Create makes has joined the transfer before this runs.
    ~RecordingReader() override { CloseHandle(m_dataArrived); }

    // Starts and waits for the end; a transfer still running at the time-out is cancelled.
    bool Fetch(const std::wstring& url, DWORD timeoutMs = 30000, const Limits& limits = {}) {
        // Start fails while another transfer runs or when the reader was not made by Create, as
        // the tests below show.
        if (!Start(url.c_str(), limits)) return false;
        // Waiting on the transfer thread rather than on a callback covers transfers that end in an
        // error as well as ones that complete.
        const bool ended = WaitForSingleObject(ThreadHandle(), timeoutMs) == WAIT_OBJECT_0;
        // A time-out cancels so that Join returns promptly and no transfer outlives the test.
        if (!ended) Cancel();
        Join();
        // False only on the time-out, not on a failed transfer, so callers still check errors and
        // errorCode.
        return ended;
    }
    bool WaitForData(DWORD timeoutMs) { return WaitForSingleObject(m_dataArrived, timeoutMs) == WAIT_OBJECT_0; }

    // Read only after the transfer thread has been joined.
    std::string body;
    // One entry per OnData call, holding the total known at that point. It is 0 when no length was
    // announced.
    std::vector<uint64_t> totals;
    uint64_t lastReceived = 0;
    int errors = 0;
    int errorCode = 0;
    std::wstring errorText;
    int completions = 0;
    // Set when an error comes after OnComplete. The tests expect any error to come first.
    bool errorAfterComplete = false;
    // Filled in too, for a test that outlives the reader.
    Outcome* outcome = nullptr;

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
        // Interlocked because the test reads Outcome from its own thread once the reader has gone.
        if (outcome) InterlockedExchange(&outcome->errorCode, code);
    }
    void OnComplete() override {
        ++completions;
        if (outcome) InterlockedIncrement(&outcome->completed);
    }

private:
    HANDLE m_dataArrived;
};

// Readers are made through Create, since only such a reader can start a transfer (see
// CallsFromCallbacksFailInsteadOfWaiting).
std::unique_ptr<RecordingReader> NewReader() { return CHttpReader::Create<RecordingReader>(); }

class HttpReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, StandinPort(L"http")) << "the stand-in server is not running; run this test through ctest";
    }
};

TEST_F(HttpReaderTest, DownloadsFileByteExactWithItsTotal) {
    // Pseudo-random bytes from a fixed seed: a reordered, repeated or dropped block shows, yet
    // every run sends the same 300000 bytes.
    std::string content(300000, '\0');
    uint32_t seed = 12345;
    for (char& c : content) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    const std::wstring name = L"blob-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    ASSERT_TRUE(qlntest::WriteFileBytes(StandinDir() + L"\\root\\" + name, content));

    auto reader = NewReader();
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", L"/" + name)));
    // Deleted before the checks, so a failing EXPECT below still leaves no file behind.
    DeleteFileW((StandinDir() + L"\\root\\" + name).c_str());
    EXPECT_EQ(0, reader->errors) << reader->errorText;
    EXPECT_EQ(1, reader->completions);
    EXPECT_TRUE(reader->body == content);
    EXPECT_EQ(content.size(), reader->lastReceived);
    ASSERT_FALSE(reader->totals.empty());
    // The last total is the announced size, 300000 here, not a running count.
    EXPECT_EQ(content.size(), reader->totals.back());
}

TEST_F(HttpReaderTest, FailuresReportCodeThenComplete) {
    struct Case {
        std::wstring url;
        int code;
        const wchar_t* says = L"";  // a part of the error text
    } cases[] = {
        {StandinUrl(L"http", L"/_test/status/404"), kCurlHttpReturnedError},
        // A header line past what libcurl reads is a too large answer, not a lack of memory.
        {StandinUrl(L"http", L"/_test/header/1048576"), kCurlFileSizeExceeded, L"too large"},
        {StandinUrl(L"http", L"/_test/header/60000"), 0},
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
        auto reader = NewReader();
        ASSERT_TRUE(reader->Fetch(c.url)) << c.url;
        EXPECT_EQ(1, reader->completions) << c.url;
        EXPECT_FALSE(reader->errorAfterComplete) << c.url;
        if (c.code == 0) {
            EXPECT_EQ(0, reader->errors) << c.url << L": " << reader->errorText;
            EXPECT_EQ("arrived\n", reader->body) << c.url;
            continue;
        }
        EXPECT_EQ(1, reader->errors) << c.url;
        EXPECT_EQ(c.code, reader->errorCode) << c.url;
        EXPECT_FALSE(reader->errorText.empty()) << c.url;
        // Finding an empty says always succeeds, so rows without a text check only the code.
        EXPECT_NE(std::wstring::npos, reader->errorText.find(c.says)) << c.url << L": " << reader->errorText;
        // The error page is not data.
        EXPECT_TRUE(reader->body.empty()) << c.url;
    }
}

TEST_F(HttpReaderTest, EmptyAndUnsizedBodiesComplete) {
    auto empty = NewReader();
    ASSERT_TRUE(empty->Fetch(StandinUrl(L"http", L"/_test/empty")));
    EXPECT_EQ(0, empty->errors) << empty->errorText;
    EXPECT_EQ(1, empty->completions);
    EXPECT_TRUE(empty->totals.empty());

    auto chunked = NewReader();
    ASSERT_TRUE(chunked->Fetch(StandinUrl(L"http", L"/_test/chunked/70000")));
    EXPECT_EQ(0, chunked->errors) << chunked->errorText;
    EXPECT_EQ(1, chunked->completions);
    EXPECT_TRUE(chunked->body == StandinPattern(70000));
    ASSERT_FALSE(chunked->totals.empty());
    // No length announced: the total stays 0 rather than a converted -1.
    for (uint64_t total : chunked->totals) EXPECT_EQ(0u, total);
}

// Start, SetProxy and SetUserAgent return at once while a transfer runs, and the settings apply
// only from the next Start on.
TEST_F(HttpReaderTest, ReaderRunsTransfersOneAfterAnother) {
    auto reader = NewReader();
    // Two seconds long.
    ASSERT_TRUE(reader->Start(StandinUrl(L"http", L"/_test/slow/8000/4000").c_str()));
    // Waiting for the first data makes sure the transfer is under way before the calls below.
    ASSERT_TRUE(reader->WaitForData(10000));
    // Nothing the owner calls meanwhile waits for the running transfer or changes it.
    const ULONGLONG calledAt = GetTickCount64();
    // Refused while the first transfer runs; the second transfer is not queued.
    EXPECT_FALSE(reader->Start(StandinUrl(L"http", L"/_test/pattern/10").c_str()));
    reader->SetProxy(CHttpReader::kProxyExplicit, L"127.0.0.1", 1, nullptr, nullptr);  // nothing listens there
    reader->SetUserAgent(L"qlnupd-test");
    EXPECT_TRUE(reader->IsRunning());
    // Well inside the two-second transfer, so none of the three calls waited for it.
    EXPECT_LT(GetTickCount64() - calledAt, 1000u);
    EXPECT_TRUE(reader->Join());
    EXPECT_FALSE(reader->IsRunning());
    EXPECT_EQ(0, reader->errors) << reader->errorText;
    // All 8000 bytes came directly: the proxy set during the transfer did not touch it.
    EXPECT_TRUE(reader->body == StandinPattern(8000));

    // The new settings apply from the next transfer on.
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", L"/_test/pattern/10")));
    // The proxy set earlier now applies, and nothing listens on its port 1.
    EXPECT_EQ(kCurlCouldNotConnect, reader->errorCode) << reader->errorText;
    reader->SetProxy(CHttpReader::kProxyNone, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", L"/_test/pattern/5000")));
    // Completions and body add up across transfers on one reader. The received count passed to
    // OnData does not.
    EXPECT_EQ(3, reader->completions);
    EXPECT_EQ(5000u, reader->lastReceived);  // counting starts again
    EXPECT_EQ(5000u, reader->totals.back());
}

TEST_F(HttpReaderTest, CancelStopsSlowTransferPromptly) {
    auto reader = NewReader();
    // Would take over an hour.
    ASSERT_TRUE(reader->Start(StandinUrl(L"http", L"/_test/slow/1000000/200").c_str()));
    ASSERT_TRUE(reader->WaitForData(10000));
    const ULONGLONG cancelledAt = GetTickCount64();
    reader->Cancel();
    // The thread is waited on here instead of Join, so the five seconds measure how fast Cancel
    // takes effect.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader->ThreadHandle(), 5000));
    EXPECT_LT(GetTickCount64() - cancelledAt, 5000u);
    reader->Join();
    // Join closes the thread handle and clears it.
    EXPECT_EQ(nullptr, reader->ThreadHandle());
    EXPECT_EQ(1, reader->errors);
    // A cancelled transfer still reports one error and completes once.
    EXPECT_EQ(kCurlAbortedByCallback, reader->errorCode);
    EXPECT_EQ(1, reader->completions);
}

TEST_F(HttpReaderTest, DestroyingReaderCancelsAndWaitsForItsTransfer) {
    Outcome outcome;
    auto reader = NewReader();
    reader->outcome = &outcome;
    // Would take almost a minute.
    ASSERT_TRUE(reader->Start(StandinUrl(L"http", L"/_test/slow/100000/2000").c_str()));
    ASSERT_TRUE(reader->WaitForData(10000));
    const ULONGLONG destroyedAt = GetTickCount64();
    // The reset destroys the object Create returned, which cancels the transfer and joins it
    // before the subclass goes.
    reader.reset();
    EXPECT_LT(GetTickCount64() - destroyedAt, 5000u);
    // Its callbacks had all run by then.
    EXPECT_EQ(kCurlAbortedByCallback, static_cast<LONG>(outcome.errorCode));
    EXPECT_EQ(1, static_cast<LONG>(outcome.completed));
}

TEST_F(HttpReaderTest, StalledTransferFailsOnLowSpeed) {
    auto reader = NewReader();
    // 100 bytes a second stays under the 512 bytes a second that must be kept up for 30 s.
    const ULONGLONG startedAt = GetTickCount64();
    // About 30 seconds of stalling plus start-up. The 90-second wait leaves room, so the reader's
    // own low-speed limit ends the transfer rather than Fetch's cancel.
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", L"/_test/slow/100000/100"), 90000));
    EXPECT_EQ(kCurlOperationTimedOut, reader->errorCode) << reader->errorText;
    EXPECT_EQ(1, reader->completions);
    // Not before the 30-second window, with a second of slack for the timer.
    EXPECT_GE(GetTickCount64() - startedAt, 29000u);
    // Data received before the stall is kept.
    EXPECT_FALSE(reader->body.empty());
}

// Each row gives three limits in order: the largest body, an exact expected length, and a time
// bound. 0 leaves a limit off. The 2000 bound against a 600-bytes-a-second trickle must end the
// transfer within the 15 seconds checked below.
TEST_F(HttpReaderTest, BoundsAndAnnouncedLengthsAreHeld) {
    const uint64_t MiB = 1024 * 1024;
    struct Case {
        const wchar_t* path;
        CHttpReader::Limits limits;
        int code;
        uint64_t mostBytes;  // the most OnData may have handed over
    } cases[] = {
        // A body without end stops at its bound.
        {L"/_test/endless", {MiB, 0, 0}, kCurlFileSizeExceeded, MiB},
        {L"/_test/endless", {0, 300000, 0}, kCurlFileSizeExceeded, 300000},
        // A trickle stays above the low-speed limit, but not within the time bound.
        {L"/_test/slow/1000000/600", {0, 0, 2000}, kCurlOperationTimedOut, 2000},
        // Announced lengths that were not sent, or cannot be true, are not success.
        {L"/_test/length/100000000000000000000000/10", {}, kCurlWeirdServerReply, 0},
        {L"/_test/length/-1/10", {}, kCurlWeirdServerReply, 0},
        {L"/_test/length/1000/10", {}, kCurlPartialFile, 10},
        // An announced length past the bound fails before any data.
        {L"/_test/pattern/5000", {4999, 0, 0}, kCurlFileSizeExceeded, 0},
        {L"/_test/pattern/5000", {5000, 0, 0}, 0, 5000},
        // The expected length must be met exactly, with or without an announced one.
        {L"/_test/pattern/5000", {0, 6000, 0}, kCurlPartialFile, 5000},
        {L"/_test/chunked/5000", {0, 6000, 0}, kCurlPartialFile, 5000},
        {L"/_test/chunked/5000", {0, 4000, 0}, kCurlFileSizeExceeded, 4000},
        {L"/_test/chunked/5000", {0, 5000, 0}, 0, 5000},
    };
    for (const Case& c : cases) {
        auto reader = NewReader();
        const ULONGLONG startedAt = GetTickCount64();
        ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", c.path), 20000, c.limits)) << c.path;
        // Fetch may wait 20 seconds, but each case must end by itself in under 15.
        EXPECT_LT(GetTickCount64() - startedAt, 15000u) << c.path;
        EXPECT_EQ(c.code, reader->errorCode) << c.path << L": " << reader->errorText;
        EXPECT_EQ(c.code ? 1 : 0, reader->errors) << c.path;
        EXPECT_FALSE(reader->errorAfterComplete) << c.path;
        EXPECT_EQ(1, reader->completions) << c.path;
        // OnData never hands over more than the bound. For example, the endless body with an
        // expected length of 300000 yields at most 300000 bytes.
        EXPECT_LE(reader->body.size(), c.mostBytes) << c.path;
        if (c.code == 0) {
            // On success the whole body arrived: exactly 5000 bytes for both the announced and the
            // chunked rows.
            EXPECT_EQ(c.mostBytes, reader->body.size()) << c.path;
        }
    }
}

// Calls back into the reader from its own callbacks, where waiting would mean waiting for itself.
class ReentrantReader : public RecordingReader {
public:
    std::wstring nextUrl;
    bool startRefused = false, joinRefused = false, settersReturned = false, startRefusedAtEnd = false;

protected:
    // Only on the first piece of data, while body is still empty, does it call back into the
    // reader. Later pieces are just recorded.
    void OnData(const char* data, size_t bytes, uint64_t received, uint64_t total) override {
        if (body.empty()) {
            // Start from inside a callback must fail instead of waiting for the transfer it runs
            // on.
            startRefused = !Start(nextUrl.c_str());
            // Join from the transfer's own callback would wait for itself, so it must refuse.
            joinRefused = !Join();
            SetProxy(kProxyNone, nullptr, 0, nullptr, nullptr);
            SetUserAgent(L"qlnupd-test");
            // Reached only if both setters returned instead of blocking.
            settersReturned = true;
        }
        RecordingReader::OnData(data, bytes, received, total);
    }
    void OnComplete() override {
        // In OnComplete the transfer still counts as running, so a new Start is refused there too.
        startRefusedAtEnd = !Start(nextUrl.c_str());
        RecordingReader::OnComplete();
    }
};

TEST_F(HttpReaderTest, CallsFromCallbacksFailInsteadOfWaiting) {
    auto reader = CHttpReader::Create<ReentrantReader>();
    reader->nextUrl = StandinUrl(L"http", L"/_test/pattern/10");
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", L"/_test/pattern/3000")));
    EXPECT_TRUE(reader->startRefused);
    EXPECT_TRUE(reader->joinRefused);
    EXPECT_TRUE(reader->settersReturned);
    EXPECT_TRUE(reader->startRefusedAtEnd);
    EXPECT_EQ(0, reader->errors) << reader->errorText;
    EXPECT_TRUE(reader->body == StandinPattern(3000));
    // Refused starts left no transfer behind.
    EXPECT_FALSE(reader->IsRunning());
    // One completion in all: none of the refused Start calls launched a transfer.
    EXPECT_EQ(1, reader->completions);

    // A reader not made by Create has nothing to join it in time, so it never starts.
    RecordingReader unowned;
    // Refused up front, leaving no thread behind.
    EXPECT_FALSE(unowned.Start(reader->nextUrl.c_str()));
    EXPECT_EQ(nullptr, unowned.ThreadHandle());
}

// Counters shared between the test and a reader's callbacks, read after the reader has gone.
struct LifetimeLog {
    volatile LONG memberGone = 0;
    volatile LONG calls = 0;
    volatile LONG callsAfterMemberGone = 0;
    volatile LONG deleted = 0;
};

// Keeps its state in a member and, like most subclasses, does nothing about the transfer
// in its destructor. The member takes a while to go, as a file being closed would.
class MemberReader : public CHttpReader {
public:
    explicit MemberReader(LifetimeLog* log) : m_member(log) {}

protected:
    void OnData(const char*, size_t, uint64_t, uint64_t) override { m_member.Use(); }
    void OnComplete() override { m_member.Use(); }

private:
    class Member {
    public:
        explicit Member(LifetimeLog* log) : m_log(log) {}
        ~Member() {
            InterlockedExchange(&m_log->memberGone, 1);
            // The sleep widens the time during which a late callback could still arrive while the
            // member is being destroyed.
            Sleep(400);
        }
        void Use() {
            InterlockedIncrement(&m_log->calls);
            // Counts a use that came after the member's destructor began.
            if (m_log->memberGone) InterlockedIncrement(&m_log->callsAfterMemberGone);
        }

    private:
        LifetimeLog* m_log;
    };
    Member m_member;
};

// Destroys itself from its first data callback.
class SelfDeletingReader : public CHttpReader {
public:
    explicit SelfDeletingReader(LifetimeLog* log) : m_log(log) {}

protected:
    void OnData(const char*, size_t, uint64_t, uint64_t) override {
        // Copied first, because m_log is gone once this object is deleted.
        LifetimeLog* log = m_log;
        InterlockedIncrement(&log->calls);
        // A second data call would find deleted set. The test expects none, with calls staying at
        // 1.
        if (log->deleted) return;
        // Deleting the reader from its own callback must neither wait for its own transfer nor let
        // later callbacks reach it.
        delete this;
        // Written through the local copy, since the object no longer exists.
        InterlockedExchange(&log->deleted, 1);
    }
    void OnError(int, const wchar_t*) override { InterlockedIncrement(&m_log->calls); }
    void OnComplete() override { InterlockedIncrement(&m_log->calls); }

private:
    LifetimeLog* m_log;
};

// Covers both ways a reader can end during a transfer: destroyed by its owner, and deleting itself
// from a callback.
TEST_F(HttpReaderTest, NoCallbackReachesADestroyedReader) {
    // Ten pieces of data a second for a minute.
    const std::wstring url = StandinUrl(L"http", L"/_test/slow/120000/2000");
    {
        LifetimeLog log;
        auto reader = CHttpReader::Create<MemberReader>(&log);
        ASSERT_TRUE(reader->Start(url.c_str()));
        // Two callbacks show data is flowing before the reset.
        ASSERT_TRUE(qlntest::PumpUntil([&] { return log.calls >= 2; }, 10000));
        // MemberReader does nothing in its destructor, so the Create wrapper must stop the
        // transfer before Member is destroyed.
        reader.reset();
        EXPECT_EQ(1, static_cast<LONG>(log.memberGone));
        // No OnData or OnComplete ran during Member's 400 ms destruction.
        EXPECT_EQ(0, static_cast<LONG>(log.callsAfterMemberGone));
    }
    {
        LifetimeLog log;
        // Released from the unique_ptr because the reader deletes itself. Keeping ownership as
        // well would delete it twice.
        SelfDeletingReader* reader = CHttpReader::Create<SelfDeletingReader>(&log).release();
        ASSERT_TRUE(reader->Start(url.c_str()));
        ASSERT_TRUE(qlntest::PumpUntil([&] { return log.deleted != 0; }, 10000));
        // The transfer ends without calling the reader again: no OnError, no OnComplete.
        Sleep(1500);
        EXPECT_EQ(1, static_cast<LONG>(log.calls));
    }
}

// Credentials given to SetProxy reach the proxy, which logs the user name. The process id in the
// query keeps these log lines apart from other runs.
TEST_F(HttpReaderTest, ExplicitProxyCarriesRequestsAndCredentials) {
    const int proxyPort = StandinPort(L"proxy");
    const std::wstring httpPath = L"/_test/pattern/3000?explicit-" + std::to_wstring(GetCurrentProcessId());
    auto reader = NewReader();
    reader->SetProxy(CHttpReader::kProxyExplicit, L"127.0.0.1", proxyPort, L"tester", L"secret");
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", httpPath)));
    EXPECT_EQ(0, reader->errors) << reader->errorText;
    EXPECT_TRUE(reader->body == StandinPattern(3000));
    EXPECT_TRUE(ProxyLogHas("GET " + Narrow(StandinUrl(L"http", httpPath)) + " user=tester"));

    // Mode 0 leaves the proxy out again.
    const std::wstring directPath = L"/_test/pattern/10?direct-" + std::to_wstring(GetCurrentProcessId());
    reader->SetProxy(CHttpReader::kProxyNone, L"127.0.0.1", proxyPort, nullptr, nullptr);
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", directPath)));
    EXPECT_EQ(0, reader->errors) << reader->errorText;
    // No proxy line with an empty user exists for this path: kProxyNone went direct, even with a
    // host and port still passed.
    EXPECT_FALSE(ProxyLogHas("GET " + Narrow(StandinUrl(L"http", directPath)) + " user="));
}

// Sets the current user's Windows Internet proxy, and puts the old values back.
class SystemProxyOverride {
public:
    // The current ProxyEnable and ProxyServer values, or their absence, are saved before being
    // overwritten.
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
        // One character short of the zeroed buffer, so a value stored without a terminator still
        // ends in one.
        size = sizeof old - sizeof(wchar_t);
        m_hadServer = RegQueryValueExW(m_key, L"ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                       &size) == ERROR_SUCCESS;
        m_oldServer = old;
        SetValues(enable, server);
    }
    // Each value is restored, or deleted when it was absent before, so the user's settings are
    // left as they were found.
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

    // False when the key could not be opened. Nothing was changed then, and the destructor
    // restores nothing.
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

// kProxySystem is resolved at SetProxy time into an explicit proxy or none, as ProxyMode shows
// right after the call.
TEST_F(HttpReaderTest, SystemProxyPerProtocolIsHonoured) {
    const int proxyPort = StandinPort(L"proxy");
    const std::wstring path = L"/_test/pattern/100?system-" + std::to_wstring(GetCurrentProcessId());
    {
        // Only the http entry leads anywhere: picking another one would fail the transfer.
        SystemProxyOverride proxy(1, L"ftp=127.0.0.1:1;http=127.0.0.1:" + std::to_wstring(proxyPort) +
                                         L";https=127.0.0.1:1");
        ASSERT_TRUE(proxy.Applied());
        auto reader = NewReader();
        reader->SetProxy(CHttpReader::kProxySystem, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(CHttpReader::kProxyExplicit, reader->ProxyMode());
        ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", path)));
        EXPECT_EQ(0, reader->errors) << reader->errorText;
        EXPECT_EQ("127.0.0.1", reader->ProxyHost());
        EXPECT_EQ(proxyPort, reader->ProxyPort());
        EXPECT_TRUE(ProxyLogHas("GET " + Narrow(StandinUrl(L"http", path)) + " user="));
    }
    {
        // ProxyEnable 0 turns the server entry off, so the reader goes direct and port 1 is never
        // tried.
        SystemProxyOverride proxy(0, L"127.0.0.1:1");
        ASSERT_TRUE(proxy.Applied());
        auto reader = NewReader();
        reader->SetProxy(CHttpReader::kProxySystem, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(CHttpReader::kProxyNone, reader->ProxyMode());
        ASSERT_TRUE(reader->Fetch(StandinUrl(L"http", L"/_test/empty")));
        EXPECT_EQ(0, reader->errors) << reader->errorText;
    }
}

// gtest owns the environment and runs its setup before any test. The pointer is kept only to check
// its authority.
TrustedAuthorityEnvironment* const g_trustedAuthority = static_cast<TrustedAuthorityEnvironment*>(
    testing::AddGlobalTestEnvironment(new TrustedAuthorityEnvironment));

class HttpsReaderTest : public HttpReaderTest {
protected:
    void SetUp() override {
        HttpReaderTest::SetUp();
        // Without the installed authority every HTTPS test would fail verification, so each one
        // stops here instead.
        ASSERT_TRUE(g_trustedAuthority->authority && g_trustedAuthority->authority->Installed());
    }
};

TEST_F(HttpsReaderTest, TrustedServerIsAccepted) {
    // The trusted server is accepted under both the loopback address and localhost.
    for (const wchar_t* host : {L"127.0.0.1", L"localhost"}) {
        auto reader = NewReader();
        ASSERT_TRUE(reader->Fetch(StandinUrl(L"https", L"/_test/pattern/40000", host))) << host;
        EXPECT_EQ(0, reader->errors) << host << L": " << reader->errorText;
        EXPECT_TRUE(reader->body == StandinPattern(40000)) << host;
    }
}

TEST_F(HttpsReaderTest, UntrustedOrMisnamedServerIsRefused) {
    // One server's certificate comes from an authority that is not trusted, the other's names
    // another host. Both must fail verification with no body.
    for (const wchar_t* server : {L"https_untrusted", L"https_wrongname"}) {
        auto reader = NewReader();
        ASSERT_TRUE(reader->Fetch(StandinUrl(server, L"/_test/pattern/100"))) << server;
        EXPECT_EQ(1, reader->errors) << server;
        EXPECT_EQ(kCurlPeerFailedVerification, reader->errorCode) << server << L": " << reader->errorText;
        EXPECT_TRUE(reader->body.empty()) << server;
        EXPECT_EQ(1, reader->completions) << server;
    }
}

// An HTTPS transfer refuses to follow a redirection to plain HTTP, while HTTP may move up to
// HTTPS.
TEST_F(HttpsReaderTest, RedirectionsNeverLeaveHttps) {
    struct Case {
        std::wstring url;
        int code;
    } cases[] = {
        {StandinUrl(L"https", L"/_test/goto/http/_test/pattern/100"), kCurlUnsupportedProtocol},
        {StandinUrl(L"https", L"/_test/goto/https/_test/pattern/100"), 0},
        // Plain HTTP may move up to HTTPS.
        {StandinUrl(L"http", L"/_test/goto/https/_test/pattern/100"), 0},
    };
    for (const Case& c : cases) {
        auto reader = NewReader();
        ASSERT_TRUE(reader->Fetch(c.url)) << c.url;
        EXPECT_EQ(c.code, reader->errorCode) << c.url << L": " << reader->errorText;
        EXPECT_EQ(1, reader->completions) << c.url;
        // A refused redirection leaves no body; an allowed one delivers the 100 pattern bytes.
        EXPECT_EQ(c.code ? std::string() : StandinPattern(100), reader->body) << c.url;
    }
}

TEST_F(HttpsReaderTest, ProxyTunnelsHttps) {
    const int proxyPort = StandinPort(L"proxy");
    auto reader = NewReader();
    reader->SetProxy(CHttpReader::kProxyExplicit, L"127.0.0.1", proxyPort, nullptr, nullptr);
    ASSERT_TRUE(reader->Fetch(StandinUrl(L"https", L"/_test/pattern/1000")));
    EXPECT_EQ(0, reader->errors) << reader->errorText;
    EXPECT_TRUE(reader->body == StandinPattern(1000));
    // HTTPS through the proxy is a CONNECT tunnel to the https port, so the proxy logs only host
    // and port, not the path.
    EXPECT_TRUE(ProxyLogHas("CONNECT 127.0.0.1:" + std::to_string(StandinPort(L"https")) + " user="));
}

}  // namespace
