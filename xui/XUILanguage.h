// Loading a program's language file from the launch bar's language folders into an
// engine's string table.
#pragma once

#include <windows.h>

class CXUIEngine;

// Empties the engine's string table and loads fileName of language lcid from the launch
// bar's folder into it. Returns the number of texts loaded (0 leaves every text at its
// English default).
int LoadLaunchBarLanguage(CXUIEngine& engine, unsigned lcid, const wchar_t* fileName,
                          HKEY registryRoot = HKEY_CLASSES_ROOT);
