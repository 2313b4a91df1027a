/*
 * Runs a batch uninstall on a worker thread behind a progress dialog, then reports what stayed.
 * OnInitDialog starts the worker. Its events arrive in OnUpdateEvent on the worker's thread and
 * become posted messages, which PreTranslate handles on the dialog's thread to update the label
 * and progress bar and, at the end, to join the worker and close the dialog. The step name is the
 * only state the two threads share, and m_lock guards it. After the dialog ends, TellWhatStayed
 * builds one warning from the uninstaller's end for each component.
 */
#include "UninstallDialog.h"

#include "MainDlg.h"
#include "XUIEngine.h"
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

// Joining here makes the worker finish before the members it reports to are destroyed.
CUninstallDlg::~CUninstallDlg() { m_uninstaller.Join(); }

void CUninstallDlg::BindControls() {
    m_status = dynamic_cast<CXUILabel*>(FindById(L"status"));
    m_progress = dynamic_cast<CXUIProgress*>(FindById(L"progress"));
}

int CUninstallDlg::OnInitDialog() {
    const int result = CXUIDialog::OnInitDialog();
    // Reset on each initialisation, since TellWhatStayed reads it afterwards.
    m_startFailed = false;
    // Without a worker no end of the batch would ever come, and the user cannot close it.
    if (!StartWorker()) {
        m_startFailed = true;
        // Posted rather than ended directly, so the dialog closes through the same path once its
        // loop runs, with result 0.
        PostMessageW(m_window, kDoneMessage, 0, 0);
    }
    return result;
}

bool CUninstallDlg::StartWorker() { return m_uninstaller.Start(m_records); }

// Returning 0 keeps the user from closing the dialog; only kDoneMessage ends it.
int CUninstallDlg::CanClose(int) { return 0; }

void CUninstallDlg::OnUpdateEvent(unsigned type, int, void* b, const wchar_t* text) {
    // The worker never touches a control: the numbers travel in the message, the name
    // beside it under the lock.
    if (type == kEventUninstallingItem && b) {
        const UninstallStep* step = static_cast<const UninstallStep*>(b);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A null text is stored as empty.
            m_stepName = text ? text : L"";
        }
        // For index 2 with last 5, PreTranslate sets the range to 0..5 and the position to 2.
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
        // The worker has already posted the end, so the join only waits for its thread to finish.
        m_uninstaller.Join();
        // 1 when the worker ran, 0 when it could not be started.
        EndWith(m_startFailed ? 0 : 1);
        *result = 0;
        return 1;
    }
    return 0;
}

void CUninstallDlg::TellWhatStayed(HWND owner) const {
    struct Reason {
        RemovalEnd end;
        const wchar_t* id;
        const wchar_t* english;
    };
    // Ends missing from this table produce no line.
    static const Reason kReasons[] = {
        {RemovalEnd::kFolderRefused, L"XUI_STR_UNINST_REFUSED",
         L"its folder is not one that may be deleted, so nothing was deleted."},
        {RemovalEnd::kFolderInUse, L"XUI_STR_UNINST_INUSE",
         L"its folder could not be deleted; a file in it may be in use."},
        {RemovalEnd::kFolderShared, L"XUI_STR_UNINST_SHARED",
         L"another installed component uses the same folder, so its files were kept; it was taken off the list."},
        {RemovalEnd::kEntryKept, L"XUI_STR_UNINST_ENTRY",
         L"it could not be taken off the list of installed components."},
        {RemovalEnd::kUninstallerNotRun, L"XUI_STR_UNINST_NOTRUN", L"its uninstaller could not be started."},
        {RemovalEnd::kStillInstalled, L"XUI_STR_UNINST_FAILED", L"its uninstaller was cancelled or failed."},
    };
    auto text = [this](const wchar_t* id, const wchar_t* english) {
        // Without an engine the English default is used.
        return std::wstring(m_engine ? m_engine->GetString(id, nullptr, english) : english);
    };
    const ComponentArray& batch = m_uninstaller.Batch();
    const std::vector<RemovalEnd>& ends = m_uninstaller.Ends();
    std::wstring lines;
    if (m_startFailed) {
        // When the start failed, every requested component is listed with the same reason.
        for (const ComponentInfo& record : m_records)
            lines += L"\n" + record.name + L": " + text(L"XUI_STR_UNINST_NOSTART", L"the removal could not be started.");
    }
    // Bounded by both sizes, so lists of different lengths are never indexed past their ends.
    for (size_t index = 0; index < batch.size() && index < ends.size(); ++index) {
        for (const Reason& reason : kReasons) {
            if (reason.end != ends[index]) continue;
            lines += L"\n" + batch[index].name;
            // A refused folder is named: it is what the user can look for.
            if (reason.end == RemovalEnd::kFolderRefused) lines += L" (\"" + batch[index].folder + L"\")";
            lines += L": " + text(reason.id, reason.english);
        }
    }
    // When nothing stayed, no message box appears.
    if (lines.empty()) return;
    const std::wstring message =
        text(L"XUI_STR_UNINST_NOTREMOVED", L"These components were not removed:") + L"\n" + lines;
    ShowUpdaterMessage(owner, message.c_str(), text(L"appname", L"Quillon").c_str(), MB_ICONWARNING | MB_OK);
}
