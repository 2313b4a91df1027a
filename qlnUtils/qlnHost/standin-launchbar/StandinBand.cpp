/*
 * A desk band that shows one to eight push buttons in a child window of its site and keeps a
 * comma-separated log of the calls it receives. SetSite creates the bar and asks the host whether
 * it supports the private present-command; the context menu adds or removes a button by rebuilding
 * the bar and then signalling the site that the band's size changed. The button and click counts
 * are saved and loaded as text through IPersistStream. Flags, taken from an environment variable
 * or set by a kTestGroup command, can make Save fail, keep the band from ever reporting dirty, or
 * veto auto-hide. For a layered host, PaintBandBackground draws the buttons into the host's paint
 * buffer and makes their pixels opaque.
 */
#include "StandinBand.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "StandinControl.h"

namespace standin {

namespace {

constexpr wchar_t kBarClass[] = L"QLN_STANDIN_BAR";
constexpr wchar_t kStateTag[] = L"standin";
constexpr int kMaxButtons = 8;
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 26;
constexpr int kButtonIdBase = 100;
// Button i takes entry i as its text and kButtonIdBase + i as its control id.
const wchar_t* const kButtonTexts[kMaxButtons] = {L"Mail", L"Web", L"Notes", L"Files",
                                                  L"Music", L"Photos", L"Tools", L"Help"};

// The length is passed explicitly, so the BSTR holds exactly the text; the caller receiving the
// VARIANT owns it.
BSTR CopyToBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

CStandinBand::CStandinBand() {
    InterlockedIncrement(&g_objects);
    wchar_t value[32] = {};
    // Base 0 lets wcstol accept decimal, "0x" hex or leading-zero octal, so "0x4" and "4" both set
    // flag 4.
    if (GetEnvironmentVariableW(kFlagsVariable, value, 32) > 0 && value[31] == L'\0')
        m_flags = static_cast<LONG>(wcstol(value, nullptr, 0));
}

CStandinBand::~CStandinBand() {
    // The bar goes first because DestroyBar unhooks the window from this object before the object
    // is freed.
    DestroyBar();
    if (m_site) m_site->Release();
    InterlockedDecrement(&g_objects);
}

void CStandinBand::Log(const wchar_t* call) {
    if (!m_calls.empty()) m_calls += L',';
    m_calls += call;
}

HRESULT CStandinBand::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IDeskBand2 inherits IDeskBand, IDockingWindow, IOleWindow and IUnknown, so a single pointer
    // serves all five.
    if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IDockingWindow || iid == IID_IDeskBand ||
        iid == IID_IDeskBand2)
        *out = static_cast<IDeskBand2*>(this);
    else if (iid == IID_IObjectWithSite)
        *out = static_cast<IObjectWithSite*>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStream)
        *out = static_cast<IPersistStream*>(this);
    else if (iid == IID_IOleCommandTarget)
        *out = static_cast<IOleCommandTarget*>(this);
    else if (iid == IID_IContextMenu)
        *out = static_cast<IContextMenu*>(this);
    else if (iid == qlnhost::kBandPrivateIID) {
        // The host's probe for the private interface shows up in the call log.
        Log(L"QueryPrivate");
        *out = static_cast<IQLNBand*>(this);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CStandinBand::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG CStandinBand::Release() {
    const ULONG refs = InterlockedDecrement(&m_refs);
    // The local count is returned, so no member is read after delete.
    if (refs == 0) delete this;
    return refs;
}

HRESULT CStandinBand::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = m_bar;
    // Until the bar exists the host gets a null window together with E_FAIL.
    return m_bar ? S_OK : E_FAIL;
}

HRESULT CStandinBand::ShowDW(BOOL show) {
    if (m_bar) ShowWindow(m_bar, show ? SW_SHOW : SW_HIDE);
    return S_OK;
}

HRESULT CStandinBand::CloseDW(DWORD) {
    Log(L"CloseDW");
    DestroyBar();
    return S_OK;
}

