// Small helpers of the engine's tests.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

#include "Handles.h"

// ASCII of a wide text for messages and comparisons ('?' for anything else).
inline std::string Narrow(const std::wstring& text) {
    std::string result;
    for (wchar_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

// The braced identifier of test component n.
inline std::wstring Guid(int n) {
    wchar_t text[40];
    swprintf(text, 40, L"{00001234-0000-4000-8000-00000000%04X}", n);
    return text;
}

// The folder of the test program, where the fakes are built.
inline std::wstring TestFolder() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// A fake put over a program of the system folder (name like "msiexec.exe") for one test,
// with a native override since Wine prefers its own copy; the original comes back after.
class FakeSystemProgram {
public:
    FakeSystemProgram(const wchar_t* name, const std::wstring& fake) : m_name(name) {
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        m_path = std::wstring(system) + L"\\" + name;
        m_backup = m_path + L".qlnupd-tests";
        MoveFileExW(m_path.c_str(), m_backup.c_str(), MOVEFILE_REPLACE_EXISTING);
        m_installed = CopyFileW(fake.c_str(), m_path.c_str(), FALSE) != FALSE;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        m_overrides.put(), nullptr);
        const wchar_t native[] = L"native";
        RegSetValueExW(m_overrides.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(native), sizeof native);
    }
    ~FakeSystemProgram() {
        RegDeleteValueW(m_overrides.get(), m_name.c_str());
        DeleteFileW(m_path.c_str());
        MoveFileExW(m_backup.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    FakeSystemProgram(const FakeSystemProgram&) = delete;
    FakeSystemProgram& operator=(const FakeSystemProgram&) = delete;
    bool Installed() const { return m_installed; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_name;
    std::wstring m_path;
    std::wstring m_backup;
    bool m_installed = false;
    qln::UniqueKey m_overrides;
};
