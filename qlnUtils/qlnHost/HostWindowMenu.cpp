// The toolbar's language and its right-click menu: the band's items first, then the
// toolbar's commands, and what each command does.
#include "HostWindow.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>
#include <vector>

#include "ComQuery.h"
#include "HostLanguage.h"
#include "SkinCatalog.h"
#include "ToolbarPropsDlg.h"
#include "ToolbarMenu.h"
#include "XUIText.h"

using namespace qlnhost;

void CQlnHostWindow::InitLanguage() { m_languageChangedMessage = RegisterWindowMessageW(kLanguageChangedMessage); }

void CQlnHostWindow::EnsureLanguage() {
    if (m_languageLoaded) return;
    LoadLanguage(m_engine, m_languageAnnounced ? m_announcedLcid : ReadLanguageNumber(m_context->profileFolder));
    m_languageLoaded = true;
}

void CQlnHostWindow::OnLanguageChanged(WPARAM lcid) {
    // The texts take effect with the next menu or dialog built.
    m_announcedLcid = static_cast<unsigned>(lcid);
    m_languageAnnounced = true;
    m_languageLoaded = false;
}

void CQlnHostWindow::ShowContextMenu() {
    if (!m_window) return;
    // The band's InvokeCommand, "Close Toolbar", "Exit" or a "QLNHOST_EXIT" arriving while
    // the menu runs may destroy the window. This reference keeps the object alive until
    // the end of this function; after a command that destroyed the window nothing but
    // its release touches the toolbar.
    AddRef();
    POINT at = {};
    GetCursorPos(&at);
    std::vector<MonitorRecord> monitors;
    if (m_context->monitors) monitors = m_context->monitors->Monitors();
    auto bandMenu = qln::QueryAs<IContextMenu>(m_band.Get(), IID_IContextMenu);

    UINT command = 0;
    HMENU menu = CreatePopupMenu();
    if (menu) {
        if (bandMenu) bandMenu->QueryContextMenu(menu, 0, kBandCommandFirst, kBandCommandLast, 0);
        ToolbarMenuState state;
        state.monitorCount = monitors.size();
        state.currentMonitor = MonitorIndexOf(monitors, m_monitor);
        state.dockState = m_settings.dockState;
        state.autoHide = m_settings.autoHide != 0;
        state.onFullScreen = m_settings.onFullScreen != 0;
        state.taskbarMode = m_settings.taskbarMode != 0;
        state.forceToEdge = m_settings.forceToEdge != 0;
        state.alwaysOnTop = m_settings.alwaysOnTop != 0;
        state.locked = m_settings.locked != 0;
        EnsureLanguage();
        if (AppendMenuEntries(menu, ToolbarMenuEntries(state, m_engine))) {
            PopupMenuTracker system;
            IMenuTracker* tracker = m_context->menuTracker ? m_context->menuTracker : &system;
            SetMenuOpen(true);
            command = tracker->Track(menu, at, m_window);
            SetMenuOpen(false);
        }
        DestroyMenu(menu);
    }
    // A window destroyed while the menu ran takes no command.
    if (m_window) RunMenuCommand(command, monitors, bandMenu.Get());
    bandMenu.Reset();
    Release();  // may delete this toolbar: the last statement
}

void CQlnHostWindow::RunMenuCommand(UINT command, const std::vector<MonitorRecord>& monitors,
                                    IContextMenu* bandMenu) {
    const MenuCommand chosen = DecodeMenuCommand(command, monitors.size());
    switch (chosen.kind) {
        case MenuCommand::kNone:
            return;
        case MenuCommand::kBand:
            if (bandMenu) {
                CMINVOKECOMMANDINFO invoke = {};
                invoke.cbSize = sizeof(invoke);
                invoke.lpVerb = MAKEINTRESOURCEA(chosen.bandVerb);
                bandMenu->InvokeCommand(&invoke);
            }
            return;
        case MenuCommand::kDock: {
            const MonitorRecord& monitor = monitors[chosen.monitorIndex];
            xui::CopyBounded(m_settings.monitorDevice, kMonitorNameChars, monitor.info.szDevice);
            m_monitor = monitor;
            DockTo(chosen.side);
            Save();
            return;
        }
        case MenuCommand::kToolbar:
            break;
    }
    switch (chosen.toolbarCommand) {
        case kCmdClose:
            CloseByUser();  // the toolbar is gone afterwards
            return;
        case kCmdNewToolbar:
            Open(m_context, 0);
            return;
        case kCmdProperties:
            RunProperties();
            return;
        case kCmdAutoHide:
            SetAutoHide(!m_settings.autoHide);
            Save();
            return;
        case kCmdExit:
            ExitAll();  // every toolbar is gone afterwards, this one too
            return;
        case kCmdLock:
            ToggleLock();
            return;
        case kCmdTaskbarMode:
            ToggleTaskbarMode();
            return;
        case kCmdAlwaysOnTop:
            // Written with the next save.
            m_settings.alwaysOnTop = !m_settings.alwaysOnTop;
            SetZOrder(false);
            return;
        case kCmdToEdge:
            // Written with the next save.
            m_settings.forceToEdge = !m_settings.forceToEdge;
            SetPosition(nullptr);
            Layout(nullptr);
            return;
        case kCmdOverFullScreen:
            m_settings.onFullScreen = !m_settings.onFullScreen;
            SetZOrder(false);
            Save();
            return;
        default:
            return;
    }
}

