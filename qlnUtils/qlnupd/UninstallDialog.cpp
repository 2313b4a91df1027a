#include "UninstallDialog.h"

#include "controls/XUILabels.h"
#include "controls/XUIProgress.h"

namespace {

// Posted by the worker: a step (index, last) and the end of the batch.
constexpr UINT kStepMessage = WM_APP + 11;
constexpr UINT kDoneMessage = WM_APP + 10;

}  // namespace

CUninstallDlg::CUninstallDlg(const ComponentArray& records, const UpdaterPlace& place, CXUIEngine* engine,
                             const wchar_t* url)
    : CXUIDialog(url, engine, nullptr), m_records(records), m_uninstaller(this, place) {}

CUninstallDlg::~CUninstallDlg() { m_uninstaller.Join(); }

void CUninstallDlg::BindControls() {
    m_status = dynamic_cast<CXUILabel*>(FindById(L"status"));
    m_progress = dynamic_cast<CXUIProgress*>(FindById(L"progress"));
}

int CUninstallDlg::OnInitDialog() {
    const int result = CXUIDialog::OnInitDialog();
    m_uninstaller.Start(m_records);
    return result;
}

int CUninstallDlg::CanClose(int) { return 0; }

void CUninstallDlg::OnUpdateEvent(unsigned type, int, void* b, const wchar_t* text) {
    // The worker never touches a control: the numbers travel in the message, the name
    // beside it under the lock.
    if (type == kEventUninstallingItem && b) {
        const UninstallStep* step = static_cast<const UninstallStep*>(b);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stepName = text ? text : L"";
        }
        PostMessageW(m_window, kStepMessage, static_cast<WPARAM>(step->index), static_cast<LPARAM>(step->last));
    } else if (type == kEventUninstallDone) {
        PostMessageW(m_window, kDoneMessage, 0, 0);
    }
}

int CUninstallDlg::PreTranslate(HWND, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) {
    if (message == kStepMessage) {
        std::wstring name;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            name = m_stepName;
        }
        if (m_status) m_status->SetText(name.c_str());
        if (m_progress) {
            m_progress->SetRange(0, static_cast<int>(lParam));
            m_progress->SetPos(static_cast<int>(wParam));
        }
        *result = 0;
        return 1;
    }
    if (message == kDoneMessage) {
        m_uninstaller.Join();
        EndWith(1);
        *result = 0;
        return 1;
    }
    return 0;
}
