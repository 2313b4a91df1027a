/*
 * Builds a common-controls toolbar from the element's "toolbarbutton" children and answers its
 * notifications. ReadXML on each side turns attributes into style bits. Create then makes the
 * window, numbers each button child by its index plus 100, and inserts the TBBUTTON record that
 * FillButton builds. FillButton asks the toolbar for an image index, and GetImageIndex draws each
 * named image once, adds it to the toolbar and caches it for the run. Commands and notifications
 * come back by command id or child index and become events on the matching button, with results
 * written to the parent window's DWLP_MSGRESULT.
 */
#include "XUIToolbar.h"

#include <cwchar>

#include "XUIEngine.h"
#include "XUIXml.h"

// ---- button

int CXUIToolbarButton::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"toolbarbutton", element);
}

int CXUIToolbarButton::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    struct StyleAttribute {
        const wchar_t* name;
        BYTE style;
    };
    static const StyleAttribute kStyles[] = {
        {L"button", BTNS_BUTTON},   {L"check", BTNS_CHECK},       {L"checkgroup", BTNS_CHECKGROUP},
        {L"dropdown", BTNS_DROPDOWN}, {L"group", BTNS_GROUP},     {L"noprefix", BTNS_NOPREFIX},
        {L"separator", BTNS_SEP},   {L"showtext", BTNS_SHOWTEXT}, {L"wholedropdown", BTNS_WHOLEDROPDOWN},
    };
    // Reset before reading, so a second ReadXML keeps no bits from the first; each true attribute
    // ORs in its style, e.g. check and dropdown give BTNS_CHECK | BTNS_DROPDOWN.
    m_style = 0;
    for (const StyleAttribute& attribute : kStyles) {
        if (xui::AttributeBool(node, attribute.name, false)) m_style |= attribute.style;
    }
    m_icon = xui::AttributeText(node, L"icon");
    m_label = GetLocalizedText(node, L"label");
    m_tip = GetLocalizedText(node, L"tip");
    m_iconWidth = xui::AttributeInt(node, L"iconWidth", 16);
    m_iconHeight = xui::AttributeInt(node, L"iconHeight", 16);
    return 1;
}

CXUIToolbar* CXUIToolbarButton::Toolbar() {
    CXUIToolbar* toolbar = nullptr;
    // The parent counts as the toolbar only when it answers the "toolbar" tag; otherwise, as with
    // no parent, null comes back and callers skip the window work.
    if (m_parent && m_parent->QueryTag(L"toolbar", reinterpret_cast<CXUIElement**>(&toolbar))) return toolbar;
    return nullptr;
}

void CXUIToolbarButton::FillButton(TBBUTTON* button, bool withLabel) {
    *button = TBBUTTON();
    CXUIToolbar* toolbar = Toolbar();
    // Without a toolbar there is no image list to index, so the button falls to I_IMAGENONE below.
    const int image = toolbar ? toolbar->GetImageIndex(m_icon.get()) : -1;
    // -1 would ask the toolbar for the image by notification.
    button->iBitmap = image >= 0 ? image : I_IMAGENONE;
    // A button described as disabled starts greyed.
    button->fsState = IsDisabled() ? 0 : TBSTATE_ENABLED;
    button->fsStyle = m_style;
    // dwData carries this element, so the toolbar's own record points back to it.
    button->dwData = reinterpret_cast<DWORD_PTR>(this);
    // The label pointer is lent to the toolbar, and only to BTNS_SHOWTEXT buttons; Create asks for
    // it, TBN_GETBUTTONINFOW copies the label itself instead.
    if (withLabel && (m_style & BTNS_SHOWTEXT) && m_label) button->iString = reinterpret_cast<INT_PTR>(m_label.get());
    // Separators get command id 0, which ButtonByCommand never matches.
    button->idCommand = IsSeparator() ? 0 : m_commandId;
}

void CXUIToolbarButton::SetText(const wchar_t* text) {
    // The new label is kept even when there is no window yet, so a later Create, through
    // FillButton, shows it.
    m_label = xui::CopyText(text);
    CXUIToolbar* toolbar = Toolbar();
    HWND window = toolbar ? toolbar->GetOwnWindow() : nullptr;
    // Only a shown label is pushed to the window; TB_SETBUTTONINFOW finds the button by its
    // command id, and a null text becomes empty.
    if (!(m_style & BTNS_SHOWTEXT) || !window) return;
    TBBUTTONINFOW info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<wchar_t*>(text ? text : L"");
    SendMessageW(window, TB_SETBUTTONINFOW, static_cast<WPARAM>(m_commandId), reinterpret_cast<LPARAM>(&info));
}

