/*
 * Builds every control window from the element's stored rectangle, control id, parent window and
 * engine module, and records the handle on the element. For library classes, the element is the
 * creation parameter: Bind attaches it as a window property at WM_NCCREATE, and Unbind removes it
 * at WM_NCDESTROY. Text measuring, buffered painting and named-image bitmaps all select objects
 * into temporary DCs and restore them before those objects are freed. The common dialogs are
 * reached through lazily loaded entry points held in one static table, which ScopedSystemCalls
 * swaps in and restores.
 */
#include "XUIControlKit.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>

#include "DibSection.h"
#include "Handles.h"
#include "XUIEngine.h"

namespace xui {

// done is set only when InitCommonControlsEx succeeds, so a failed registration is tried again on
// the next call.
void Kit::InitCommonControlsOnce() {
    static bool done = false;
    if (done) return;
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                                                        ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
    done = InitCommonControlsEx(&classes) != FALSE;
}

HWND Kit::CreateWindowFor(CXUIElement* element, const ControlSpec& spec, void* createParam) {
    InitCommonControlsOnce();
    DWORD style = spec.style | WS_CHILD;
    if (!element->IsHidden()) style |= WS_VISIBLE;
    if (element->IsDisabled()) style |= WS_DISABLED;
    CXUIElement* parent = element->GetParent();
    HWND parentWindow = parent ? parent->GetWindow() : nullptr;
    CXUIEngine* engine = element->GetEngine();
    // For a child window, the menu parameter carries the control id, which is why the id is cast
    // through INT_PTR to HMENU.
    HWND window = CreateWindowExW(spec.exStyle, spec.className, spec.text ? spec.text : L"", style, element->m_left,
                                  element->m_top, element->m_width, element->m_height, parentWindow,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(element->GetControlId())),
                                  engine ? engine->GetModule() : nullptr, createParam);
    // The handle is stored even when null, so a failed creation clears any earlier handle on the
    // element.
    element->m_window = window;
    // FALSE asks the control not to redraw for the font change.
    if (window && spec.setFont) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(element->GetFont()), FALSE);
    return window;
}

HWND Kit::CreateControl(CXUIElement* element, const ControlSpec& spec) {
    return CreateWindowFor(element, spec, nullptr);
}

bool Kit::RegisterBoundClass(CXUIElement* element, const BoundClass& windowClass, WNDPROC procedure) {
    CXUIEngine* engine = element->GetEngine();
    return RegisterWindowClass(engine ? engine->GetModule() : GetModuleHandleW(nullptr), windowClass, procedure);
}

// A class already in the module counts as success and keeps the procedure it was first registered
// with, so each element may call this freely. A null cursor or a 0 background leaves the class
// without one.
bool Kit::RegisterWindowClass(HINSTANCE module, const BoundClass& windowClass, WNDPROC procedure) {
    WNDCLASSEXW existing = {sizeof existing};
    if (GetClassInfoExW(module, windowClass.name, &existing)) return true;
    WNDCLASSEXW wc = {sizeof wc};
    wc.style = windowClass.style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    wc.hCursor = windowClass.cursor ? LoadCursorW(nullptr, windowClass.cursor) : nullptr;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(windowClass.background));
    wc.lpszClassName = windowClass.name;
    return RegisterClassExW(&wc) != 0;
}

// Messages that arrive before WM_NCCREATE find no property and get null, which BoundWindowProc
// sends to DefWindowProcW.
CXUIElement* Kit::Bind(HWND window, UINT message, LPARAM lParam, const wchar_t* property) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        CXUIElement* element = create ? static_cast<CXUIElement*>(create->lpCreateParams) : nullptr;
        if (!element) return nullptr;
        SetPropW(window, property, element);
        element->m_window = window;
        return element;
    }
    return static_cast<CXUIElement*>(GetPropW(window, property));
}

// The element's handle is cleared only while it still names this window, so a newer window
// recorded on the element is kept.
void Kit::Unbind(HWND window, const wchar_t* property, CXUIElement* element) {
    RemovePropW(window, property);
    if (element->m_window == window) element->m_window = nullptr;
}

CXUIElement* Kit::BoundElement(HWND window, const wchar_t* property) {
    return window ? static_cast<CXUIElement*>(GetPropW(window, property)) : nullptr;
}

// DT_CALCRECT grows the 3 x 3 rectangle to fit the text, with word breaks only when a wrap width
// is given. Null or empty text measures as "W", so an empty label still gets one line's height.
// Without a DC, the result is 0 x 0.
SIZE Kit::MeasureTextInFont(HWND window, HFONT font, const wchar_t* text, int wrapWidth) {
    SIZE size = {0, 0};
    qln::WindowDC dc(window);
    if (!dc) return size;
    qln::SelectedObject selected(dc.get(), font);
    RECT rect = {0, 0, wrapWidth > 0 ? wrapWidth : 3, 3};
    UINT flags = DT_CALCRECT | DT_EDITCONTROL;
    if (wrapWidth > 0) flags |= DT_WORDBREAK;
    DrawTextW(dc.get(), text && *text ? text : L"W", -1, &rect, flags);
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    return size;
}

SIZE Kit::MeasureText(CXUIElement* element, const wchar_t* text, int wrapWidth) {
    return MeasureTextInFont(element->GetWindow(), element->GetFont(), text, wrapWidth);
}