HRESULT CStandinBand::GetBandInfo(DWORD, DWORD viewMode, DESKBANDINFO* info) {
    if (!info) return E_POINTER;
    // Length along the bar in x, thickness in y, whatever the view: the host swaps them
    // for a vertical bar. A vertical bar stacks its buttons, so it is as thick as one is wide.
    const bool vertical = (viewMode & DBIF_VIEWMODE_VERTICAL) != 0;
    // Example with three buttons: horizontal gives length 3*56+4 = 172 and thickness 26+4 = 30;
    // vertical gives length 3*26+4 = 82 and thickness 56+4 = 60.
    const int length = vertical ? m_buttons * kButtonHeight + 4 : m_buttons * kButtonWidth + 4;
    const int thickness = (vertical ? kButtonWidth : kButtonHeight) + 4;
    if (info->dwMask & DBIM_MINSIZE) {
        info->ptMinSize.x = length;
        info->ptMinSize.y = thickness;
    }
    if (info->dwMask & DBIM_MAXSIZE) {
        // -1 places no limit on the length; the thickness is fixed because minimum and maximum are
        // equal.
        info->ptMaxSize.x = -1;
        info->ptMaxSize.y = thickness;
    }
    if (info->dwMask & DBIM_TITLE) info->wszTitle[0] = L'\0';
    return S_OK;
}

HRESULT CStandinBand::CanRenderComposited(BOOL* can) {
    if (can) *can = TRUE;
    return S_OK;
}

HRESULT CStandinBand::SetCompositionState(BOOL enable) {
    Log(L"SetCompositionState");
    m_composited = enable != FALSE;
    return S_OK;
}

HRESULT CStandinBand::GetCompositionState(BOOL* enabled) {
    if (enabled) *enabled = m_composited;
    return S_OK;
}

HRESULT CStandinBand::SetSite(IUnknown* site) {
    Log(site ? L"SetSite" : L"SetSiteNull");
    if (m_site) {
        // The old site is dropped before anything else; a null site also destroys the bar, leaving
        // the band without a window.
        m_site->Release();
        m_site = nullptr;
    }
    if (!site) {
        DestroyBar();
        return S_OK;
    }
    m_site = site;
    m_site->AddRef();

    IOleCommandTarget* host = nullptr;
    // m_hostPresent is set only when the site answers IOleCommandTarget and reports the command as
    // supported in the private group.
    if (SUCCEEDED(site->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&host)))) {
        OLECMD command = {qlnhost::kHostPresentCommand, 0};
        m_hostPresent = SUCCEEDED(host->QueryStatus(&qlnhost::kBandPrivateIID, 1, &command, nullptr)) &&
                        (command.cmdf & OLECMDF_SUPPORTED);
        host->Release();
    }
    IOleWindow* window = nullptr;
    HWND parent = nullptr;
    if (SUCCEEDED(site->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
        window->GetWindow(&parent);
        window->Release();
    }
    // Without a parent window no bar can be made; the site reference is kept all the same.
    if (!parent) return E_FAIL;
    CreateBar(parent);
    return m_bar ? S_OK : E_FAIL;
}

HRESULT CStandinBand::GetSite(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return m_site ? m_site->QueryInterface(iid, out) : E_FAIL;
}

HRESULT CStandinBand::GetClassID(CLSID* cls) {
    Log(L"GetClassID");
    if (!cls) return E_POINTER;
    *cls = qlnhost::kDefaultBandClass;
    return S_OK;
}

HRESULT CStandinBand::IsDirty() {
    Log(L"IsDirty");
    // S_OK means dirty and S_FALSE clean; kNeverDirty reports clean even after changes.
    return (m_dirty && !(m_flags & kNeverDirty)) ? S_OK : S_FALSE;
}

