/*
 * Runs the toolbar properties dialog: it copies a ToolbarSettings into plain member fields, moves
 * them to and from the controls through one binding table, and on OK writes checked and clamped
 * values back. OnInitDialog fills the monitor and skin lists, restores the last tab, shows the
 * module version and builds a skin preview. OnEvent rebuilds or repaints that preview as the skin,
 * side or full-row controls change, and takes a chosen tag image's size. The free functions hold
 * the index, range and geometry rules, so they work without a window. Settings change only in
 * CanClose, and only for code 1.
 */
#include "ToolbarPropsDlg.h"

#include <algorithm>
#include <cwchar>

#include "Autorun.h"
#include "PaintContext.h"
#include "ToolbarStore.h"
#include "VmDIB.h"
#include "XUIEngine.h"
#include "XUIText.h"
#include "controls/XUIBasic.h"

namespace qlnhost {

namespace {

// Number of tabs; a stored tab outside 0..3 is not restored.
constexpr int kTabCount = 4;
// Depth in pixels of the preview toolbar across its side.
constexpr int kPreviewThickness = 40;
constexpr wchar_t kPreviewBackground[] = L"preview-bg.png";

}  // namespace

// Repairs values the controls can hand back: a tag size of 0 or less becomes 8, a transparency of
// 0 becomes 1, and a negative hover time becomes 0. Timing indices 0, 1, 4 and 5 are bound to
// hideDelay, showDelay, showTime and hideTime; 2 and 3 are the styles.
void FixUpProperties(ToolbarSettings* settings) {
    if (settings->tag.size <= 0) settings->tag.size = 8;
    if (settings->tag.transparency == 0) settings->tag.transparency = 1;
    // Delays and durations (not the two styles) never run backwards.
    for (int index : {0, 1, 4, 5})
        if (settings->timing[index] < 0) settings->timing[index] = 0;
    if (settings->tag.hoverTime < 0) settings->tag.hoverTime = 0;
}

// A selection of -1 (no list, or nothing picked) or one past the end gives null, so the caller
// keeps the stored monitor.
const MonitorRecord* MonitorAtSelection(const std::vector<MonitorRecord>& monitors, int selection) {
    if (selection < 0 || static_cast<size_t>(selection) >= monitors.size()) return nullptr;
    return &monitors[static_cast<size_t>(selection)];
}

const SkinCatalog* SkinAtSelection(const std::vector<SkinCatalog>& catalog, int selection) {
    // Item 0 is the "<select skin>" entry, so selection n names catalog[n - 1]: 3 gives
    // catalog[2], while 0 or a value too large gives null.
    if (selection < 1 || static_cast<size_t>(selection) > catalog.size()) return nullptr;
    return &catalog[static_cast<size_t>(selection) - 1];
}

// -1 means leave the dialog's own first tab; for example, 4 is rejected when there are four tabs.
int LastTabToOpen(int stored, int tabCount) {
    return stored >= 0 && stored < tabCount ? stored : -1;
}

// The strip is kPreviewThickness deep along the chosen side and inset along its length by the
// shadow margins, so the shadow drawn around it fits inside area. Example: area {0,0,200,100},
// bottom side, left and right margins 5 give {5,60,195,100}.
RECT PreviewToolbarRect(const RECT& area, UINT side, const RECT& margins) {
    RECT toolbar = area;
    switch (side) {
    case kDockBottom:
        toolbar.top = area.bottom - kPreviewThickness;
        toolbar.left = area.left + margins.left;
        toolbar.right = area.right - margins.right;
        break;
    case kDockLeft:
        toolbar.right = area.left + kPreviewThickness;
        toolbar.top = area.top + margins.top;
        toolbar.bottom = area.bottom - margins.bottom;
        break;
    case kDockRight:
        toolbar.left = area.right - kPreviewThickness;
        toolbar.top = area.top + margins.top;
        toolbar.bottom = area.bottom - margins.bottom;
        break;
    default:  // top, and a floating toolbar, which has no side of its own
        toolbar.bottom = area.top + kPreviewThickness;
        toolbar.left = area.left + margins.left;
        toolbar.right = area.right - margins.right;
        break;
    }
    return toolbar;
}

POINT PlaceOffToolbar(const RECT& dialog, const RECT& toolbar, UINT side, const RECT& work) {
    const POINT kept = {dialog.left, dialog.top};
    RECT overlap;
    // A dialog that does not overlap the toolbar stays where it is.
    if (!IntersectRect(&overlap, &dialog, &toolbar)) return kept;
    const LONG width = dialog.right - dialog.left, height = dialog.bottom - dialog.top;
    POINT at = kept;
    // The dialog moves just past the toolbar's inner edge, on one axis only. Example: a toolbar at
    // the top ending at y 40, a dialog 300 high and a work area spanning 0..1040 move the dialog
    // to y 40, and 340 ≤ 1040, so it fits.
    switch (side) {
    case kDockTop: at.y = toolbar.bottom; break;
    case kDockBottom: at.y = toolbar.top - height; break;
    case kDockLeft: at.x = toolbar.right; break;
    case kDockRight: at.x = toolbar.left - width; break;
    default: return kept;  // a floating toolbar has no side to step away from
    }
    // If the moved dialog would leave the work area on any side, it keeps its place, still
    // overlapping.
    const bool fits = at.x >= work.left && at.x + width <= work.right && at.y >= work.top && at.y + height <= work.bottom;
    return fits ? at : kept;
}

std::wstring VersionText(DWORD high, DWORD low) {
    // Each DWORD gives two parts, high word first.
    const unsigned parts[4] = {HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low)};
    int count = 4;
    if (high != 0 || low != 0)
        while (count > 2 && parts[count - 1] == 0) --count;
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        if (i) text += L'.';
        text += std::to_wstring(parts[i]);
    }
    return text;
}

