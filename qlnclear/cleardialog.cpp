/*
 * Runs a scan for QLN files on a worker thread and shows its progress and results in the dialog.
 * StartOrStop reads the options, joins any earlier worker, resets the shared state and starts
 * RunWorker, whose CFolderScanner calls back OnFolderEntered, OnCountersChanged and OnFileHandled
 * on the worker thread. Those callbacks gather figures, the current folder and result rows, then
 * under m_reportLock move them into m_report and post at most one kScanReportMessage at a time.
 * ShowReport, on the dialog thread, takes everything gathered so far, and the finished report
 * returns the controls to their ready state.
 */
#include "cleardialog.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <stdio.h>

#include "HeldRedraw.h"
#include "resource.h"

namespace {

// Ties a checkbox to the ClearOptions member it shows, so OnInitDialog and ReadOptions walk one
// table instead of naming each option.
struct OptionBox {
    int id;
    bool ClearOptions::*option;
};

const OptionBox kOptionBoxes[] = {
    {IDC_REMOVE_VIRTUAL_FOLDERS, &ClearOptions::virtualFolders},
    {IDC_REMOVE_PLUGINS, &ClearOptions::plugins},
    {IDC_REMOVE_SETTINGS_22, &ClearOptions::settings22},
    {IDC_REMOVE_SETTINGS_30, &ClearOptions::settings30},
    {IDC_REMOVE_TOOLBAR_SETTINGS, &ClearOptions::toolbarSettings},
    {IDC_LIST_ONLY, &ClearOptions::listOnly},
};

// What may not change while a scan runs.
const int kOptionControls[] = {IDC_REMOVE_VIRTUAL_FOLDERS, IDC_REMOVE_PLUGINS, IDC_REMOVE_SETTINGS_22,
                               IDC_REMOVE_SETTINGS_30, IDC_REMOVE_TOOLBAR_SETTINGS, IDC_SELECT_FOLDER,
                               IDC_LIST_ONLY};

// Sixteen chars hold any DWORD in decimal, since 4294967295 has ten digits.
void SetNumber(HWND dialog, int id, DWORD value) {
    char text[16];
    snprintf(text, sizeof text, "%u", (unsigned)value);
    SetDlgItemTextA(dialog, id, text);
}

void ShowCounters(HWND dialog, const ScanCounters& counters) {
    SetNumber(dialog, IDC_TOTAL_FILES, counters.files);
    SetNumber(dialog, IDC_TOTAL_FOLDERS, counters.folders);
    SetNumber(dialog, IDC_FOUND, counters.found);
}

void InsertColumn(HWND list, int index, const char* title, int width) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(title);
    column.cx = width;
    SendMessageA(list, LVM_INSERTCOLUMNA, index, (LPARAM)&column);
}

// Names are shown as they are, not as the code page would spell them.
void SetSubItem(HWND list, int row, int subItem, const wchar_t* text) {
    // LVM_SETITEMTEXTW reads only iSubItem and pszText, so no mask is set.
    LVITEMW item = {};
    item.iSubItem = subItem;
    item.pszText = const_cast<wchar_t*>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, row, (LPARAM)&item);
}

// SHBrowseForFolder needs COM on the calling thread.
class CComScope {
public:
    // Only a successful CoInitializeEx, S_OK or S_FALSE, is balanced by CoUninitialize; a failed
    // one leaves the thread's COM state alone.
    CComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~CComScope() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;

private:
    HRESULT m_result;
};

}  // namespace

CClearDialog::CClearDialog() : CSimpleDialog(IDD_CLEAR) {}

// The worker writes into this object's members and posts to its window, so it is told to stop and
// joined before those members go away.
CClearDialog::~CClearDialog() {
    RequestStop();
    m_worker.Join();
}

void CClearDialog::OnInitDialog() {
    HWND dialog = GetHwnd();
    for (const OptionBox& box : kOptionBoxes) {
        // The list-only box keeps the state it has in the dialog resource; ReadOptions still reads
        // it.
        if (box.id != IDC_LIST_ONLY) CheckDlgButton(dialog, box.id, m_options.*box.option ? BST_CHECKED : BST_UNCHECKED);
    }

    HWND list = GetDlgItem(dialog, IDC_RESULTS);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    RECT bounds = {};
    GetWindowRect(list, &bounds);
    // With a list 440 wide, width is 420 and the columns get 140, 210 and 60.
    const int width = (bounds.right - bounds.left) - 20;
    InsertColumn(list, 0, "File", width / 3);
    InsertColumn(list, 1, "Path", width / 2);
    InsertColumn(list, 2, "Action", width / 7);

    HICON icon = LoadIconA(GetModule(), MAKEINTRESOURCEA(IDI_CLEAR));
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
}

