#include "DownloadServer.h"

#include <windows.h>

#include <gtest/gtest.h>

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
    for (const Case& c : cases) EXPECT_EQ(c.expected, ChooseDownloadServer(c.address)) << (c.address ? c.address : L"(null)");
}

TEST(DownloadServer, EnvironmentVariablePointsUrlsElsewhere) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"QLNUPD_SERVER", L"http://127.0.0.1:1234/"));
    EXPECT_EQ(L"http://127.0.0.1:1234/install/update.xml", DownloadServerUrl(L"/install/update.xml"));
    EXPECT_EQ(L"http://127.0.0.1:1234/install/icons/a.png", DownloadServerUrl(L"install/icons/a.png"));
    SetEnvironmentVariableW(L"QLNUPD_SERVER", nullptr);
    EXPECT_EQ(std::wstring(kDefaultDownloadServer) + L"/install/update.xml", DownloadServerUrl(L"/install/update.xml"));
}

}  // namespace
