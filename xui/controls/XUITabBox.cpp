/*
 * Hosts each "tabpanel" child as a child dialog laid over a standard tab control, and each tab's
 * item data points at its panel. Create adds a tab per panel, measures the control's border once
 * and then creates the panels, of which only the first starts shown. Arrange places every child in
 * the display area the control reports. A change of page from a click (TCN_SELCHANGE), a mnemonic
 * or SetValue ends in ShowPage, which finds the panel through the item data and hides all the
 * others. Each panel builds its own dialog template per run, creates its controls in OnInitDialog
 * and passes accept, cancel and close up to the dialog holding it.
 */
#include "XUITabBox.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>

#include "XUIControlKit.h"
#include "XUIEngine.h"
#include "XUIXml.h"

namespace {

// Null for a null element or for one that does not answer to "tabpanel".
CXUITabPanel* AsPanel(CXUIElement* element) {
    CXUIElement* panel = nullptr;
    return element && element->QueryTag(L"tabpanel", &panel) ? static_cast<CXUITabPanel*>(panel) : nullptr;
}

}  // namespace

// ---- tab box

int CXUITabBox::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"tabbox", element); }

void CXUITabBox::Create() {
    HWND window = xui::Kit::CreateControl(this, xui::ControlSpec(WC_TABCONTROLW, nullptr, TCS_RAGGEDRIGHT));
    // Tabs carry their panel, so children that are no panel shift nothing; the first
    // panel starts shown in every run.
    int item = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUITabPanel* panel = AsPanel(m_children[i]);
        if (!panel) continue;
        if (window) {
            TCITEMW tab = {};
            tab.mask = TCIF_TEXT | TCIF_PARAM;
            tab.pszText = const_cast<wchar_t*>(panel->GetLabel() ? panel->GetLabel() : L"");
            tab.lParam = reinterpret_cast<LPARAM>(panel);
            SendMessageW(window, TCM_INSERTITEMW, item, reinterpret_cast<LPARAM>(&tab));
        }
        // The flags are set before the base Create below, so each panel's Create already knows
        // whether to start visible.
        panel->SetHidden(item != 0);
        ++item;
    }
    if (window) {
        // Probes the control with a 500-pixel square. The display rectangle it gives back yields
        // the border on each side: {4, 24, 496, 496} means margins of 4, 24, 4 and 4.
        RECT display = {0, 0, 500, 500};
        SendMessageW(window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        m_marginLeft = display.left;
        m_marginTop = display.top;
        m_marginRight = 500 - display.right;
        m_marginBottom = 500 - display.bottom;
    }
    // The minimum size is zero because Measure works out the box's size from its pages.
    m_minWidth = 0;
    m_minHeight = 0;
    CXUIElement::Create();
}

void CXUITabBox::Measure(SIZE* size) {
    const SIZE pages = MeasureLargestChild();
    RECT rect = {0, 0, pages.cx, pages.cy};
    // TRUE turns the page size into the size the whole control needs, tabs and border included.
    // Without a window the box is just the largest page.
    if (m_window) SendMessageW(m_window, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    size->cx = rect.right - rect.left;
    size->cy = rect.bottom - rect.top;
}

void CXUITabBox::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    // Without a window the display area is the whole cell.
    RECT display = {x, y, x + cx, y + cy};
    if (m_window) {
        SetWindowPos(m_window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(m_window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    }
    // All panels overlap in the display area.
    for (int i = 0; i < m_childCount; ++i)
        m_children[i]->Arrange(display.left, display.top, display.right - display.left, display.bottom - display.top);
}

int CXUITabBox::OnMnemonic(UINT key) {
    if (IsHidden()) return 0;
    // Counts panels only, so item matches the tab index each panel was inserted at.
    int item = 0;
    for (int i = 0; i < m_childCount; ++i) {
        CXUITabPanel* panel = AsPanel(m_children[i]);
        if (!panel) continue;
        if (xui::HasMnemonic(panel->GetLabel(), key)) {
            SetValue(item);
            panel->FocusFirst();
            return 1;
        }
        ++item;
    }
    // The panels' own controls are not asked: their keys belong to their page.
    return 0;
}

int CXUITabBox::OnNotify(WPARAM, NMHDR* header) {
    // TCN_SELCHANGE arrives after the selection has moved, so GetValue already reads the new tab.
    if (header && m_window && header->hwndFrom == m_window && header->code == static_cast<UINT>(TCN_SELCHANGE))
        ShowPage(GetValue());
    return 0;
}

HWND CXUITabBox::GetWindow() { return m_parent ? m_parent->GetWindow() : nullptr; }

void CXUITabBox::SetValue(int value) {
    // TCM_SETCURSEL sends no selection notification, so the page is switched here.
    if (m_window) SendMessageW(m_window, TCM_SETCURSEL, static_cast<WPARAM>(value), 0);
    ShowPage(value);
}

int CXUITabBox::GetValue() {
    // Also -1 when no tab is selected.
    return m_window ? static_cast<int>(SendMessageW(m_window, TCM_GETCURSEL, 0, 0)) : -1;
}

CXUITabPanel* CXUITabBox::PanelOf(int index) {
    if (!m_window || index < 0) return nullptr;
    TCITEMW tab = {};
    tab.mask = TCIF_PARAM;
    // Fails for an index past the last tab, which gives null.
    if (!SendMessageW(m_window, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab)))
        return nullptr;
    // Only a child of this box counts: the item's data is not trusted further.
    for (int i = 0; i < m_childCount; ++i) {
        if (reinterpret_cast<LPARAM>(m_children[i]) == tab.lParam) return AsPanel(m_children[i]);
    }
    return nullptr;
}

void CXUITabBox::ShowPage(int index) {
    // Outside the tabs (SetValue (-1)) every panel is hidden.
    CXUITabPanel* shown = PanelOf(index);
    // All other panels are hidden before the new one is shown, so two pages never show together.
    for (int i = 0; i < m_childCount; ++i) {
        CXUITabPanel* panel = AsPanel(m_children[i]);
        if (panel && panel != shown) panel->SetHidden(true);
    }
    if (shown) shown->SetHidden(false);
}

// ---- tab panel

CXUITabPanel::CXUITabPanel(CXUIElement* parent, CXUIEngine* engine) : CXUIDialog(nullptr, engine, parent) {
    m_ownerPlaced = true;
}

int CXUITabPanel::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"tabpanel", element);
}