void CXUIToolbarButton::ApplyEnabled() {
    CXUIToolbar* toolbar = Toolbar();
    HWND window = toolbar ? toolbar->GetOwnWindow() : nullptr;
    // Separators have command id 0 and nothing to enable; before Create there is no window, and
    // FillButton applies the state later.
    if (window && !IsSeparator())
        SendMessageW(window, TB_ENABLEBUTTON, static_cast<WPARAM>(m_commandId), MAKELPARAM(IsDisabled() ? FALSE : TRUE, 0));
}

// ---- toolbar

int CXUIToolbar::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"toolbar", element); }

int CXUIToolbar::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    using xui::AttributeBool;
    // Styles are rebuilt on every read; drawDDArrows is the only attribute that defaults to on.
    m_style = 0;
    if (AttributeBool(node, L"altDrag", false)) m_style |= TBSTYLE_ALTDRAG;
    if (AttributeBool(node, L"flat", false)) m_style |= TBSTYLE_FLAT;
    if (AttributeBool(node, L"list", false)) m_style |= TBSTYLE_LIST;
    if (AttributeBool(node, L"tooltips", false)) m_style |= TBSTYLE_TOOLTIPS;
    m_exStyle = 0;
    if (AttributeBool(node, L"drawDDArrows", true)) m_exStyle |= TBSTYLE_EX_DRAWDDARROWS;
    if (AttributeBool(node, L"mixedButtons", false)) m_exStyle |= TBSTYLE_EX_MIXEDBUTTONS;
    m_buttonWidth = xui::AttributeInt(node, L"btnWidth", 20);
    m_buttonHeight = xui::AttributeInt(node, L"btnHeight", 20);
    return 1;
}

void CXUIToolbar::Create() {
    // The cache is shared with a run-end callback that empties it, freeing the bitmaps when the
    // run ends; each Create starts a new vector, so a new window draws its images again.
    auto images = std::make_shared<std::vector<CachedImage>>();
    m_images = images;
    RunResources().AtEnd([images]() { images->clear(); });

    xui::Kit::InitCommonControlsOnce();
    CXUIEngine* engine = GetEngine();
    // Hidden and disabled do not apply to the toolbar window.
    m_window = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | 0x30 | m_style, 0, 0, 0, 0,
                               m_parent ? m_parent->GetWindow() : nullptr,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_controlId)),
                               engine ? engine->GetModule() : nullptr, nullptr);
    if (m_window) {
        if (m_exStyle) SendMessageW(m_window, TB_SETEXTENDEDSTYLE, 0, m_exStyle);
        // The struct size must be set before any button is inserted, and the bitmap size before
        // the first TB_ADDBITMAP that FillButton can trigger.
        SendMessageW(m_window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(m_window, TB_SETBITMAPSIZE, 0, MAKELPARAM(m_buttonWidth, m_buttonHeight));
        // Children that are not buttons are skipped but still use up an index, so command ids
        // follow child positions: the third child gets 102 whatever precedes it.
        for (int i = 0; i < m_childCount; ++i) {
            CXUIToolbarButton* button = nullptr;
            if (!m_children[i]->QueryTag(L"toolbarbutton", reinterpret_cast<CXUIElement**>(&button))) continue;
            button->SetCommandId(i + 100);
            TBBUTTON record;
            button->FillButton(&record, true);
            SendMessageW(m_window, TB_INSERTBUTTONW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&record));
        }
        SIZE size = {0, 0};
        SendMessageW(m_window, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        // The minimum height is the toolbar's full size once all buttons are in.
        m_minHeight = size.cy;
    }
    // Margins are zeroed before the base Create, which runs last.
    m_marginTop = 0;
    m_marginBottom = 0;
    CXUIElement::Create();
}

int CXUIToolbar::GetImageIndex(const wchar_t* name) {
    // Adding an image needs the window; without it or without a name, -1 sends the button to
    // I_IMAGENONE.
    if (!name || !m_window || !m_images) return -1;
    for (const CachedImage& image : *m_images) {
        // Names match without regard to case, so "Open" and "open" share one bitmap.
        if (xui::EqualsNoCase(image.name.get(), name)) return image.index;
    }
    qln::UniqueBitmap bitmap = xui::Kit::DrawNamedImage(this, name, m_buttonWidth, m_buttonHeight);
    if (!bitmap) return -1;
    // With a null instance, nID is the bitmap handle itself; one image is added, and the bitmap
    // stays owned by the cache entry.
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(bitmap.get())};
    const int index = static_cast<int>(SendMessageW(m_window, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add)));
    // A failed add caches nothing, so the next call tries to draw the image again.
    if (index < 0) return -1;
    CachedImage image = {xui::CopyText(name), index, std::move(bitmap)};
    m_images->push_back(std::move(image));
    return index;
}

