#include "MainDialog.h"

#include <commctrl.h>
#include <shlwapi.h>

#include "HeldRedraw.h"
#include "XUILabels.h"
#include "XUIEngine.h"
#include "XUIList.h"
#include "XUIProgress.h"
#include "XUIText.h"
#include "XUITabSwitcher.h"

namespace {

const UINT_PTR kFillTimer = 0x5117;
// The most a slice of the list's filling keeps the window from the user.
const ULONGLONG kFillSliceMs = 30;

// Two absent texts are equal, as the description may leave an id out.
bool Same(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return !a && !b;
    return xui::EqualsNoCase(a, b);
}

// The language file gives the text: its markers are replaced, never used as a format.
std::wstring ReplaceFirst(std::wstring text, const wchar_t* marker, const std::wstring& by) {
    const size_t at = text.find(marker);
    if (at != std::wstring::npos) text.replace(at, wcslen(marker), by);
    return text;
}

std::wstring SizeText(unsigned long long bytes) {
    if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_wstring(bytes >> 30) + L" GB";
    if (bytes >= (1ull << 20)) return std::to_wstring(bytes >> 20) + L" MB";
    return std::to_wstring(bytes >> 10) + L" KB";
}

}  // namespace

CMainDialog::CMainDialog(CXUIEngine* engine, const SkinPlaces& places)
    : CXUIDialog(L"res:main.xml", engine, nullptr), m_places(places) {
    m_types.Load(m_places.appData, m_places.pluginsRoot, m_places.classesRoot);
    RemoveAbandonedStaging(m_types);
}

CMainDialog::~CMainDialog() {
    // The worker uses the items, the types and the receiver: it ends before they go.
    m_worker.reset();
    m_receiver.reset();
}

void CMainDialog::BindControls() {
    m_status = FindTagged<CXUILabel>(L"status", L"label");
    m_installStatus = FindTagged<CXUILabel>(L"installStatus", L"label");
    m_progress = FindTagged<CXUIProgress>(L"progress", L"progress");
    m_installProgress = FindTagged<CXUIProgress>(L"installProgress", L"progress");
    m_list = FindTagged<CXUIList>(L"skinsList", L"list");
    // A second run of the dialog has a new window; reports of the old one are gone.
    m_worker.reset();
    m_closing = false;
    m_filled = -1;
    m_receiver = std::make_unique<CPostingJobReceiver>(m_window, kJobMessage);
    m_worker = std::make_unique<CSkinJobWorker>(m_types, &m_items, m_receiver.get());
}

int CMainDialog::CanClose(int code) {
    CXUIElement* close = FindById(L"btnClose");
    if (!close || close->IsDisabled()) return 0;
    if (!IsWorking()) return 1;
    // Close and the close box stop a running job: it removes what it wrote and ends soon
    // (it only posts to this thread, so the join cannot wait on us). Escape stops nothing.
    if (code == IDCANCEL) return 0;
    m_closing = true;
    m_worker->Cancel();
    m_worker->Join();
    return 1;
}

int CMainDialog::PreTranslate(HWND, UINT message, WPARAM wParam, LPARAM, LONG_PTR* result) {
    if (message == WM_TIMER && wParam == kFillTimer) {
        FillSlice();
    } else if (message == kJobMessage) {
        OnJobReport();
    } else {
        return 0;
    }
    *result = 0;
    return 1;
}

void CMainDialog::EnableElement(const wchar_t* id, bool enabled) {
    if (CXUIElement* element = FindById(id)) element->SetDisabled(!enabled);
}

void CMainDialog::SetButtons(bool back, bool next, bool close) {
    EnableElement(L"btnBack", back);
    EnableElement(L"btnNext", next);
    EnableElement(L"btnClose", close);
}

void CMainDialog::ApplyFileNameRule() {
    CXUIElement* fileName = FindById(L"fileName");
    const wchar_t* text = fileName ? fileName->GetText() : nullptr;
    EnableElement(L"btnNext", text && *text && PathFileExistsW(text));
}

HWND CMainDialog::ListWindow() {
    HWND window = m_list ? m_list->GetOwnWindow() : nullptr;
    return window && IsWindow(window) ? window : nullptr;
}

void CMainDialog::ApplyNextRule() {
    HWND list = ListWindow();
    bool any = false;
    const int count = list ? ListView_GetItemCount(list) : 0;
    for (int i = 0; i < count && !any; ++i)
        any = (ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) != kUncheckedState;
    EnableElement(L"btnNext", any);
}