// The layout comes from the properties.xml resource; the environment supplies the store, monitors,
// skin folders and module used later.
CToolbarPropsDlg::CToolbarPropsDlg(CQlnHostEngine* engine, PropsEnvironment environment)
    : CXUIDialog(L"res:properties.xml", engine, nullptr), m_hostEngine(engine), m_environment(std::move(environment)) {}

CToolbarPropsDlg::~CToolbarPropsDlg() = default;

// Blocks until the dialog closes and returns its end code.
INT_PTR CToolbarPropsDlg::Run(HWND parent) { return DoModal(parent); }

bool CToolbarPropsDlg::QueryStartup() { return QueryAutorun(); }

void CToolbarPropsDlg::SetStartup(bool on) {
    if (on)
        SetAutorun();
    else
        RemoveAutorun();
}

// One table serves both directions: a non-zero save reads every control into its member, and zero
// writes the members into controls found under searchRoot. Members must already hold the settings
// before a load, which is why OnInitDialog copies them first. The tag image path goes into a fixed
// buffer bounded at MAX_PATH.
void CToolbarPropsDlg::ExchangeData(CXUIElement* searchRoot, int save) {
    const DataBinding bindings[] = {
        {L"dockState", kBindInt, 0, &m_dockState, 0, 0, 0},
        {L"bEnableAutohide", kBindInt, 0, &m_autoHide, 0, 0, 0},
        {L"hideDelay", kBindInt, 0, &m_timing[0], 0, 0, 0},
        {L"showDelay", kBindInt, 0, &m_timing[1], 0, 0, 0},
        {L"hideStyle", kBindInt, 0, &m_timing[2], 0, 0, 0},
        {L"showStyle", kBindInt, 0, &m_timing[3], 0, 0, 0},
        {L"showTime", kBindInt, 0, &m_timing[4], 0, 0, 0},
        {L"hideTime", kBindInt, 0, &m_timing[5], 0, 0, 0},
        {L"isFullRow", kBindInt, 0, &m_fullRow, 0, 0, 0},
        {L"hotSpot", kBindInt, 0, &m_hotSpot, 0, 0, 0},
        {L"hotSpotMarginNear", kBindInt, 0, &m_marginNear, 0, 0, 0},
        {L"hotSpotMarginFar", kBindInt, 0, &m_marginFar, 0, 0, 0},
        {L"alpha", kBindInt, 0, &m_alpha, 0, 0, 0},
        {L"themeType", kBindInt, 0, &m_themeType, 0, 0, 0},
        {L"onFullScreen", kBindInt, 0, &m_onFullScreen, 0, 0, 0},
        {L"showHotkey", kBindUInt16, 0, &m_hotKey, 0, 0, 0},
        {L"showOnClick", kBindInt, 0, &m_showOnClick, 0, 0, 0},
        {L"tag_image_path", kBindStringBuffer, 0, m_tag.imagePath, 0, 0, MAX_PATH},
        {L"tag_length", kBindInt, 0, &m_tag.length, 0, 0, 0},
        {L"tag_size", kBindInt, 0, &m_tag.size, 0, 0, 0},
        {L"tag_radius", kBindInt, 0, &m_tag.radius, 0, 0, 0},
        {L"tag_bg_color", kBindInt, 0, &m_tagBackground, 0, 0, 0},
        {L"tag_bdr_color", kBindInt, 0, &m_tagBorder, 0, 0, 0},
        {L"tag_transparency", kBindUInt8, 0, &m_tag.transparency, 0, 0, 0},
        {L"tag_hover", kBindInt, 0, &m_tag.hover, 0, 0, 0},
        {L"tag_hover_time", kBindInt, 0, &m_tag.hoverTime, 0, 0, 0},
    };
    for (const DataBinding& binding : bindings) {
        if (save)
            ControlToData(&binding);
        else
            DataToControl(&binding, searchRoot);
    }
}

