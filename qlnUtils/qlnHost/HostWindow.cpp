/*
 * Each toolbar is a CQlnHostWindow: a pop-up window that hosts one band object, serves as that
 * band's site through several COM interfaces, and registers with the shell as an appbar. Open
 * builds a toolbar from a stored record or from an accepted properties run, and
 * CreateToolbarWindow then makes its window. WindowProc ties the window to the object through a
 * window property and a reference that WM_DESTROY releases. Placement runs through Layout: the
 * minimum size, docking to the monitor edge, the appbar's query and reservation, then the move and
 * a repaint. Save writes the settings to the shared store, and destroying the last toolbar ends
 * the message loop.
 */
#include "HostWindow.h"

#include <shellapi.h>

#include <climits>
#include <vector>

#include "AppBar.h"
#include "BandHost.h"
#include "BandState.h"
#include "ComQuery.h"
#include "HostWindowClass.h"
#include "Autorun.h"
#include "OsLevel.h"
#include "ToolbarLook.h"
#include "ToolbarsManager.h"

using namespace qlnhost;

namespace {

// Window property holding the object's pointer; WindowProc reads it for every message after
// WM_CREATE.
constexpr wchar_t kThisProperty[] = L"QlnHost_this";

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Left and right docks are vertical; top, bottom and any other value are horizontal.
UINT ViewModeOf(UINT side) { return (side == kDockLeft || side == kDockRight) ? kVertical : kHorizontal; }

// The full-screen watch the toolbars follow: their manager's; none without a manager.
FullScreenWatch* WatchOf(const HostContext* context) {
    return context->toolbars ? &context->toolbars->FullScreen() : nullptr;
}

BOOL CALLBACK CollectToolbarWindow(HWND window, LPARAM context) {
    wchar_t name[16] = {};
    // Only windows of the toolbar class are kept; returning TRUE lets the enumeration go on over
    // every window of the thread.
    if (GetClassNameW(window, name, 16) && wcscmp(name, kToolbarWindowClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

}  // namespace

bool CQlnHostWindow::RegisterWindowClass(HINSTANCE instance) {
    // The shadow's class is registered only after the toolbar's class registers.
    return RegisterHostWindowClass(instance, kToolbarWindowClass, WindowProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW) &&
           ShadowWindow::RegisterWindowClass(instance);
}

CQlnHostWindow* CQlnHostWindow::Open(HostContext* context, int id) {
    CQlnHostWindow* toolbar = new CQlnHostWindow(context);
    const bool opened = toolbar->LoadOrCreate(id);
    // The creator's reference ends here; a living toolbar goes on with its window's.
    toolbar->Release();
    // On failure the caller gets nullptr and must not touch the object; on success the pointer
    // lives as long as the window's reference.
    return opened ? toolbar : nullptr;
}

void CQlnHostWindow::ExitAll() {
    // Each window is destroyed once: one that cannot be destroyed does not hold the loop.
    std::vector<HWND> windows;
    // The windows are gathered first and destroyed afterwards, so the enumeration never walks a
    // list that destruction is changing.
    EnumThreadWindows(GetCurrentThreadId(), CollectToolbarWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        // A window already gone by its turn is skipped.
        if (IsWindow(window)) DestroyWindow(window);
    }
    PostQuitMessage(0);
}

CQlnHostWindow::CQlnHostWindow(HostContext* context)
    : m_context(context), m_engine(context->instance), m_osLevel(HostOsLevel()) {
    // Layout values come from the default view mode; CreateToolbarWindow computes them again once
    // the settings are known.
    m_layout = PlainLayoutValues(m_settings.viewMode, false, false);
    InitLanguage();
}

CQlnHostWindow::~CQlnHostWindow() = default;

bool CQlnHostWindow::LoadOrCreate(int id) {
    // An id of 0 or less asks for a new toolbar, as when none loads at start or a new-toolbar
    // broadcast arrives.
    const bool isNew = id <= 0;
    if (!(isNew ? CreateNew() : LoadStored(id))) return false;
    return CreateToolbarWindow(isNew);
}

bool CQlnHostWindow::LoadStored(int id) {
    ToolbarRecord record;
    // An id missing from the store gives no toolbar.
    if (!m_context->Store().ReadToolbar(id, &record)) return false;
    m_settings = record.settings;
    m_tag.SetSettings(m_settings.tag);
    ReloadSkin();
    m_band = CreateBand(record.bandClass, m_context->portable, m_context->programFolder);
    auto persist = qln::QueryAs<IPersistStream>(m_band.Get(), IID_IPersistStream);
    if (!persist) return false;  // a band that cannot be restored never gets a window
    auto stream = MakeBandStateStream(record.bandData);
    if (!stream) return false;
    // The HRESULT of Load is not checked, so a band that fails to read its state still gets a
    // window.
    persist->Load(stream.Get());
    return true;
}

bool CQlnHostWindow::CreateNew() {
    m_settings = ToolbarSettings();
    // Identifiers are never reused or wrapped: after the largest one there is none.
    if (m_context->nextToolbarId <= 0) return false;
    m_settings.id = m_context->nextToolbarId;
    // For example, a next id of INT_MAX is handed out, and the next becomes 0, after which every
    // CreateNew fails.
    m_context->nextToolbarId = m_settings.id < INT_MAX ? m_settings.id + 1 : 0;
    // The host's only toolbar-to-be: cancelled, it ends the host, which must then have
    // written nothing; so its identifier is stored once it is accepted.
    const bool onlyToolbar = m_context->liveToolbars == 0;
    // With other toolbars alive, the id is stored before the dialog, so a cancelled toolbar still
    // uses its id up.
    if (!onlyToolbar) m_context->Store().SaveNextId(m_context->nextToolbarId);
    m_band = CreateBand(kDefaultBandClass, m_context->portable, m_context->programFolder);
    // A cancel or a missing band ends here; for the only toolbar, nothing has been written yet.
    if (!m_band || !RunNewToolbarProperties(onlyToolbar)) return false;
    if (onlyToolbar) m_context->Store().SaveNextId(m_context->nextToolbarId);
    return true;
}

bool CQlnHostWindow::RunNewToolbarProperties(bool cancelEndsHost) {
    // Only a result of 1 counts as accepted.
    return RunProperties(cancelEndsHost) == 1;
}

bool CQlnHostWindow::CreateToolbarWindow(bool isNew) {
    m_bandPrivate = qln::QueryAs<IQLNBand>(m_band.Get(), kBandPrivateIID);
    FindMonitor();
    RecomputeLayout();

    DWORD exStyle = WS_EX_TOOLWINDOW;
    if (m_settings.alwaysOnTop) exStyle |= WS_EX_TOPMOST;
    if (m_settings.themeType != kLookTaskbar) exStyle |= WS_EX_WINDOWEDGE;
    if (m_layered) exStyle |= WS_EX_LAYERED;
    DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (m_settings.themeType != kLookTaskbar) style |= WS_THICKFRAME;
    const RECT& r = m_settings.rect;
    CreateWindowExW(exStyle, kToolbarWindowClass, L"Quillon", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    nullptr, nullptr, m_context->instance, static_cast<IInputObjectSite*>(this));
    // WindowProc sets m_window during WM_CREATE; it is still null when creation failed.
    if (!m_window) {
        // WM_CREATE never ran: the band has no site and nothing was counted.
        m_bandPrivate.Reset();
        m_band.Reset();
        return false;
    }
    LoadShadowSkin();
    m_hotKey.Register(m_window, m_settings.showHotkey);

    m_context->appBar->Register(m_window, kAppBarCallbackMessage);
    if (m_settings.autoHide) StartAutoHideTimer();
    if (FullScreenWatch* watch = WatchOf(m_context)) watch->Add(this);
    SetWindowLongPtrW(m_window, GWL_STYLE, GetWindowLongPtrW(m_window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION));
    // An auto-hide toolbar starts hidden; the auto-hide timer shows it.
    if (!m_settings.autoHide) ShowWindow(m_window, SW_SHOWNA);
    Repaint(true);
    Relayout();
    // Hidden from the start: the strip shows the tag as after any hiding.
    if (m_settings.autoHide && m_settings.showOnClick) MakeTag();

    // Save does nothing until this flag is set, so sizes and layouts during creation never write a
    // half-made toolbar.
    m_created = true;
    // A new toolbar is written once here; a stored one is already in the file.
    if (isNew) Save();
    if (m_context->toolbars) m_context->toolbars->Add(this);
    return true;
}

void CQlnHostWindow::CloseByUser() {
    if (!m_window) return;
    // The flag makes OnDestroy remove the record instead of saving it.
    m_closedByUser = true;
    DestroyWindow(m_window);
}

// IUnknown ------------------------------------------------------------------------

HRESULT CQlnHostWindow::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // IUnknown is answered with the IInputObjectSite pointer, the one given at creation, so
    // identity comparisons between interfaces hold.
    if (iid == IID_IUnknown || iid == IID_IInputObjectSite)
        *out = static_cast<IInputObjectSite*>(this);
    else if (iid == IID_IOleCommandTarget)
        *out = static_cast<IOleCommandTarget*>(this);
    else if (iid == IID_IOleWindow)
        *out = static_cast<IOleWindow*>(this);
    else if (iid == kQlnHostIID)
        *out = static_cast<IQLNHost*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CQlnHostWindow::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG CQlnHostWindow::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    // At zero the object deletes itself, and only the local count is used afterwards.
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
}

// Site -------------------------------------------------------------------------------

HRESULT CQlnHostWindow::QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT*) {
    // Only the band's private group is known; any other group is refused.
    if (!group || *group != kBandPrivateIID) return OLECMDERR_E_UNKNOWNGROUP;
    for (ULONG i = 0; commands && i < count; ++i) {
        // Only kHostPresentCommand is marked supported; other entries are left as the caller
        // filled them.
        if (commands[i].cmdID == kHostPresentCommand) {
            commands[i].cmdf = OLECMDF_SUPPORTED;
            break;
        }
    }
    return S_OK;
}

HRESULT CQlnHostWindow::Exec(const GUID* group, DWORD command, DWORD, VARIANT*, VARIANT*) {
    // A change in the band's info relayouts, repaints and saves, except before the window exists
    // and during SetViewMode, which sets m_orientationSwitch.
    if (group && *group == kDeskBandGroup && command == kDeskBandInfoChanged && !m_orientationSwitch && m_window) {
        Layout(nullptr);
        Repaint(true);
        Save();
    }
    return S_OK;
}

HRESULT CQlnHostWindow::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = m_window;
    return S_OK;
}

