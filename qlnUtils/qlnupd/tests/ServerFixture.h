// What the components manager's tests against the stand-in download server share: a
// program folder and registry roots of each case's own, the case's folder on the server,
// and the fake setup and msiexec.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Handles.h"
#include "ProgramPaths.h"
#include "Standin.h"
#include "Updater.h"
#include "UpdaterTestSupport.h"
#include "qlntest.h"

// The reader reads the trusted roots once per process: the authority goes in before any test.
inline TrustedAuthorityEnvironment* const g_trustedAuthority = static_cast<TrustedAuthorityEnvironment*>(
    testing::AddGlobalTestEnvironment(new TrustedAuthorityEnvironment));

// A program folder inside a scratch folder (so anything written beside it shows), registry
// roots of its own, and a folder of the stand-in's root that the server address points at.
class ServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, StandinPort(L"https")) << "the stand-in server is not running; run this test through ctest";
        ASSERT_TRUE(g_trustedAuthority->authority && g_trustedAuthority->authority->Installed());
        static int counter = 0;
        caseName = L"e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        serverRoot = StandinDir() + L"\\root\\" + caseName + L"\\";
        ASSERT_TRUE(qln::CreateFolderTree(serverRoot));
        place.programFolder = dir.Path() + L"\\prog\\";
        ASSERT_TRUE(qln::CreateFolderTree(place.programFolder));
        registryBase = L"Software\\qlnupd-server-tests\\" + caseName;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, registryBase.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, roots.put(), nullptr));
        place.classesRoot = roots.get();
        place.machineRoot = roots.get();
    }
    void TearDown() override {
        roots.reset();
        // Only this case's keys: other test programs use the same parent at the same time.
        RegDeleteTreeW(HKEY_CURRENT_USER, registryBase.c_str());
        qlntest::RemoveTree(serverRoot);
    }
    void Serve(const std::wstring& relative, const std::string& bytes) {
        std::wstring path = serverRoot + relative;
        std::replace(path.begin(), path.end(), L'/', L'\\');
        ASSERT_TRUE(qln::CreateFolderTree(path.substr(0, path.find_last_of(L'\\'))));
        ASSERT_TRUE(qlntest::WriteFileBytes(path, bytes));
    }
    std::wstring CaseServer() const { return StandinUrl(L"https", L"/" + caseName); }
    // Points the case's program at its folder on the stand-in, as the file beside the
    // program does.
    bool UseCaseServer() const {
        return qlntest::WriteFileBytes(place.programFolder + L"qlnupd-server.ini",
                                       "[Server]\r\nAddress=" + Narrow(CaseServer()) + "\r\n");
    }
    // A path on the server's root for a file of this case.
    std::string CasePath(const std::string& relative) const { return "/" + Narrow(caseName) + "/" + relative; }

    qlntest::TempDir dir{L"qlnupd-e2e"};
    qln::UniqueKey roots;
    UpdaterPlace place;
    std::wstring caseName;
    std::wstring serverRoot;
    std::wstring registryBase;
};

inline std::string Item(int n, const std::string& name, const std::string& more) {
    return "<item GUID=\"" + Narrow(Guid(n)) + "\" name=\"" + name + "\" version=\"1.0\" " + more + "/>";
}

inline std::vector<std::string> Lines(const std::wstring& path) {
    std::string text;
    std::vector<std::string> lines;
    if (!qlntest::ReadFileBytes(path, &text)) return lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The fake msiexec in the system folder for one test, preferred over Wine's own.
class FakeMsiexec : public FakeSystemProgram {
public:
    FakeMsiexec() : FakeSystemProgram(L"msiexec.exe", TestFolder() + L"qlnupd_fake_msiexec.exe") {}
};

// What the fakes do, through the environment they inherit.
class FakeSetupEnvironment {
public:
    FakeSetupEnvironment(const std::wstring& log, const wchar_t* exitCode, const std::wstring& guid) {
        SetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", log.c_str());
        SetEnvironmentVariableW(L"QLNUPD_FAKE_EXIT", exitCode);
        SetEnvironmentVariableW(L"QLNUPD_FAKE_GUID", guid.empty() ? nullptr : guid.c_str());
        SetEnvironmentVariableW(L"QLNUPD_FAKE_VERSION", L"2.0.0.0");
    }
    ~FakeSetupEnvironment() {
        for (const wchar_t* name : {L"QLNUPD_FAKE_LOG", L"QLNUPD_FAKE_EXIT", L"QLNUPD_FAKE_GUID", L"QLNUPD_FAKE_VERSION"})
            SetEnvironmentVariableW(name, nullptr);
    }
};
