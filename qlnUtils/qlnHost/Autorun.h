// Starting the host with Windows: the value "qlnHost" under the user's Run key holds the
// full path of the running program.
#pragma once

#include <windows.h>

namespace qlnhost {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kAutorunValue[] = L"qlnHost";

// ERROR_SUCCESS, or the error of finding the program path, opening the key or writing
// the value.
LSTATUS SetAutorun();
// Whether the value exists, whatever its type.
bool QueryAutorun();
// Writes the value into an open Run key; the result is the write's own.
LSTATUS WriteAutorunValue(HKEY runKey, const wchar_t* programPath);
// Deletes the value; a missing key or value is no error.
void RemoveAutorun();

}  // namespace qlnhost