BOOL CQlnHostWindow::BeginBandPaint(BandPaintRecord* record) {
    // Band painting is redirected only for a layered window.
    if (!m_layered || !m_window) return FALSE;
    return m_painter.BeginBandPaint(record, BandRectInClient()) ? TRUE : FALSE;
}

BOOL CQlnHostWindow::EndBandPaint(BandPaintRecord*) {
    if (!m_window) return FALSE;
    RECT rect;
    GetWindowRect(m_window, &rect);
    return m_painter.EndBandPaint(m_window, rect) ? TRUE : FALSE;
}

void CQlnHostWindow::SetTransparency(BOOL enable, BYTE opacity) {
    // Below OS level 2, transparency requests are ignored.
    if (m_osLevel < 2) return;
    const bool layered = LayeredAfterTransparency(m_osLevel, m_settings.themeType, m_skin != nullptr, enable != FALSE);
    const BYTE previous = m_opacity;
    // Turning transparency off means full opacity, 255.
    m_opacity = enable ? opacity : 255;
    SetLayered(layered);
    ApplyBlurBehind(false);
    // A repaint is done only when the opacity actually changed.
    if (m_opacity != previous) Repaint(true);
}

BOOL CQlnHostWindow::IsLayeredPainting() { return m_layered && m_painter.HasSurface() ? TRUE : FALSE; }

