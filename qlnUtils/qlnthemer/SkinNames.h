// Turning a skin's name, read from a package, into the name of its new folder.
#pragma once

#include <functional>
#include <string>

// Replaces each of \ / : * ? " < > | by '_'; returns the length.
int SanitiseName(wchar_t* text);

// A plain folder name for the skin name, at most maxLength characters: sanitised, control
// characters replaced, cut without splitting a character, trailing dots and spaces
// replaced (Windows would drop them), a device name prefixed with '_', never empty.
std::wstring SkinFolderName(const std::wstring& skinName, size_t maxLength);

// When taken(path) holds, replaces the path by "<folder>\<name> (N)<extension>" for the
// first N from 1 on that is not taken. False when none fits the path limit.
bool MakeUniquePath(std::wstring* path, const std::function<bool(const std::wstring&)>& taken);
// Taken = exists on disk.
bool MakeUniquePath(std::wstring* path);
