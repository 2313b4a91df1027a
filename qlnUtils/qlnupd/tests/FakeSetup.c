/* Stand-in for a component's setup program and for msiexec. Told what to do by the
 * environment the test gives it:
 *   QLNUPD_FAKE_LOG   file to which its command line is appended, one line per run (UTF-8)
 *   QLNUPD_FAKE_EXIT  exit code (default 0)
 *   QLNUPD_FAKE_GUID  component whose uninstall record a run with /S writes (with
 *                     QLNUPD_FAKE_VERSION) and a run with /uninstall removes
 *   QLNUPD_FAKE_ROOT  a key below HKEY_CURRENT_USER that stands for HKEY_LOCAL_MACHINE
 *                     there, as the test's own registry roots do
 *   QLNUPD_FAKE_HOLD  name of an event the run waits for (at most 30 seconds) before it
 *                     ends, so a test can look at a setup that is still running
 *   QLNUPD_FAKE_COMPONENTS  an ini file of components, used instead of QLNUPD_FAKE_GUID
 *                     (a run by hand installs several): one section per setup's file name
 *                     ("weather-setup.exe", "clock.msi") with GUID, Name, Version and, for a
 *                     setup program, Uninstaller (a path) and Quoted (0: the uninstall command
 *                     leaves that path unquoted, as some setups do). A setup run with /S
 *                     copies itself to Uninstaller and records the component with the
 *                     uninstall command "Uninstaller /uninstall"; that copy run with
 *                     /uninstall removes it again. msiexec's /i records the package's
 *                     component, /x {GUID} removes that one. */
#include <windows.h>
#include <shlobj.h>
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

/* The uninstall records' key, below HKEY_LOCAL_MACHINE or the test's stand-in for it. */
static HKEY RecordRoot(wchar_t* key, const wchar_t* guid) {
    HKEY root = HKEY_LOCAL_MACHINE;
    DWORD rootLength = GetEnvironmentVariableW(L"QLNUPD_FAKE_ROOT", key, 300);
    if (rootLength > 0 && rootLength < 300) {
        root = HKEY_CURRENT_USER;
        lstrcatW(key, L"\\");
    } else {
        key[0] = L'\0';
    }
    lstrcatW(key, kUninstall);
    lstrcatW(key, guid);
    return root;
}

static void SetText(HKEY key, const wchar_t* name, const wchar_t* text) {
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)(lstrlenW(text) + 1) * 2);
}

static int IsMsiexec(void) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, self, MAX_PATH);
    return length >= 11 && length < MAX_PATH && lstrcmpiW(self + length - 11, L"msiexec.exe") == 0;
}

static const wchar_t* FileNamePart(const wchar_t* path) {
    const wchar_t* name = path;
    for (; *path; ++path)
        if (*path == L'\\' || *path == L'/') name = path + 1;
    return name;
}

/* The section of the table whose Uninstaller is this program; empty when none. */
static void SectionOfUninstaller(const wchar_t* table, wchar_t* section, DWORD size) {
    wchar_t names[4096], self[MAX_PATH], uninstaller[MAX_PATH];
    const wchar_t* name;
    section[0] = L'\0';
    if (!GetModuleFileNameW(NULL, self, MAX_PATH)) return;
    GetPrivateProfileSectionNamesW(names, 4096, table);
    for (name = names; *name; name += lstrlenW(name) + 1) {
        GetPrivateProfileStringW(name, L"Uninstaller", L"", uninstaller, MAX_PATH, table);
        if (uninstaller[0] && lstrcmpiW(uninstaller, self) == 0) {
            lstrcpynW(section, name, (int)size);
            return;
        }
    }
}

