/*
 * Writes, checks and deletes the autorun value under the current user's Run key. Each function
 * opens the key through RunKey with only the access it needs and closes it on return, so they
 * share no state and may be called in any order.
 */
#include "Autorun.h"

namespace qlnhost {

namespace {

// Closes the key on every path out.
class RunKey {
public:
    // The status of the open is kept, and only a successful open is closed. Copying is deleted so
    // that no handle is closed twice.
    explicit RunKey(REGSAM access) : m_status(RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, access, &m_key)) {}
    ~RunKey() {
        if (m_status == ERROR_SUCCESS) RegCloseKey(m_key);
    }
    RunKey(const RunKey&) = delete;
    RunKey& operator=(const RunKey&) = delete;

    LSTATUS Status() const { return m_status; }
    HKEY Key() const { return m_key; }

private:
    HKEY m_key = nullptr;
    LSTATUS m_status;
};

}  // namespace

LSTATUS SetAutorun() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A cut path would start something else, or nothing, with Windows.
    if (length == 0 || length >= MAX_PATH) return length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    RunKey key(KEY_WRITE);
    if (key.Status() != ERROR_SUCCESS) return key.Status();
    return WriteAutorunValue(key.Key(), path);
}

LSTATUS WriteAutorunValue(HKEY runKey, const wchar_t* programPath) {
    // The byte count includes the terminating null that REG_SZ data carries.
    const DWORD bytes = static_cast<DWORD>((lstrlenW(programPath) + 1) * sizeof(wchar_t));
    return RegSetValueExW(runKey, kAutorunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(programPath), bytes);
}

bool QueryAutorun() {
    RunKey key(KEY_READ);
    return key.Status() == ERROR_SUCCESS && RegQueryValueExW(key.Key(), kAutorunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void RemoveAutorun() {
    RunKey key(KEY_WRITE);
    if (key.Status() == ERROR_SUCCESS) RegDeleteValueW(key.Key(), kAutorunValue);
}

}  // namespace qlnhost