HRESULT CStandinBand::Load(IStream* stream) {
    // The host hands exactly one block; more bytes than that would be the host's fault.
    wchar_t block[qlnhost::kBandStateBytes / sizeof(wchar_t) + 1] = {};
    ULONG read = 0;
    if (!stream || FAILED(stream->Read(block, sizeof(block), &read))) return E_FAIL;
    wchar_t entry[32];
    // The byte count read is logged, so the log shows how much the host handed over.
    swprintf(entry, 32, L"Load(%lu)", read);
    Log(entry);
    block[qlnhost::kBandStateBytes / sizeof(wchar_t)] = L'\0';
    ParseState(block);
    // Dirty is cleared even when ParseState rejected the text and kept the old counts.
    m_dirty = false;
    return S_OK;
}

HRESULT CStandinBand::Save(IStream* stream, BOOL clearDirty) {
    Log(L"Save");
    if (!stream || (m_flags & kFailSave)) return E_FAIL;
    const std::wstring text = StateText();
    ULONG written = 0;
    // The terminator is written too: "standin;buttons=3;clicks=0" is 26 characters, so 27
    // characters or 54 bytes are written.
    const ULONG bytes = static_cast<ULONG>((text.size() + 1) * sizeof(wchar_t));
    // A short write counts as failure, and dirty is then left set.
    if (FAILED(stream->Write(text.c_str(), bytes, &written)) || written != bytes) return STG_E_MEDIUMFULL;
    if (clearDirty) m_dirty = false;
    return S_OK;
}

HRESULT CStandinBand::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = qlnhost::kBandStateBytes;
    return S_OK;
}

HRESULT CStandinBand::QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT*) {
    if (!group || *group != qlnhost::kBandStatusGroup) return OLECMDERR_E_UNKNOWNGROUP;
    for (ULONG i = 0; i < count; ++i) {
        // Only the auto-hide command is answered; other commands in the array keep their cmdf
        // unchanged.
        if (commands[i].cmdID == qlnhost::kBandStatusAutoHide)
            commands[i].cmdf = (m_flags & kVetoAutoHide) ? (OLECMDF_SUPPORTED | OLECMDF_ENABLED) : 0;
    }
    return S_OK;
}

HRESULT CStandinBand::Exec(const GUID* group, DWORD command, DWORD, VARIANT* in, VARIANT* out) {
    if (group && *group == qlnhost::kDeskBandGroup && command == qlnhost::kDeskBandSetWindowTheme) {
        // Anything but a non-null BSTR clears the theme.
        m_theme = (in && V_VT(in) == VT_BSTR && V_BSTR(in)) ? V_BSTR(in) : L"";
        Log((L"Theme(" + m_theme + L")").c_str());
        return S_OK;
    }
    if (!group || *group != kTestGroup) return OLECMDERR_E_UNKNOWNGROUP;
    const bool wantsText = command == kGetCallLog || command == kGetModule || command == kGetState;
    // The out pointer is checked before the switch writes through it.
    if (wantsText && !out) return E_POINTER;
    switch (command) {
        case kSetFlags:
            if (!in || V_VT(in) != VT_I4) return E_INVALIDARG;
            m_flags = V_I4(in);
            return S_OK;
        case kGetCallLog:
            V_VT(out) = VT_BSTR;
            V_BSTR(out) = CopyToBstr(m_calls);
            return S_OK;
        case kGetModule: {
            wchar_t path[MAX_PATH] = {};
            GetModuleFileNameW(g_module, path, MAX_PATH);
            path[MAX_PATH - 1] = L'\0';
            V_VT(out) = VT_BSTR;
            V_BSTR(out) = SysAllocString(path);
            return S_OK;
        }
        case kGetState:
            V_VT(out) = VT_BSTR;
            // Example: three buttons and two clicks with a host and no theme give
            // "standin;buttons=3;clicks=2;host;theme=".
            V_BSTR(out) = CopyToBstr(StateText() + (m_hostPresent ? L";host" : L"") + L";theme=" + m_theme);
            return S_OK;
        case kClickButton:
            if (!in || V_VT(in) != VT_I4) return E_INVALIDARG;
            // Goes through OnButton like a real click, so out-of-range indexes are ignored just
            // the same.
            OnButton(V_I4(in));
            return S_OK;
        default:
            return OLECMDERR_E_NOTSUPPORTED;
    }
}

