// The drop shadow of a skinned toolbar: a layered, click-through pop-up of class
// "QLNHOST_SHADOW" right behind the toolbar, larger than it by the shadow skin's content
// margins, showing the shadow skin with per-pixel alpha. It follows the toolbar by
// subclassing the toolbar's window and goes when that window goes.
#pragma once

#include <windows.h>

#include <memory>

#include "Desktop.h"
#include "HostSkin.h"
#include "PaintContext.h"

namespace qlnhost {

constexpr wchar_t kShadowWindowClass[] = L"QLNHOST_SHADOW";
// A shadow is a few pixels deep; margins from a skin are kept within this.
constexpr int kMaxShadowMargin = 256;

class ShadowWindow {
public:
    explicit ShadowWindow(Desktop& desktop = SystemDesktop()) : m_desktop(desktop) {}
    ~ShadowWindow();
    ShadowWindow(const ShadowWindow&) = delete;
    ShadowWindow& operator=(const ShadowWindow&) = delete;

    static bool RegisterWindowClass(HINSTANCE instance);

    // Takes the skin, creates the window behind the owner and shows it without
    // activating it. False when the window cannot be made.
    bool Create(HWND owner, std::unique_ptr<HostSkin> skin);
    void Show();
    void Hide();
    void DestroyWindow();

    HWND Window() const { return m_window; }
    const HostSkin* Skin() const { return m_skin.get(); }
    // The owner's window rectangle grown by the margins.
    RECT ShadowRect() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data);
    void Reposition();
    void LeaveTopmostBand(int x, int y, int width, int height, UINT flags);
    void Redraw();
    void RaiseOwner();

    Desktop& m_desktop;
    HWND m_window = nullptr;
    HWND m_owner = nullptr;
    bool m_raiseOwner = false;  // the next picture is the first since the window was shown
    bool m_restacking = false;
    int m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
    PaintContext m_context;
    std::unique_ptr<HostSkin> m_skin;
};

}  // namespace qlnhost
