// A portable components manager shares its folder with the standalone toolbar host, whose
// files a batch may replace or remove: the host is asked to exit before the batch and kept
// from starting meanwhile by holding its single-instance mutex, and started again after
// the batch when the user asked for that.
#pragma once

#include <windows.h>

#include <string>

#include "Handles.h"
#include "HostSignals.h"
#include "MainDlg.h"
#include "Updater.h"
#include "UserStart.h"

class CXUIEngine;

class CPortableHostGuard : public IPortableHostGuard {
public:
    // The mutex name and the host program are the host's outside tests; the starter is the
    // system's side of starting the host as the signed-in user, which tests replace.
    CPortableHostGuard(CXUIEngine* engine, const UpdaterPlace& place,
                       const wchar_t* mutexName = qln::kSingleInstanceMutex, const wchar_t* hostProgram = L"qlnhost.exe",
                       IUserStartSystem& starter = SystemUserStart());
    ~CPortableHostGuard();
    CPortableHostGuard(const CPortableHostGuard&) = delete;
    CPortableHostGuard& operator=(const CPortableHostGuard&) = delete;

    // Before a batch. In portable mode with the host running, the exit-host dialog asks
    // the user to end it; false when the user cancelled (the batch must not run). True
    // otherwise: nothing to do, or the host's mutex is held now.
    bool Acquire(HWND owner) override;
    // After the batch: lets the mutex go and starts the host again, with the signed-in
    // user's rights, when the user ticked "start" in the dialog of this batch; says so when
    // it could not be started that way. Nothing when nothing was acquired.
    void Release() override;

    bool HoldsMutex() const { return static_cast<bool>(m_mutex); }
    // Milliseconds between the exit dialog's looks at the host (its own default outside tests).
    UINT tickMilliseconds;

private:
    CXUIEngine* m_engine;
    IUserStartSystem& m_starter;
    UpdaterPlace m_place;
    const wchar_t* m_mutexName;
    std::wstring m_hostProgram;
    qln::UniqueKernelHandle m_mutex;
    bool m_startHost = false;
    HWND m_owner = nullptr;  // of the exit dialog, for the message after the batch
};
