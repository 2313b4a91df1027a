/*
 * Small helpers the components manager shares: where its files lie, running a program to its end,
 * silent shell deletion, and the checks and keys applied to component identifiers and portable
 * folders.
 */
#include "Updater.h"

#include <shellapi.h>

#include <cwctype>
#include <vector>

#include "FileNames.h"
#include "Handles.h"
#include "ProgramPaths.h"

UpdaterPlace UpdaterPlace::ForModule(HMODULE module) {
    UpdaterPlace place;
    place.programFolder = qln::ModuleFolder(module);
    place.portable = qln::IsPortableInstall(place.programFolder);
    return place;
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

bool RunAndWait(const wchar_t* program, const std::wstring& commandLine, DWORD flags, DWORD* exitCode) {
    // CreateProcessW may write into its command line, so it gets a writable, terminated copy
    // rather than the string's own buffer.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process))
        return false;
    qln::UniqueKernelHandle processHandle(process.hProcess);
    qln::UniqueKernelHandle thread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    // An unreadable exit code is reported as 1, which a caller comparing against 0 takes as a
    // failure.
    if (!GetExitCodeProcess(process.hProcess, exitCode)) *exitCode = 1;
    return true;
}

void ShellDelete(const std::wstring& pattern) {
    // The list of sources ends with two terminators.
    std::vector<wchar_t> source(pattern.begin(), pattern.end());
    source.push_back(L'\0');
    source.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.data();
    operation.pTo = L"\0";
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationW(&operation);
}

bool IsBracedGuid(const std::wstring& text) {
    static const wchar_t kShape[] = L"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    // The text must have exactly 38 characters, the shape's length without its terminator.
    if (text.size() != ARRAYSIZE(kShape) - 1) return false;
    for (size_t index = 0; index < text.size(); ++index) {
        // Each 'x' position takes an ASCII hex digit only, since iswxdigit may accept other
        // characters. Every other position must match the shape's brace or dash.
        if (kShape[index] == L'x' ? !iswxdigit(text[index]) || text[index] > 0x7F : text[index] != kShape[index])
            return false;
    }
    return true;
}

std::wstring IdentifierKey(const std::wstring& identifier) {
    std::wstring key = identifier;
    for (wchar_t& c : key) c = towlower(c);
    return key;
}

bool PortableTargetFolder(const std::wstring& programFolder, const std::wstring& destination, std::wstring* folder) {
    folder->clear();
    if (programFolder.empty()) return false;
    std::wstring relative = destination;
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    // One leading separator means the program folder's root; two would be a share.
    if (relative.compare(0, 2, L"\\\\") == 0) return false;
    if (!relative.empty() && relative[0] == L'\\') relative.erase(0, 1);
    while (!relative.empty() && relative.back() == L'\\') relative.pop_back();
    std::wstring base = programFolder;
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    if (!relative.empty() && !qln::IsPlainRelativePath(relative)) return false;
    std::wstring result = relative.empty() ? base : base + L'\\' + relative;
    // A result of 259 characters or more is refused, so the folder stays below MAX_PATH - 1.
    if (result.size() >= MAX_PATH - 1) return false;
    *folder = std::move(result);
    return true;
}
