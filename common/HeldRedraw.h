// A window whose redrawing is held while it is filled, then redrawn once.
#pragma once

#include <windows.h>

namespace qln {

// A list filled row by row redraws and sets its scroll bar for each row; under Wine that
// costs more than the work that found the rows. Null holds nothing.
class HeldRedraw {
public:
    explicit HeldRedraw(HWND window) : m_window(window) {
        if (m_window) SendMessageW(m_window, WM_SETREDRAW, FALSE, 0);
    }
    ~HeldRedraw() {
        if (!m_window) return;
        SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(m_window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    HeldRedraw(const HeldRedraw&) = delete;
    HeldRedraw& operator=(const HeldRedraw&) = delete;

private:
    HWND m_window;
};

}  // namespace qln
