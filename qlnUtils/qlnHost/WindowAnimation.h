// Show and hide animations of a layered toolbar, run by the host itself: a snapshot of
// the window is taken once and composed frame by frame into a layered window, fading
// (blend) or sliding toward or from the screen edge (slide). The run is synchronous with
// 20 ms frames; when showing, a top-most carrier window carries the frames so the real
// window can appear at once underneath. Frames, clock and glass go through the desktop
// seam.
#pragma once

#include <windows.h>

#include <memory>

#include "Desktop.h"
#include "PaintContext.h"

namespace wndanim {

constexpr int kFrameMs = 20;
// The run holds the user-interface thread: no animation lasts longer than this.
constexpr int kMaxDurationMs = 1000;
constexpr wchar_t kCarrierClass[] = L"QLN_ANIMATION_WINDOW";
constexpr UINT kDestroyCarrierMessage = 0x7E8;

// Frames of a run: duration / 20 + 1, a negative duration counting as 0 and a long one
// as kMaxDurationMs.
int FrameCount(int durationMs);

class animation {
public:
    // `snapshot` (may be null) stays the caller's; without one the run takes its own.
    animation(HWND window, qlnhost::PaintBuffer* snapshot, int durationMs,
              qlnhost::Desktop& desktop = qlnhost::SystemDesktop());
    virtual ~animation();
    animation(const animation&) = delete;
    animation& operator=(const animation&) = delete;

    // The whole animation; returns when it is done.
    void run(bool blur);

    bool hiding() const { return m_hiding; }
    HWND carrier() const { return m_carrier; }

protected:
    virtual void init(int frameCount, const qlnhost::PaintBuffer& snapshot) = 0;
    virtual void finish() {}
    virtual void step(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int width, int height,
                      int index, int frameCount) = 0;
    virtual int frame_time() const { return kFrameMs; }

    // Blends part of the snapshot onto the frame; nothing for an empty size.
    static void Compose(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int destX, int destY,
                        int srcX, int srcY, int width, int height, BYTE alpha);

    bool m_hiding = false;

private:
    bool TakeSnapshot();
    void MakeCarrier();
    void Push(HWND target, HDC source);
    void CleanUp();

    qlnhost::Desktop& m_desktop;
    int m_duration;
    HWND m_window;
    qlnhost::PaintBuffer* m_snapshot;
    std::unique_ptr<qlnhost::PaintBuffer> m_ownSnapshot;
    RECT m_rect = {};
    LONG_PTR m_savedExStyle = 0;
    bool m_layeredSet = false;
    HWND m_carrier = nullptr;
};

class blend : public animation {
public:
    using animation::animation;

protected:
    void init(int frameCount, const qlnhost::PaintBuffer& snapshot) override;
    void step(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int width, int height, int index,
              int frameCount) override;

private:
    double m_alphaStep = 0;
    double m_alpha = 0;
};

class slide : public animation {
public:
    enum Direction { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    slide(HWND window, qlnhost::PaintBuffer* snapshot, int durationMs, int direction,
          qlnhost::Desktop& desktop = qlnhost::SystemDesktop())
        : animation(window, snapshot, durationMs, desktop), m_direction(direction) {}

protected:
    void init(int frameCount, const qlnhost::PaintBuffer& snapshot) override;
    void step(qlnhost::PaintBuffer& frame, const qlnhost::PaintBuffer& snapshot, int width, int height, int index,
              int frameCount) override;

private:
    int m_direction;
    double m_stepX = 0, m_stepY = 0;
    double m_destX = 0, m_destY = 0, m_visibleWidth = 0, m_visibleHeight = 0;
};

}  // namespace wndanim
