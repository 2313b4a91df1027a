#include "UserStart.h"

#include <windows.h>

#include "Handles.h"

namespace {

// Windows Vista and later; XP has no elevation, and its absence makes GetTokenInformation fail.
bool TokenElevated(HANDLE token, bool* elevated) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return false;
    *elevated = elevation.TokenIsElevated != 0;
    return true;
}

qln::UniqueKernelHandle OpenWindowProcess(HWND window) {
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || !processId) return qln::UniqueKernelHandle();
    return qln::UniqueKernelHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
}

// Explorer of the Windows or the system folder, which no user can replace.
bool IsSystemExplorer(HANDLE process) {
    using ImageName = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
    static const auto imageName = reinterpret_cast<ImageName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!imageName || !imageName(process, 0, image, &size)) return false;
    for (UINT(WINAPI * folderOf)(LPWSTR, UINT) : {GetWindowsDirectoryW, GetSystemDirectoryW}) {
        wchar_t folder[MAX_PATH];
        const UINT length = folderOf(folder, MAX_PATH);
        if (length && length < MAX_PATH && lstrcmpiW(image, (std::wstring(folder) + L"\\explorer.exe").c_str()) == 0)
            return true;
    }
    return false;
}

// The shell's process, whose token carries the signed-in user's rights as the user gets
// them at every start from the shell: the owner of the shell's desktop window. Without one,
// the owner of the taskbar or of the desktop window (Wine's explorer owns that one) when it
// is the system's Explorer: on Windows the desktop window belongs to a system process,
// which must never be taken for the user.
qln::UniqueKernelHandle OpenShellProcess() {
    if (HWND shell = GetShellWindow()) return OpenWindowProcess(shell);
    for (HWND window : {FindWindowW(L"Shell_TrayWnd", nullptr), GetDesktopWindow()}) {
        qln::UniqueKernelHandle process = OpenWindowProcess(window);
        if (process && IsSystemExplorer(process.get())) return process;
    }
    return qln::UniqueKernelHandle();
}

qln::UniqueKernelHandle OpenShellToken(DWORD access) {
    qln::UniqueKernelHandle token;
    qln::UniqueKernelHandle process = OpenShellProcess();
    HANDLE opened = nullptr;
    if (process && OpenProcessToken(process.get(), access, &opened)) token.reset(opened);
    return token;
}

using CreateProcessWithTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID, LPCWSTR,
                                                      LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// Windows Vista and later; looked up so the program still loads where it is missing.
CreateProcessWithTokenFunction CreateProcessWithTokenProc() {
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    return advapi ? reinterpret_cast<CreateProcessWithTokenFunction>(
                        reinterpret_cast<void*>(GetProcAddress(advapi, "CreateProcessWithTokenW")))
                  : nullptr;
}

// Started and left to run: the host outlives the manager. create(line, startup, process)
// is the CreateProcess call of one way.
template <class Create>
bool StartDetached(const std::wstring& program, Create create) {
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!create(&line[0], &startup, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

class SystemStart : public IUserStartSystem {
public:
    ElevationFacts Facts() override {
        ElevationFacts facts;
        HANDLE own = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) {
            qln::UniqueKernelHandle token(own);
            TokenElevated(token.get(), &facts.selfElevated);
        }
        qln::UniqueKernelHandle shell = OpenShellToken(TOKEN_QUERY);
        facts.shellKnown = shell && TokenElevated(shell.get(), &facts.shellElevated);
        return facts;
    }

    bool StartPlain(const std::wstring& program, const std::wstring& folder) override {
        return StartDetached(program, [&](wchar_t* line, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
            return CreateProcessW(program.c_str(), line, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), startup,
                                  process);
        });
    }

    bool StartWithShellToken(const std::wstring& program, const std::wstring& folder) override {
        const CreateProcessWithTokenFunction create = CreateProcessWithTokenProc();
        if (!create) return false;
        qln::UniqueKernelHandle shell = OpenShellToken(TOKEN_DUPLICATE | TOKEN_QUERY);
        if (!shell) return false;
        HANDLE duplicate = nullptr;
        if (!DuplicateTokenEx(shell.get(),
                              TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                                  TOKEN_ADJUST_SESSIONID,
                              nullptr, SecurityImpersonation, TokenPrimary, &duplicate))
            return false;
        qln::UniqueKernelHandle primary(duplicate);
        return StartDetached(program, [&](wchar_t* line, STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
            return create(primary.get(), 0, program.c_str(), line, 0, nullptr, folder.c_str(), startup, process);
        });
    }
};

}  // namespace

UserStartWay ChooseUserStartWay(const ElevationFacts& facts) {
    if (!facts.selfElevated) return UserStartWay::kPlain;
    if (!facts.shellKnown) return UserStartWay::kRefused;
    return facts.shellElevated ? UserStartWay::kPlain : UserStartWay::kShellToken;
}

IUserStartSystem& SystemUserStart() {
    static SystemStart system;
    return system;
}

bool StartAsSignedInUser(const std::wstring& program, const std::wstring& folder, IUserStartSystem& system,
                         UserStartWay* way) {
    const UserStartWay chosen = ChooseUserStartWay(system.Facts());
    if (way) *way = chosen;
    switch (chosen) {
        case UserStartWay::kPlain:
            return system.StartPlain(program, folder);
        case UserStartWay::kShellToken:
            return system.StartWithShellToken(program, folder);
        case UserStartWay::kRefused:
            break;
    }
    return false;
}