int CXUITabPanel::ReadXML(IXMLDOMNode* node) {
    // The element's attributes only: a page has no caption or dialog attributes.
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    // Margins are in dialog units, 7 by default, and are stored left, right, top, bottom. Create
    // maps them to pixels.
    m_marginUnits[0] = xui::AttributeInt(node, L"marginLeft", 7);
    m_marginUnits[1] = xui::AttributeInt(node, L"marginRight", 7);
    m_marginUnits[2] = xui::AttributeInt(node, L"marginTop", 7);
    m_marginUnits[3] = xui::AttributeInt(node, L"marginBottom", 7);
    return 1;
}

void CXUITabPanel::Create() {
    // A control-style child dialog. WS_VISIBLE is added only for the page that is not hidden.
    m_style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_CONTROL | DS_SETFONT;
    if (!IsHidden()) m_style |= WS_VISIBLE;
    m_exStyle = WS_EX_CONTROLPARENT;
    // The style may differ from the last run's (another page shown first).
    if (m_template) {
        GlobalFree(m_template);
        m_template = nullptr;
    }
    // The template is sized from the page's size in dialog units. If building it fails, no window
    // is made.
    if (!BuildTemplate(m_widthUnits, m_heightUnits)) return;
    HWND parentWindow = m_parent ? m_parent->GetWindow() : nullptr;
    const void* dialogTemplate = GlobalLock(m_template);
    if (!dialogTemplate) return;
    // The dialog procedure creates the page's controls (OnInitDialog) inside this call.
    HWND window = CreateDialogIndirectParamW(nullptr, static_cast<LPCDLGTEMPLATEW>(dialogTemplate), parentWindow,
                                             CXUIDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // The template is only read while the dialog is created, so it is unlocked straight away.
    GlobalUnlock(m_template);
    if (!window) return;
    // Gives the page the themed tab-page background.
    EnableThemeDialogTexture(window, ETDT_ENABLETAB);
    // Raised above its siblings, the tab control among them, so the page draws over the control's
    // display area.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The fields carry the four margins, not a rectangle. MapDialogRect converts each one with the
    // parent window's dialog font.
    RECT margins = {m_marginUnits[0], m_marginUnits[2], m_marginUnits[1], m_marginUnits[3]};
    MapDialogRect(parentWindow, &margins);
    m_marginLeft = margins.left;
    m_marginTop = margins.top;
    m_marginRight = margins.right;
    m_marginBottom = margins.bottom;
}

int CXUITabPanel::OnInitDialog() {
    // Runs inside CreateDialogIndirectParamW, so the page's controls are made once its window
    // exists.
    CXUIElement::Create();
    return 1;
}

void CXUITabPanel::Arrange(int x, int y, int cx, int cy) {
    if (m_window)
        SetWindowPos(m_window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_DEFERERASE);
    // The children are placed in the page's own client coordinates.
    CXUIElement::Arrange(0, 0, cx, cy);
    // Recorded after the base call, so the element keeps its place in the parent window rather
    // than the page-local origin used for its children.
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
}

CXUIDialog* CXUITabPanel::OwningDialog() {
    // The walk starts at the parent, so the page itself is never returned.
    for (CXUIElement* element = m_parent; element; element = element->GetParent()) {
        CXUIElement* dialog = nullptr;
        if (element->QueryTag(L"dialog", &dialog)) return static_cast<CXUIDialog*>(dialog);
    }
    return nullptr;
}

int CXUITabPanel::OnUnhandledCommand(CXUIElement* element, UINT code, UINT id, HWND control) {
    // Other commands are handled as the page's own.
    if (id != IDOK && id != IDCANCEL) return CXUIDialog::OnUnhandledCommand(element, code, id, control);
    CXUIDialog* owner = OwningDialog();
    // Returns 0 when no dialog is found above.
    return owner ? owner->OnUnhandledCommand(element, code, id, control) : 0;
}

int CXUITabPanel::PreTranslate(HWND, UINT message, WPARAM, LPARAM, LONG_PTR* result) {
    // Returning 0 leaves every other message to the usual handling.
    if (message != WM_CLOSE) return 0;
    // A page never ends by itself: closing is the holding dialog's decision.
    CXUIDialog* owner = OwningDialog();
    // Forwarded only when the holding dialog has a window.
    if (owner && owner->GetOwnWindow()) SendMessageW(owner->GetOwnWindow(), WM_CLOSE, 0, 0);
    // Handled: left to the dialog manager it would come back as a cancel command.
    *result = TRUE;
    return 1;
}
