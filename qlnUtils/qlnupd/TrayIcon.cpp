/*
 * Shows a notification-area icon with a balloon from a hidden popup window and blocks in a message
 * loop until the user clicks it. Show stores the texts, creates the window, adds the icon through
 * the ITrayShell, and pumps messages until the window procedure posts kTrayClickedMessage; it then
 * deletes the icon and destroys the window. WM_CREATE ties the window to its object through a
 * window property, which the procedure uses for every later message, including the taskbar-created
 * message that re-adds the icon.
 */
#include "TrayIcon.h"

#include "ShellMessages.h"

namespace {

constexpr wchar_t kClassName[] = L"VM_TRAY_WND_CLASS";
constexpr wchar_t kThisProperty[] = L"CTrayIconWnd_this";

class SystemShell : public ITrayShell {
public:
    BOOL Notify(DWORD message, NOTIFYICONDATAW* data) override { return Shell_NotifyIconW(message, data); }
};

// Copies at most limit characters and always ends the field.
template <size_t N>
void CopyCut(wchar_t (&field)[N], const std::wstring& text, size_t limit) {
    // Example: a 100-character tip with limit 63 keeps 63 characters plus the terminator; N - 1
    // also bounds it by the field.
    const size_t count = std::min(std::min(limit, N - 1), text.size());
    text.copy(field, count);
    field[count] = L'\0';
}

}  // namespace

ITrayShell& SystemTrayShell() {
    // One instance, shared by every caller until the process ends.
    static SystemShell shell;
    return shell;
}

CTrayIconWnd::CTrayIconWnd(HINSTANCE instance, ITrayShell& shell) : m_instance(instance), m_shell(shell) {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    // The class is registered once per module instance; later constructions find it already there.
    if (!GetClassInfoExW(instance, kClassName, &existing)) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClassName;
        RegisterClassExW(&windowClass);
    }
    // Sent to every top-level window when the shell starts again.
    m_taskbarCreated = qln::TaskbarCreatedMessage();
}

CTrayIconWnd::~CTrayIconWnd() {
    if (m_window) DestroyWindow(m_window);
}

void CTrayIconWnd::FillIconData(NOTIFYICONDATAW* data) const {
    *data = NOTIFYICONDATAW();
    // The version-2 size keeps the layout that carries the balloon fields used with NIF_INFO.
    data->cbSize = NOTIFYICONDATAW_V2_SIZE;
    data->hWnd = m_window;
    // The window and the fixed id 1 identify the icon for NIM_DELETE and for adding it again.
    data->uID = 1;
    data->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    data->uCallbackMessage = kTrayCallbackMessage;
    data->hIcon = m_icon;
    CopyCut(data->szTip, m_tip, 63);
    CopyCut(data->szInfo, m_text, 254);
    CopyCut(data->szInfoTitle, m_title, 62);
    data->uTimeout = 15000;
    data->dwInfoFlags = NIIF_INFO;
}

bool CTrayIconWnd::Show(HICON icon, const std::wstring& title, const std::wstring& text, const std::wstring& tip) {
    m_icon = icon;
    m_title = title;
    m_text = text;
    m_tip = tip;
    // this travels as the create parameter; WM_CREATE sets m_window before CreateWindowExW
    // returns.
    if (!CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, m_instance, this)) return false;
    NOTIFYICONDATAW data;
    FillIconData(&data);
    m_shell.Notify(NIM_ADD, &data);
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the wait. The click message
    // is caught before dispatch.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == m_window && message.message == kTrayClickedMessage) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A quit message ends the wait and belongs to the loop outside.
    if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
    FillIconData(&data);
    m_shell.Notify(NIM_DELETE, &data);
    // m_window is reset so the destructor does not destroy it a second time, and Show can run
    // again.
    DestroyWindow(m_window);
    m_window = nullptr;
    return true;
}

LRESULT CALLBACK CTrayIconWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // WM_CREATE is the first message handled here that carries the create parameter; messages
        // before it find no property and go to DefWindowProcW.
        auto* self = static_cast<CTrayIconWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetPropW(window, kThisProperty, self);
        self->m_window = window;
        // The silent run is elevated: without this the shell's restart never reaches it.
        qln::AllowShellMessage(window, self->m_taskbarCreated);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = static_cast<CTrayIconWnd*>(GetPropW(window, kThisProperty));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        RemovePropW(window, kThisProperty);
    } else if (message == kTrayCallbackMessage) {
        const UINT event = LOWORD(lParam);
        // In this callback form, LOWORD(lParam) holds the mouse or balloon event; only a left
        // button release or a balloon click ends the wait.
        if (event == WM_LBUTTONUP || event == NIN_BALLOONUSERCLICK) PostMessageW(window, kTrayClickedMessage, 0, 0);
    } else if (self->m_taskbarCreated && message == self->m_taskbarCreated) {
        NOTIFYICONDATAW data;
        self->FillIconData(&data);
        // After the shell restarts, the icon is added again with the same texts.
        self->m_shell.Notify(NIM_ADD, &data);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
