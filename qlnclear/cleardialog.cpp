#include "cleardialog.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <stdio.h>

#include "resource.h"

namespace {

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

void SetSubItem(HWND list, int row, int subItem, const char* text) {
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, row, (LPARAM)&item);
}

// SHBrowseForFolder needs COM on the calling thread.
class CComScope {
public:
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

CClearDialog::~CClearDialog() {
    RequestStop();
    m_worker.Join();
}

void CClearDialog::OnInitDialog() {
    HWND dialog = GetHwnd();
    for (const OptionBox& box : kOptionBoxes) {
        if (box.id != IDC_LIST_ONLY) CheckDlgButton(dialog, box.id, m_options.*box.option ? BST_CHECKED : BST_UNCHECKED);
    }

    HWND list = GetDlgItem(dialog, IDC_RESULTS);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    RECT bounds = {};
    GetWindowRect(list, &bounds);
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

BOOL CClearDialog::OnOK(UINT) { return FALSE; }

BOOL CClearDialog::OnCancel(UINT) {
    if (!ScanRunning()) return TRUE;
    RequestStop();
    return FALSE;
}

bool CClearDialog::ScanRunning() const { return m_worker.IsRunning() && !m_workerFinished; }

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
    char path[MAX_PATH] = "";
    if (SHGetPathFromIDListA(chosen, path) && path[0]) {
        lstrcpynA(m_folder, path, MAX_PATH);
        SetDlgItemTextA(GetHwnd(), IDC_FOLDER, m_folder);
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
    if (!m_options.listOnly && !m_folder[0] &&
        MessageBoxA(dialog, "Do you really want to clear QLN files from ALL DRIVES?", "QLN Cleaner",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    m_counters = ScanCounters();
    ShowCounters(dialog, m_counters);
    EnableOptions(dialog, false);
    SendDlgItemMessageA(dialog, IDC_RESULTS, LVM_DELETEALLITEMS, 0, 0);
    // A worker that has finished its work may not have returned yet.
    RequestStop();
    m_worker.Join();
    InterlockedExchange(&m_stopFlag, 0);

    SetDlgItemTextA(dialog, IDC_START, "Stop");
    m_scanWindow = dialog;
    m_currentFolder[0] = 0;
    m_folderChanged = false;
    m_progressPacer.Shown(GetTickCount());
    InterlockedExchange(&m_workerFinished, 0);
    if (!m_worker.Start(WorkerMain, this)) {
        InterlockedExchange(&m_workerFinished, 1);
        SetDlgItemTextA(dialog, IDC_START, "Start");
        EnableOptions(dialog, true);
    }
}

unsigned __stdcall CClearDialog::WorkerMain(void* parameter) {
    static_cast<CClearDialog*>(parameter)->RunWorker();
    return 0;
}

void CClearDialog::RunWorker() {
    CFolderScanner scanner(m_options, m_counters, m_stopFlag, *this);
    scanner.Run(m_folder, *m_drives);

    // The final figures, whether the walk ended or was stopped.
    SendProgress();
    HWND dialog = m_scanWindow;
    SetDlgItemTextA(dialog, IDC_START, "Start");
    SetDlgItemTextA(dialog, IDC_CURRENT_FOLDER, "");
    EnableOptions(dialog, true);
    InterlockedExchange(&m_workerFinished, 1);
}

void CClearDialog::OnFolderEntered(const char* folder) {
    lstrcpynA(m_currentFolder, folder, MAX_PATH);
    m_folderChanged = true;
    if (m_progressPacer.Due(GetTickCount())) SendProgress();
}

void CClearDialog::OnCountersChanged(const ScanCounters&) {
    if (m_progressPacer.Due(GetTickCount())) SendProgress();
}

void CClearDialog::SendProgress() { SendMessageA(m_scanWindow, kShowProgressMessage, 0, 0); }

LRESULT CClearDialog::WindowProc(UINT message, WPARAM, LPARAM, BOOL& handled) {
    handled = message == kShowProgressMessage;
    if (handled) ShowProgress();
    return 0;
}

void CClearDialog::ShowProgress() {
    HWND dialog = GetHwnd();
    ShowCounters(dialog, m_counters);
    if (!m_folderChanged) return;
    SetDlgItemTextA(dialog, IDC_CURRENT_FOLDER, m_currentFolder);
    m_folderChanged = false;
}

void CClearDialog::OnFileHandled(const char* fileName, const char* folder, ClearAction action) {
    HWND list = GetDlgItem(m_scanWindow, IDC_RESULTS);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    item.pszText = const_cast<char*>(fileName);
    const int row = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    if (row < 0) return;
    SetSubItem(list, row, 1, folder);
    SetSubItem(list, row, 2, ClearActionText(action));
}
