/*
 * Drives the updater's main window: checking for updates, the list of available updates with its
 * tick rules, install progress and results, the installed and hidden lists, settings and the
 * weekly schedule. Two workers, the catalogue downloader and the installer, report through
 * OnUpdateEvent on their own threads. Their events queue under m_lock and are handled on the
 * window's thread when the one posted kWorkerMessage arrives. m_checking and m_installing track
 * the workers; closing while either runs cancels them, and the last reported end posts WM_CLOSE. A
 * host guard is held from an install or uninstall until it ends, and message boxes go through a
 * function pointer that SetUpdaterMessageBox replaces.
 */
#include "MainDlg.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>

#include "ComponentLists.h"
#include "HeldRedraw.h"
#include "TransferTexts.h"
#include "UninstallDialog.h"
#include "UpdaterProgram.h"
#include "UpdaterSettings.h"
#include "VmDIB.h"
#include "WeeklySchedule.h"
#include "XUIEngine.h"
#include "XUIText.h"
#include "controls/XUIBasic.h"
#include "controls/XUIList.h"
#include "controls/XUIProgress.h"
#include "controls/XUITabSwitcher.h"

namespace {

// State image 1 is the unticked box and 2 the ticked one.
const UINT kUncheckedState = INDEXTOSTATEIMAGEMASK(1);
const UINT kCheckedState = INDEXTOSTATEIMAGEMASK(2);
const int kIconSize = 16;
// The lists' image list holds one image per picture file; it grows in large steps.
const int kImagesAtFirst = 32;
// Initial capacity and growth step for ImageList_Create.
const int kImagesGrowth = 256;

int SystemMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}

UpdaterMessageBox g_messageBox = SystemMessageBox;

// A null on either side compares unequal, so a sender without an id matches no entry.
bool Same(const wchar_t* a, const wchar_t* b) { return a && b && xui::EqualsNoCase(a, b); }

// Anything but the unticked image counts as ticked, so a row with no state image (0) reads as
// ticked.
bool IsTicked(UINT state) { return (state & LVIS_STATEIMAGEMASK) != kUncheckedState; }

// Compares the seven fields the settings page edits or keeps.
bool SameSettings(const UpdaterSettings& a, const UpdaterSettings& b) {
    return a.AccessType == b.AccessType && a.server == b.server && a.port == b.port && a.login == b.login &&
           a.password == b.password && a.type == b.type && a.installBeta == b.installBeta;
}

// Empty when the call fails or the path was cut at MAX_PATH, where length equals the buffer size.
std::wstring ModulePath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

}  // namespace

// Null brings back the system message box; the previous function is returned so a caller can put
// it back.
UpdaterMessageBox SetUpdaterMessageBox(UpdaterMessageBox function) {
    const UpdaterMessageBox before = g_messageBox;
    g_messageBox = function ? function : SystemMessageBox;
    return before;
}

int ShowUpdaterMessage(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return g_messageBox(owner, text, caption, type);
}

CMainDlg::CMainDlg(CXUIEngine* engine, int mode, const UpdaterPlace& place, IPortableHostGuard* hostGuard,
                   const wchar_t* url)
    : CXUIDialog(url, engine, nullptr), m_mode(mode), m_place(place), m_hostGuard(hostGuard),
      m_downloader(this, place), m_installer(this, place) {
    // The installed list is built once here and again after each install or uninstall.
    BuildInstalledList(m_place, &m_installed);
}

CMainDlg::~CMainDlg() {
    // The workers report into this object: they end before any of it goes.
    m_downloader.Cancel();
    // Both are cancelled before either is joined, so neither join waits for the other worker's
    // download to run out.
    m_installer.Cancel();
    m_downloader.Join();
    m_installer.Join();
    ReleaseHost();
}

// Read by OnInitDialog in the after-silent-install mode, which shows these results without running
// the installer.
void CMainDlg::SetInstallResults(const ComponentArray& batch, bool restartNeeded) {
    m_results = batch;
    m_resultsRestart = restartNeeded;
}

void CMainDlg::SetServers(const std::wstring& catalogue, const std::wstring& setups) {
    m_downloader.SetServer(catalogue);
    m_installer.SetServer(setups);
}

void CMainDlg::BindControls() {
    // Each pointer stays null when the window's description lacks that element, and every use
    // checks for it.
    m_installedList = FindTagged<CXUIList>(L"installedList", L"list");
    m_updatesList = FindTagged<CXUIList>(L"updatesList", L"list");
    m_downloadedList = FindTagged<CXUIList>(L"lstDownloaded", L"list");
    m_hiddenList = FindTagged<CXUIList>(L"lstHidden", L"list");
    m_switcher = FindTagged<CXUITabSwitcher>(L"tabSwitcher", L"tabswitcher");
    m_totalProgress = FindTagged<CXUIProgress>(L"totalProgress", L"progress");
    m_checkTime = FindTagged<CXUIComboBox>(L"checkTime", L"combobox");
}

// ---- small element helpers

void CMainDlg::ShowPage(const wchar_t* page) {
    if (m_switcher) m_switcher->SetText(page);
}

void CMainDlg::SetElementText(const wchar_t* id, const wchar_t* text) {
    if (CXUIElement* element = FindById(id)) element->SetText(text);
}

