// Start-up of the toolbar host: single instance, portable or installed mode, the
// profile folder, the toolbars restored from the store, and the message loop.
#pragma once

#include <windows.h>

#include "Handles.h"
#include "HostSignals.h"
#include "HostContext.h"

namespace qlnhost {

using qln::kSingleInstanceMutex;

// Creates the single-instance mutex into *mutex. False when another host runs: the mutex
// exists, or exists but may not be opened (a host started by another user or with other
// rights).
bool ClaimSingleInstance(const wchar_t* name, qln::UniqueKernelHandle* mutex);

// How many stored toolbars one start shows, well above any real desk (a few monitors
// with four edges each). Every toolbar is made before the message loop runs, at tens of
// milliseconds each under Wine, and each exit saves every one of them: the bound keeps
// the host answering within a second of its first toolbar and its exit short, whatever
// the file holds. Records past it are neither opened nor saved; they stay in the file.
constexpr int kMaxStoredToolbarsShown = 16;

// Creates one toolbar per stored toolbar, up to kMaxStoredToolbarsShown of them in the
// store's order, or one new toolbar when none loads. Returns how many toolbars exist
// afterwards.
int CreateToolbars(HostContext* context);

// Reads the store, takes the next toolbar identifier from it and creates the toolbars.
// A store that exists but cannot be read is never written; the user is told so here,
// once. Returns how many toolbars exist afterwards.
int StartToolbars(HostContext* context);

// The next toolbar identifier: the store's "nextID", moved past every stored id so that
// a hand-edited or older file can never make two toolbars share one record. 0 when no
// identifier is left (a stored id is the largest 32-bit number).
int NextToolbarId(ToolbarStore& store);

// The whole program; the result is the process exit code.
int RunHost(HINSTANCE instance);

}  // namespace qlnhost