BOOL CQlnHostWindow::IsPortable() { return m_context->portable ? TRUE : FALSE; }

// Window ----------------------------------------------------------------------------

LRESULT CALLBACK CQlnHostWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The cast goes back through IInputObjectSite to undo the adjustment made when the pointer
        // was passed.
        auto* toolbar = static_cast<CQlnHostWindow*>(static_cast<IInputObjectSite*>(create->lpCreateParams));
        SetPropW(window, kThisProperty, toolbar);
        toolbar->AddRef();  // the window's reference, released at the end of WM_DESTROY
        // m_window is set before OnCreate so that it and CreateToolbarWindow can use the window.
        toolbar->m_window = window;
        toolbar->OnCreate();
        return 0;
    }
    // Messages before WM_CREATE and after WM_DESTROY find no property and take the default
    // handling.
    auto* toolbar = static_cast<CQlnHostWindow*>(GetPropW(window, kThisProperty));
    if (!toolbar) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // The property goes first, so later messages such as WM_NCDESTROY never reach an object
        // that may be released below.
        RemovePropW(window, kThisProperty);
        toolbar->OnDestroy();
        return 0;
    }
    return toolbar->HandleMessage(message, wParam, lParam);
}

void CQlnHostWindow::OnCreate() {
    // Only windows that reach WM_CREATE are counted; OnDestroy takes each one off again.
    ++m_context->liveToolbars;
    // Started elevated, the host would otherwise never hear that the shell started again.
    qln::AllowShellMessage(m_window, m_context->taskbarCreatedMessage);
    // The window was made with the look's frame styles: its frame and size need refreshing
    // only when the look takes them away.
    if (!OpenLook(m_settings.themeType)) RefreshFrame();
    if (auto site = qln::QueryAs<IObjectWithSite>(m_band.Get(), IID_IObjectWithSite))
        site->SetSite(static_cast<IInputObjectSite*>(this));
    if (m_osLevel >= 2) {
        if (auto band2 = qln::QueryAs<IDeskBand2>(m_band.Get(), IID_IDeskBand2)) band2->SetCompositionState(TRUE);
    }
    SendBandWindowTheme(m_band.Get(), m_settings.themeType, m_settings.viewMode);
    // A skin or the taskbar look of newer systems draws layered from the start.
    ApplyBlurBehind(true);
    // A null rectangle lays out from the window's current place.
    Layout(nullptr);
}

