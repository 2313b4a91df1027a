// Downloads one URL with CHttpReader into a file, as the components manager does with a
// setup, and prints "bytes seconds" (from the start of the transfer to its end).
//   bench_http_fetch URL OUTPUT [AUTHORITY.der]
// The authority, when given, joins the current user's trusted roots first (the bench runs
// in a throw-away Wine prefix), so an HTTPS stand-in passes verification.
#include "HttpReader.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class FileDownload : public CHttpReader {
public:
    explicit FileDownload(HANDLE file) : m_file(file) {}

    uint64_t bytes = 0;
    bool writeFailed = false;
    int error = 0;
    std::wstring errorText;

protected:
    void OnData(const char* data, size_t size, uint64_t, uint64_t) override {
        DWORD written = 0;
        if (!WriteFile(m_file, data, static_cast<DWORD>(size), &written, nullptr) || written != size) writeFailed = true;
        bytes += size;
    }
    void OnError(int code, const wchar_t* text) override {
        error = code;
        errorText = text;
    }

private:
    HANDLE m_file;
};

bool TrustAuthority(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<BYTE> der(GetFileSize(file, nullptr));
    DWORD read = 0;
    const bool ok = ReadFile(file, der.data(), static_cast<DWORD>(der.size()), &read, nullptr) && read == der.size();
    CloseHandle(file);
    if (!ok) return false;
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store) return false;
    const bool added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    CertCloseStore(store, 0);
    return added;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fwprintf(stderr, L"usage: bench_http_fetch URL OUTPUT [AUTHORITY.der]\n");
        return 2;
    }
    if (argc > 3 && !TrustAuthority(argv[3])) {
        fwprintf(stderr, L"cannot trust %ls\n", argv[3]);
        return 1;
    }
    HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fwprintf(stderr, L"cannot create %ls\n", argv[2]);
        return 1;
    }
    auto download = CHttpReader::Create<FileDownload>(file);
    LARGE_INTEGER frequency, started, ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    const bool ran = download->Start(argv[1]) && download->Join();
    QueryPerformanceCounter(&ended);
    CloseHandle(file);
    if (!ran || download->error || download->writeFailed) {
        fwprintf(stderr, L"download failed: %d %ls\n", download->error, download->errorText.c_str());
        return 1;
    }
    printf("%llu %.6f\n", static_cast<unsigned long long>(download->bytes),
           static_cast<double>(ended.QuadPart - started.QuadPart) / static_cast<double>(frequency.QuadPart));
    return 0;
}
