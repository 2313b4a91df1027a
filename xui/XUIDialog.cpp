/*
 * Runs an element tree read from an XML description as a Win32 dialog. A run loads the description
 * once, builds an in-memory dialog template once, and then gives that template to the dialog
 * manager, modal or modeless, with the object as the creation parameter. At WM_INITDIALOG,
 * DialogProc stores that pointer in the window's user data, and OnInitDialog creates the tree's
 * controls, lays them out and positions the window. Later messages go first to PreTranslate and
 * then to HandleMessage. HandleMessage finds the sending element by window or control id and lets
 * it answer before the overridable fallbacks run. At WM_NCDESTROY the tree forgets its windows, so
 * the same object can run again.
 */
#include "XUIDialog.h"

#include "DialogGeometry.h"
#include "Foreground.h"
#include "DialogTemplate.h"
#include "XUIEngine.h"
#include "XUIXml.h"

namespace {

// These style bits are set whatever the description says; ReadXML starts from them and adds the
// optional bits.
const DWORD kAlwaysStyle = WS_POPUP | WS_VISIBLE | DS_SHELLFONT;

// A null window or a failed class-name lookup gives false; the comparison ignores case.
bool IsClass(HWND window, const wchar_t* className) {
    wchar_t name[32];
    return window && GetClassNameW(window, name, 32) && xui::EqualsNoCase(name, className);
}

// The element below `element` with this control id whose control is made in `window`;
// the controls of a nested dialog are made in that dialog's window instead.
CXUIElement* FindControlIn(CXUIElement* element, HWND window, int controlId) {
    // The search is depth-first: a child's whole subtree is searched before its later siblings.
    for (int i = 0; i < element->GetChildCount(); ++i) {
        CXUIElement* child = element->GetChild(i);
        if (child->GetControlId() == controlId && element->GetWindow() == window) return child;
        if (CXUIElement* found = FindControlIn(child, window, controlId)) return found;
    }
    return nullptr;
}

}  // namespace

CXUIDialog::CXUIDialog(const wchar_t* url, CXUIEngine* engine, CXUIElement* parent)
    : CXUIElement(parent, engine), m_style(kAlwaysStyle), m_url(xui::CopyText(url)), m_help(engine) {
    // Margins of 5 hold only until OnInitDialog replaces them with 7 dialog units mapped to
    // pixels.
    m_marginLeft = m_marginRight = m_marginTop = m_marginBottom = 5;
}