void CMainDlg::EnableElement(const wchar_t* id, bool enabled) {
    if (CXUIElement* element = FindById(id)) element->SetDisabled(!enabled);
}

void CMainDlg::ShowElement(const wchar_t* id, bool shown) {
    if (CXUIElement* element = FindById(id)) element->SetHidden(!shown);
}

const wchar_t* CMainDlg::Text(const wchar_t* id, const wchar_t* english) {
    return m_engine ? m_engine->GetString(id, nullptr, english) : english;
}

const wchar_t* CMainDlg::StatusText(const ComponentInfo& record) {
    return record.isBeta ? Text(L"XUI_STR_BETA", L"Beta") : Text(L"XUI_STR_STABLE", L"Stable");
}

int CMainDlg::Ask(const wchar_t* textId, const wchar_t* english, UINT type) {
    return ShowUpdaterMessage(m_window, Text(textId, english), Text(L"appname", L"Quillon"), type);
}

// ---- start

int CMainDlg::OnInitDialog() {
    {
        // m_target is shared with the worker threads, so it is set under the lock; from here on
        // OnUpdateEvent posts to this window.
        std::lock_guard<std::mutex> lock(m_lock);
        m_pending.clear();
        m_posted = false;
        m_target = m_window;
    }
    // Each opening starts with no work running and nothing asked or held.
    m_checking = m_installing = m_installPhase = m_closeWhenIdle = false;
    m_settingsFilled = false;
    m_refusedSettings.reset();
    m_restartChosen = false;
    m_inTickRules = false;
    m_hostHeld = false;
    const int result = CXUIDialog::OnInitDialog();

    RECT opened;
    GetWindowRect(m_window, &opened);
    // Kept so SaveSize can tell whether the user resized the window.
    m_openedWidth = opened.right - opened.left;
    m_openedHeight = opened.bottom - opened.top;

    // One image list for every list's icons, gone with this run's windows.
    HIMAGELIST images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32, kImagesAtFirst, kImagesGrowth);
    m_images = images;
    m_pictureImages.clear();
    m_plainImage = -1;
    // The image list is destroyed with the run's resources, not with any one list, since all four
    // lists share it.
    if (images) RunResources().AtEnd([images]() { ImageList_Destroy(images); });
    for (CXUIList* list : {m_installedList, m_updatesList, m_downloadedList, m_hiddenList})
        if (list && images) list->SetImageList(LVSIL_SMALL, images);

    if (m_checkTime) {
        // Item data is the hour's index, which Schedule reads back as the hour.
        const std::vector<std::wstring> hours = ScheduleHourTexts();
        for (size_t hour = 0; hour < hours.size(); ++hour)
            m_checkTime->AddItem(static_cast<LPARAM>(hour), hours[hour].c_str());
    }
    // A portable copy is offered no task, as older systems are offered none (see MayScheduleProgram).
    if (!SchedulerAvailable() || m_place.portable)
        ShowElement(L"scheduleGroup", false);
    else if (!ScheduledRunExists())
        EnableElement(L"btnDelSchedule", false);
    if (CXUIElement* every = FindById(L"checkEvery")) every->SetValue(0);
    if (m_checkTime) m_checkTime->SetValue(0);
    // The connection field shows the system settings until FillSettings loads what is stored.
    if (CXUIElement* connection = FindById(L"conectionType")) connection->SetValue(UpdaterSettings::kSystemSettings);

    if (HINSTANCE module = m_engine ? m_engine->GetModule() : nullptr) {
        const int size = GetSystemMetrics(SM_CXICON);
        HICON icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(kUpdaterIconResource), IMAGE_ICON, size, size, LR_SHARED));
        if (icon) SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    ShowElement(L"restartWarning", false);
    FillInstalledList();

    // The mode picks the first page: check at once, show updates already parsed from the local
    // catalogue, or show a silent install's results.
    if (m_mode == kCheckAtOnce) {
        Check();
    } else if (m_mode == kFromTrayBalloon) {
        m_downloader.ParseLocal();
        FillUpdatesList();
        ShowPage(L"tabSelectUpdates");
    } else if (m_mode == kAfterSilentInstall) {
        // The silent install may have changed the installed components, so the list is rebuilt
        // before it is shown.
        m_installed.clear();
        BuildInstalledList(m_place, &m_installed);
        FillInstalledList();
        FillResults();
        ShowPage(L"tabInstalled");
        if (m_resultsRestart) {
            ShowElement(L"restartWarning", true);
            m_restart = true;
        }
    }

    // Opened from the tray or a schedule, the window comes to the front of the user's work.
    HWND foreground = GetForegroundWindow();
    const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD ownThread = GetCurrentThreadId();
    // SetForegroundWindow is refused to a thread that does not share input with the foreground
    // one. The input is attached only when another thread owns the foreground, and detached right
    // after.
    const bool attached = foregroundThread && foregroundThread != ownThread &&
                          AttachThreadInput(ownThread, foregroundThread, TRUE);
    SetForegroundWindow(m_window);
    if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
    return result;
}

// ---- window size

// Never smaller than the description's size, which is what its pages need.
int CMainDlg::LoadWidth(int width) { return std::max(StoredWindowWidth(m_place, width), width); }

