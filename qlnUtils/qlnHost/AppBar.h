// The shell's application desktop toolbar protocol behind one small interface: Windows
// moves the work area for a registered appbar, Wine answers the messages but never
// changes the work area, so placement logic is tested against a fake as well.
#pragma once

#include <windows.h>

namespace qlnhost {

class IAppBar {
public:
    virtual ~IAppBar() = default;
    virtual bool Register(HWND window, UINT callbackMessage) = 0;  // ABM_NEW
    virtual void Unregister(HWND window) = 0;                      // ABM_REMOVE
    // ABM_QUERYPOS: the shell narrows *rect so that it does not cover other appbars.
    virtual void QueryPosition(HWND window, UINT edge, RECT* rect) = 0;
    // ABM_SETPOS: reserves *rect (possibly adjusted by the shell) on that edge.
    virtual void SetPosition(HWND window, UINT edge, RECT* rect) = 0;
    virtual void WindowPosChanged(HWND window) = 0;  // ABM_WINDOWPOSCHANGED
};

// SHAppBarMessage.
class ShellAppBar : public IAppBar {
public:
    bool Register(HWND window, UINT callbackMessage) override;
    void Unregister(HWND window) override;
    void QueryPosition(HWND window, UINT edge, RECT* rect) override;
    void SetPosition(HWND window, UINT edge, RECT* rect) override;
    void WindowPosChanged(HWND window) override;
};

}  // namespace qlnhost
