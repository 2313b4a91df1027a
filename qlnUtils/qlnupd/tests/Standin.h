// The stand-in download server that the CTest fixture starts, as the tests reach it.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "qlntest.h"

// The stand-in's state folder (ports.ini, ca.der, root\, proxy.log), reached through Z:.
std::wstring StandinDir();
// The port of a server of ports.ini; 0 when the stand-in is not running.
int StandinPort(const wchar_t* server);
// server is a key of ports.ini; the ones starting "https" speak TLS.
std::wstring StandinUrl(const wchar_t* server, const std::wstring& path, const wchar_t* host = L"127.0.0.1");

// Puts the stand-in's test authority among the current user's trusted roots, where the
// reader looks, and takes it out again. The registry store writes its changes when it is
// closed, so every change closes it at once.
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

// The reader reads the trusted roots once per process, at its first HTTPS transfer, so the
// authority is put in place before any test runs.
class TrustedAuthorityEnvironment : public testing::Environment {
public:
    void SetUp() override { authority = std::make_unique<TrustedTestAuthority>(); }
    void TearDown() override { authority.reset(); }
    std::unique_ptr<TrustedTestAuthority> authority;
};
