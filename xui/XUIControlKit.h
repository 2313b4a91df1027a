// The control kit: the one place where XUI controls make their windows, register the
// library's window classes, measure text, paint double-buffered and reach modal system
// windows. Every control in xui/controls/ is built on it; a new control needs nothing else.
//
// A control with a system window class (BUTTON, EDIT, msctls_trackbar32 ...):
//     void CXUIThing::Create() {
//         xui::ControlSpec spec(L"BUTTON", m_label.get(), BS_PUSHBUTTON | WS_TABSTOP);
//         xui::Kit::CreateControl(this, spec);   // id, parent, module, rectangle, font,
//         m_minWidth = xui::Kit::MeasureText(this, m_label.get()).cx + 12;  // hidden/disabled
//     }
// A control with a window class of the library: give the class a name, the window
// property that binds the element, and a WindowMessage member; the kit registers the
// class once per module and routes the window's messages to the element:
//     class CXUIThing : public CXUIElement {
//     public:
//         static const xui::BoundClass kClass;   // {L"XUI_THING_CLASS", L"XUIThing_this", ...}
//         LRESULT WindowMessage(HWND, UINT, WPARAM, LPARAM);  // unhandled: DefWindowProcW
//     };
//     xui::Kit::CreateBoundControl(this, CXUIThing::kClass, spec);
//
// Teardown of a bound window, in this order: the element's WindowMessage sees
// WM_NCDESTROY; the kit removes the window property and clears the element's window
// handle; DefWindowProcW runs. Things an element makes for one run of its dialog (fonts,
// menus, image caches, popups) go into its run resources (CXUIElement::RunResources),
// freed when the dialog's windows have all gone, so a dialog run twice leaks nothing.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <functional>
#include <string>

#include "Handles.h"
#include "XUIElement.h"

namespace xui {

// What differs between controls' windows; the kit adds WS_CHILD, WS_VISIBLE unless the
// element is hidden and WS_DISABLED when it is disabled.
struct ControlSpec {
    ControlSpec(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle = 0)
        : className(className), text(text), style(style), exStyle(exStyle) {}
    const wchar_t* className;
    const wchar_t* text;  // null: empty
    DWORD style;
    DWORD exStyle;
    bool setFont = true;  // WM_SETFONT with the element's GetFont after creation
};

// A window class of the library whose windows belong to one element each.
struct BoundClass {
    const wchar_t* name;      // e.g. "XUI_URL_CLASS"
    const wchar_t* property;  // window property holding the element, e.g. "XUIUrl_this"
    UINT style;               // class style (CS_HREDRAW ...)
    const wchar_t* cursor;    // system cursor id (IDC_ARROW) or null for none
    int background;           // system colour index + 1 (COLOR_BTNFACE + 1), 0 for no brush
};

class Kit {
public:
    // The element's window of a system class, child of the parent's GetWindow at the
    // element's stored rectangle with its control id; stored as the element's window.
    static HWND CreateControl(CXUIElement* element, const ControlSpec& spec);

    // The same for a library class: registers it in the engine's module when missing and
    // passes the element as the creation parameter; the window's messages go to
    // Element::WindowMessage from WM_NCCREATE to WM_NCDESTROY.
    template <class Element>
    static HWND CreateBoundControl(Element* element, const BoundClass& windowClass, ControlSpec spec) {
        spec.className = windowClass.name;
        if (!RegisterBoundClass(element, windowClass, &BoundWindowProc<Element>)) return nullptr;
        return CreateWindowFor(element, spec, element);
    }

    // Registers a library class in the module unless it is there already, for windows
    // that are no element's own (the context help popup keeps its object itself).
    static bool RegisterWindowClass(HINSTANCE module, const BoundClass& windowClass, WNDPROC procedure);

    // The element bound to a window of a library class, or null.
    static CXUIElement* BoundElement(HWND window, const wchar_t* property);

    // Text in the element's font (GetFont) on its window's DC: one line from a 3 x 3
    // rectangle, or wrapped at wrapWidth (> 0). Null text measures as "W".
    static SIZE MeasureText(CXUIElement* element, const wchar_t* text, int wrapWidth = 0);
    static SIZE MeasureTextInFont(HWND window, HFONT font, const wchar_t* text, int wrapWidth = 0);

    // Where the cursor is for a window's hover look: inside its window rectangle, over the
    // window itself, or over a menu or tooltip (which keep the look while they show).
    struct CursorPlace {
        bool inside;
        bool overWindow;
        bool overPopup;
    };
    static CursorPlace WhereIsCursor(HWND window);

    // A 32-bit bitmap of width x height, cleared, with the named image drawn into it by the
    // element's engine: how image lists and toolbars get their images. Null on failure.
    static qln::UniqueBitmap DrawNamedImage(CXUIElement* element, const wchar_t* name, int width, int height);

    // A window's whole text (empty for none).
    static std::wstring WindowText(HWND window);

    // Paints a child window through an off-screen bitmap of its client size: the parent's
    // background at the child's position first, then draw(dc, client rectangle), then one
    // copy to `target`. Nothing is drawn for an empty client area.
    static void PaintBuffered(HWND window, HDC target, const std::function<void(HDC, const RECT&)>& draw);
    // Asks the parent to paint its background into dc as it shows behind the child.
    static void PaintParentBackground(HWND child, HDC dc);

    // The common controls (up-down, trackbar, list view, ...) registered once.
    static void InitCommonControlsOnce();

private:
    static bool RegisterBoundClass(CXUIElement* element, const BoundClass& windowClass, WNDPROC procedure);
    static HWND CreateWindowFor(CXUIElement* element, const ControlSpec& spec, void* createParam);
    // Binds at WM_NCCREATE; returns the bound element (null before binding).
    static CXUIElement* Bind(HWND window, UINT message, LPARAM lParam, const wchar_t* property);
    static void Unbind(HWND window, const wchar_t* property, CXUIElement* element);

    template <class Element>
    static LRESULT CALLBACK BoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        CXUIElement* bound = Bind(window, message, lParam, Element::kClass.property);
        if (!bound) return DefWindowProcW(window, message, wParam, lParam);
        Element* element = static_cast<Element*>(bound);
        const LRESULT result = element->WindowMessage(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) Unbind(window, Element::kClass.property, element);
        return result;
    }
};

// Calls that open modal system windows or other programs. Controls call them through
// SystemCalls() so tests can answer them without a window a person would have to close.
struct SystemCallTable {
    HINSTANCE(WINAPI* shellExecute)(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, INT);
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*);
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW*);
    BOOL(WINAPI* chooseColor)(CHOOSECOLORW*);
    PIDLIST_ABSOLUTE(WINAPI* browseForFolder)(BROWSEINFOW*);
    BOOL(WINAPI* trackPopupMenuEx)(HMENU, UINT, int, int, HWND, TPMPARAMS*);
};
const SystemCallTable& SystemCalls();

// Replaces the system calls for its lifetime (tests); the previous table comes back after.
class ScopedSystemCalls {
public:
    explicit ScopedSystemCalls(const SystemCallTable& table);
    ~ScopedSystemCalls();
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

private:
    SystemCallTable m_previous;
};

}  // namespace xui
