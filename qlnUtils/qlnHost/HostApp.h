// Start-up of the toolbar host: single instance, portable or installed mode, the
// profile folder, the toolbars restored from the store, and the message loop.
#pragma once

#include <windows.h>

#include "HostContext.h"

namespace qlnhost {

constexpr wchar_t kSingleInstanceMutex[] = L"4FF292BB-17C7-4f5e-9B1C-44B23661CC81";

// Creates one toolbar per stored toolbar, or one new toolbar when none loads. Returns
// how many toolbars exist afterwards.
int CreateToolbars(HostContext* context);

// The next toolbar identifier: the store's "nextID", moved past every stored id so that
// a hand-edited or older file can never make two toolbars share one record.
int NextToolbarId(const ToolbarStore& store);

// The whole program; the result is the process exit code.
int RunHost(HINSTANCE instance);

}  // namespace qlnhost
