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

// Creates one toolbar per stored toolbar, or one new toolbar when none loads. Returns
// how many toolbars exist afterwards.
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
