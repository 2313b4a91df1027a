/*
 * Turns skin names read from a package into folder names Windows accepts, and finds free paths by
 * adding " (N)" before the extension. SkinFolderName cleans one name. MakeUniquePath asks a taken
 * predicate for the first free suffix. CUniquePaths wraps it, keeping the paths it handed out in a
 * case-insensitive set and each base path's next suffix, so later claims of one base resume past
 * earlier ones.
 */
#include "SkinNames.h"

#include <windows.h>

#include <cwchar>

#include "FileNames.h"
#include "SkinStaging.h"

int SanitiseName(wchar_t* text) {
    int length = 0;
    for (; text[length]; ++length)
        if (wcschr(L"\\/:*?\"<>|", text[length])) text[length] = L'_';
    return length;
}

std::wstring SkinFolderName(const std::wstring& skinName, size_t maxLength) {
    if (maxLength == 0) return std::wstring();
    std::wstring name = skinName;
    SanitiseName(&name[0]);
    for (wchar_t& c : name)
        if (c < 32) c = L'_';
    if (name.size() > maxLength) {
        size_t cut = maxLength;
        // With maxLength 5 and a high surrogate at index 4, the cut drops to 4 so no lone half of
        // a pair is left.
        if (IS_HIGH_SURROGATE(name[cut - 1])) --cut;  // keep a pair whole
        name.resize(cut);
    }
    // Only the trailing run changes: "a. ." becomes "a___".
    for (size_t i = name.size(); i > 0 && (name[i - 1] == L'.' || name[i - 1] == L' '); --i) name[i - 1] = L'_';
    if (name.empty()) name = L"_";
    // A device's name would open the device; a staging folder's is passed over and removed.
    if (qln::IsDeviceName(name.c_str(), name.size()) || qln::IsSkinStagingFolder(name.c_str())) {
        name.insert(0, 1, L'_');
        // The prefix can push the name one past maxLength, so it is cut back to the limit.
        if (name.size() > maxLength) name.resize(maxLength);
    }
    return name;
}

bool MakeUniquePath(std::wstring* path, const std::function<bool(const std::wstring&)>& taken, int* nextSuffix) {
    // An untaken path is kept as it is, but it still fails when it reaches MAX_PATH.
    if (!taken(*path)) return path->size() < MAX_PATH;
    const size_t slash = path->find_last_of(L'\\');
    const std::wstring folder = path->substr(0, slash + 1);
    const std::wstring last = path->substr(slash + 1);
    size_t dot = last.find_last_of(L'.');
    // A leading dot, as in ".ini", means no extension, so ".ini" becomes ".ini (1)".
    if (dot == std::wstring::npos || dot == 0) dot = last.size();
    const std::wstring stem = last.substr(0, dot), extension = last.substr(dot);
    for (int n = nextSuffix && *nextSuffix > 1 ? *nextSuffix : 1; n < 10000; ++n) {
        std::wstring candidate = folder + stem + L" (" + std::to_wstring(n) + L")" + extension;
        // Candidates only grow with n, so the first one that is too long ends the search.
        if (candidate.size() >= MAX_PATH) return false;
        if (!taken(candidate)) {
            *path = std::move(candidate);
            if (nextSuffix) *nextSuffix = n + 1;
            return true;
        }
    }
    return false;
}

bool MakeUniquePath(std::wstring* path) {
    return MakeUniquePath(path, [](const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

bool CUniquePaths::NoCase::operator()(const std::wstring& a, const std::wstring& b) const {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

CUniquePaths::CUniquePaths(Taken onDisk) : m_onDisk(std::move(onDisk)) {
    if (!m_onDisk)
        m_onDisk = [](const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; };
}

bool CUniquePaths::Claim(std::wstring* path) {
    const std::wstring base = *path;
    // emplace keeps an existing counter, and the reference lets MakeUniquePath advance it in the
    // map.
    int& next = m_nextSuffix.emplace(base, 1).first->second;
    if (!MakeUniquePath(path, [this](const std::wstring& p) { return m_onDisk(p) || m_given.count(p) != 0; }, &next))
        return false;
    m_given.insert(*path);
    return true;
}