void CMainDialog::CheckRows(int how) {
    HWND list = ListWindow();
    const int count = list ? ListView_GetItemCount(list) : 0;
    {
        // Each row's change is told to the wizard; the rule looks at all rows once after.
        qln::HeldRedraw held(list);
        m_settingRows = true;
        for (int i = 0; i < count; ++i) {
            bool check = how == 1;
            if (how == 2)
                check = (ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kUncheckedState;
            ListView_SetItemState(list, i, check ? kCheckedState : kUncheckedState, LVIS_STATEIMAGEMASK);
        }
        m_settingRows = false;
    }
    ApplyNextRule();
}

void CMainDialog::FillList() {
    StopFill();
    if (!m_list) return;
    m_list->DeleteAllItems();
    // Until every row is there, nothing acts on the rows: Next, Select All, Clear and Invert
    // wait for the last slice.
    m_filled = 0;
    for (const wchar_t* id : {L"btnNext", L"btnSelectAll", L"btnClear", L"btnInvert"}) EnableElement(id, false);
    FillSlice();
    if (m_filled >= 0) SetTimer(m_window, kFillTimer, USER_TIMER_MINIMUM, nullptr);
}

void CMainDialog::FillSlice() {
    if (m_filled < 0) return;
    HWND list = ListWindow();
    {
        qln::HeldRedraw held(list);
        m_settingRows = true;
        const ULONGLONG start = GetTickCount64();
        while (m_filled < m_items.GetCount() && GetTickCount64() - start < kFillSliceMs) {
            const int i = m_filled++;
            const IS_ITEM& item = m_items[i];
            const int row = m_list->AppendItem(item.skinName, static_cast<LPARAM>(i), -1);
            if (row < 0) continue;
            m_list->SetItemText(row, 1, item.typeName);
            // Skins of a name already installed start unticked.
            if (list)
                ListView_SetItemState(list, row, item.installed ? kUncheckedState : kCheckedState,
                                      LVIS_STATEIMAGEMASK);
        }
        m_settingRows = false;
    }
    if (m_filled < m_items.GetCount()) return;
    StopFill();
    for (const wchar_t* id : {L"btnSelectAll", L"btnClear", L"btnInvert"}) EnableElement(id, true);
    ApplyNextRule();
}

void CMainDialog::StopFill() {
    if (m_filled < 0) return;
    m_filled = -1;
    if (m_window) KillTimer(m_window, kFillTimer);
}

void CMainDialog::StartJob(CSkinJobWorker::Mode mode) {
    StopFill();  // the worker rewrites the items the list is filled from
    m_mode = mode;
    m_receiver->Reset();
    CXUIProgress* progress = mode == CSkinJobWorker::kScan ? m_progress : m_installProgress;
    CXUILabel* status = mode == CSkinJobWorker::kScan ? m_status : m_installStatus;
    if (progress) {
        progress->SetRange(0, 1);
        progress->SetPos(0);
    }
    if (status) status->SetText(L"");
    if (!m_worker->Start(mode, m_package, m_places.tempFolder, m_places.limits)) {
        // No thread: end as the job would have, so the buttons come back.
        m_receiver->JobEnded(mode == CSkinJobWorker::kScan ? SkinJobEnd::NotZip : SkinJobEnd::InstallFailed);
    }
}

void CMainDialog::OnJobReport() {
    const CPostingJobReceiver::State state = m_receiver->Take();
    CXUIProgress* progress = m_mode == CSkinJobWorker::kScan ? m_progress : m_installProgress;
    CXUILabel* status = m_mode == CSkinJobWorker::kScan ? m_status : m_installStatus;
    if (progress && state.entryCount > 0) {
        progress->SetRange(0, state.entryCount);
        progress->SetPos(state.ended ? state.entryCount : (state.entry < 0 ? 0 : state.entry));
    }
    if (status && state.entry >= 0) status->SetText(state.entryName.c_str());
    if (!state.ended) return;
    // The thread has nothing left to do but return; joined here, a new job never waits
    // on this one and nothing it used is touched by two threads.
    m_worker->Join();
    if (m_closing) return;  // the job was stopped for the wizard to close: no page follows
    m_lastEnd = state.end;
    CXUITabSwitcher* switcher = FindTagged<CXUITabSwitcher>(L"tabSwitcher", L"tabswitcher");
    if (switcher) switcher->SetText(SkinJobPage(state.end));
}

void CMainDialog::ShowFinished() {
    CXUIElement* text = FindById(L"finishedText");
    if (!text) return;
    if (m_finishedText.empty() && text->GetText()) m_finishedText = text->GetText();
    if (m_lastEnd == SkinJobEnd::TooLarge) {
        const std::wstring format = m_engine->GetString(
            L"XUI_STR_PACKAGE_TOO_LARGE", nullptr,
            L"This package unpacks to more than the skins installer accepts (%1 for one file, %2 in all), so "
            L"nothing from it was installed.");
        text->SetText(ReplaceFirst(ReplaceFirst(format, L"%1", SizeText(m_places.limits.maxEntryBytes)), L"%2",
                                   SizeText(m_places.limits.maxTotalBytes))
                          .c_str());
        return;
    }
    if (m_lastEnd != SkinJobEnd::InstallFailed) {
        text->SetText(m_finishedText.c_str());
        return;
    }
    std::wstring message = m_engine->GetString(L"XUI_STR_INSTALL_FAILED", nullptr,
                                               L"These skins could not be installed completely:");
    const std::wstring tooLong = m_engine->GetString(
        L"XUI_STR_NAME_TOO_LONG", nullptr, L"the name of one of its files is too long for Windows");
    for (int i = 0; i < m_items.GetCount(); ++i) {
        if (!m_items[i].failed) continue;
        message += L"\r\n";
        message += m_items[i].skinName;
        if (m_items[i].failed == kSkinNameTooLong) message += L": " + tooLong;
    }
    text->SetText(message.c_str());
}

LONG_PTR CMainDialog::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    const wchar_t* id = sender ? sender->GetId() : nullptr;
    auto is = [&](const wchar_t* senderId, const wchar_t* event) { return Same(id, senderId) && Same(eventName, event); };

    if (is(L"tabSelectFile", L"tab-activate")) {
        StopFill();
        EnableElement(L"btnBack", false);
        EnableElement(L"btnClose", true);
        ApplyFileNameRule();
    } else if (is(L"tabFetchSkins", L"tab-activate")) {
        SetButtons(false, false, true);  // Close stops the job
        CXUIElement* fileName = FindById(L"fileName");
        const wchar_t* text = fileName ? fileName->GetText() : nullptr;
        m_package = text ? text : L"";
        StartJob(CSkinJobWorker::kScan);
    } else if (is(L"tabSelectSkins", L"tab-activate")) {
        SetButtons(true, false, true);
        FillList();
    } else if (is(L"tabInstalSkins", L"tab-activate")) {
        SetButtons(false, false, true);
        HWND list = ListWindow();
        for (int i = 0; i < m_items.GetCount(); ++i) m_items[i].selected = 0;
        const int count = list ? ListView_GetItemCount(list) : 0;
        for (int row = 0; row < count; ++row) {
            if ((ListView_GetItemState(list, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kUncheckedState)
                continue;
            const LPARAM index = m_list->GetItemData(row);
            if (index >= 0 && index < m_items.GetCount()) m_items[static_cast<int>(index)].selected = 1;
        }
        StartJob(CSkinJobWorker::kInstall);
    } else if (is(L"tabFinished", L"tab-activate") || is(L"tabNotZip", L"tab-activate") ||
               is(L"tabNoSkins", L"tab-activate")) {
        SetButtons(true, false, true);
        if (Same(id, L"tabFinished")) ShowFinished();
    } else if (is(L"fileName", L"changed")) {
        ApplyFileNameRule();
    } else if (is(L"btnClose", L"clicked")) {
        if (CanClose(1)) EndWith(1);
    } else if (is(L"btnNext", L"clicked")) {
        // A click that reaches a disabled button (a queued one) moves nothing.
        if (sender->IsDisabled()) return 1;
        if (CXUITabSwitcher* switcher = FindTagged<CXUITabSwitcher>(L"tabSwitcher", L"tabswitcher"))
            switcher->DoCommand(L"next");
    } else if (is(L"btnBack", L"clicked")) {
        if (sender->IsDisabled()) return 1;
        if (CXUITabSwitcher* switcher = FindTagged<CXUITabSwitcher>(L"tabSwitcher", L"tabswitcher"))
            switcher->SetText(L"tabSelectFile");
    } else if (is(L"btnSelectAll", L"clicked")) {
        CheckRows(1);
    } else if (is(L"btnClear", L"clicked")) {
        CheckRows(0);
    } else if (is(L"btnInvert", L"clicked")) {
        CheckRows(2);
    } else if (is(L"skinsList", L"lst-itemchanged")) {
        if (!m_settingRows && m_filled < 0) ApplyNextRule();
    } else {
        return CXUIDialog::OnEvent(sender, eventName, argument, result);
    }
    return 1;
}
