// Makes the standalone toolbar host exit before a portable installation and keeps it from
// starting again: the dialog watches the host's single-instance mutex and, once it is
// gone, creates that mutex itself and ends with 1, handing it to the caller.
#pragma once

#include <windows.h>

#include "Handles.h"
#include "HostSignals.h"
#include "XUIDialog.h"

class CExitQlnDlg : public CXUIDialog {
public:
    static const UINT_PTR kTimerId = 1;
    static const UINT kTickMs = 250;

    // The mutex name and the tick are the host's and 250 ms outside tests.
    explicit CExitQlnDlg(CXUIEngine* engine, const wchar_t* mutexName = qln::kSingleInstanceMutex, UINT tickMs = kTickMs);
    ~CExitQlnDlg() override;

    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    int OnInitDialog() override;
    int CanClose(int code) override;
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override;

    // One look at the host: shows whether it runs, takes the mutex a tick after it went
    // and then ends the dialog with 1.
    void Tick();

    // After a result of 1: the held mutex, which the caller keeps until its work is done.
    qln::UniqueKernelHandle TakeMutex() { return std::move(m_mutex); }
    bool HoldsMutex() const { return static_cast<bool>(m_mutex); }
    // Whether the host is to start again afterwards: the box as it was when the mutex was taken.
    int GetStartChoice() const { return m_startChoice; }
    bool IsHostShownRunning() const { return m_running != 0; }

private:
    void ShowStatus();

    const wchar_t* m_mutexName;
    UINT m_tickMs;
    int m_startChoice = 1;
    int m_running = 1;
    qln::UniqueKernelHandle m_mutex;
};

// Whether the host's mutex exists now (it runs, or a manager holds it).
bool HostMutexExists(const wchar_t* mutexName = qln::kSingleInstanceMutex);
