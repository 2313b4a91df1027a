// The components manager: the dialog, "/CHECK", "/S" for the scheduled silent run and
// "/UNINSTALL".
#include <windows.h>

#include "UpdaterProgram.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    return RunUpdater(instance, commandLine, UpdaterPlace::ForModule(nullptr));
}