void CQlnHostWindow::OnDestroy() {
    if (FullScreenWatch* watch = WatchOf(m_context)) watch->Remove(this);
    m_context->appBar->Unregister(m_window);
    if (m_context->toolbars) m_context->toolbars->Remove(this);
    // The record is removed or saved before m_created is cleared, since Save is gated on that
    // flag.
    if (m_closedByUser)
        m_context->Store().RemoveToolbar(m_settings.id);
    else
        Save();
    // Nothing the band or the window does from here on may write the toolbar back.
    m_created = false;
    m_hotKey.Unregister();
    // The band is closed and its site cleared before the host drops its references.
    if (auto docking = qln::QueryAs<IDockingWindow>(m_band.Get(), IID_IDockingWindow)) docking->CloseDW(0);
    if (auto site = qln::QueryAs<IObjectWithSite>(m_band.Get(), IID_IObjectWithSite)) site->SetSite(nullptr);
    m_bandPrivate.Reset();
    m_band.Reset();
    m_painter.CloseThemes();
    m_painter.Drop();
    m_tag.DestroyWindow();
    m_shadow.reset();
    m_window = nullptr;
    // Destroying the last toolbar ends the loop; when the user closed that last one, autorun is
    // removed too.
    if (--m_context->liveToolbars == 0) {
        if (m_closedByUser) RemoveAutorun();
        PostQuitMessage(0);
    }
    // Drops the window's reference from WM_CREATE; this may delete the object, so nothing follows.
    Release();
}