HRESULT CStandinBand::QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT) {
    // Both items need an id; with fewer than two free ids nothing is added and the count returned
    // is 0.
    if (last < first + 1) return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
    InsertMenuW(menu, index, MF_BYPOSITION | MF_STRING, first, L"Add Button");
    InsertMenuW(menu, index + 1, MF_BYPOSITION | MF_STRING, first + 1, L"Remove Button");
    InsertMenuW(menu, index + 2, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // The code is the highest id offset used plus one: offsets 0 and 1 give 2.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 2);
}

HRESULT CStandinBand::InvokeCommand(CMINVOKECOMMANDINFO* info) {
    // Verbs passed as strings are rejected; only offset 0 (add) and offset 1 (remove) are
    // accepted.
    if (!info || HIWORD(reinterpret_cast<UINT_PTR>(info->lpVerb)) != 0) return E_INVALIDARG;
    const UINT verb = LOWORD(reinterpret_cast<UINT_PTR>(info->lpVerb));
    if (verb > 1) return E_INVALIDARG;
    const int wanted = m_buttons + (verb == 0 ? 1 : -1);
    // Adding past eight or removing the last button does nothing and returns S_FALSE.
    if (wanted < 1 || wanted > kMaxButtons) return S_FALSE;
    // The bar is rebuilt because CreateBar makes exactly m_buttons child buttons.
    DestroyBar();
    m_buttons = wanted;
    m_dirty = true;
    IOleWindow* window = nullptr;
    HWND parent = nullptr;
    if (m_site && SUCCEEDED(m_site->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
        window->GetWindow(&parent);
        window->Release();
    }
    if (parent) CreateBar(parent);
    // kDeskBandInfoChanged is sent to the site even when no bar could be recreated.
    TellHostSizeChanged();
    return S_OK;
}

// A layered host shows only its paint buffer, not child windows: the buttons are drawn
// into it where their windows stand, and the windows stay to take the clicks.
HRESULT CStandinBand::PaintBandBackground(qlnhost::BandPaintRecord* record, BYTE) {
    // Nothing to paint into is not treated as an error.
    if (!record || !record->bits || !record->memoryDC || !m_bar) return S_OK;
    // The rectangles are mapped into the client coordinates of the bar's parent.
    HWND host = GetParent(m_bar);
    for (int i = 0; i < m_buttons; ++i) {
        HWND button = GetDlgItem(m_bar, kButtonIdBase + i);
        RECT rect;
        // The button's own visibility: a hidden toolbar is painted too, for its show animation.
        if (!button || !(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) || !GetWindowRect(button, &rect)) continue;
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&rect), 2);  // the DC draws in these
        PaintButton(button, rect, record);
    }
    return S_OK;
}

HRESULT CStandinBand::LayeredRepaintDone(int) { return S_OK; }

void CStandinBand::TellHostSizeChanged() {
    IOleCommandTarget* host = nullptr;
    if (m_site && SUCCEEDED(m_site->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&host)))) {
        host->Exec(&qlnhost::kDeskBandGroup, qlnhost::kDeskBandInfoChanged, 0, nullptr, nullptr);
        host->Release();
    }
}

std::wstring CStandinBand::StateText() const {
    wchar_t text[96];
    // The longest text, the tag plus two ints, stays well inside 96 characters.
    swprintf(text, 96, L"%ls;buttons=%d;clicks=%d", kStateTag, m_buttons, m_clicks);
    return text;
}

void CStandinBand::ParseState(const wchar_t* text) {
    int buttons = 0, clicks = 0;
    // Both numbers must parse and lie in range, or the current counts stay:
    // "standin;buttons=9;clicks=1" is rejected because 9 exceeds kMaxButtons.
    if (swscanf(text, L"standin;buttons=%d;clicks=%d", &buttons, &clicks) == 2 && buttons >= 1 &&
        buttons <= kMaxButtons && clicks >= 0) {
        m_buttons = buttons;
        m_clicks = clicks;
    }
}