void CQlnHostWindow::ToggleLock() {
    const LayoutValues before = m_layout;
    m_settings.locked = !m_settings.locked;
    ReloadSkin();
    RecomputeLayout();
    // A skin or the taskbar look draws its edges inside the window: the window grows or
    // shrinks by each margin's change, so the band keeps its size. The plain look keeps
    // the window's.
    if (m_window && m_painter.Mode(LookState()) == 1) {
        RECT rect;
        GetWindowRect(m_window, &rect);
        rect = ResizeForMargins(rect, before, m_layout);
        Layout(&rect);
    }
    Relayout();
    Save();
}

void CQlnHostWindow::ToggleTaskbarMode() {
    if (m_settings.taskbarMode) {
        m_settings.taskbarMode = 0;
        SetPosition(nullptr);  // the reserved space is given up
    } else {
        m_settings.taskbarMode = 1;
        RECT rect;
        GetWindowRect(m_window, &rect);
        QueryPosition(&rect);
        SetPosition(&rect);
    }
    Save();
}

int CQlnHostWindow::RunProperties(bool cancelEndsHost) {
    EnsureLanguage();  // the dialog's texts
    PropsEnvironment environment;
    environment.monitors = m_context->monitors;
    environment.store = &m_context->Store();
    environment.cancelEndsHost = cancelEndsHost;
    environment.skinFolders = SkinFoldersOf(m_context->programFolder, m_context->profileFolder);
    environment.module = m_context->instance;
    auto dialog = MakePropertiesDialog(std::move(environment));
    if (!dialog) return 0;
    dialog->settings = m_settings;

    m_hotKey.Unregister();
    const INT_PTR result = m_context->propertiesRunner ? m_context->propertiesRunner->Run(*dialog, m_window)
                                                       : dialog->Run(m_window);
    if (result == 1) TakeProperties(dialog->settings);
    if (m_window) m_hotKey.Register(m_window, m_settings.showHotkey);
    return static_cast<int>(result);
}

std::unique_ptr<CToolbarPropsDlg> CQlnHostWindow::MakePropertiesDialog(PropsEnvironment environment) {
    return std::make_unique<CToolbarPropsDlg>(&m_engine, std::move(environment));
}

void CQlnHostWindow::TakeProperties(const ToolbarSettings& chosen) {
    m_settings.skin = chosen.skin;
    m_settings.onFullScreen = chosen.onFullScreen;
    m_settings.hotSpot = chosen.hotSpot;
    m_settings.hotSpotMarginFar = chosen.hotSpotMarginFar;
    m_settings.hotSpotMarginNear = chosen.hotSpotMarginNear;
    m_settings.fullRow = chosen.fullRow;
    std::copy(std::begin(chosen.timing), std::end(chosen.timing), m_settings.timing);
    m_settings.alpha = chosen.alpha;
    m_settings.showHotkey = chosen.showHotkey;
    m_settings.showOnClick = chosen.showOnClick;
    m_settings.tag = chosen.tag;
    if (!m_window) {
        // A new toolbar: the window made next starts from these.
        m_settings.autoHide = chosen.autoHide;
        DockTo(chosen.dockState);
        m_settings.themeType = chosen.themeType;
        wcsncpy(m_settings.monitorDevice, chosen.monitorDevice, kMonitorNameChars - 1);
        m_settings.monitorDevice[kMonitorNameChars - 1] = L'\0';
        ReloadSkin();
        return;
    }
    m_tag.SetSettings(m_settings.tag);
    // As the menu's Auto-Hide: the space and the auto-hide timer follow the switch.
    SetAutoHide(chosen.autoHide != 0);
    ReloadSkin();
    ApplyBlurBehind(true);
    ApplyThemeType(chosen.themeType);
    if (wcsncmp(chosen.monitorDevice, m_settings.monitorDevice, kMonitorNameChars) != 0) {
        wcsncpy(m_settings.monitorDevice, chosen.monitorDevice, kMonitorNameChars - 1);
        m_settings.monitorDevice[kMonitorNameChars - 1] = L'\0';
        FindMonitor();
    }
    DockTo(chosen.dockState);
    if (m_painter.Mode(LookState()) != 1)
        RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    if (!m_settings.autoHide) {
        m_tag.DestroyWindow();  // a toolbar that no longer hides needs no tag
        ShowWindow(m_window, SW_SHOWNA);
        Repaint(true);
    }
    Save();
}
