// A program's first window takes the foreground before it is shown.
#pragma once

#include <windows.h>

// The dialog manager focuses the first control before it shows the dialog, and so
// activates the dialog while another program may still hold the foreground: Wine then
// draws the caption inactive and leaves it so when the showing brings the window to the
// foreground. Taken first, the foreground makes a program's first dialog its active
// window, as a program the user starts gets on Windows. Child windows and a thread that
// already holds the foreground are left alone.
void TakeForegroundBeforeShowing(HWND window);