void CStandinBand::OnButton(int index) {
    if (index < 0 || index >= m_buttons) return;
    ++m_clicks;
    m_dirty = true;
}

void CStandinBand::CreateBar(HWND parent) {
    WNDCLASSW wc = {};
    // The class is registered on first use and reused by every later bar in the module.
    if (!GetClassInfoW(g_module, kBarClass, &wc)) {
        wc.lpfnWndProc = BarProc;
        wc.hInstance = g_module;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kBarClass;
        RegisterClassW(&wc);
    }
    // Passing this through the create parameters lets BarProc attach the band in WM_NCCREATE. The
    // first size matches the horizontal band info.
    m_bar = CreateWindowExW(0, kBarClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            m_buttons * kButtonWidth + 4, kButtonHeight + 4, parent, nullptr, g_module, this);
    if (!m_bar) return;
    for (int i = 0; i < m_buttons; ++i) {
        CreateWindowExW(0, L"BUTTON", kButtonTexts[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, kButtonWidth,
                        kButtonHeight, m_bar, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonIdBase + i)),
                        g_module, nullptr);
    }
    LayoutButtons();
}

void CStandinBand::PaintButton(HWND button, const RECT& face, qlnhost::BandPaintRecord* record) {
    HDC dc = record->memoryDC;
    RECT rect = face;
    const bool pushed = (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    wchar_t text[32] = {};
    GetWindowTextW(button, text, 32);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    // Pending GDI drawing must reach the DIB before its bytes are written directly.
    GdiFlush();
    // GDI leaves the alpha of what it draws undefined: the face is opaque. The buffer's
    // first pixel is the DC's window origin.
    POINT origin = {};
    GetWindowOrgEx(dc, &origin);
    BYTE* bits = static_cast<BYTE*>(record->bits);
    // The face is shifted into buffer coordinates and clipped to the buffer: with origin x 100 and
    // face 90 to 150, x runs from 0 to 50.
    for (LONG y = std::max(face.top - origin.y, 0L); y < std::min(face.bottom - origin.y, record->height); ++y) {
        for (LONG x = std::max(face.left - origin.x, 0L); x < std::min(face.right - origin.x, record->width); ++x)
            bits[(size_t(y) * size_t(record->width) + size_t(x)) * 4 + 3] = 255;
    }
}

void CStandinBand::DestroyBar() {
    if (!m_bar) return;
    // Messages sent while the window is being destroyed then find no band to call into.
    SetWindowLongPtrW(m_bar, GWLP_USERDATA, 0);
    DestroyWindow(m_bar);
    m_bar = nullptr;
}

void CStandinBand::LayoutButtons() {
    RECT client;
    GetClientRect(m_bar, &client);
    // A row when the bar is wider than tall, else a column.
    const bool row = client.right >= client.bottom;
    for (int i = 0; i < m_buttons; ++i) {
        HWND button = GetDlgItem(m_bar, kButtonIdBase + i);
        const int x = row ? 2 + i * kButtonWidth : 2;
        const int y = row ? 2 : 2 + i * kButtonHeight;
        // Each button is 2 pixels short of its step, which leaves gaps between the buttons inside
        // the 2-pixel margin.
        SetWindowPos(button, nullptr, x, y, kButtonWidth - 2, kButtonHeight - 2, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CALLBACK CStandinBand::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // Messages that arrive before WM_NCCREATE find no band and go to DefWindowProcW.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* band = reinterpret_cast<CStandinBand*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (band) {
        if (message == WM_SIZE) {
            band->LayoutButtons();
            return 0;
        }
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            // The control id becomes a button index; OnButton ignores anything out of range.
            band->OnButton(static_cast<int>(LOWORD(wParam)) - kButtonIdBase);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace standin
