// The notification-area icon of a silent run: shows an icon with a balloon and waits on
// the calling thread until the user clicks the icon or the balloon.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

// The shell's side of the icon; tests replace it (Wine never reports a click on a balloon).
class ITrayShell {
public:
    virtual BOOL Notify(DWORD message, NOTIFYICONDATAW* data) = 0;

protected:
    ~ITrayShell() = default;
};

// Shell_NotifyIconW.
ITrayShell& SystemTrayShell();

constexpr UINT kTrayCallbackMessage = WM_USER + 10;
constexpr UINT kTrayClickedMessage = WM_USER + 100;

class CTrayIconWnd {
public:
    explicit CTrayIconWnd(HINSTANCE instance, ITrayShell& shell = SystemTrayShell());
    virtual ~CTrayIconWnd();
    CTrayIconWnd(const CTrayIconWnd&) = delete;
    CTrayIconWnd& operator=(const CTrayIconWnd&) = delete;

    // Adds the icon with its balloon, runs the thread's messages until a left click on the
    // icon or a click on the balloon (or a quit message), then removes the icon. A shell
    // that starts again gets the icon again. False when the window could not be made.
    bool Show(HICON icon, const std::wstring& title, const std::wstring& text, const std::wstring& tip);

    // The hidden window while Show runs.
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void FillIconData(NOTIFYICONDATAW* data) const;

    HINSTANCE m_instance;
    ITrayShell& m_shell;
    HWND m_window = nullptr;
    UINT m_taskbarCreated = 0;
    HICON m_icon = nullptr;
    std::wstring m_title, m_text, m_tip;
};
