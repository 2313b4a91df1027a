/*
 * Process entry point; RunHost's result becomes the exit code.
 */
#include <windows.h>

#include "HostApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return qlnhost::RunHost(instance); }