CXUIDialog::~CXUIDialog() {
    // A window still open would route its messages to the freed object: it is cut
    // loose first (no hooks run during the destruction) and then destroyed.
    if (m_window && IsWindow(m_window) &&
        GetWindowLongPtrW(m_window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        // With the user data cleared first, DialogProc finds no dialog for the messages
        // DestroyWindow sends and returns FALSE for them, as it does before WM_INITDIALOG.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    // The template outlives every run; only the destructor frees it.
    if (m_template) GlobalFree(m_template);
}

int CXUIDialog::QueryTag(const wchar_t* tag, CXUIElement** element) {
    // The element answers to the tag "dialog", in any case.
    return QueryOwnTag(tag, L"dialog", element);
}

int CXUIDialog::ReadXML(IXMLDOMNode* node) {
    // The base reads the common attributes and all child elements first; the dialog-only
    // attributes follow.
    CXUIElement::ReadXML(node);
    // The caption comes from the engine's strings under the element's locid when there is an entry
    // there, otherwise from the attribute.
    m_caption = GetLocalizedText(node, L"caption");
    m_centerScreen = xui::AttributeBool(node, L"centerScreen", false);
    m_contextHelp = xui::AttributeBool(node, L"contextHelp", false);
    m_clipChildren = xui::AttributeBool(node, L"clipChildren", false);
    m_clipSiblings = xui::AttributeBool(node, L"clipSiblings", false);
    m_minimizeBox = xui::AttributeBool(node, L"minimizeBox", false);
    m_maximizeBox = xui::AttributeBool(node, L"maximizeBox", false);
    m_sysMenu = xui::AttributeBool(node, L"sysMenu", true);
    m_titleBar = xui::AttributeBool(node, L"titleBar", true);
    static const wchar_t* const kBorders[] = {L"none", L"thin", L"resizing", L"dialogFrame"};
    // A missing or unknown border keyword gives a dialog frame.
    m_border = xui::AttributeKeyword(node, L"border", kBorders, 4, kBorderDialogFrame);

    // The style is rebuilt from the fixed bits on each read, so bits from an earlier read do not
    // carry over.
    m_style = kAlwaysStyle;
    if (m_contextHelp) m_style |= DS_CONTEXTHELP;
    if (m_clipChildren) m_style |= WS_CLIPCHILDREN;
    if (m_clipSiblings) m_style |= WS_CLIPSIBLINGS;
    if (m_minimizeBox) m_style |= WS_MINIMIZEBOX;
    if (m_maximizeBox) m_style |= WS_MAXIMIZEBOX;
    if (m_sysMenu) m_style |= WS_SYSMENU;
    if (m_titleBar) m_style |= WS_CAPTION;
    // Only a resizing border adds a thick frame, and only then do WM_SIZE and WM_SIZING re-lay the
    // dialog. The values none and thin add no border bit here.
    if (m_border == kBorderResizing) m_style |= WS_THICKFRAME;
    if (m_border == kBorderDialogFrame) m_style |= DS_MODALFRAME;
    // Tips for context help come from a contexthelp child node, when there is one.
    if (xui::ComPtr<IXMLDOMNode> tips = xui::SelectNode(node, L"contexthelp")) m_help.LoadTips(tips.Get());
    return 1;
}

// Control ids start at 100 and go up by one on each call. Elements that keep the base
// AllocControlId reach this counter through their parents.
int CXUIDialog::AllocControlId() { return m_nextControlId++; }

int CXUIDialog::OnInitDialog() {
    // Bindings are set up before any control is created; the base does nothing here.
    BindControls();

    // Each field is a separate length, not a rectangle: 4 units of cell spacing and 7 of margin,
    // mapped to pixels through the dialog's font.
    RECT units = {4, 4, 7, 7};
    MapDialogRect(m_window, &units);
    m_cellSpaceXPixels = units.left;
    m_cellSpaceYPixels = units.top;
    m_marginLeft = m_marginRight = units.right;
    m_marginTop = m_marginBottom = units.bottom;
    // A width or height of 0 in the description means the dialog takes the size of its content.
    RECT fixed = {0, 0, m_widthUnits, m_heightUnits};
    MapDialogRect(m_window, &fixed);

    // Controls are created only after the dialog's pixel spacing is known, because each child with
    // a negative spacing copies its parent's pixels in Create.
    Create();

    RECT client;
    GetClientRect(m_window, &client);
    SIZE size = {0, 0};
    // Twice: wrapped texts know their height only after the first arrangement.
    for (int pass = 0; pass < 2; ++pass) {
        Measure(&size);
        // A non-zero width or height from the description replaces the measured one. For example,
        // width 200 replaces size.cx with 200 dialog units in pixels.
        if (fixed.right) size.cx = fixed.right;
        if (fixed.bottom) size.cy = fixed.bottom;
        Arrange(client.left, client.top, size.cx, size.cy);
    }

    RECT outer;
    GetWindowRect(m_window, &outer);
    GetClientRect(m_window, &client);
    // The frame's size (outer size minus client size) is added to the content size, so the minimum
    // tracking size keeps the whole content visible.
    const int outerWidth = size.cx + (outer.right - outer.left) - (client.right - client.left);
    const int outerHeight = size.cy + (outer.bottom - outer.top) - (client.bottom - client.top);
    m_minTrackWidth = outerWidth;
    m_minTrackHeight = outerHeight;
    // The base returns the measured size unchanged; an override can return a size it kept through
    // SaveSize at WM_DESTROY.
    const int width = LoadWidth(outerWidth);
    const int height = LoadHeight(outerHeight);

    HWND parent = ::GetParent(m_window);
    RECT parentRect = {0, 0, 0, 0};
    // Without an owner window, the desktop window's rectangle is the reference.
    GetWindowRect(parent ? parent : GetDesktopWindow(), &parentRect);
    RECT workArea;
    GetWorkArea(&workArea, parent);
    const POINT at = DialogPosition(parentRect, workArea, width, height, m_centerScreen);
    SetWindowPos(m_window, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The template carries WS_VISIBLE, so the dialog manager shows the window after WM_INITDIALOG
    // returns; this call comes before that.
    TakeForegroundBeforeShowing(m_window);
    return 1;
}

// The base lets every close go ahead. The code is IDOK or IDCANCEL from a command, or 0 from
// WM_CLOSE.
int CXUIDialog::CanClose(int) { return 1; }

const wchar_t* CXUIDialog::TextOr(CXUIElement* element, const wchar_t* defaultText) {
    const wchar_t* text = element ? element->GetText() : nullptr;
    return text ? text : defaultText;
}

void CXUIDialog::OnUnhandledNotify(CXUIElement*, WPARAM, NMHDR*) {}

int CXUIDialog::OnUnhandledCommand(CXUIElement*, UINT, UINT id, HWND) {
    // Only OK and Cancel end the dialog here. A CanClose that refuses still counts as handled, so
    // the command goes nowhere else.
    if (id != IDOK && id != IDCANCEL) return 0;
    if (CanClose(id)) EndWith(id);
    return 1;
}

// The base claims no message, so HandleMessage sees them all.
int CXUIDialog::PreTranslate(HWND, UINT, WPARAM, LPARAM, LONG_PTR*) { return 0; }

CXUIElement* CXUIDialog::GetDefaultButton() { return nullptr; }

int CXUIDialog::LoadWidth(int width) { return width; }

int CXUIDialog::LoadHeight(int height) { return height; }

void CXUIDialog::SaveSize(int, int) {}

void CXUIDialog::ShowContextHelp(const wchar_t* elementId, const wchar_t* tag) {
    CXUIElement* element = FindById(elementId);
    // An unknown id shows nothing. The tip is anchored at the element's window, or at its nearest
    // ancestor's when it has none.
    if (element) ShowTip(elementId, element->GetWindow(), tag);
}

void CXUIDialog::ExchangeData(CXUIElement*, int) {}

void CXUIDialog::BindControls() {}

LONG_PTR CXUIDialog::OnMessage(UINT, CXUIElement*, WPARAM, LPARAM) { return 0; }

CXUIElement* CXUIDialog::FindOwnControl(int controlId) {
    // Before the dialog has a window, no control can be found.
    return m_window ? FindControlIn(this, m_window, controlId) : nullptr;
}

HWND CXUIDialog::ShowTip(const wchar_t* control, HWND anchor, const wchar_t* tag) {
    return m_help.ShowTip(control, anchor, tag);
}

bool CXUIDialog::PrepareRun() {
    // A dialog object runs again with the tree it read the first time: reading the
    // description again would append a second set of elements.
    if (!m_descriptionRead) {
        // Without an engine, a null module is passed to the loader.
        if (!LoadFromURL(m_url.get(), L"dialog", m_engine ? m_engine->GetModule() : nullptr)) return false;
        m_descriptionRead = true;
    }
    // After the first successful build, BuildTemplate returns at once, so later width and height
    // values are ignored.
    return BuildTemplate(m_widthUnits, m_heightUnits);
}

INT_PTR CXUIDialog::DoModal(HWND parent) {
    if (!PrepareRun()) return 0;
    // The flag must be set before the run, so that EndWith calls EndDialog and not DestroyWindow.
    m_modeless = false;
    // The template lives in a movable block, which must be locked to get a pointer the dialog
    // manager can read.
    const void* dialogTemplate = GlobalLock(m_template);
    if (!dialogTemplate) return 0;
    // The call returns only when the dialog ends, giving the code passed to EndDialog, or -1 when
    // the dialog box cannot be created.
    const INT_PTR result =
        DialogBoxIndirectParamW(m_engine ? m_engine->GetModule() : nullptr,
                                static_cast<LPCDLGTEMPLATEW>(dialogTemplate), parent, DialogProc,
                                reinterpret_cast<LPARAM>(this));
    GlobalUnlock(m_template);
    return result;
}

HWND CXUIDialog::CreateModeless(HWND parent) {
    if (!PrepareRun()) return nullptr;
    m_modeless = true;
    // The result is reset so that a previous modeless run's code is not reported as this one's.
    m_modelessResult = 0;
    const void* dialogTemplate = GlobalLock(m_template);
    if (!dialogTemplate) return nullptr;
    // The window is made from the template during the call; the block can move after it.
    HWND window = CreateDialogIndirectParamW(m_engine ? m_engine->GetModule() : nullptr,
                                             static_cast<LPCDLGTEMPLATEW>(dialogTemplate), parent, DialogProc,
                                             reinterpret_cast<LPARAM>(this));
    GlobalUnlock(m_template);
    return window;
}

void CXUIDialog::EndWith(INT_PTR code) {
    // Before the window exists, or after it has gone, nothing happens.
    if (!m_window) return;
    if (m_modeless) {
        m_modelessResult = code;
        // Destroying the window sends WM_DESTROY, where the size is saved, and then WM_NCDESTROY,
        // where the tree forgets its windows.
        DestroyWindow(m_window);
    } else {
        EndDialog(m_window, code);
    }
}

bool CXUIDialog::BuildTemplate(int width, int height) {
    // The template is built once and reused for every later run.
    if (m_template) return true;
    LOGFONTW font = {};
    GetObjectW(GetFont(), sizeof font, &font);
    HDC screen = GetDC(nullptr);
    // When no screen device context is available, 96 pixels per inch is assumed.
    const int pixelsPerInch = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);

    DialogTemplateFields fields = {};
    fields.style = m_style;
    fields.exStyle = m_exStyle;
    fields.width = static_cast<short>(width);
    fields.height = static_cast<short>(height);
    fields.caption = m_caption.get();
    // The font's pixel height becomes points: an lfHeight of -16 at 96 pixels per inch gives 16 ×
    // 72 / 96 = 12.
    fields.pointSize = static_cast<WORD>(MulDiv(-font.lfHeight, 72, pixelsPerInch));
    fields.weight = static_cast<WORD>(font.lfWeight);
    fields.italic = font.lfItalic;
    fields.charSet = font.lfCharSet;
    fields.faceName = font.lfFaceName;

    // The size is computed first, so the whole template fits in a single zero-filled block.
    const size_t size = DialogTemplateSize(fields);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return false;
    void* bytes = GlobalLock(block);
    const size_t written = bytes ? WriteDialogTemplate(fields, bytes, size) : 0;
    if (bytes) GlobalUnlock(block);
    // Zero bytes written means failure. The block is freed and m_template stays null, so the next
    // run tries again.
    if (!written) {
        GlobalFree(block);
        return false;
    }
    m_template = block;
    return true;
}

void CXUIDialog::GetWorkArea(RECT* area, HWND window) {
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {sizeof info};
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        *area = info.rcWork;
        return;
    }
    // When no monitor information is available, the desktop window's client rectangle is used as
    // the work area.
    GetClientRect(GetDesktopWindow(), area);
}

void CXUIDialog::DataToControl(const DataBinding* binding, CXUIElement* searchRoot) {
    if (!binding) return;
    // A search root narrows the lookup to one subtree; without one, the whole dialog is searched.
    CXUIElement* root = searchRoot ? searchRoot : this;
    // An unknown id gives a null element, which BindingToControl ignores.
    BindingToControl(*binding, root->FindById(binding->elementId));
}

void CXUIDialog::ControlToData(const DataBinding* binding) {
    if (!binding) return;
    CXUIElement* element = FindById(binding->elementId);
    // A tab page never shown has no controls to read.
    if (!element || !element->IsInitialized()) return;
    BindingFromControl(*binding, element);
}

INT_PTR CALLBACK CXUIDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data is null until WM_INITDIALOG, and again after WM_NCDESTROY or the destructor
    // has cleared it.
    CXUIDialog* dialog = reinterpret_cast<CXUIDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!dialog) {
        // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, get FALSE, which leaves
        // them to the dialog manager.
        if (message != WM_INITDIALOG || !lParam) return FALSE;
        dialog = reinterpret_cast<CXUIDialog*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
        // The window must be known before OnInitDialog, because every layout and mapping step
        // there uses it.
        dialog->m_window = window;
        dialog->OnInitDialog();
        // TRUE lets the dialog manager give focus to the first control with a tab stop.
        return TRUE;
    }
    LONG_PTR result = 1;
    // PreTranslate sees every message, including WM_NCDESTROY, while the tree still holds its
    // windows.
    const int preTranslated = dialog->PreTranslate(window, message, wParam, lParam, &result);
    if (message == WM_NCDESTROY) {
        // The windows of the tree are gone; the objects stay for another run.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        dialog->ForgetWindows();
    }
    // A WM_NCDESTROY claimed by PreTranslate has still had its windows forgotten just above.
    if (preTranslated) return result;
    if (message == WM_NCDESTROY) return FALSE;
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CXUIDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: {
        RECT rect;
        GetWindowRect(m_window, &rect);
        // The outer size at destruction goes to SaveSize, which does nothing in the base.
        SaveSize(rect.right - rect.left, rect.bottom - rect.top);
        return 0;
    }
    case WM_SIZE:
        if (m_border == kBorderResizing) {
            RECT client;
            GetClientRect(m_window, &client);
            // Every size change re-lays the whole tree in the new client area, but only for a
            // resizing border.
            Arrange(client.left, client.top, client.right - client.left, client.bottom - client.top);
        }
        return 0;
    case WM_CLOSE:
        // The close box counts as Cancel when CanClose(0) agrees. TRUE is returned either way, so
        // the dialog manager takes no further action.
        if (CanClose(0)) EndWith(IDCANCEL);
        return TRUE;
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // A zero wParam means the item belongs to a menu, not to a control.
        if (!wParam || !lParam) return FALSE;
        // Tab panels number their controls again, so an id alone may name a panel's
        // control: the sender is found by its window where the message gives one.
        HWND sender = message == WM_DRAWITEM ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        // WM_MEASUREITEM carries no window handle, so there the control id alone is used, among
        // the dialog's own child windows.
        CXUIElement* element = sender ? FindByWindow(sender) : FindOwnControl(static_cast<int>(wParam));
        if (!element) return FALSE;
        const wchar_t* name = message == WM_DRAWITEM ? L"drawitem" : L"measureitem";
        return element->FireEvent(name, static_cast<LONG_PTR>(wParam), reinterpret_cast<void*>(lParam)) ? TRUE
                                                                                                          : FALSE;
    }
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header) return FALSE;
        HWND sender = header->hwndFrom;
        // A list view's column header speaks for the list view.
        HWND senderParent = ::GetParent(sender);
        // The header's parent is checked too, so headers inside other controls keep their own
        // window.
        if (IsClass(sender, L"SysHeader32") && IsClass(senderParent, L"SysListView32")) sender = senderParent;
        CXUIElement* element = FindByWindow(sender);
        if (element && element->OnNotify(wParam, header)) return TRUE;
        // OnMessage gets the message the element refused, and OnUnhandledNotify runs only when
        // OnMessage returns 0. The element is null for windows outside the tree.
        if (!OnMessage(WM_NOTIFY, element, wParam, lParam)) OnUnhandledNotify(element, wParam, header);
        return TRUE;
    }
    case WM_COMMAND: {
        HWND control = reinterpret_cast<HWND>(lParam);
        // For menus and accelerators, lParam is null, so no element is found and the id reaches
        // the fallbacks, where IDOK and IDCANCEL end the dialog.
        const UINT code = HIWORD(wParam);
        const UINT id = LOWORD(wParam);
        CXUIElement* element = FindByWindow(control);
        if (element && element->OnCommand(code, id, control)) return TRUE;
        if (!OnMessage(WM_COMMAND, element, wParam, lParam)) OnUnhandledCommand(element, code, id, control);
        return TRUE;
    }
    case WM_HELP: {
        const HELPINFO* help = reinterpret_cast<const HELPINFO*>(lParam);
        HWND item = help ? static_cast<HWND>(help->hItemHandle) : nullptr;
        // Help is shown only for controls that belong to the tree, using the element's id as the
        // key for the tip.
        if (CXUIElement* element = FindByWindow(item)) ShowTip(element->GetId(), item, nullptr);
        return 0;
    }
    case WM_CONTEXTMENU: {
        // wParam is the window the menu was asked for; lParam, the screen position, is passed to
        // the event as its result pointer, unchanged.
        CXUIElement* element = wParam ? FindByWindow(reinterpret_cast<HWND>(wParam)) : nullptr;
        if (!element) return FALSE;
        return element->FireEvent(L"contextmenu", static_cast<LONG_PTR>(wParam), reinterpret_cast<void*>(lParam))
                   ? TRUE
                   : FALSE;
    }
    case WM_SYSCOMMAND:
        // The low four bits of the system command are masked off before the comparison. An Alt+key
        // that a visible element claims as its mnemonic is kept from the window menu.
        if ((wParam & 0xFFF0) == SC_KEYMENU && OnMnemonic(static_cast<UINT>(lParam))) {
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // Scroll bars and trackbars send their window in lParam; the window's own scroll bars send
        // null, which finds no element.
        CXUIElement* element = FindByWindow(reinterpret_cast<HWND>(lParam));
        if (!element) return 0;
        return element->FireEvent(message == WM_HSCROLL ? L"hscroll" : L"vscroll", static_cast<LONG_PTR>(wParam),
                                  nullptr);
    }
    case WM_SIZING:
        if (m_border == kBorderResizing)
            EnforceMinimumTrackSize(static_cast<UINT>(wParam), m_minTrackWidth, m_minTrackHeight,
                                    reinterpret_cast<RECT*>(lParam));
        return 0;
    case DM_GETDEFID: {
        // A default button set on the dialog wins over the overridable lookup.
        CXUIElement* button = m_defaultButton ? m_defaultButton : GetDefaultButton();
        if (!button) return FALSE;
        // The result holds the control id in the low word and DC_HASDEFID in the high word.
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, MAKELONG(button->GetControlId(), DC_HASDEFID));
        return TRUE;
    }
    default:
        // FALSE leaves every other message to the dialog manager's default handling.
        return FALSE;
    }
}