LRESULT CQlnHostWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A registration that failed leaves 0, which must not match WM_NULL.
    if (message == m_context->newToolbarMessage && message != 0) {
        // The broadcast reaches every toolbar; only the first acts, so each broadcast opens one
        // toolbar.
        if (m_context->toolbars && m_context->toolbars->IsFirst(this)) Open(m_context, 0);
        return 0;
    }
    if (message == m_context->exitMessage && message != 0) {
        if (m_context->toolbars && m_context->toolbars->IsFirst(this)) ExitAll();
        return 0;
    }
    if (message == m_languageChangedMessage && message != 0) {
        OnLanguageChanged(wParam);
        return 0;
    }
    if (message == m_context->taskbarCreatedMessage && message != 0) {
        m_context->appBar->Register(m_window, kAppBarCallbackMessage);
        Relayout();
        return 0;
    }
    switch (message) {
        case kAppBarCallbackMessage:
            OnAppBarNotify(wParam, lParam);
            return 0;
        case WM_SETTINGCHANGE:
            // A change of work area re-registers the appbar and places the toolbar again, unless
            // full screen.
            if (wParam == SPI_SETWORKAREA && !m_fullScreen) {
                m_context->appBar->Register(m_window, kAppBarCallbackMessage);
                Relayout();
            }
            break;
        case WM_DISPLAYCHANGE:
            if (!m_fullScreen) Relayout();
            break;
        case WM_WINDOWPOSCHANGED:
            m_context->appBar->WindowPosChanged(m_window);
            break;
        case WM_SIZE:
            PlaceBandWindow();
            // During a drag, saving waits for WM_EXITSIZEMOVE.
            if (!m_inSizeMove) Save();
            return 0;
        case WM_ENTERSIZEMOVE:
            m_inSizeMove = true;
            return 0;
        case WM_EXITSIZEMOVE: {
            RECT rect;
            GetWindowRect(m_window, &rect);
            // At the end of a drag, the appbar adjusts the rectangle and then reserves it.
            QueryPosition(&rect);
            SetPosition(&rect);
            m_inSizeMove = false;
            Save();
            return 0;
        }
        case kTagSavedMessage:
            m_settings.tag = m_tag.Settings();  // the new shift
            Save();
            break;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            Save();
            break;
        case WM_NCLBUTTONDOWN:
            // The coordinates are read as signed shorts, so points on monitors left of or above
            // the primary stay negative.
            m_lastNcPress = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(m_window, &m_lastNcPress);
            break;
        case WM_NCRBUTTONDOWN:
            // Nothing: on the toolbar's own area (HTCAPTION) the default handling waits
            // for the button in a loop of its own and swallows its release, so
            // WM_NCRBUTTONUP and with it the menu never came.
            return 0;
        case WM_NCRBUTTONUP:
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            ShowContextMenu();
            return 0;
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT: {
            RECT client;
            GetClientRect(m_window, &client);
            // A layered window paints at its buffer's size.
            if (m_layered && m_painter.Context().Buffer().IsReady())
                client = {0, 0, m_painter.Context().Buffer().Width(), m_painter.Context().Buffer().Height()};
            const bool print = message == WM_PRINTCLIENT;
            m_painter.PaintOnDC(reinterpret_cast<HDC>(wParam), client, LookState(), m_layered, print,
                                print ? UINT(lParam) : 0);
            // Returning 1 marks the background as drawn.
            return 1;
        }
        case WM_THEMECHANGED:
            // m_themeOpening keeps the toolbar's own theme changes from starting another one.
            if (!m_themeOpening) ApplyThemeType(m_settings.themeType);
            break;
        case WM_DWMCOMPOSITIONCHANGED:
            ApplyBlurBehind(true);
            break;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            if (m_painter.Mode(LookState()) == 1) {
                Repaint(false);
                if (HWND band = BandWindow(m_band.Get())) InvalidateRect(band, nullptr, TRUE);
            }
            break;
        case WM_TIMER:
            // Other timers are swallowed.
            if (wParam == kAutoHideTimer) OnAutoHideTick();
            return 0;
        case WM_ACTIVATE:
            OnActivate(wParam);
            break;
        case WM_HOTKEY:
            OnHotKey(wParam);
            return 0;
        case kShowToolbarMessage:
            ShowToolbar();
            return 0;
        case WM_NCHITTEST: {
            RECT rect;
            GetWindowRect(m_window, &rect);
            const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // The hit test picks the resize edges from the dock side, the full-row setting and the
            // lock.
            return HitTest(rect, point, ResizeDepths(), m_settings.dockState, m_settings.fullRow != 0,
                           m_settings.locked != 0);
        }
        case WM_MOVING:
            ConstrainMoving(reinterpret_cast<RECT*>(lParam), MonitorRectAfterQuery(), m_settings.dockState);
            // TRUE tells the system the rectangle may have been changed.
            return TRUE;
        case WM_SIZING:
            ConstrainSizing(reinterpret_cast<RECT*>(lParam), static_cast<UINT>(wParam), MinimumWindowSize());
            if (m_layered) {
                // A layered window shows only what is pushed: the new size is drawn now.
                m_painter.RepaintLayered(m_window, *reinterpret_cast<RECT*>(lParam), LookState());
                PlaceBandWindow();
            }
            return TRUE;
        default:
            break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void CQlnHostWindow::OnAppBarNotify(WPARAM notification, LPARAM lParam) {
    if (notification == ABN_POSCHANGED) {
        Relayout();
    } else if (notification == ABN_WINDOWARRANGE) {
        // A nonzero lParam comes before the shell arranges windows and hides the toolbar; zero
        // comes after and shows it again.
        if (lParam) {
            ShowWindow(m_window, SW_HIDE);
        } else {
            ShowWindow(m_window, SW_SHOW);
            Repaint(true);
        }
    }
}

// Placement ---------------------------------------------------------------------------

void CQlnHostWindow::FindMonitor() {
    m_monitor = {};
    // Without a monitor source, m_monitor stays zeroed.
    if (m_context->monitors) qlnhost::FindMonitor(m_context->monitors->Monitors(), m_settings.monitorDevice, &m_monitor);
}

void CQlnHostWindow::QueryPosition(RECT* rect) {
    if (m_settings.forceToEdge && !m_settings.taskbarMode) return;  // sits on the very monitor edge
    m_context->appBar->QueryPosition(m_window, AppBarEdge(m_settings.dockState), rect);
}

void CQlnHostWindow::SetPosition(const RECT* rect) {
    // Only a taskbar-mode toolbar that is not auto-hidden reserves its edge; any other gets an
    // empty rectangle.
    if (!m_settings.autoHide && rect && m_settings.taskbarMode) {
        RECT reserved = *rect;
        m_context->appBar->SetPosition(m_window, AppBarEdge(m_settings.dockState), &reserved);
    } else {
        RECT none = {};
        m_context->appBar->SetPosition(m_window, ABE_LEFT, &none);  // gives up any reserved space
    }
}

RECT CQlnHostWindow::MonitorRectAfterQuery() {
    // The monitor rectangle is narrowed by the appbar's query before use.
    RECT monitor = m_monitor.info.rcMonitor;
    QueryPosition(&monitor);
    return monitor;
}

HitDepths CQlnHostWindow::BorderDepths() const {
    WINDOWINFO info = {};
    info.cbSize = sizeof(info);
    // Without a window, or when the query fails, the borders count as 0.
    if (!m_window || !GetWindowInfo(m_window, &info)) return {0, 0};
    return {static_cast<LONG>(info.cxWindowBorders), static_cast<LONG>(info.cyWindowBorders)};
}

HitDepths CQlnHostWindow::ResizeDepths() const {
    return qlnhost::ResizeDepths(m_painter.Mode(LookState()), m_layout, m_settings.viewMode, BorderDepths());
}

MinimumSize CQlnHostWindow::MinimumWindowSize() const {
    const SIZE band = BandMinimumSize(m_band.Get(), m_settings.viewMode);
    const HitDepths borders = BorderDepths();
    // For example, a band of 100 by 20 with margins 2 and 2 across, 3 and 3 down, and borders of 4
    // gives 112 by 34.
    return {band.cx + m_layout.leftMargin + m_layout.rightMargin + 2 * borders.horizontal,
            band.cy + m_layout.topMargin + m_layout.bottomMargin + 2 * borders.vertical};
}

void CQlnHostWindow::Layout(const RECT* given) {
    if (!m_window) return;
    // The watch hears of every layout, since the toolbar may now sit on another monitor.
    if (FullScreenWatch* watch = WatchOf(m_context)) watch->MonitorsChanged();  // the monitor may be another now
    RECT rect;
    if (given)
        rect = *given;
    else
        GetWindowRect(m_window, &rect);
    bool changed = EnforceMinimumSize(&rect, MinimumWindowSize(), m_settings.dockState);
    changed |= DockToMonitorEdge(&rect, MonitorRectAfterQuery(), m_settings.dockState);
    // The window moves only when the rectangle was given or changed; otherwise it is only
    // repainted.
    if (changed || given) {
        QueryPosition(&rect);
        SetPosition(&rect);
        MoveWindowTo(rect);
        m_tag.Move(rect);
    }
    Repaint(false);
}

void CQlnHostWindow::Relayout() {
    // A full-screen toolbar is left where it is.
    if (m_fullScreen || !m_window) return;
    FindMonitor();
    RECT rect;
    GetWindowRect(m_window, &rect);
    Layout(&rect);
    PlaceBandWindow();
}

void CQlnHostWindow::MoveWindowTo(const RECT& target) {
    RECT rect = target;
    // A full-row toolbar is stretched across its monitor edge before the move.
    if (m_settings.fullRow) ApplyFullRow(&rect, MonitorRectAfterQuery(), m_settings.dockState);
    if (WantsTopmost())
        SetWindowPos(m_window, HWND_TOPMOST, rect.left, rect.top, Width(rect), Height(rect), SWP_NOACTIVATE);
    else
        SetWindowPos(m_window, HWND_TOP, rect.left, rect.top, Width(rect), Height(rect), SWP_NOACTIVATE | SWP_NOZORDER);
    // A layered window shows only what is pushed, so the band is placed and the picture redrawn
    // here.
    if (m_layered) {
        PlaceBandWindow();
        Repaint(false);
    }
}

void CQlnHostWindow::PlaceBandWindow() {
    HWND bandWindow = BandWindow(m_band.Get());
    if (!bandWindow) return;
    RECT client;
    GetClientRect(m_window, &client);
    // A layered window is as large as its buffer.
    if (m_layered && m_painter.Context().Buffer().IsReady())
        client = {0, 0, m_painter.Context().Buffer().Width(), m_painter.Context().Buffer().Height()};
    // The band fills the client area less the margins; for example, a 200 by 30 client with
    // margins 4, 4, 2, 2 gives a band at (4, 2) of 192 by 26.
    SetWindowPos(bandWindow, nullptr, m_layout.leftMargin, m_layout.topMargin,
                 Width(client) - m_layout.leftMargin - m_layout.rightMargin,
                 Height(client) - m_layout.topMargin - m_layout.bottomMargin, SWP_SHOWWINDOW | SWP_NOZORDER);
}

void CQlnHostWindow::Repaint(bool update) {
    if (!m_window) return;
    if (m_layered) {
        RECT rect;
        GetWindowRect(m_window, &rect);
        m_painter.RepaintLayered(m_window, rect, LookState());
        return;
    }
    // A plain window drops the painter's cached picture and is redrawn through WM_ERASEBKGND.
    m_painter.Drop();
    InvalidateRect(m_window, nullptr, TRUE);
    if (update) UpdateWindow(m_window);
}

void CQlnHostWindow::SetViewMode(UINT viewMode) {
    // The flag keeps Exec from relayouting and saving while the band reacts to the new view.
    m_orientationSwitch = true;
    m_settings.viewMode = viewMode;
    SendBandWindowTheme(m_band.Get(), m_settings.themeType, viewMode);
    m_orientationSwitch = false;
}

void CQlnHostWindow::DockTo(UINT side) {
    // Sides outside the four docks are ignored.
    if (side < kDockTop || side > kDockRight) return;
    if (!m_window) {
        // A toolbar without window (a new one) only takes the view and the side.
        m_settings.viewMode = ViewModeOf(side);
        m_settings.dockState = side;
        return;
    }
    RECT window;
    GetWindowRect(m_window, &window);
    const RECT monitor = MonitorRectAfterQuery();
    SetViewMode(ViewModeOf(side));
    const SIZE bandMinimum = BandMinimumSize(m_band.Get(), m_settings.viewMode);
    // The proposal is computed from the old side before dockState changes.
    RECT proposal = DockProposal(window, m_settings.dockState, side, monitor, bandMinimum);
    m_settings.dockState = side;
    ReloadSkin();
    RecomputeLayout();
    // The store is asked for this toolbar's place on this side and monitor, and may fill the
    // proposal.
    m_context->Store().ReadSide(m_settings.id, side, m_settings.monitorDevice, &proposal);
    Layout(&proposal);
    PlaceBandWindow();
    Repaint(true);
}

void CQlnHostWindow::MoveToMonitor(const wchar_t* deviceName) {
    MonitorRecord found = {};
    if (!m_context->monitors || !qlnhost::FindMonitor(m_context->monitors->Monitors(), deviceName, &found)) return;
    // The device name is cut to the buffer and terminated.
    wcsncpy(m_settings.monitorDevice, found.info.szDevice, kMonitorNameChars - 1);
    m_settings.monitorDevice[kMonitorNameChars - 1] = L'\0';
    m_monitor = found;
    // The toolbar docks to the same side on the new monitor.
    DockTo(m_settings.dockState);
}

void CQlnHostWindow::Save() {
    if (!m_created || !m_window) return;
    // The window's rectangle is taken at the moment of saving.
    GetWindowRect(m_window, &m_settings.rect);
    auto persist = qln::QueryAs<IPersistStream>(m_band.Get(), IID_IPersistStream);
    // A file that cannot be written is told by the store's handler (HostContext), and
    // the next save writes this change too.
    m_context->Store().WriteToolbar(m_settings, persist.Get());
}
