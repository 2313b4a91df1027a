#include "PortableHost.h"

#include "ExitQlnDlg.h"

namespace {

// Started and left to run: the host outlives the manager.
bool StartDetached(const std::wstring& program, const std::wstring& folder) {
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

CPortableHostGuard::CPortableHostGuard(CXUIEngine* engine, const UpdaterPlace& place, const wchar_t* mutexName,
                                       const wchar_t* hostProgram)
    : tickMilliseconds(CExitQlnDlg::kTickMs),
      m_engine(engine),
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
    if (m_startHost) StartDetached(m_place.programFolder + m_hostProgram, m_place.programFolder);
    m_startHost = false;
}
