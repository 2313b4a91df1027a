// Turning a skin's name, read from a package, into the name of its new folder.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

// Replaces each of \ / : * ? " < > | by '_'; returns the length.
int SanitiseName(wchar_t* text);

// A plain folder name for the skin name, at most maxLength characters: sanitised, control
// characters replaced, cut without splitting a character, trailing dots and spaces
// replaced (Windows would drop them), a device name or a staging folder's prefixed with
// '_', never empty.
std::wstring SkinFolderName(const std::wstring& skinName, size_t maxLength);

// When taken(path) holds, replaces the path by "<folder>\<name> (N)<extension>" for the
// first N from 1 on that is not taken. False when none fits the path limit. With
// nextSuffix, the search starts at *nextSuffix (the caller knows the ones below taken)
// and leaves there the N after the one chosen.
bool MakeUniquePath(std::wstring* path, const std::function<bool(const std::wstring&)>& taken,
                    int* nextSuffix = nullptr);
// Taken = exists on disk.
bool MakeUniquePath(std::wstring* path);

// Hands out paths that are neither taken on disk nor handed out before: the path
// MakeUniquePath gives against both. What was handed out is kept in a set, and the search
// for a path goes on from the suffix after the last one given for it (those below stay
// taken), so n alike names cost about n probes of the disk in all rather than n squared.
// Case is ignored, as the file system does.
class CUniquePaths {
public:
    using Taken = std::function<bool(const std::wstring&)>;
    // onDisk: whether a path is taken outside; by default whether it exists.
    explicit CUniquePaths(Taken onDisk = Taken());

    // Makes the path unique and records it as handed out; false when none fits.
    bool Claim(std::wstring* path);

private:
    struct NoCase {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    Taken m_onDisk;
    std::set<std::wstring, NoCase> m_given;
    std::map<std::wstring, int, NoCase> m_nextSuffix;
};