void CToolbarPropsDlg::BindControls() {
    CXUIElement* element = FindById(L"monitor");
    // Each pointer is null when the id is missing or the element is not a combobox, and every
    // later use checks for that.
    m_monitorList = element && element->QueryTag(L"combobox", nullptr) ? static_cast<CXUIComboBox*>(element) : nullptr;
    element = FindById(L"skin");
    m_skinList = element && element->QueryTag(L"combobox", nullptr) ? static_cast<CXUIComboBox*>(element) : nullptr;
    m_previewControl = FindById(L"skin-preview");
}

int CToolbarPropsDlg::OnInitDialog() {
    // Without an owner (a new toolbar) the dialog has nowhere else to go. Set here, after
    // the description was read, since reading it sets the flag from the description.
    HWND owner = ::GetParent(m_window);
    if (!owner) m_centerScreen = true;
    // KeepOffToolbar waits until the base init has placed the window, since it moves from the
    // current rectangle.
    const int result = CXUIDialog::OnInitDialog();
    if (owner) KeepOffToolbar(owner);
    BindControls();

    const ToolbarSettings& s = settings;
    // Settings are copied into int members because the bindings read and write ints; the hot key
    // goes in as a 16-bit value.
    m_dockState = static_cast<int>(s.dockState);
    m_autoHide = static_cast<int>(s.autoHide);
    std::copy(std::begin(s.timing), std::end(s.timing), m_timing);
    m_fullRow = static_cast<int>(s.fullRow);
    m_hotSpot = static_cast<int>(s.hotSpot);
    m_marginNear = static_cast<int>(s.hotSpotMarginNear);
    m_marginFar = static_cast<int>(s.hotSpotMarginFar);
    m_alpha = s.alpha;
    m_themeType = static_cast<int>(s.themeType);
    m_onFullScreen = static_cast<int>(s.onFullScreen);
    m_hotKey = s.showHotkey;
    m_showOnClick = static_cast<int>(s.showOnClick);
    m_tag = s.tag;
    m_tagBackground = static_cast<int>(s.tag.background);
    m_tagBorder = static_cast<int>(s.tag.border);

    // The startup box reflects the system's autorun state, not a stored setting.
    if (CXUIElement* startup = FindById(L"startup")) startup->SetValue(QueryStartup() ? 1 : 0);
    // Members go into the controls before the lists, tab and preview are filled.
    ExchangeData(nullptr, 0);
    FillMonitors();
    if (m_environment.store) {
        const int tab = LastTabToOpen(m_environment.store->ReadLastTab(), kTabCount);
        CXUIElement* tabs = FindById(L"tabs");
        if (tab >= 0 && tabs) tabs->SetValue(tab);
    }
    FillSkins();
    ShowVersion();
    // Last, because the preview reads the skin list, dock side and full-row controls filled above.
    RebuildPreview();
    return result;
}

