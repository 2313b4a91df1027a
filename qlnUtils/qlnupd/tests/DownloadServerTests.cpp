/*
 * Checks how the download server is chosen. ChooseDownloadServer keeps an HTTPS address, or a
 * plain HTTP one on a loopback literal with a numeric port, and drops trailing slashes. Anything
 * else falls back to kDefaultDownloadServer. DownloadServerAddress takes an address only from the
 * Server section of the file beside the program and passes it through the same filter, whatever
 * QLNUPD_SERVER says.
 */
#include "DownloadServer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "qlntest.h"

namespace {

TEST(DownloadServer, OverrideIsHttpsOrLoopbackHttp) {
    struct Case {
        const wchar_t* address;
        std::wstring expected;
    } cases[] = {
        {nullptr, kDefaultDownloadServer},
        {L"", kDefaultDownloadServer},
        {L"https://mirror.example", L"https://mirror.example"},
        {L"HTTPS://mirror.example:8443/qln//", L"HTTPS://mirror.example:8443/qln"},
        {L"http://127.0.0.1:8080", L"http://127.0.0.1:8080"},
        {L"http://[::1]:8080/", L"http://[::1]:8080"},
        // Plain HTTP elsewhere would let anyone on the way hand out setups.
        {L"http://mirror.example", kDefaultDownloadServer},
        {L"http://localhost:8080", kDefaultDownloadServer},
        {L"http://127.0.0.1.mirror.example", kDefaultDownloadServer},
        {L"http://127.0.0.1@mirror.example", kDefaultDownloadServer},
        {L"http://127.0.0.1:80@mirror.example/", kDefaultDownloadServer},
        {L"http://127.0.0.1:x", kDefaultDownloadServer},
        {L"https://user@mirror.example", kDefaultDownloadServer},
        {L"ftp://mirror.example", kDefaultDownloadServer},
        {L"mirror.example", kDefaultDownloadServer},
        {L"https://", kDefaultDownloadServer},
        {L"https:///install", kDefaultDownloadServer},
    };
    // The address is streamed so a failure names its row. A null address is printed as (null)
    // instead.
    for (const Case& c : cases) EXPECT_EQ(c.expected, ChooseDownloadServer(c.address)) << (c.address ? c.address : L"(null)");
}

// The elevated weekly run must not fetch and run setups from a server that any process of
// the user could name: only the file beside the program moves it.
TEST(DownloadServer, OnlyTheFileBesideTheProgramMovesItNeverTheEnvironment) {
    qlntest::TempDir dir;
    const std::wstring folder = dir.Path() + L"\\";
    const std::wstring file = folder + kDownloadServerFile;
    // The variable stays set for the whole loop, so each row that expects the default also shows
    // the environment is ignored.
    ASSERT_TRUE(SetEnvironmentVariableW(L"QLNUPD_SERVER", L"https://elsewhere.example"));
    struct Case {
        const char* file;  // null: no file
        std::wstring expected;
    } cases[] = {
        {nullptr, kDefaultDownloadServer},
        {"[Server]\r\nAddress=https://mirror.example/\r\n", L"https://mirror.example"},
        {"[Server]\r\nAddress=http://127.0.0.1:1234\r\n", L"http://127.0.0.1:1234"},
        {"[Server]\r\nAddress=http://mirror.example\r\n", kDefaultDownloadServer},
        {"[Other]\r\nAddress=https://mirror.example\r\n", kDefaultDownloadServer},
        {"[Server]\r\nAddress=\r\n", kDefaultDownloadServer},
    };
    for (const Case& c : cases) {
        // Each row starts with no file, so the row without one reads none and no earlier row's
        // file carries over.
        DeleteFileW(file.c_str());
        if (c.file) {
            ASSERT_TRUE(qlntest::WriteFileBytes(file, c.file));
        }
        // An address from the file meets the same rule as above. Plain HTTP to a named host, the
        // wrong section or an empty Address all give the default.
        EXPECT_EQ(c.expected, DownloadServerAddress(folder)) << (c.file ? c.file : "(no file)");
    }
    // With no folder there is no file beside the program, so the default comes back.
    EXPECT_EQ(kDefaultDownloadServer, DownloadServerAddress(L""));
    // Cleared so later tests in this process see no override.
    SetEnvironmentVariableW(L"QLNUPD_SERVER", nullptr);
}

}  // namespace
