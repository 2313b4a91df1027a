#include "ExitQlnDlg.h"

#include "XUIEngine.h"
#include "XUIText.h"

bool HostMutexExists(const wchar_t* mutexName) {
    qln::UniqueKernelHandle mutex(OpenMutexW(MUTANT_QUERY_STATE, FALSE, mutexName));
    // A mutex of the host's name that we may not open is there all the same.
    return mutex || GetLastError() == ERROR_ACCESS_DENIED;
}

CExitQlnDlg::CExitQlnDlg(CXUIEngine* engine, const wchar_t* mutexName, UINT tickMs)
    : CXUIDialog(L"res:exit-qln.xml", engine, nullptr), m_mutexName(mutexName), m_tickMs(tickMs) {}

CExitQlnDlg::~CExitQlnDlg() = default;

int CExitQlnDlg::OnInitDialog() {
    const int result = CXUIDialog::OnInitDialog();
    // A second run starts as the first did: the host taken to run, nothing held.
    m_running = 1;
    m_mutex.reset();
    if (CXUIElement* start = FindById(L"start")) start->SetValue(m_startChoice);
    SetTimer(m_window, kTimerId, m_tickMs, nullptr);
    return result;
}

int CExitQlnDlg::CanClose(int code) {
    // Enter must not pretend the host has gone; Cancel and the close box always leave.
    if (code == IDOK) return m_mutex ? 1 : 0;
    return 1;
}

int CExitQlnDlg::PreTranslate(HWND, UINT message, WPARAM wParam, LPARAM, LONG_PTR*) {
    if (message == WM_TIMER && wParam == kTimerId) Tick();
    if (message == WM_DESTROY) KillTimer(m_window, kTimerId);
    return 0;
}

LONG_PTR CExitQlnDlg::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    if (sender && xui::EqualsNoCase(sender->GetId(), L"exit") && xui::EqualsNoCase(eventName, L"clicked")) {
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(qln::kHostExitMessage), 0, 0);
        return 1;
    }
    return CXUIDialog::OnEvent(sender, eventName, argument, result);
}

void CExitQlnDlg::ShowStatus() {
    CXUIElement* status = FindById(L"status");
    if (!status) return;
    status->SetText(m_running ? m_engine->GetString(L"XUI_STR_QLN_STAT_RUNNING", nullptr, L"RUNNING")
                              : m_engine->GetString(L"XUI_STR_QLN_STAT_NOTRUNNING", nullptr, L"NOT RUNNING"));
}

void CExitQlnDlg::Tick() {
    if (!m_running && !m_mutex) {
        m_mutex.reset(CreateMutexW(nullptr, FALSE, m_mutexName));
        // The host came back between two ticks and owns the mutex again: not ours to hold.
        if (m_mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
            m_mutex.reset();
            m_running = 1;
            ShowStatus();
            return;
        }
    }
    if (m_mutex) {
        if (CXUIElement* start = FindById(L"start")) m_startChoice = start->GetValue();
        KillTimer(m_window, kTimerId);
        EndWith(1);
        return;
    }
    const bool exists = HostMutexExists(m_mutexName);
    if (exists && !m_running) {
        m_running = 1;
        ShowStatus();
    } else if (!exists && m_running) {
        m_running = 0;
        ShowStatus();
    }
}