// Like LoadWidth, never below the description's height.
int CMainDlg::LoadHeight(int height) { return std::max(StoredWindowHeight(m_place, height), height); }

void CMainDlg::SaveSize(int width, int height) {
    // Written only when the user changed it: a window closed as it opened leaves the
    // settings file as it was.
    if (width == m_openedWidth && height == m_openedHeight) return;
    SaveWindowSize(m_place, width, height);
}

// ---- closing

CMainDlg::CloseStep CMainDlg::NextCloseStep(int code) const {
    // Enter never closes the window.
    if (code == IDOK) return CloseStep::kStay;
    // Setups run now and cannot be stopped: the window stays until they are done.
    if (m_installPhase) return CloseStep::kStay;
    // Closing while a worker runs first stops it; the close comes later, from TakeWorkerEvents.
    if (Working()) return CloseStep::kStopWorkFirst;
    // The restart question is asked once; AskRestart sets m_restartChosen when the user already
    // chose it.
    if (m_restart && !m_restartChosen) return CloseStep::kAskRestart;
    return CloseStep::kClose;
}

void CMainDlg::StopWorkForClosing() {
    // The workers stop at once; the window closes when they have reported their end, so
    // nothing they use goes while they run and this thread never waits on them.
    m_closeWhenIdle = true;
    m_downloader.Cancel();
    // Cancelling the installer also stops its downloads; its install phase is never reached here,
    // since NextCloseStep keeps the window open then.
    if (m_installing) StopDownload();
}

int CMainDlg::CanClose(int code) {
    const CloseStep step = NextCloseStep(code);
    if (step == CloseStep::kStay) return 0;
    // Settings are saved on every step but staying, even when the close is put off.
    if (m_settingsFilled) SaveSettings();
    switch (step) {
    case CloseStep::kStopWorkFirst:
        StopWorkForClosing();
        // The window stays open until the workers report their end.
        return 0;
    case CloseStep::kAskRestart:
        if (Ask(L"XUI_STR_Q_RESTART",
                L"Some files are still in use by the system and cannot be replaced during the setup. You will need "
                L"to restart your computer to finish the installation correctly. Do you want to restart your "
                L"computer now?",
                MB_ICONWARNING | MB_YESNO) != IDYES)
            m_restart = false;
        // Only m_restart depends on the answer; the window closes either way.
        return 1;
    default:
        return 1;
    }
}

// ---- the workers' events

void CMainDlg::OnUpdateEvent(unsigned type, int a, void* b, const wchar_t* text) {
    // Text and progress are copied, since the pointers refer to the worker's own data, which
    // changes on.
    PostedEvent event{type, a, text ? text : L"", InstallProgress()};
    if (type == kEventProgress && b) event.progress = *static_cast<const InstallProgress*>(b);
    std::lock_guard<std::mutex> lock(m_lock);
    // After WM_DESTROY there is no window to post to, so the event is dropped.
    if (!m_target) return;
    // Progress comes with every block: only the latest waiting one counts.
    if (type == kEventProgress && !m_pending.empty() && m_pending.back().type == kEventProgress) {
        m_pending.back() = event;
        return;
    }
    m_pending.push_back(event);
    // One message carries everything waiting; a post that failed is tried with the next event.
    if (!m_posted) m_posted = PostMessageW(m_target, kWorkerMessage, 0, 0) != FALSE;
}

void CMainDlg::TakeWorkerEvents() {
    std::vector<PostedEvent> events;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Events are handled outside the lock, so a handler may join a worker or show a message
        // box while workers go on queueing.
        events.swap(m_pending);
        // Cleared before handling, so an event queued meanwhile posts a new message.
        m_posted = false;
    }
    for (const PostedEvent& event : events) OnWorkerEvent(event);
    // A close put off by StopWorkForClosing happens once neither worker is running.
    if (m_closeWhenIdle && !m_checking && !m_installing) {
        m_closeWhenIdle = false;
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    }
}

int CMainDlg::PreTranslate(HWND, UINT message, WPARAM, LPARAM, LONG_PTR* result) {
    if (message == WM_DESTROY) {
        // Cleared under the lock, so a worker reporting after this point posts nothing to the gone
        // window.
        std::lock_guard<std::mutex> lock(m_lock);
        m_target = nullptr;
        m_pending.clear();
        return 0;
    }
    // Returning 0 leaves every other message to normal processing.
    if (message != kWorkerMessage) return 0;
    TakeWorkerEvents();
    *result = 0;
    return 1;
}

