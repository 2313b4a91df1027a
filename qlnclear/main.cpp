// The settings cleaner: one modal dialog, no command line.
#include <windows.h>
#include <commctrl.h>

#include "cleardialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CClearDialog dialog;
    return (int)dialog.DoModal(nullptr, instance);
}
