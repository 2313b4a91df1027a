// Exits with the OS level the host finds, so a test can run it under chosen versions.
#include <windows.h>

#include "OsLevel.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return qlnhost::HostOsLevel(); }