void CToolbarPropsDlg::KeepOffToolbar(HWND toolbar) {
    RECT dialog, bar, work;
    // If either window rectangle cannot be read, the dialog stays put; the side used is the stored
    // dock state, not one chosen in the dialog.
    if (!GetWindowRect(m_window, &dialog) || !GetWindowRect(toolbar, &bar)) return;
    GetWorkArea(&work, toolbar);
    const POINT at = PlaceOffToolbar(dialog, bar, settings.dockState, work);
    if (at.x != dialog.left || at.y != dialog.top)
        SetWindowPos(m_window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CToolbarPropsDlg::FillMonitors() {
    // Without a monitor source the list stays empty.
    m_monitors = m_environment.monitors ? m_environment.monitors->Monitors() : std::vector<MonitorRecord>();
    if (!m_monitorList) return;
    int selected = 0;
    for (size_t i = 0; i < m_monitors.size(); ++i) {
        // Items show 1-based numbers with the index as item data; the stored device name picks the
        // selection, and the first monitor is used when none matches.
        m_monitorList->AddItem(static_cast<LPARAM>(i), std::to_wstring(i + 1).c_str());
        if (wcsncmp(m_monitors[i].info.szDevice, settings.monitorDevice, kMonitorNameChars) == 0)
            selected = static_cast<int>(i);
    }
    // With no monitors, no selection is set.
    if (!m_monitors.empty()) m_monitorList->SetValue(selected);
}

void CToolbarPropsDlg::FillSkins() {
    m_catalog = ScanInstalledSkins(m_environment.skinFolders);
    if (!m_skinList) return;
    // Item 0 is always the no-skin choice, and catalog entries follow at i + 1.
    const wchar_t* noSkin = m_hostEngine->GetString(L"XUI_STR_NOSKIN", nullptr, L"<select skin>");
    m_skinList->AddItem(0, noSkin);
    int selected = 0;
    for (size_t i = 0; i < m_catalog.size(); ++i) {
        m_skinList->AddItem(static_cast<LPARAM>(i + 1), m_catalog[i].name);
        // References compare without case; an empty stored skin leaves item 0 selected.
        if (!settings.skin.empty() && xui::EqualsNoCase(m_catalog[i].reference, settings.skin.c_str()))
            selected = static_cast<int>(i + 1);
    }
    m_skinList->SetValue(selected);
}

void CToolbarPropsDlg::ShowVersion() {
    CXUIElement* label = FindById(L"version");
    if (!label) return;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(m_environment.module, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, so it is not used; any failure here leaves
    // the label unchanged.
    if (length == 0 || length >= MAX_PATH) return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    // The root block "\\" gives the fixed file info; a block shorter than that structure is
    // refused.
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return;
    label->SetText((L"v" + VersionText(info->dwFileVersionMS, info->dwFileVersionLS)).c_str());
}

// Reads the live control when present so the preview follows unsaved changes, else the member; any
// value outside kDockTop..kDockRight becomes kDockTop.
UINT CToolbarPropsDlg::SelectedSide() {
    CXUIElement* side = FindById(L"dockState");
    const int value = side ? side->GetValue() : m_dockState;
    return value >= static_cast<int>(kDockTop) && value <= static_cast<int>(kDockRight) ? static_cast<UINT>(value)
                                                                                          : kDockTop;
}

void CToolbarPropsDlg::RebuildPreview() {
    // Both skins are dropped first, so a failed load leaves no preview rather than a stale one.
    m_preview.reset();
    m_previewShadow.reset();
    const SkinCatalog* record = SkinAtSelection(m_catalog, m_skinList ? m_skinList->GetValue() : 0);
    if (record) {
        const std::wstring path = ResolveSkinReference(record->reference, m_environment.skinFolders);
        CXUIElement* fullRowBox = FindById(L"isFullRow");
        const bool fullRow = fullRowBox ? fullRowBox->GetValue() != 0 : m_fullRow != 0;
        const UINT side = SelectedSide();
        // The background and shadow states are loaded from the same definition, and each is kept
        // only when its own load succeeds, so the background can show without a shadow.
        SkinDefinition definition;  // read once for both states
        if (!path.empty() && definition.Open(path.c_str())) {
            auto skin = std::make_unique<HostSkin>();
            if (skin->Load(definition, side, fullRow, true, kSkinBackground)) m_preview = std::move(skin);
            skin = std::make_unique<HostSkin>();
            if (skin->Load(definition, side, fullRow, true, kSkinShadow)) m_previewShadow = std::move(skin);
        }
    }
    // Invalidated without erasing; the drawing itself comes back through the control's freedraw
    // event to PaintPreview.
    if (m_previewControl && m_previewControl->GetWindow()) InvalidateRect(m_previewControl->GetWindow(), nullptr, FALSE);
}

void CToolbarPropsDlg::PaintPreview(HDC dc, const RECT& area) {
    PaintContext context;
    if (!context.BeginOnDC(dc, area)) return;
    CVmDIB background;
    // The tiled background is optional; without the image, only the skin is drawn.
    if (m_hostEngine->LoadImage(kPreviewBackground, &background))
        context.TileImage(background, area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (m_preview) {
        RECT margins = {};
        // The shadow's content margins set the inset; without a shadow they stay zero and the
        // toolbar spans the area's length.
        if (m_previewShadow) {
            const SkinMetrics metrics = m_previewShadow->GetMetrics();
            margins = {metrics.contentLeft, metrics.contentTop, metrics.contentRight, metrics.contentBottom};
        }
        const RECT toolbar = PreviewToolbarRect(area, SelectedSide(), margins);
        if (m_previewShadow) {
            // The shadow rectangle grows back out by the margins. Example: an area 200 wide with
            // margins of 5 puts the toolbar at 5..195 and the shadow at 0..200.
            const RECT grown = {toolbar.left - margins.left, toolbar.top - margins.top, toolbar.right + margins.right,
                                toolbar.bottom + margins.bottom};
            m_previewShadow->Draw(context, grown, &grown);
        }
        m_preview->Draw(context, toolbar, nullptr);
    }
    context.End(true);
}

void CToolbarPropsDlg::TakeTagImage(const wchar_t* path) {
    if (!path) return;
    CVmDIB image;
    if (image.LoadFromFile(path)) {
        // For left and right docks the image's height is the length along the edge and its width
        // the size across; otherwise the width is the length.
        const bool across = SelectedSide() == kDockLeft || SelectedSide() == kDockRight;
        const int length = across ? image.GetHeight() : image.GetWidth();
        const int size = across ? image.GetWidth() : image.GetHeight();
        if (CXUIElement* box = FindById(L"tag_length")) box->SetValue(length);
        if (CXUIElement* box = FindById(L"tag_size")) box->SetValue(size);
    }
    // The path is set even when the image fails to load, in which case length and size keep their
    // values.
    if (CXUIElement* box = FindById(L"tag_image_path")) box->SetText(path);
}

LONG_PTR CToolbarPropsDlg::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    const wchar_t* id = sender ? sender->GetId() : nullptr;
    if (id && eventName) {
        // A change to the skin, the dock side or full-row rebuilds the preview, since each changes
        // how the skin is loaded.
        if ((xui::EqualsNoCase(id, L"skin") || xui::EqualsNoCase(id, L"dockState") ||
             xui::EqualsNoCase(id, L"isFullRow")) &&
            xui::EqualsNoCase(eventName, L"changed")) {
            RebuildPreview();
            return 0;
        }
        if (xui::EqualsNoCase(id, L"skin-preview") && xui::EqualsNoCase(eventName, L"freedraw")) {
            // For freedraw the HDC arrives in argument and the area rectangle in result; a null
            // rectangle skips the paint.
            if (result) PaintPreview(reinterpret_cast<HDC>(argument), *static_cast<const RECT*>(result));
            return 0;
        }
        if (xui::EqualsNoCase(id, L"tag_image") && xui::EqualsNoCase(eventName, L"fsselected")) {
            // For fsselected, result carries the chosen path.
            TakeTagImage(static_cast<const wchar_t*>(result));
            return 0;
        }
    }
    // Every other event goes to the base dialog.
    return CXUIDialog::OnEvent(sender, eventName, argument, result);
}

int CToolbarPropsDlg::CanClose(int code) {
    // Only code 1 writes the settings back; any other code leaves them as they were.
    if (code == 1) {
        ExchangeData(nullptr, 1);
        ToolbarSettings& s = settings;
        // An out-of-range side keeps the stored dock state.
        s.dockState = m_dockState >= static_cast<int>(kDockTop) && m_dockState <= static_cast<int>(kDockRight)
                          ? static_cast<UINT>(m_dockState)
                          : s.dockState;
        s.autoHide = m_autoHide ? 1 : 0;
        std::copy(std::begin(m_timing), std::end(m_timing), s.timing);
        s.fullRow = m_fullRow ? 1 : 0;
        // Negative control values become 0 before the unsigned cast, so -5 gives 0; alpha is also
        // capped, so 300 gives 255.
        s.hotSpot = static_cast<UINT>(std::max(m_hotSpot, 0));
        s.hotSpotMarginNear = static_cast<UINT>(std::max(m_marginNear, 0));
        s.hotSpotMarginFar = static_cast<UINT>(std::max(m_marginFar, 0));
        s.alpha = static_cast<BYTE>(std::min(std::max(m_alpha, 0), 255));
        // The two radios name the taskbar and the rebar look; with neither ticked (a
        // stored plain look) the look stays as it was.
        if (m_themeType == 1 || m_themeType == 2) s.themeType = static_cast<UINT>(m_themeType);
        s.onFullScreen = static_cast<UINT>(m_onFullScreen);
        s.showHotkey = m_hotKey;
        s.showOnClick = m_showOnClick ? 1 : 0;
        m_tag.background = static_cast<COLORREF>(m_tagBackground);
        m_tag.border = static_cast<COLORREF>(m_tagBorder);
        m_tag.shift = s.tag.shift;  // the tag's place along the edge is the drag's, not the dialog's
        s.tag = m_tag;
        // Fixed up only after every tag and timing value has been copied in.
        FixUpProperties(&s);
        // The monitor name changes only for a valid selection; otherwise the stored one stays.
        if (const MonitorRecord* monitor = MonitorAtSelection(m_monitors, m_monitorList ? m_monitorList->GetValue() : -1))
            xui::CopyBounded(s.monitorDevice, kMonitorNameChars, monitor->info.szDevice);
        // Startup is applied through SetStartup right away and is not stored in the settings.
        if (CXUIElement* startup = FindById(L"startup")) SetStartup(startup->GetValue() != 0);
        const SkinCatalog* skin = SkinAtSelection(m_catalog, m_skinList ? m_skinList->GetValue() : 0);
        // Item 0, or a missing list, stores an empty skin reference.
        s.skin = skin ? skin->reference : L"";
    }
    // Cancel too remembers where the user was, unless it ends the host.
    if (m_environment.store && (code == 1 || !m_environment.cancelEndsHost)) {
        CXUIElement* tabs = FindById(L"tabs");
        m_environment.store->SaveLastTab(tabs ? tabs->GetValue() : -1);
    }
    // Always 1, so the dialog never refuses to close.
    return 1;
}

}  // namespace qlnhost