/* A run by hand: the component comes from the table, by the setup's or package's name. */
static void RecordFromTable(const wchar_t* table, const wchar_t* commandLine) {
    wchar_t section[MAX_PATH] = L"", guid[64] = L"", name[256], version[64], uninstaller[MAX_PATH], key[512];
    wchar_t self[MAX_PATH], command[MAX_PATH + 16];
    const wchar_t* found;
    HKEY handle, root;
    int install = 0;
    if (IsMsiexec()) {
        if ((found = wcsstr(commandLine, L" /x ")) != NULL) {
            lstrcpynW(guid, found + 4, 39);
        } else if ((found = wcsstr(commandLine, L" /i \"")) != NULL) {
            const wchar_t* end = wcschr(found + 5, L'"');
            wchar_t package[MAX_PATH];
            if (!end || end - (found + 5) >= MAX_PATH) return;
            lstrcpynW(package, found + 5, (int)(end - (found + 5)) + 1);
            lstrcpynW(section, FileNamePart(package), MAX_PATH);
            install = 1;
        }
    } else if (wcsstr(commandLine, L"/uninstall")) {
        SectionOfUninstaller(table, section, MAX_PATH);
    } else if (wcsstr(commandLine, L" /S") && GetModuleFileNameW(NULL, self, MAX_PATH)) {
        lstrcpynW(section, FileNamePart(self), MAX_PATH);
        install = 1;
    }
    if (section[0]) GetPrivateProfileStringW(section, L"GUID", L"", guid, 64, table);
    if (!guid[0]) return;
    root = RecordRoot(key, guid);
    if (!install) {
        RegDeleteKeyW(root, key);
        return;
    }
    if (RegCreateKeyExW(root, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &handle, NULL) != 0) return;
    GetPrivateProfileStringW(section, L"Name", L"Fake component", name, 256, table);
    GetPrivateProfileStringW(section, L"Version", L"1.0.0.0", version, 64, table);
    GetPrivateProfileStringW(section, L"Uninstaller", L"", uninstaller, MAX_PATH, table);
    SetText(handle, L"DisplayName", name);
    SetText(handle, L"Version", version);
    SetText(handle, L"UninstallGUID", guid);
    if (uninstaller[0] && GetModuleFileNameW(NULL, self, MAX_PATH)) {
        /* The setup leaves its uninstaller in the component's folder. */
        wchar_t folder[MAX_PATH];
        wchar_t* cut;
        lstrcpynW(folder, uninstaller, MAX_PATH);
        cut = (wchar_t*)FileNamePart(folder);
        if (cut > folder) cut[-1] = L'\0';
        SHCreateDirectoryExW(NULL, folder, NULL);
        CopyFileW(self, uninstaller, FALSE);
        if (GetPrivateProfileIntW(section, L"Quoted", 1, table))
            wsprintfW(command, L"\"%s\" /uninstall", uninstaller);
        else
            wsprintfW(command, L"%s /uninstall", uninstaller);
        SetText(handle, L"UninstallString", command);
    }
    RegCloseKey(handle);
}

static void Record(const wchar_t* commandLine) {
    wchar_t guid[64], version[64], key[512];
    HKEY handle, root;
    if (!GetEnvironmentVariableW(L"QLNUPD_FAKE_GUID", guid, 64)) return;
    if (!GetEnvironmentVariableW(L"QLNUPD_FAKE_VERSION", version, 64)) lstrcpyW(version, L"1.0.0.0");
    root = RecordRoot(key, guid);
    if (wcsstr(commandLine, L"/uninstall")) {
        RegDeleteKeyW(root, key);
    } else if (wcsstr(commandLine, L" /S") &&
               RegCreateKeyExW(root, key, 0, NULL, 0, KEY_SET_VALUE, NULL, &handle, NULL) == 0) {
        SetText(handle, L"Version", version);
        SetText(handle, L"DisplayName", L"Fake component");
        RegCloseKey(handle);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR arguments, int show) {
    wchar_t logPath[MAX_PATH], exitText[32], holdName[128], table[MAX_PATH];
    const wchar_t* commandLine = GetCommandLineW();
    (void)instance;
    (void)previous;
    (void)arguments;
    (void)show;
    if (GetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", logPath, MAX_PATH)) Append(logPath, commandLine);
    if (GetEnvironmentVariableW(L"QLNUPD_FAKE_COMPONENTS", table, MAX_PATH))
        RecordFromTable(table, commandLine);
    else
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