void CClearDialog::OnCommand(WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_SELECT_FOLDER: ChooseFolder(); break;
        case IDC_START: StartOrStop(); break;
    }
}

// OnCancel gives this same FALSE answer while a scan runs, and TRUE only when none does.
BOOL CClearDialog::OnOK(UINT) { return FALSE; }

LRESULT CClearDialog::WindowProc(UINT message, WPARAM, LPARAM, BOOL& handled) {
    // Any other message is left unhandled so it gets default processing.
    handled = message == kScanReportMessage;
    if (handled) ShowReport();
    return 0;
}

BOOL CClearDialog::OnCancel(UINT) {
    if (!ScanRunning()) return TRUE;
    RequestStop();
    return FALSE;
}

void CClearDialog::ChooseFolder() {
    CComScope com;
    char displayName[MAX_PATH] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = GetHwnd();
    browse.pszDisplayName = displayName;
    browse.lpszTitle = "Select folder for scanning";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (!chosen) return;
    wchar_t path[MAX_PATH] = L"";
    // A choice with no file system path leaves the previous folder in place.
    if (SHGetPathFromIDListW(chosen, path) && path[0]) {
        lstrcpynW(m_folder, path, MAX_PATH);
        SetDlgItemTextW(GetHwnd(), IDC_FOLDER, m_folder);
    }
    CoTaskMemFree(chosen);
}

void CClearDialog::ReadOptions() {
    for (const OptionBox& box : kOptionBoxes)
        m_options.*box.option = IsDlgButtonChecked(GetHwnd(), box.id) == BST_CHECKED;
}

void CClearDialog::EnableOptions(HWND dialog, bool enable) {
    for (int id : kOptionControls) EnableWindow(GetDlgItem(dialog, id), enable);
}

void CClearDialog::StartOrStop() {
    if (ScanRunning()) {
        RequestStop();
        return;
    }
    ReadOptions();
    HWND dialog = GetHwnd();
    // An empty folder with listing off means every drive is cleared, so only that case asks first.
    if (!m_options.listOnly && !m_folder[0] &&
        MessageBoxA(dialog, "Do you really want to clear QLN files from ALL DRIVES?", "QLN Cleaner",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    ShowCounters(dialog, ScanCounters());
    EnableOptions(dialog, false);
    SendDlgItemMessageA(dialog, IDC_RESULTS, LVM_DELETEALLITEMS, 0, 0);
    // A worker that has finished its work may not have returned yet.
    RequestStop();
    // The stop flag is cleared only after the join, so the earlier stop request cannot end the new
    // worker.
    m_worker.Join();
    InterlockedExchange(&m_stopFlag, 0);

    SetDlgItemTextA(dialog, IDC_START, "Stop");
    m_scanWindow = dialog;
    m_counters = ScanCounters();
    m_currentFolder[0] = 0;
    m_folderChanged = false;
    m_pendingRows.clear();
    {
        // m_report and m_reportPosted are shared with the worker's PostReport, so they are reset
        // under the same lock.
        std::lock_guard<std::mutex> lock(m_reportLock);
        m_report = ScanReport();
        m_reportPosted = false;
    }
    // The pacer restarts from now, so the first progress report waits a full interval.
    m_progressPacer.Shown(GetTickCount());
    m_scanning = true;
    // If the thread cannot start, the button and options go back to their ready state; counters
    // and list stay cleared.
    if (!m_worker.Start(WorkerMain, this)) {
        m_scanning = false;
        SetDlgItemTextA(dialog, IDC_START, "Start");
        EnableOptions(dialog, true);
    }
}

unsigned __stdcall CClearDialog::WorkerMain(void* parameter) {
    static_cast<CClearDialog*>(parameter)->RunWorker();
    return 0;
}

// Runs on the worker thread; it ends only after the finished report is posted or the window is
// gone.
void CClearDialog::RunWorker() {
    CFolderScanner scanner(m_options, m_counters, m_stopFlag, *this);
    scanner.Run(m_folder, *m_drives);

    // The final figures, whether the walk ended or was stopped. This report must arrive:
    // the dialog stays in its running state until it does.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_reportLock);
            m_report.counters = m_counters;
            MovePendingRows();
            m_report.finished = true;
            PostReport();
            // m_reportPosted may still be true from a progress message not yet taken; that message
            // then carries the finished flag, since ShowReport reads m_report under the lock.
            if (m_reportPosted) return;
        }
        // PostMessage fails once the window is destroyed, so the loop would never end without this
        // check.
        if (!IsWindow(m_scanWindow)) return;
        Sleep(10);  // the dialog's queue is full
    }
}