// The window rectangle and the cursor are both in screen coordinates. When no window is under the
// cursor, the class name stays empty and matches neither popup class.
Kit::CursorPlace Kit::WhereIsCursor(HWND window) {
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    wchar_t className[256] = {};
    if (under) GetClassNameW(under, className, 255);
    CursorPlace place;
    place.inside = PtInRect(&rect, cursor) != FALSE;
    place.overWindow = under == window;
    place.overPopup = wcscmp(className, L"#32768") == 0 || wcscmp(className, L"CPPTooltip") == 0;
    return place;
}

// The byte count is computed in size_t so that large sizes don't overflow int. The selection ends
// with its scope, so the bitmap is returned free to be selected into another DC. Without an
// engine, the cleared bitmap comes back.
qln::UniqueBitmap Kit::DrawNamedImage(CXUIElement* element, const wchar_t* name, int width, int height) {
    void* bits = nullptr;
    qln::UniqueBitmap bitmap = qln::CreateTopDownDib32(width, height, &bits);
    if (!bitmap) return qln::UniqueBitmap();
    ZeroMemory(bits, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    qln::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
    if (!dc) return qln::UniqueBitmap();
    {
        qln::SelectedObject selected(dc.get(), bitmap.get());
        if (CXUIEngine* engine = element->GetEngine()) engine->DrawImage(dc.get(), 0, 0, width, height, name);
    }
    return bitmap;
}

// One extra character leaves room for the terminator. The text is then cut to the count actually
// copied, which can be less than the reported length, and a failed copy gives an empty string.
std::wstring Kit::WindowText(HWND window) {
    const int length = window ? GetWindowTextLengthW(window) : 0;
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, &text[0], length + 1);
    text.resize(copied > 0 && copied <= length ? static_cast<size_t>(copied) : 0);
    return text;
}

void Kit::PaintParentBackground(HWND child, HDC dc) {
    HWND parent = GetParent(child);
    if (!parent) return;
    // The parent paints in its own client coordinates: move its origin so the part behind
    // the child lands at the buffer's (0, 0).
    POINT offset = {0, 0};
    MapWindowPoints(child, parent, &offset, 1);
    POINT oldOrigin, oldBrushOrigin;
    SetViewportOrgEx(dc, -offset.x, -offset.y, &oldOrigin);
    // The brush origin moves with the viewport, so patterned parent backgrounds line up with what
    // shows around the child. Both origins are restored after the erase.
    SetBrushOrgEx(dc, -offset.x, -offset.y, &oldBrushOrigin);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetBrushOrgEx(dc, oldBrushOrigin.x, oldBrushOrigin.y, nullptr);
    SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void Kit::PaintBuffered(HWND window, HDC target, const std::function<void(HDC, const RECT&)>& draw) {
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return;
    qln::UniqueMemoryDC memory(CreateCompatibleDC(target));
    if (!memory) return;
    // The bitmap is client.right by client.bottom because a client rectangle always starts at (0,
    // 0). One BitBlt to the target shows the finished frame at once.
    qln::UniqueBitmap bitmap(CreateCompatibleBitmap(target, client.right, client.bottom));
    if (!bitmap) return;
    {
        // Declared after the bitmap: the old bitmap is back before the bitmap is freed.
        qln::SelectedObject selected(memory.get(), bitmap.get());
        PaintParentBackground(window, memory.get());
        draw(memory.get(), client);
        BitBlt(target, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
    }
}

namespace {

// The common dialogs load when a dialog first asks for one: imported, they (and the
// printing system behind them) would load into every program before its first window.
FARPROC CommonDialogProc(const char* name) {
    // The library loads on the first request and is never freed. If loading fails, every dialog
    // call returns FALSE.
    static HMODULE module = LoadLibraryW(L"comdlg32.dll");
    return module ? GetProcAddress(module, name) : nullptr;
}

BOOL WINAPI OpenFileNameDialog(OPENFILENAMEW* dialog) {
    // Each entry point is looked up once and then kept in its own static.
    static auto proc = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(CommonDialogProc("GetOpenFileNameW"));
    return proc ? proc(dialog) : FALSE;
}

BOOL WINAPI SaveFileNameDialog(OPENFILENAMEW* dialog) {
    static auto proc = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(CommonDialogProc("GetSaveFileNameW"));
    return proc ? proc(dialog) : FALSE;
}

BOOL WINAPI ColorDialog(CHOOSECOLORW* dialog) {
    static auto proc = reinterpret_cast<BOOL(WINAPI*)(CHOOSECOLORW*)>(CommonDialogProc("ChooseColorW"));
    return proc ? proc(dialog) : FALSE;
}

// The one mutable table behind SystemCalls. Shell execution, folder browsing and popup menus are
// linked directly, and the file and colour dialogs go through the lazy loaders.
SystemCallTable& CurrentCalls() {
    static SystemCallTable table = {ShellExecuteW, OpenFileNameDialog, SaveFileNameDialog,
                                    ColorDialog,   SHBrowseForFolderW, TrackPopupMenuEx};
    return table;
}

}  // namespace

const SystemCallTable& SystemCalls() { return CurrentCalls(); }

// The current table is copied before being overwritten, so nested scopes restore each other as
// they are destroyed in reverse order.
ScopedSystemCalls::ScopedSystemCalls(const SystemCallTable& table) : m_previous(CurrentCalls()) {
    CurrentCalls() = table;
}

ScopedSystemCalls::~ScopedSystemCalls() { CurrentCalls() = m_previous; }

}  // namespace xui
