// A window whose redrawing is held while it is filled, then redrawn once.
#pragma once

#include <windows.h>

namespace qln {

// A list filled row by row redraws and sets its scroll bar for each row; under Wine that
// costs more than the work that found the rows. Null holds nothing.
// Holds of one window nest: only the outermost turns redrawing off, and back on when it ends.
class HeldRedraw {
public:
    explicit HeldRedraw(HWND window) : m_window(window) {
        if (!m_window) return;
        // Counted in a property of the window, removed with the last hold.
        const INT_PTR holds = Holds();
        SetPropW(m_window, kHoldsProperty, reinterpret_cast<HANDLE>(holds + 1));
        if (holds == 0) SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    }
    ~HeldRedraw() {
        if (!m_window) return;
        const INT_PTR holds = Holds();
        if (holds > 1) {
            SetPropW(m_window, kHoldsProperty, reinterpret_cast<HANDLE>(holds - 1));
            return;
        }
        RemovePropW(m_window, kHoldsProperty);
        SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(m_window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    HeldRedraw(const HeldRedraw&) = delete;
    HeldRedraw& operator=(const HeldRedraw&) = delete;

private:
    static constexpr const wchar_t* kHoldsProperty = L"QlnHeldRedraw";
    INT_PTR Holds() const { return reinterpret_cast<INT_PTR>(GetPropW(m_window, kHoldsProperty)); }

    HWND m_window;
};

}  // namespace qln