CXUIToolbarButton* CXUIToolbar::ButtonByCommand(int id) {
    if (id == 0) return nullptr;  // separators
    for (int i = 0; i < m_childCount; ++i) {
        CXUIToolbarButton* button = nullptr;
        // A linear search over the children; the first non-separator button with this id wins.
        if (m_children[i]->QueryTag(L"toolbarbutton", reinterpret_cast<CXUIElement**>(&button)) &&
            !button->IsSeparator() && button->GetCommandId() == id)
            return button;
    }
    return nullptr;
}

int CXUIToolbar::OnCommand(UINT, UINT id, HWND) {
    // Every command is reported as handled, even an id with no button.
    if (CXUIToolbarButton* button = ButtonByCommand(static_cast<int>(id))) button->FireEvent(L"clicked", 0, nullptr);
    return 1;
}

void CXUIToolbar::SetResult(LONG_PTR result) {
    HWND dialog = m_parent ? m_parent->GetWindow() : nullptr;
    // A dialog's notification results are read from DWLP_MSGRESULT, so they go on the parent
    // window; OnNotify's own return value only marks the message handled.
    if (dialog) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
}

int CXUIToolbar::OnNotify(WPARAM, NMHDR* header) {
    if (!header) return 0;
    switch (header->code) {
    case TBN_GETBUTTONINFOW: {
        // Here iItem is a child index, not a command id; an index off the end or a non-button
        // child leaves the request unanswered.
        NMTOOLBARW* info = reinterpret_cast<NMTOOLBARW*>(header);
        CXUIToolbarButton* button = nullptr;
        if (info->iItem < 0 || info->iItem >= m_childCount ||
            !m_children[info->iItem]->QueryTag(L"toolbarbutton", reinterpret_cast<CXUIElement**>(&button)))
            return 1;
        button->FillButton(&info->tbButton, false);
        // The label is copied into the toolbar's buffer, bounded by cchText characters.
        if (button->GetLabel() && info->pszText && info->cchText > 0)
            xui::CopyBounded(info->pszText, static_cast<size_t>(info->cchText), button->GetLabel());
        SetResult(TRUE);
        return 1;
    }
    // Answering TRUE lets the toolbar's customization insert and delete at any position.
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
        SetResult(TRUE);
        return 1;
    // Here iItem is the command id; the tip falls back to the label when no tip is described.
    case TBN_GETINFOTIPW: {
        NMTBGETINFOTIPW* tip = reinterpret_cast<NMTBGETINFOTIPW*>(header);
        CXUIToolbarButton* button = ButtonByCommand(tip->iItem);
        if (button && tip->pszText && tip->cchTextMax > 0)
            xui::CopyBounded(tip->pszText, static_cast<size_t>(tip->cchTextMax),
                             button->GetTip() ? button->GetTip() : button->GetLabel());
        return 1;
    }
    case TBN_DROPDOWN: {
        NMTOOLBARW* drop = reinterpret_cast<NMTOOLBARW*>(header);
        RECT rect = {0, 0, 0, 0};
        // The button's rectangle is mapped to screen coordinates, so a handler can place a popup
        // under it.
        SendMessageW(m_window, TB_GETRECT, static_cast<WPARAM>(drop->iItem), reinterpret_cast<LPARAM>(&rect));
        MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        if (CXUIToolbarButton* button = ButtonByCommand(drop->iItem)) button->FireEvent(L"toolbar-dropdown", 0, &rect);
        return 1;
    }
    case TBN_TOOLBARCHANGE:
        FireEvent(L"toolbar-changed", 0, nullptr);
        return 1;
    case NM_CUSTOMDRAW: {
        NMTBCUSTOMDRAW* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
        // Pre-paint asks for per-item notifications. Each item stage then offers the
        // NMTBCUSTOMDRAW to the button's "toolbar-customdraw" event, and default drawing is
        // requested when there is no button or its handler returns 0.
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
            SetResult(CDRF_NOTIFYITEMDRAW);
            return 1;
        }
        CXUIToolbarButton* button = ButtonByCommand(static_cast<int>(draw->nmcd.dwItemSpec));
        if (!button || !button->FireEvent(L"toolbar-customdraw", 0, draw)) SetResult(CDRF_DODEFAULT);
        return 1;
    }
    // Other notifications are also reported as handled, with no result set.
    default:
        return 1;
    }
}
