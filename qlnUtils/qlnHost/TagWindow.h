// The auto-hide tag: while an auto-hide toolbar is hidden, a small top-most layered
// marker on its screen edge. A click (or a rest, with hover on) asks the toolbar to show;
// a drag along the edge moves the tag and asks the toolbar to save. Drawn from an image
// or as a coloured bar rounded on its inner corners.
#pragma once

#include <windows.h>

#include "Desktop.h"
#include "PaintContext.h"
#include "TagSettings.h"
#include "VmDIB.h"

namespace qlnhost {

constexpr wchar_t kTagWindowClass[] = L"QLNHOST_TAG";
// Posted to the toolbar when the tag was dragged: save the new place. (A click posts
// kShowToolbarMessage.)
constexpr UINT kTagSavedMessage = 0x7EA;

class TagWindow {
public:
    explicit TagWindow(Desktop& desktop = SystemDesktop());
    virtual ~TagWindow();
    TagWindow(const TagWindow&) = delete;
    TagWindow& operator=(const TagWindow&) = delete;

    // Makes the (hidden) tag on `side` of `edge`; false when the window cannot be made.
    bool Create(HWND owner, UINT side, const RECT& edge);
    // True when the image path changed (the image is then loaded anew).
    bool SetSettings(const TagSettings& settings);
    void Move(const RECT& edge);
    void Show();
    void Hide();
    bool IsVisible() const;
    void DestroyWindow();

    HWND Window() const { return m_window; }
    const TagSettings& Settings() const { return m_settings; }
    // The tag's thickness across the edge (0 without a window).
    LONG Size() const;
    RECT Rect() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Redraw();
    void Track(bool on);
    void EndDrag();
    RECT MonitorRect() const;

    Desktop& m_desktop;
    HWND m_window = nullptr;
    HWND m_owner = nullptr;
    UINT m_side = 1;
    RECT m_edge = {};
    TagSettings m_settings;
    CVmDIB m_image;
    bool m_pressed = false;
    bool m_moved = false;
    POINT m_press = {};
    LONG m_pressOffset = 0;
    bool m_tracking = false;
};

}  // namespace qlnhost