void CMainDlg::OnWorkerEvent(const PostedEvent& event) {
    switch (event.type) {
    case kEventRequestingList:
        SetElementText(L"infoStatus", Text(L"XUI_STR_REQUESTUPDATES", L"Requesting the updates"));
        SetElementText(L"infoText", L" ");
        break;
    case kEventDownloadingIcon:
        SetElementText(L"infoStatus", Text(L"XUI_STR_DOWNLOADICONS", L"Downloading the components icons"));
        SetElementText(L"infoText", event.text.c_str());
        break;
    case kEventListError:
        // The worker has reported its end, so this join only waits out its last steps.
        m_downloader.Join();
        m_checking = false;
        // While closing, the page is not changed; TakeWorkerEvents posts the close.
        if (m_closeWhenIdle) break;
        SetElementText(L"errorText",
                       event.text.empty() ? Text(L"XUI_STR_UNKNOWNERROR", L"Unknown error") : event.text.c_str());
        ShowPage(L"tabError");
        break;
    case kEventListDone:
        m_downloader.Join();
        m_checking = false;
        if (m_closeWhenIdle) break;
        FillUpdatesList();
        ShowPage(L"tabSelectUpdates");
        break;
    case kEventDownloadingComponent:
        EnableElement(L"btnStopDownload", true);
        SetElementText(L"totalStatus", Text(L"XUI_STR_DOWNLOADING", L"Downloading the selected components"));
        SetElementText(L"localStatus", event.text.c_str());
        break;
    case kEventInstallingComponent:
        // From the first installing event on, setups are running: stopping is disabled and the
        // window will not close.
        m_installPhase = true;
        EnableElement(L"btnStopDownload", false);
        SetElementText(L"totalStatus", Text(L"XUI_STR_INSTALLING", L"Installing the selected components"));
        SetElementText(L"localStatus", event.text.c_str());
        break;
    case kEventProgress: {
        const InstallProgress& progress = event.progress;
        if (m_totalProgress) {
            // The bar takes int: a batch past 2 GB is shown in kilobytes.
            const bool kilobytes = progress.total > 0x7FFFFFFFu;
            m_totalProgress->SetRange(0, static_cast<int>(kilobytes ? progress.total / 1024 : progress.total));
            m_totalProgress->SetPos(static_cast<int>(kilobytes ? progress.received / 1024 : progress.received));
        }
        SetElementText(L"totalSize", ByteSizeText(progress.total).c_str());
        SetElementText(L"downloaded", ByteSizeText(progress.received).c_str());
        SetElementText(L"speed", SpeedText(progress.speed).c_str());
        const std::wstring left = TimeLeftText(progress.secondsLeft);
        SetElementText(L"timeLeft", left.empty() ? L" " : left.c_str());
        break;
    }
    case kEventInstallDone: {
        m_installer.Join();
        // No installing event came, so the downloads were cancelled before the install phase.
        const bool cancelled = !m_installPhase;
        m_installing = m_installPhase = false;
        ReleaseHost();
        if (m_closeWhenIdle) break;
        if (cancelled) {
            ShowPage(L"tabSelectUpdates");
            break;
        }
        // The installer's batch carries each record's downloaded flag and result for the results
        // page.
        m_results = m_installer.Batch();
        m_installed.clear();
        BuildInstalledList(m_place, &m_installed);
        FillInstalledList();
        FillResults();
        ShowPage(L"tabInstalled");
        if (m_installer.RestartNeeded()) {
            ShowElement(L"restartWarning", true);
            m_restart = true;
        }
        if (!m_installer.UnreadableList().empty()) {
            const std::wstring message = std::wstring(Text(L"XUI_STR_LIST_UNREADABLE",
                                                           L"The list of installed components could not be read, so "
                                                           L"nothing was unpacked. The file was left as it is:")) +
                                         L"\n\n" + m_installer.UnreadableList();
            ShowUpdaterMessage(m_window, message.c_str(), Text(L"appname", L"Quillon"), MB_ICONWARNING | MB_OK);
        }
        if (!m_installer.TooLargePackages().empty()) {
            std::wstring message = Text(L"XUI_STR_PACKAGE_TOO_LARGE",
                                        L"These packages unpack to more than the components manager accepts, so "
                                        L"nothing of them was unpacked:");
            for (const std::wstring& name : m_installer.TooLargePackages()) message += L"\n" + name;
            ShowUpdaterMessage(m_window, message.c_str(), Text(L"appname", L"Quillon"), MB_ICONWARNING | MB_OK);
        }
        break;
    }
    default:
        break;
    }
}

// ---- lists

HWND CMainDlg::ListWindow(CXUIList* list) const {
    // Null when the list element is missing or its window no longer exists.
    HWND window = list ? list->GetOwnWindow() : nullptr;
    return window && IsWindow(window) ? window : nullptr;
}

TickArray CMainDlg::ReadTicks(CXUIList* list) const {
    HWND window = ListWindow(list);
    // One entry per row in row order; empty when there is no window.
    const int count = window ? ListView_GetItemCount(window) : 0;
    TickArray ticks(static_cast<size_t>(count), false);
    for (int row = 0; row < count; ++row)
        ticks[row] = IsTicked(ListView_GetItemState(window, row, LVIS_STATEIMAGEMASK));
    return ticks;
}

void CMainDlg::WriteTicks(CXUIList* list, const TickArray& ticks) {
    HWND window = ListWindow(list);
    const int count = window ? ListView_GetItemCount(window) : 0;
    // Only the rows that change: each change is a notification to the dialog.
    for (int row = 0; row < count && static_cast<size_t>(row) < ticks.size(); ++row) {
        const UINT state = ticks[row] ? kCheckedState : kUncheckedState;
        if (ListView_GetItemState(window, row, LVIS_STATEIMAGEMASK) != state)
            ListView_SetItemState(window, row, state, LVIS_STATEIMAGEMASK);
    }
}

