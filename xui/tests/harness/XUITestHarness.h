// Test harness for XUI dialogs and controls: a recording engine, a dialog that logs
// every event and runs scripted steps from a timer inside its own message loop, and
// a simple probe control for layout and data exchange.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "XUIDialog.h"
#include "XUIEngine.h"

namespace xuitest {

// COM for the MSXML documents, for the lifetime of a test.
class ComScope {
public:
    ComScope() : m_result(CoInitialize(nullptr)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_result;
};

// Narrow text for test messages.
std::string Narrow(const std::wstring& text);

// Logs the image draws that hosts would perform, and knows the test-only tag "probe".
class CRecordingEngine : public CXUIEngine {
public:
    explicit CRecordingEngine(HINSTANCE module = GetModuleHandleW(nullptr)) : CXUIEngine(module) {}

    CXUIElement* CreateElement(const wchar_t* tag, CXUIElement* parent) override;
    void DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) override;
    void DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                     int frameIndex, BOOL horizontal) override;
    void OpenHelp(HWND window, const wchar_t* topic, UINT flags) override;
    int IsInViewer() override { return inViewer; }

    // "DrawImage name x y cx cy" / "DrawImageEx name x y cx cy frames index horizontal"
    std::vector<std::wstring> draws;
    // "topic flags window-given" for every help request
    std::vector<std::wstring> helps;
    int inViewer = 0;
};

// "probe": an EDIT window (kind="edit", the default), a push button (kind="button") or
// a report list view with one column (kind="listview"; it raises "notify" with the
// notification code for every WM_NOTIFY it is given and takes only NM_CLICK)
// with a fixed minimum size of "width" by "height" dialog units (50 by 14 when absent).
// The edit raises "changed" when typed into, the button "clicked"; both with argument 0.
// Commands given to DoCommand are kept in `commands`.
// With "accesskey" it answers Alt+that key (any letter case) and raises "mnemonic"
// with the key as argument.
class CProbeElement : public CXUIElement {
public:
    CProbeElement(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}

    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int OnCommand(UINT code, UINT id, HWND control) override;
    int OnMnemonic(UINT key) override;
    int OnNotify(WPARAM wParam, NMHDR* header) override;
    void SetValue(int value) override;
    int GetValue() override;
    void SetText(const wchar_t* text) override;
    const wchar_t* GetText() override;
    void DoCommand(const wchar_t* command) override { commands.push_back(command ? command : L"(null)"); }

    std::vector<std::wstring> commands;

private:
    enum Kind { kEdit, kButton, kListView };
    int m_kind = kEdit;
    bool m_settingText = false;
    wchar_t m_accessKey = 0;
    std::wstring m_text;
};

// Logs every event that reaches it as "sender-id event argument" (and apart from them
// what no element took) and runs `steps`
// one per timer tick (interval `stepMs`) once the dialog is initialised. When the
// steps are done and the dialog is still open some ticks later, it ends the run with
// kScriptTimedOut so that a test never hangs.
class CLoggingDialog : public CXUIDialog {
public:
    static const INT_PTR kScriptTimedOut = 0x5CE;
    using Step = std::function<void(CLoggingDialog& dialog)>;

    CLoggingDialog(const wchar_t* url, CXUIEngine* engine) : CXUIDialog(url, engine, nullptr) {}

    LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) override;
    int OnInitDialog() override;
    int CanClose(int code) override;
    int PreTranslate(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG_PTR* result) override;
    // Logged in `unhandled` as "sender-id notify code" / "sender-id command id"
    // ("(none)" when no element sent it).
    void OnUnhandledNotify(CXUIElement* element, WPARAM wParam, NMHDR* header) override;
    int OnUnhandledCommand(CXUIElement* element, UINT code, UINT id, HWND control) override;

    HWND Window() const { return m_window; }
    // The window of the element with this id, null when none.
    HWND WindowOf(const wchar_t* id);
    // The element's window rectangle in the dialog's client coordinates.
    RECT ClientRectOf(const wchar_t* id);
    // Dialog units of this dialog in pixels.
    POINT UnitsToPixels(int x, int y);
    // Posts a key press to the focused window (or the dialog), as the keyboard would.
    void PressKey(UINT virtualKey);

    std::vector<std::wstring> events;
    std::vector<std::wstring> unhandled;
    std::vector<Step> steps;
    UINT stepMs = 50;
    bool allowClose = true;
    std::vector<int> closeRequests;  // codes CanClose was asked with
    int initCount = 0;
    // Whether the last WM_NCACTIVATE drew the caption active.
    bool captionActive = false;

private:
    size_t m_nextStep = 0;
    int m_idleTicks = 0;
};

}  // namespace xuitest
