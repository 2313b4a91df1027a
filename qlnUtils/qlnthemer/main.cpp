#include <windows.h>

#include "ThemerApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return RunThemer(instance); }
