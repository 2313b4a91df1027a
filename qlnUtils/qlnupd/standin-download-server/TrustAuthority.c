/* Puts the stand-in server's test authority among the current user's trusted roots of a
 * Wine prefix, or takes it out again, so that a components manager started by hand in
 * that prefix reaches the stand-in over HTTPS:
 *   qlnupd_standin_trust.exe add|remove C:\path\ca.der
 * Exit code 0 when done, 1 on any failure. */
#include <windows.h>
#include <wincrypt.h>
#include <stdlib.h>

static BYTE* ReadAll(const wchar_t* path, DWORD* size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    BYTE* bytes = NULL;
    DWORD read = 0;
    if (file == INVALID_HANDLE_VALUE) return NULL;
    *size = GetFileSize(file, NULL);
    if (*size > 0 && *size < 64 * 1024 && (bytes = malloc(*size)) != NULL &&
        (!ReadFile(file, bytes, *size, &read, NULL) || read != *size)) {
        free(bytes);
        bytes = NULL;
    }
    CloseHandle(file);
    return bytes;
}

int wmain(int argc, wchar_t** argv) {
    DWORD size = 0;
    BYTE* der;
    HCERTSTORE store;
    PCCERT_CONTEXT ours, found;
    int ok = 0;
    if (argc != 3 || (lstrcmpW(argv[1], L"add") != 0 && lstrcmpW(argv[1], L"remove") != 0)) return 1;
    if ((der = ReadAll(argv[2], &size)) == NULL) return 1;
    /* The registry store writes its changes when it is closed. */
    store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (store) {
        if (lstrcmpW(argv[1], L"add") == 0) {
            ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, size, CERT_STORE_ADD_REPLACE_EXISTING,
                                                  NULL) != FALSE;
        } else if ((ours = CertCreateCertificateContext(X509_ASN_ENCODING, der, size)) != NULL) {
            found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, ours, NULL);
            ok = !found || CertDeleteCertificateFromStore(found); /* frees found */
            CertFreeCertificateContext(ours);
        }
        CertCloseStore(store, 0);
    }
    free(der);
    return ok ? 0 : 1;
}
