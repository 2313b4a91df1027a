#include "PortableHost.h"

#include "ExitQlnDlg.h"
#include "XUIEngine.h"

CPortableHostGuard::CPortableHostGuard(CXUIEngine* engine, const UpdaterPlace& place, const wchar_t* mutexName,
                                       const wchar_t* hostProgram, IUserStartSystem& starter)
    : tickMilliseconds(CExitQlnDlg::kTickMs),
      m_engine(engine),
      m_starter(starter),
      m_place(place),
      m_mutexName(mutexName),
      m_hostProgram(hostProgram) {}

// A batch that never reached its end lets the host start again by itself, no more.
CPortableHostGuard::~CPortableHostGuard() = default;

bool CPortableHostGuard::Acquire(HWND owner) {
    if (m_mutex) return true;
    // A choice belongs to the dialog of one batch: a later batch with the host already
    // gone starts nothing.
    m_startHost = false;
    m_owner = owner;
    if (!m_place.portable || m_place.programFolder.empty() || !HostMutexExists(m_mutexName)) return true;
    CExitQlnDlg dialog(m_engine, m_mutexName, tickMilliseconds);
    if (dialog.DoModal(owner) != 1 || !dialog.HoldsMutex()) return false;
    m_mutex = dialog.TakeMutex();
    m_startHost = dialog.GetStartChoice() != 0;
    return true;
}

void CPortableHostGuard::Release() {
    if (!m_mutex) return;
    m_mutex.reset();
    const bool start = m_startHost;
    m_startHost = false;
    // The host is started with the user's rights or not at all: started elevated, it and
    // every program the user starts from it would run as administrator.
    if (start && !StartAsSignedInUser(m_place.programFolder + m_hostProgram, m_place.programFolder, m_starter)) {
        const wchar_t* english =
            L"Standalone Quillon could not be started again with your own rights. Start it yourself from its folder.";
        ShowUpdaterMessage(IsWindow(m_owner) ? m_owner : nullptr,
                           m_engine ? m_engine->GetString(L"XUI_STR_QLN_NOT_STARTED", nullptr, english) : english,
                           m_engine ? m_engine->GetString(L"appname", nullptr, L"Quillon") : L"Quillon",
                           MB_ICONWARNING | MB_OK);
    }
}
