#include "clearfixture.h"

#include <vector>

#include "qlntest.h"

namespace clearfixture {

namespace {

// Long paths need the "\\?\" form with backslashes only.
std::wstring LongForm(const std::string& folder, const std::string& relative) {
    std::string path = folder + "\\" + relative;
    for (char& c : path)
        if (c == '/') c = '\\';
    return L"\\\\?\\" + Wide(path);
}

bool MakeParents(const std::wstring& longPath) {
    for (size_t at = longPath.find(L'\\', 7); at != std::wstring::npos; at = longPath.find(L'\\', at + 1)) {
        std::wstring parent = longPath.substr(0, at);
        if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

std::string UnixPath(const std::string& windowsPath) {
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    auto toUnix = (ToUnix)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!toUnix) return "";
    char* unixName = toUnix(Wide(windowsPath).c_str());
    if (!unixName) return "";
    std::string result = unixName;
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

}  // namespace

std::string Narrow(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &result[0], size, nullptr, nullptr);
    return result;
}

std::wstring Wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &result[0], size);
    return result;
}

bool MakeFile(const std::string& folder, const std::string& relative, const std::string& contents) {
    std::wstring path = LongForm(folder, relative);
    return MakeParents(path) && qlntest::WriteFileBytes(path, contents);
}

bool MakeFolder(const std::string& folder, const std::string& relative) {
    std::wstring path = LongForm(folder, relative);
    return MakeParents(path) &&
           (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

bool Exists(const std::string& path) {
    return GetFileAttributesW((L"\\\\?\\" + Wide(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// Makes a Unix symbolic link through Wine's Z: mapping; the attributes of the link as Wine
// lists it once it appears, INVALID_FILE_ATTRIBUTES when it cannot be made.
DWORD MakeUnixLink(const std::string& link, const std::string& target) {
    // The link's own name does not exist yet: resolve its parent.
    const size_t slash = link.rfind('\\');
    if (slash == std::string::npos) return INVALID_FILE_ATTRIBUTES;
    const std::string unixParent = UnixPath(link.substr(0, slash));
    const std::string unixTarget = UnixPath(target);
    if (unixParent.empty() || unixTarget.empty()) return INVALID_FILE_ATTRIBUTES;
    const std::string unixLink = unixParent + "/" + link.substr(slash + 1);
    // Wine starts a Unix program given by its Z: path without waiting for it; its exit
    // code means nothing, so wait for the link to appear.
    DWORD exitCode = 1;
    qlntest::RunProcess(L"Z:\\bin\\ln -s \"" + Wide(unixTarget) + L"\" \"" + Wide(unixLink) + L"\"", 30000,
                        &exitCode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const DWORD attributes = GetFileAttributesW(Wide(link).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
        Sleep(50);
    }
    return INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool MakeFolderLink(const std::string& link, const std::string& target) {
    const DWORD attributes = MakeUnixLink(link, target);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeFileLink(const std::string& link, const std::string& target) {
    return MakeUnixLink(link, target) != INVALID_FILE_ATTRIBUTES;
}

std::wstring WindowsPathOfUnix(const std::string& unixPath) {
    typedef WCHAR*(CDECL * ToDos)(LPCSTR);
    auto toDos = (ToDos)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name");
    if (!toDos) return L"";
    WCHAR* dos = toDos(unixPath.c_str());
    if (!dos) return L"";
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

namespace {

// Exchanges argv[1] and argv[2] and writes the error number (0: done) into argv[3], through
// a temporary so that it appears whole.
const char kExchangeScript[] =
    "import ctypes, os, sys\n"
    "a, b, done = (p.encode() for p in sys.argv[1:4])\n"
    "failed = ctypes.CDLL(None, use_errno=True).renameat2(-100, a, -100, b, 2)\n"
    "with open(done + b'.part', 'w') as f: f.write(str(ctypes.get_errno() if failed else 0))\n"
    "os.rename(done + b'.part', done)\n";

}  // namespace

bool ExchangeEntries(const std::string& first, const std::string& second, const std::string& work) {
    const std::string done = work + "\\exchanged";
    DeleteFileA(done.c_str());
    if (!qlntest::WriteFileBytes(Wide(work + "\\exchange.py"), kExchangeScript)) return false;
    const std::string unixWork = UnixPath(work), unixFirst = UnixPath(first), unixSecond = UnixPath(second);
    if (unixWork.empty() || unixFirst.empty() || unixSecond.empty()) return false;
    // Wine starts a Unix program without a process to wait on: its answer tells it ended.
    DWORD exitCode = 1;
    qlntest::RunProcess(L"Z:\\usr\\bin\\python3 \"" + Wide(unixWork + "/exchange.py") + L"\" \"" + Wide(unixFirst) +
                            L"\" \"" + Wide(unixSecond) + L"\" \"" + Wide(unixWork + "/exchanged") + L"\"",
                        30000, &exitCode);
    std::string answer;
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (qlntest::ReadFileBytes(Wide(done), &answer)) return answer == "0";
        Sleep(25);
    }
    return false;
}

}  // namespace clearfixture
