/* Stand-in for a component's setup program and for msiexec. Told what to do by the
 * environment the test gives it:
 *   QLNUPD_FAKE_LOG   file to which its command line is appended, one line per run (UTF-8)
 *   QLNUPD_FAKE_EXIT  exit code (default 0)
 *   QLNUPD_FAKE_GUID  component whose uninstall record a run with /S writes (with
 *                     QLNUPD_FAKE_VERSION) and a run with /uninstall removes
 *   QLNUPD_FAKE_ROOT  a key below HKEY_CURRENT_USER that stands for HKEY_LOCAL_MACHINE
 *                     there, as the test's own registry roots do
 *   QLNUPD_FAKE_HOLD  name of an event the run waits for (at most 30 seconds) before it
 *                     ends, so a test can look at a setup that is still running */
#include <windows.h>
#include <stdlib.h>
#include <wchar.h>

static const wchar_t kUninstall[] = L"Software\\Halvorn\\Quillon\\Uninstall\\";

static void Append(const wchar_t* logPath, const wchar_t* line) {
    HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    char text[4096];
    int bytes;
    DWORD written;
    if (file == INVALID_HANDLE_VALUE) return;
    bytes = WideCharToMultiByte(CP_UTF8, 0, line, -1, text, sizeof text - 2, NULL, NULL);
    if (bytes > 0) {
        text[bytes - 1] = '\n';
        WriteFile(file, text, (DWORD)bytes, &written, NULL);
    }
    CloseHandle(file);
}

static void Record(const wchar_t* commandLine) {
    wchar_t guid[64], version[64], key[512] = L"";
    HKEY handle, root = HKEY_LOCAL_MACHINE;
    DWORD rootLength;
    if (!GetEnvironmentVariableW(L"QLNUPD_FAKE_GUID", guid, 64)) return;
    if (!GetEnvironmentVariableW(L"QLNUPD_FAKE_VERSION", version, 64)) lstrcpyW(version, L"1.0.0.0");
    rootLength = GetEnvironmentVariableW(L"QLNUPD_FAKE_ROOT", key, 300);
    if (rootLength > 0 && rootLength < 300) {
        root = HKEY_CURRENT_USER;
        lstrcatW(key, L"\\");
    } else {
        key[0] = L'\0';
    }
    lstrcatW(key, kUninstall);
    lstrcatW(key, guid);
    if (wcsstr(commandLine, L"/uninstall")) {
        RegDeleteKeyW(root, key);
    } else if (wcsstr(commandLine, L" /S") &&
               RegCreateKeyExW(root, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &handle, NULL) == 0) {
        RegSetValueExW(handle, L"Version", 0, REG_SZ, (const BYTE*)version, (DWORD)(lstrlenW(version) + 1) * 2);
        RegSetValueExW(handle, L"DisplayName", 0, REG_SZ, (const BYTE*)L"Fake component", 30);
        RegCloseKey(handle);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR arguments, int show) {
    wchar_t logPath[MAX_PATH], exitText[32], holdName[128];
    const wchar_t* commandLine = GetCommandLineW();
    (void)instance;
    (void)previous;
    (void)arguments;
    (void)show;
    if (GetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", logPath, MAX_PATH)) Append(logPath, commandLine);
    Record(commandLine);
    if (GetEnvironmentVariableW(L"QLNUPD_FAKE_HOLD", holdName, 128)) {
        HANDLE hold = OpenEventW(SYNCHRONIZE, FALSE, holdName);
        if (hold) {
            WaitForSingleObject(hold, 30000);
            CloseHandle(hold);
        }
    }
    if (!GetEnvironmentVariableW(L"QLNUPD_FAKE_EXIT", exitText, 32)) return 0;
    return _wtoi(exitText);
}
