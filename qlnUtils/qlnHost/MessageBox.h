// Message boxes through a seam: tests see what the user would be told without a modal
// window.
#pragma once

#include <windows.h>

namespace qlnhost {

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // As MessageBoxW: the button the user chose.
    virtual int Show(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) = 0;
};

class SystemMessageBox : public IMessageBox {
public:
    int Show(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) override {
        return MessageBoxW(owner, text, caption, type);
    }
};

}  // namespace qlnhost
