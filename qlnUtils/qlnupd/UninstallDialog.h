// The small progress dialog of an uninstall: runs the uninstaller on its worker, shows
// each component's name and the batch's progress, and ends itself when the batch is done
// (or at once when its worker cannot start). The user cannot close it meanwhile.
#pragma once

#include <mutex>
#include <string>

#include "Uninstaller.h"
#include "XUIDialog.h"

class CXUILabel;
class CXUIProgress;

class CUninstallDlg : public CXUIDialog, public IUpdaterCallBack {
public:
    CUninstallDlg(const ComponentArray& records, const UpdaterPlace& place, CXUIEngine* engine,
                  const wchar_t* url = L"res:uninstall.xml");
    ~CUninstallDlg() override;

    int OnInitDialog() override;
    int CanClose(int code) override;
    void BindControls() override;
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override;
    // Worker thread: hands the step to the dialog's thread.
    void OnUpdateEvent(unsigned type, int a, void* b, const wchar_t* text) override;

    // After the run.
    const CUninstaller& Uninstaller() const { return m_uninstaller; }
    // One message, through the components manager's message seam, naming the components
    // the batch left installed and why; nothing when all went. Once the dialog has ended,
    // so that the caller's window already shows what is left.
    void TellWhatStayed(HWND owner) const;
    void SetSettleMilliseconds(DWORD milliseconds) { m_uninstaller.settleMilliseconds = milliseconds; }
    // The worker could not be started: the dialog ended at once and removed nothing.
    bool StartFailed() const { return m_startFailed; }

protected:
    // Starts the uninstaller's worker on the records; false when it did not start.
    virtual bool StartWorker();

private:
    ComponentArray m_records;
    CUninstaller m_uninstaller;
    CXUILabel* m_status = nullptr;
    CXUIProgress* m_progress = nullptr;
    std::mutex m_lock;
    std::wstring m_stepName;  // the name of the latest step, under m_lock
    bool m_startFailed = false;
};