int CMainDlg::PictureImage(const std::wstring& file) {
    if (!m_images) return -1;
    // The file as it is now: a picture replaced by an update is drawn again.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    const bool present = !file.empty() && GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) &&
                         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // The key is the lower-cased path plus write time and size, so a replaced file gets a new
    // image rather than the cached one.
    std::wstring key = file;
    for (wchar_t& c : key) c = towlower(c);
    key += L'|' + std::to_wstring(data.ftLastWriteTime.dwHighDateTime) + L'.' +
           std::to_wstring(data.ftLastWriteTime.dwLowDateTime) + L'.' + std::to_wstring(data.nFileSizeLow);
    if (present) {
        // Only a present file is looked up; a missing one has no stable key.
        const auto found = m_pictureImages.find(key);
        if (found != m_pictureImages.end()) return found->second;
    }
    // The picture on the window colour, so a missing or broken icon leaves a plain square.
    CVmDIB picture;
    const bool loaded = present && picture.LoadFromFile(file.c_str());
    // A missing or unreadable picture reuses the plain square once it exists, so the list gains
    // only one blank image.
    int image = loaded ? -1 : m_plainImage;
    if (image < 0) {
        qln::WindowDC screen(nullptr);
        qln::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), kIconSize, kIconSize));
        qln::UniqueMemoryDC dc(CreateCompatibleDC(screen.get()));
        if (!bitmap || !dc) return -1;
        {
            qln::SelectedObject selected(dc.get(), bitmap.get());
            RECT all = {0, 0, kIconSize, kIconSize};
            FillRect(dc.get(), &all, GetSysColorBrush(COLOR_WINDOW));
            if (loaded) picture.Draw(dc.get(), 0, 0, kIconSize, kIconSize);
        }
        image = ImageList_Add(m_images, bitmap.get(), nullptr);
        if (image < 0) return -1;
        // Only the blank square is remembered; a drawn picture is kept in m_pictureImages.
        if (!loaded) m_plainImage = image;
    }
    // A file that is not there yet (its download failed) is looked for again next time.
    if (present) m_pictureImages.emplace(std::move(key), image);
    return image;
}

