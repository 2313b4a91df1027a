#include "Updater.h"

#include <cwctype>

#include "FileNames.h"
#include "ProgramPaths.h"

UpdaterPlace UpdaterPlace::ForModule(HMODULE module) {
    UpdaterPlace place;
    place.programFolder = qln::ModuleFolder(module);
    place.portable = qln::IsPortableInstall(place.programFolder);
    return place;
}

bool IsBracedGuid(const std::wstring& text) {
    static const wchar_t kShape[] = L"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text.size() != ARRAYSIZE(kShape) - 1) return false;
    for (size_t index = 0; index < text.size(); ++index) {
        if (kShape[index] == L'x' ? !iswxdigit(text[index]) || text[index] > 0x7F : text[index] != kShape[index])
            return false;
    }
    return true;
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
    if (result.size() >= MAX_PATH - 1) return false;
    *folder = std::move(result);
    return true;
}
