// The toolbar's properties dialog: the settings of one toolbar on four tabs (options,
// skin with a preview, auto-hide and its tag, about), filled from the toolbar and taken
// back by it when the dialog ends with OK.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "HostEngine.h"
#include "HostSkin.h"
#include "Monitors.h"
#include "SkinCatalog.h"
#include "TagSettings.h"
#include "ToolbarSettings.h"
#include "XUIDialog.h"

class CXUIComboBox;
class CXUIElement;

namespace qlnhost {

class ToolbarStore;

// The values OK may store: a tag thinner than one pixel is 8 again, a fully transparent
// tag 1, and no delay or duration runs backwards.
void FixUpProperties(ToolbarSettings* settings);
// The monitor of a "monitor" list selection; null for none or one past the list.
const MonitorRecord* MonitorAtSelection(const std::vector<MonitorRecord>& monitors, int selection);
// The catalogue record of a "skin" list selection (item 0 is "no skin"); null for none.
const SkinCatalog* SkinAtSelection(const std::vector<SkinCatalog>& catalog, int selection);
// The tab a stored "last-tab" opens; -1 when it names none of `tabCount` tabs.
int LastTabToOpen(int stored, int tabCount);
// The preview's toolbar rectangle, 40 pixels thick against `side` inside `area` less the
// shadow's margins; a floating toolbar is previewed at the top.
RECT PreviewToolbarRect(const RECT& area, UINT side, const RECT& shadowMargins);
// Where the dialog of a toolbar's properties goes: where it is, unless it covers the
// toolbar; then beside the toolbar toward the screen's inside when it fits the work area
// there (Wine never takes a docked toolbar's space off the work area, and an auto-hide
// toolbar never reserves it).
POINT PlaceOffToolbar(const RECT& dialog, const RECT& toolbar, UINT side, const RECT& work);
// "1.2", "1.2.3", "1.2.3.4": trailing zero parts dropped, at least two kept; all zero
// keeps all four.
std::wstring VersionText(DWORD high, DWORD low);

struct PropsEnvironment {
    IMonitorSource* monitors = nullptr;
    ToolbarStore* store = nullptr;  // "last-tab"
    bool cancelEndsHost = false;    // Cancel then writes nothing, not even "last-tab"
    SkinFolders skinFolders;
    HMODULE module = nullptr;       // the file whose version the About tab shows
};

class CToolbarPropsDlg : public CXUIDialog {
public:
    CToolbarPropsDlg(CQlnHostEngine* engine, PropsEnvironment environment);
    ~CToolbarPropsDlg() override;

    // The toolbar's settings before the run and, after OK, the ones to take.
    ToolbarSettings settings;

    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    int OnInitDialog() override;
    int CanClose(int code) override;
    void ExchangeData(CXUIElement* searchRoot, int save) override;
    void BindControls() override;

    // Modal; centred on the work area when there is no parent, else at the parent's
    // corner as every dialog, but not over the toolbar. 1 for OK.
    INT_PTR Run(HWND parent);

    // Seam for tests: whether the program starts with Windows, and setting it.
    virtual bool QueryStartup();
    virtual void SetStartup(bool on);

private:
    void KeepOffToolbar(HWND toolbar);
    void FillMonitors();
    void FillSkins();
    void ShowVersion();
    void RebuildPreview();
    void PaintPreview(HDC dc, const RECT& area);
    void TakeTagImage(const wchar_t* path);
    UINT SelectedSide();

    CQlnHostEngine* m_hostEngine;
    PropsEnvironment m_environment;
    // Bound fields: ints for every value the controls show as a number.
    int m_dockState = 1, m_autoHide = 1, m_timing[6] = {200, 200, kHideStyleSlide, kHideStyleSlide, 200, 200};
    int m_fullRow = 1, m_hotSpot = 0, m_marginNear = 0, m_marginFar = 0, m_alpha = 255, m_themeType = 2;
    int m_onFullScreen = 0, m_showOnClick = 0;
    WORD m_hotKey = 0;
    int m_tagBackground = 0, m_tagBorder = 0xFFFFFF;
    TagSettings m_tag;
    std::vector<MonitorRecord> m_monitors;
    std::vector<SkinCatalog> m_catalog;
    std::unique_ptr<HostSkin> m_preview, m_previewShadow;
    CXUIComboBox* m_monitorList = nullptr;
    CXUIComboBox* m_skinList = nullptr;
    CXUIElement* m_previewControl = nullptr;
};

// Runs a filled properties dialog: the host's seam, which tests replace.
class IPropertiesRunner {
public:
    virtual ~IPropertiesRunner() = default;
    // The dialog's result, 1 for OK with `dialog.settings` holding the choice.
    virtual INT_PTR Run(CToolbarPropsDlg& dialog, HWND parent) = 0;
};

}  // namespace qlnhost