// The item data is the record's index in its source array, so a row can be traced back after
// groups or sorting shift rows.
void CMainDlg::AddRow(CXUIList* list, const ComponentInfo& record, size_t index, int indent, const std::wstring& icon) {
    HWND window = ListWindow(list);
    if (!window) return;
    const int row = list->AppendItem(record.name.c_str(), static_cast<LPARAM>(index), PictureImage(icon));
    if (row < 0) return;
    LVITEMW item = {};
    item.mask = LVIF_INDENT;
    item.iItem = row;
    item.iIndent = indent;
    // Rows are set unticked explicitly only where the list shows checkboxes.
    if (ListView_GetExtendedListViewStyle(window) & LVS_EX_CHECKBOXES) {
        item.mask |= LVIF_STATE;
        item.state = kUncheckedState;
        item.stateMask = LVIS_STATEIMAGEMASK;
    }
    SendMessageW(window, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CMainDlg::FillInstalledList() {
    if (!m_installedList) return;
    qln::HeldRedraw held(ListWindow(m_installedList));
    m_installedList->DeleteAllItems();
    for (size_t index = 0; index < m_installed.size(); ++index) {
        const ComponentInfo& record = m_installed[index];
        AddRow(m_installedList, record, index, 0, ComponentIconFile(m_place, record, true));
        // The index is used as the row, as rows are appended in record order.
        m_installedList->SetItemText(static_cast<int>(index), 1, FormatVersion(record.installedVersion).c_str());
    }
    EnableElement(L"btnUninstall", false);
}

void CMainDlg::FillUpdatesList() {
    EnableElement(L"btnInstall", false);
    EnableElement(L"btnHide", false);
    if (!m_updatesList) return;
    // Set while rows are added and ticked, so OnUpdatesTick ignores the notifications this causes.
    m_inTickRules = true;
    qln::HeldRedraw held(ListWindow(m_updatesList));
    m_updatesList->DeleteAllItems();
    const ComponentArray& records = m_downloader.Components();
    UpdaterSettings settings;
    settings.Load(m_place);
    const std::vector<int> indents = UpdateRowIndents(records);
    for (size_t index = 0; index < records.size(); ++index) {
        const ComponentInfo& record = records[index];
        AddRow(m_updatesList, record, index, indents[index], ComponentIconFile(m_place, record, false));
        // A group row shows only its name.
        if (record.isGroup) continue;
        const int row = static_cast<int>(index);
        m_updatesList->SetItemText(row, 1, StatusText(record));
        m_updatesList->SetItemText(row, 2, FormatVersion(record.availableVersion).c_str());
        m_updatesList->SetItemText(row, 3, record.installed ? FormatVersion(record.installedVersion).c_str() : L"--");
        m_updatesList->SetItemText(row, 4, ByteSizeText(record.size).c_str());
    }
    // The first ticks come from the stored settings, such as whether beta versions are installed.
    const TickArray ticks = InitialUpdateTicks(records, settings);
    WriteTicks(m_updatesList, ticks);
    m_inTickRules = false;
    EnableElement(L"btnInstall", AnyTicked(ticks));
    EnableElement(L"btnHide", AnyTicked(ticks));
}

void CMainDlg::FillHiddenList() {
    EnableElement(L"btnUnhide", false);
    m_hidden.clear();
    // The hidden list is read again from disk each time the page is shown.
    BuildHiddenList(m_place, &m_hidden);
    if (!m_hiddenList) return;
    qln::HeldRedraw held(ListWindow(m_hiddenList));
    m_hiddenList->DeleteAllItems();
    for (size_t index = 0; index < m_hidden.size(); ++index) {
        const ComponentInfo& record = m_hidden[index];
        AddRow(m_hiddenList, record, index, record.indent, ComponentIconFile(m_place, record, false));
        if (record.isGroup) continue;
        const int row = static_cast<int>(index);
        m_hiddenList->SetItemText(row, 1, StatusText(record));
        m_hiddenList->SetItemText(row, 2, FormatVersion(record.availableVersion).c_str());
    }
}

void CMainDlg::FillResults() {
    if (!m_downloadedList) return;
    qln::HeldRedraw held(ListWindow(m_downloadedList));
    m_downloadedList->DeleteAllItems();
    const wchar_t* ok = Text(L"XUI_STR_OK", L"OK");
    const wchar_t* failed = Text(L"XUI_STR_FAILED", L"Failed");
    // The row counter runs apart from the index, because groups get no row.
    int row = 0;
    for (size_t index = 0; index < m_results.size(); ++index) {
        const ComponentInfo& record = m_results[index];
        if (record.isGroup) continue;
        AddRow(m_downloadedList, record, index, 0, ComponentIconFile(m_place, record, false));
        // Columns 1 and 2 say whether the download and the install each succeeded.
        m_downloadedList->SetItemText(row, 1, record.downloaded ? ok : failed);
        m_downloadedList->SetItemText(row, 2, record.result == InstallResult::kInstalled ? ok : failed);
        ++row;
    }
}

void CMainDlg::OnUpdatesTick(const NMLISTVIEW* change) {
    // Only a state change of a real row outside the tick rules counts as the user's tick.
    if (m_inTickRules || !change || change->iItem < 0 || !(change->uChanged & LVIF_STATE)) return;
    if (((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) == 0) return;
    // A row just inserted goes from no state image to unticked: no choice of the user.
    if ((change->uOldState & LVIS_STATEIMAGEMASK) == 0) return;
    const ComponentArray& records = m_downloader.Components();
    const LPARAM changed = m_updatesList->GetItemData(change->iItem);
    TickArray ticks = ReadTicks(m_updatesList);
    // The rules work on ticks aligned with the records; a list out of step with the records is
    // left alone.
    if (changed < 0 || static_cast<size_t>(changed) >= records.size() || ticks.size() != records.size()) return;
    // The rules' own writes would come back here as notifications, so they are shut out while
    // ticks are written.
    m_inTickRules = true;
    // FollowUpdateTick adjusts the other ticks to follow the changed record.
    FollowUpdateTick(records, static_cast<size_t>(changed), &ticks);
    WriteTicks(m_updatesList, ticks);
    m_inTickRules = false;
    EnableElement(L"btnInstall", AnyTicked(ticks));
    EnableElement(L"btnHide", AnyTicked(ticks));
}

// ---- actions

void CMainDlg::Check() {
    // While installing, the install page is shown instead of starting a check.
    if (m_installing) {
        ShowPage(L"tabInstalling");
        return;
    }
    ShowPage(L"tabRequest");
    // A check already running goes on; pressing again starts nothing.
    if (m_checking) return;
    SetElementText(L"infoStatus", Text(L"XUI_STR_REQUESTUPDATES", L"Requesting the updates"));
    SetElementText(L"infoText", L" ");
    // A worker that did not start shows the error page with no text of its own.
    m_checking = m_downloader.Start();
    if (!m_checking) {
        SetElementText(L"errorText", Text(L"XUI_STR_UNKNOWNERROR", L"Unknown error"));
        ShowPage(L"tabError");
    }
}

void CMainDlg::Install() {
    // Only one worker runs at a time, since both report to the same pages.
    if (m_installing || m_checking) return;
    const ComponentArray& records = m_downloader.Components();
    const TickArray ticks = ReadTicks(m_updatesList);
    ComponentArray batch;
    for (size_t row = 0; row < ticks.size(); ++row) {
        if (!ticks[row]) continue;
        const LPARAM index = m_updatesList->GetItemData(static_cast<int>(row));
        // Group rows and indices outside the records are not installed.
        if (index < 0 || static_cast<size_t>(index) >= records.size() || records[index].isGroup) continue;
        batch.push_back(records[index]);
    }
    if (batch.empty()) return;
    // The host guard is taken once per install; if it is refused, nothing starts.
    if (m_hostGuard && !m_hostHeld) {
        if (!m_hostGuard->Acquire(m_window)) return;
        m_hostHeld = true;
    }
    SetElementText(L"localStatus", L" ");
    SetElementText(L"timeLeft", L" ");
    if (m_totalProgress) m_totalProgress->SetPos(0);
    EnableElement(L"btnStopDownload", true);
    ShowPage(L"tabInstalling");
    // False until the first installing event, so a Stop pressed before then still cancels.
    m_installPhase = false;
    m_installing = m_installer.Start(batch);
    // A worker that did not start gives the guard back at once.
    if (!m_installing) {
        ReleaseHost();
        ShowPage(L"tabSelectUpdates");
    }
}

void CMainDlg::StopDownload() {
    EnableElement(L"btnStopDownload", false);
    // Cancel is asynchronous; the install-done event ends the run.
    m_installer.Cancel();
}

void CMainDlg::Uninstall() {
    if (m_installing) return;
    const TickArray ticks = ReadTicks(m_installedList);
    ComponentArray selection;
    for (size_t row = 0; row < ticks.size(); ++row) {
        // Indices come from item data, so rows follow m_installed whatever their order.
        const LPARAM index = m_installedList->GetItemData(static_cast<int>(row));
        if (ticks[row] && index >= 0 && static_cast<size_t>(index) < m_installed.size())
            selection.push_back(m_installed[index]);
    }
    if (selection.empty()) return;
    if (m_hostGuard && !m_hostHeld) {
        if (!m_hostGuard->Acquire(m_window)) return;
        m_hostHeld = true;
    }
    // The uninstall dialog is modal, so the list is rebuilt only after it returns.
    CUninstallDlg dialog(selection, m_place, m_engine);
    dialog.DoModal(m_window);
    m_installed.clear();
    BuildInstalledList(m_place, &m_installed);
    FillInstalledList();
    if (dialog.Uninstaller().RestartNeeded()) {
        ShowElement(L"restartWarning", true);
        m_restart = true;
    }
    // The host need not wait for the user to read what stayed.
    ReleaseHost();
    dialog.TellWhatStayed(m_window);
}

void CMainDlg::ReleaseHost() {
    // Releasing twice does nothing, so each end path may call this.
    if (!m_hostHeld) return;
    m_hostHeld = false;
    if (m_hostGuard) m_hostGuard->Release();
}

void CMainDlg::Hide() {
    if (m_checking || m_installing) return;
    // Hiding is written first, then the catalogue is parsed again so hidden records drop from the
    // list.
    const bool kept = MarkHidden(m_place, m_downloader.Components(), ReadTicks(m_updatesList));
    m_downloader.ParseLocal();
    FillUpdatesList();
    // The list is refreshed even when writing failed, and the error is shown after.
    if (!kept) Ask(kHiddenNotWrittenTextId, kHiddenNotWrittenText, MB_ICONERROR | MB_OK);
}

void CMainDlg::Restore() {
    // Works on m_hidden as FillHiddenList last built it, matched against the hidden list's ticks.
    const bool kept = MarkRestored(m_place, m_hidden, ReadTicks(m_hiddenList));
    FillHiddenList();
    if (!kept) Ask(kHiddenNotWrittenTextId, kHiddenNotWrittenText, MB_ICONERROR | MB_OK);
}

void CMainDlg::ShowComponents() { ShowPage(L"tabComponents"); }

void CMainDlg::ShowHidden() {
    FillHiddenList();
    ShowPage(L"tabRestoreHidden");
}

void CMainDlg::ShowSettings() {
    FillSettings();
    ShowPage(L"tabSettings");
}

void CMainDlg::AskRestart() {
    if (Ask(L"XUI_STR_MSG_RESTART",
            L"Do you want to restart your computer? Save all your opened documents before restarting to prevent the "
            L"data lost.",
            MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    m_restart = true;
    // Nothing is left to ask on the way out: the restart was just chosen.
    m_restartChosen = true;
    if (m_settingsFilled) SaveSettings();
    // With workers running, the window closes once they report their end; otherwise it ends at
    // once with IDYES.
    if (Working())
        StopWorkForClosing();
    else
        EndWith(IDYES);
}

// ---- settings and schedule

void CMainDlg::FillSettings() {
    UpdaterSettings settings;
    settings.Load(m_place);
    auto set = [this](const wchar_t* id, int value) {
        if (CXUIElement* element = FindById(id)) element->SetValue(value);
    };
    set(L"conectionType", settings.AccessType);
    set(L"proxyPort", settings.port);
    set(L"autoUpdateType", settings.type);
    set(L"installBeta", settings.installBeta);
    SetElementText(L"proxyServer", settings.server.c_str());
    SetElementText(L"proxyLogin", settings.login.c_str());
    SetElementText(L"proxyPassword", settings.password.c_str());
    // From here on, SaveSettings may write what the page shows.
    m_settingsFilled = true;
}

void CMainDlg::SaveSettings() {
    UpdaterSettings settings;
    // Values the page does not show (a portable run's type) keep what is stored.
    settings.Load(m_place);
    auto value = [this](const wchar_t* id, int fallback) {
        CXUIElement* element = FindById(id);
        return element ? element->GetValue() : fallback;
    };
    auto text = [this](const wchar_t* id) { return std::wstring(TextOr(FindById(id), L"")); };
    const int access = value(L"conectionType", settings.AccessType);
    // A negative value, as from no choice, keeps the stored access type.
    if (access >= 0) settings.AccessType = access;
    settings.port = value(L"proxyPort", settings.port);
    settings.type = value(L"autoUpdateType", settings.type);
    settings.installBeta = value(L"installBeta", settings.installBeta);
    settings.server = text(L"proxyServer");
    settings.login = text(L"proxyLogin");
    settings.password = text(L"proxyPassword");
    // Nothing changed, or the same values were refused a moment ago: nothing to write or say.
    UpdaterSettings stored;
    stored.Load(m_place);
    // Values refused a moment ago would be refused again, so the error is not repeated on each tab
    // change or close.
    if (SameSettings(settings, stored) || (m_refusedSettings && SameSettings(settings, *m_refusedSettings))) return;
    const UpdaterSettings::SaveResult saved = settings.Save(m_place);
    m_refusedSettings.reset();
    if (saved == UpdaterSettings::kSaved) return;
    // Remembered until different values are saved.
    m_refusedSettings = settings;
    if (saved == UpdaterSettings::kPasswordNotStorable)
        Ask(kBadPasswordTextId, kBadPasswordText, MB_ICONERROR | MB_OK);
    else
        Ask(kSettingsNotWrittenTextId, kSettingsNotWrittenText, MB_ICONERROR | MB_OK);
}

void CMainDlg::Schedule() {
    if (!SchedulerAvailable()) return;
    const std::wstring program = ModulePath();
    // The program path must pass MayScheduleProgram too, besides the place not being portable.
    if (m_place.portable || !MayScheduleProgram(program)) {
        Ask(L"XUI_STR_TASK_PORTABLE",
            L"A portable copy of Quillon cannot schedule automatic updates: the task would run it with administrator "
            L"rights from a folder that is not protected. Install Quillon to schedule the updates, or start "
            L"qlnupd.exe /S yourself.",
            MB_ICONERROR | MB_OK);
        return;
    }
    CXUIElement* every = FindById(L"checkEvery");
    // Without either field, day 0 and hour 0 are scheduled.
    const int day = every ? every->GetValue() : 0;
    const int hour = m_checkTime ? m_checkTime->GetValue() : 0;
    if (ScheduleWeeklyRun(day, hour, program)) {
        Ask(L"XUI_STR_TASKCREATED",
            L"The automatic updates are scheduled successfuly. You can find the QLNUpdate task in the Windows Task "
            L"Scheduler and change the additional options there.",
            MB_ICONINFORMATION | MB_OK);
        // A task now exists, so deleting it becomes possible.
        EnableElement(L"btnDelSchedule", true);
    } else {
        Ask(L"XUI_STR_TASK_ERROR",
            L"Error during the scheduling task. You can use the Windows Task Scheduler to add the updates task there. "
            L"Use the /S switch to run updating in the silent mode.",
            MB_ICONERROR | MB_OK);
    }
}

void CMainDlg::DeleteSchedule() {
    if (DeleteScheduledRun()) {
        Ask(L"XUI_STR_TASKDELETED", L"The automatic updates are disabled successfuly.", MB_ICONINFORMATION | MB_OK);
        // With the task gone, there is nothing left to delete.
        EnableElement(L"btnDelSchedule", false);
    } else {
        Ask(L"XUI_STR_TASKDEL_ERROR",
            L"Error during the deleting the scheduling task. You can use the Windows Task Scheduler to disable "
            L"autoupdate. Find the task named QlnUpdate and delete it.",
            MB_ICONERROR | MB_OK);
    }
}

// ---- events of the elements

LONG_PTR CMainDlg::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    const wchar_t* id = sender ? sender->GetId() : nullptr;
    // Buttons and links act on a click only: a right-click or any other event of theirs
    // does nothing.
    static const struct {
        const wchar_t* id;
        void (CMainDlg::*action)();
    } kClicks[] = {
        {L"btnRestart", &CMainDlg::AskRestart},       {L"btnUninstall", &CMainDlg::Uninstall},
        {L"btnStopDownload", &CMainDlg::StopDownload}, {L"btnInstall", &CMainDlg::Install},
        {L"btnHide", &CMainDlg::Hide},                 {L"btnUnhide", &CMainDlg::Restore},
        {L"urlCheck", &CMainDlg::Check},               {L"urlComponents", &CMainDlg::ShowComponents},
        {L"urlRestore", &CMainDlg::ShowHidden},        {L"urlSettings", &CMainDlg::ShowSettings},
        {L"btnSchedule", &CMainDlg::Schedule},         {L"btnDelSchedule", &CMainDlg::DeleteSchedule},
    };
    // An id missing from the table falls through to the base class.
    if (Same(eventName, L"clicked")) {
        for (const auto& click : kClicks) {
            if (!Same(id, click.id)) continue;
            (this->*click.action)();
            return 1;
        }
    }
    // Leaving the settings tab writes its values, but only once FillSettings has filled them.
    if (Same(id, L"tabSettings") && Same(eventName, L"tab-deactivate")) {
        if (m_settingsFilled) SaveSettings();
    } else if (Same(eventName, L"lst-itemchanged")) {
        // A tick in the installed or hidden list only enables its button; ticks in the updates
        // list go through the tick rules.
        if (Same(id, L"installedList")) EnableElement(L"btnUninstall", AnyTicked(ReadTicks(m_installedList)));
        else if (Same(id, L"updatesList")) OnUpdatesTick(static_cast<const NMLISTVIEW*>(result));
        else if (Same(id, L"lstHidden")) EnableElement(L"btnUnhide", AnyTicked(ReadTicks(m_hiddenList)));
        else return CXUIDialog::OnEvent(sender, eventName, argument, result);
    } else {
        return CXUIDialog::OnEvent(sender, eventName, argument, result);
    }
    // Any event handled here returns 1.
    return 1;
}
