// One toolbar: a pop-up tool window of class "QLNHOST" that hosts one band object, sits
// on one side of one monitor (or floats), reserves screen space as an appbar and is the
// band's site. It lives as long as its window: the window holds a reference from
// WM_CREATE to the end of WM_DESTROY.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <docobj.h>
#include <shobjidl.h>

#include <memory>
#include <vector>

#include <wrl/client.h>

#include "AutoHide.h"
#include "BandInterfaces.h"
#include "FullScreen.h"
#include "HostContext.h"
#include "HostEngine.h"
#include "HostSkin.h"
#include "HotKey.h"
#include "Monitors.h"
#include "Placement.h"
#include "ShadowWindow.h"
#include "TagWindow.h"
#include "ToolbarPainter.h"
#include "ToolbarPropsDlg.h"
#include "ToolbarSettings.h"

namespace qlnhost {

constexpr wchar_t kToolbarWindowClass[] = L"QLNHOST";
constexpr UINT kAppBarCallbackMessage = 0x50A;

}  // namespace qlnhost

class CQlnHostWindow : public IInputObjectSite,
                       public IOleCommandTarget,
                       public IOleWindow,
                       public IQLNHost,
                       private qlnhost::IFullScreenClient {
public:
    // Registers "QLNHOST", then the shadow window's "QLNHOST_SHADOW", in the module; true
    // when both are registered (also already).
    static bool RegisterWindowClass(HINSTANCE instance);

    // Loads toolbar id from the store (id > 0) or makes a new one (id 0) and creates its
    // window. The result is borrowed: it lives while its window does. Null on failure,
    // which leaves no window, appbar or hot key behind.
    static CQlnHostWindow* Open(qlnhost::HostContext* context, int id);

    // Destroys every toolbar window of this thread once and posts the quit message.
    static void ExitAll();

    // "Close Toolbar": the toolbar is removed from the store and destroyed.
    void CloseByUser();
    // Docks to side 1 to 4 of the current monitor.
    void DockTo(UINT side);
    // Takes a monitor by its device name (the first monitor when unknown) and relays out.
    void MoveToMonitor(const wchar_t* deviceName);
    // Writes the toolbar to the store (nothing before creation has finished).
    void Save();

    HWND Window() const { return m_window; }
    IDeskBand* Band() const { return m_band.Get(); }
    const qlnhost::ToolbarSettings& Settings() const { return m_settings; }
    const qlnhost::MonitorRecord& Monitor() const { return m_monitor; }
    ATOM HotKeyAtom() const { return m_hotKey.Atom(); }
    // The skin of the toolbar's state and its shadow; null without a skin (or shadow).
    const qlnhost::HostSkin* Skin() const { return m_skin.get(); }
    const qlnhost::HostSkin* ShadowSkin() const { return m_shadow ? m_shadow->Skin() : nullptr; }
    const qlnhost::ShadowWindow* Shadow() const { return m_shadow.get(); }
    const qlnhost::TagWindow& Tag() const { return m_tag; }

    // Auto-hide on or off: off reserves the toolbar's space again, on gives it up.
    void SetAutoHide(bool on);
    // The context menu runs between SetMenuOpen(true) and (false): no hiding under it.
    void SetMenuOpen(bool open) { m_autoHide.SetMenuOpen(open); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IInputObjectSite
    HRESULT STDMETHODCALLTYPE OnFocusChangeIS(IUnknown*, BOOL) override { return S_OK; }
    // IOleCommandTarget
    HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) override;
    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IQLNHost
    BOOL STDMETHODCALLTYPE BeginBandPaint(qlnhost::BandPaintRecord* record) override;
    BOOL STDMETHODCALLTYPE EndBandPaint(qlnhost::BandPaintRecord* record) override;
    void STDMETHODCALLTYPE SetTransparency(BOOL enable, BYTE opacity) override;
    BOOL STDMETHODCALLTYPE IsLayeredPainting() override;
    BOOL STDMETHODCALLTYPE IsPortable() override;

private:
    explicit CQlnHostWindow(qlnhost::HostContext* context);
    virtual ~CQlnHostWindow();
    CQlnHostWindow(const CQlnHostWindow&) = delete;
    CQlnHostWindow& operator=(const CQlnHostWindow&) = delete;

    bool LoadOrCreate(int id);
    bool LoadStored(int id);
    bool CreateNew();
    bool CreateToolbarWindow(bool isNew);
    // The properties dialog for a toolbar without window: false when it is cancelled.
    // cancelEndsHost: no other toolbar runs, so a Cancel ends the host, writing nothing.
    bool RunNewToolbarProperties(bool cancelEndsHost);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnDestroy();
    void OnAppBarNotify(WPARAM notification, LPARAM lParam);

    // Painting (HostWindowPaint.cpp): the look, layered drawing and glass.
    qlnhost::ToolbarLookState LookState() const;
    void ApplyThemeType(UINT themeType);
    // Opens the look's themes and takes its layout values; true when the window's frame
    // styles already are the look's.
    bool OpenLook(UINT themeType);
    // Gives the window the look's frame styles and lays it out again at its size.
    void RefreshFrame();
    void RecomputeLayout();
    void SetLayered(bool layered);
    void ApplyBlurBehind(bool callBack);
    RECT BandRectInClient() const;

    // Placement
    void FindMonitor();
    RECT MonitorRectAfterQuery();
    void QueryPosition(RECT* rect);
    void SetPosition(const RECT* rect);
    qlnhost::MinimumSize MinimumWindowSize() const;
    void Layout(const RECT* rect);
    void Relayout();
    void MoveWindowTo(const RECT& rect);
    void PlaceBandWindow();
    void Repaint(bool update);
    bool WantsTopmost() const;

    // Auto-hide, full-screen check and hot key (HostWindowAutoHide.cpp)
    void StartAutoHideTimer();
    void StopAutoHideTimer();
    void OnAutoHideTick();
    // IFullScreenClient: the thread's one full-screen check asks and answers here.
    HMONITOR FullScreenMonitor() const override { return m_monitor.handle; }
    void OnFullScreenChecked(bool fullScreen) override;
    void OnActivate(WPARAM state);
    void OnHotKey(WPARAM id);
    void HideToolbar();
    // The (hidden) tag at the docked edge, which the hot strip then shows.
    void MakeTag();
    void ShowToolbar();
    // The host's own slide or fade of a layered toolbar (style 0x80000: fade).
    void RunLayeredAnimation(int style, int duration);
    void SetZOrder(bool bottom);

    // Skin (HostWindowSkin.cpp): the stored skin for the current side, full-row and lock
    // state, loaded anew whenever one of them changes, its shadow state with it; the
    // shadow window once the toolbar's window exists.
    void ReloadSkin();
    void LoadShadowSkin();

    // Language and context menu (HostWindowMenu.cpp)
    void InitLanguage();
    // The texts are loaded when a menu or dialog first needs them, not before the window.
    void EnsureLanguage();
    void OnLanguageChanged(WPARAM lcid);
    void ShowContextMenu();
    void RunMenuCommand(UINT command, const std::vector<qlnhost::MonitorRecord>& monitors, IContextMenu* bandMenu);
    void ToggleLock();
    void ToggleTaskbarMode();
    // The properties dialog, modal to the toolbar (or ownerless for a new toolbar); its
    // result, 1 for OK, after which the toolbar takes the chosen settings. With
    // cancelEndsHost a Cancel leaves the store untouched.
    int RunProperties(bool cancelEndsHost = false);
    std::unique_ptr<qlnhost::CToolbarPropsDlg> MakePropertiesDialog(qlnhost::PropsEnvironment environment);
    void TakeProperties(const qlnhost::ToolbarSettings& chosen);

    void SetViewMode(UINT viewMode);
    qlnhost::HitDepths BorderDepths() const;
    // The sizing strips' depths for WM_NCHITTEST: the drawing mode's own.
    qlnhost::HitDepths ResizeDepths() const;

    qlnhost::HostContext* m_context;
    qlnhost::CQlnHostEngine m_engine;  // the toolbar's texts and dialog pictures
    UINT m_languageChangedMessage = 0;
    bool m_languageLoaded = false;
    bool m_languageAnnounced = false;  // a language change named m_announcedLcid
    unsigned m_announcedLcid = 0;
    int m_osLevel;
    LONG m_refs = 1;
    HWND m_window = nullptr;
    Microsoft::WRL::ComPtr<IDeskBand> m_band;
    Microsoft::WRL::ComPtr<IQLNBand> m_bandPrivate;
    qlnhost::ToolbarSettings m_settings;
    std::unique_ptr<qlnhost::HostSkin> m_skin;
    std::unique_ptr<qlnhost::HostSkin> m_shadowSkin;  // read with m_skin, until its window is made
    std::unique_ptr<qlnhost::ShadowWindow> m_shadow;
    qlnhost::TagWindow m_tag;
    qlnhost::MonitorRecord m_monitor = {};
    qlnhost::LayoutValues m_layout = {};
    qlnhost::HotKeyRegistration m_hotKey;
    POINT m_lastNcPress = {};
    bool m_created = false;
    bool m_closedByUser = false;
    bool m_inSizeMove = false;
    bool m_orientationSwitch = false;
    bool m_fullScreen = false;  // a full-screen window covers the monitor
    qlnhost::AutoHideMachine m_autoHide;
    bool m_layered = false;
    BYTE m_opacity = 255;
    qlnhost::ToolbarPainter m_painter;
    bool m_themeOpening = false;
    bool m_blurBehind = false;
};