// m_currentFolder and m_folderChanged belong to the worker; PublishProgress copies them into
// m_report under the lock.
void CClearDialog::OnFolderEntered(const wchar_t* folder) {
    lstrcpynW(m_currentFolder, folder, MAX_PATH);
    m_folderChanged = true;
    if (m_progressPacer.Due(GetTickCount())) PublishProgress();
    if (m_hold) m_hold->OnFolderEntered(folder, m_stopFlag);
}

void CClearDialog::OnCountersChanged(const ScanCounters&) {
    if (m_progressPacer.Due(GetTickCount())) PublishProgress();
}

// Called only on the worker thread, at most once per pacer interval.
void CClearDialog::PublishProgress() {
    std::lock_guard<std::mutex> lock(m_reportLock);
    m_report.counters = m_counters;
    MovePendingRows();
    // The folder is sent only when it changed since the last report, and the dialog's copy of the
    // flag is cleared when shown.
    if (m_folderChanged) {
        m_report.folder = m_currentFolder;
        m_report.folderChanged = true;
        m_folderChanged = false;
    }
    PostReport();
}

void CClearDialog::OnFileHandled(const wchar_t* fileName, const wchar_t* folder, ClearAction action) {
    // Rows go with the paced figures, so that the list takes them in batches.
    m_pendingRows.push_back(ResultRow{fileName, folder, action});
    if (m_progressPacer.Due(GetTickCount())) PublishProgress();
}

void CClearDialog::MovePendingRows() {
    // Rows pile up in m_report.rows until ShowReport swaps them out, so several paced batches can
    // join one message.
    for (ResultRow& row : m_pendingRows) m_report.rows.push_back(std::move(row));
    m_pendingRows.clear();
}

void CClearDialog::PostReport() {
    // One message at a time: the dialog takes everything gathered when it comes.
    if (!m_reportPosted) m_reportPosted = PostMessageA(m_scanWindow, kScanReportMessage, 0, 0) != FALSE;
}

// Clearing m_reportPosted under the lock lets the worker's next report post a new message; the
// swap leaves m_report.rows empty for it.
void CClearDialog::ShowReport() {
    ScanReport report;
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        report.counters = m_report.counters;
        report.folder = m_report.folder;
        report.folderChanged = m_report.folderChanged;
        report.rows.swap(m_report.rows);
        report.finished = m_report.finished;
        m_report.folderChanged = false;
        m_reportPosted = false;
    }
    HWND dialog = GetHwnd();
    // A finished report does not show the folder, because the label is cleared below.
    if (report.folderChanged && !report.finished) SetDlgItemTextW(dialog, IDC_CURRENT_FOLDER, report.folder.c_str());
    HWND list = GetDlgItem(dialog, IDC_RESULTS);
    {
        // Redraw is held only when rows are added.
        qln::HeldRedraw held(report.rows.empty() ? nullptr : list);
        for (const ResultRow& result : report.rows) {
            LVITEMW item = {};
            item.mask = LVIF_TEXT;
            // Each row goes at the current item count, so rows keep the order the worker found
            // them in.
            item.iItem = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
            item.pszText = const_cast<wchar_t*>(result.fileName.c_str());
            const int row = (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
            // A row the list refused gets no sub items.
            if (row < 0) continue;
            SetSubItem(list, row, 1, result.folder.c_str());
            SetSubItem(list, row, 2, ClearActionText(result.action));
        }
    }
    ShowCounters(dialog, report.counters);
    // Only the finished report that arrives while the dialog is running returns the controls to
    // their ready state.
    if (!report.finished || !m_scanning) return;
    m_scanning = false;
    SetDlgItemTextA(dialog, IDC_START, "Start");
    SetDlgItemTextA(dialog, IDC_CURRENT_FOLDER, "");
    EnableOptions(dialog, true);
}
