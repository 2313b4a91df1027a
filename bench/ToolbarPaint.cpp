// Times one layered frame of a 1920x40 toolbar drawn with a skin (gradients, rounded
// rectangle, nine-slice image) into the paint buffer and pushed with UpdateLayeredWindow,
// against the floor of pushing a ready bitmap of the same size. Prints
// "<frame milliseconds> <floor milliseconds>", medians per frame.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "HostSkin.h"
#include "PaintContext.h"
#include "ToolbarLook.h"
#include "ToolbarPainter.h"
#include "ToolbarSettings.h"

using namespace qlnhost;

namespace {

constexpr int kWidth = 1920, kHeight = 40, kFrames = 40;

using bench::Median;
using bench::Now;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const int reps = std::max(1, _wtoi(argv[2]));
    CoInitialize(nullptr);
    HostSkin skin;
    if (!skin.Load((std::wstring(argv[1]) + L"\\qlnhost-skin.ini").c_str(), kDockTop, false, false, kSkinBackground)) {
        fprintf(stderr, "the sample skin did not load\n");
        return 1;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchToolbar";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"BenchToolbar", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                  kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    const RECT rect = {0, 0, kWidth, kHeight};

    ToolbarPainter painter;
    ToolbarLookState state;
    state.skin = &skin;
    state.dockState = kDockTop;
    state.layout = SkinLayoutValues(skin.GetMetrics());
    PaintBuffer ready;
    if (!ready.Create(kWidth, kHeight)) return 1;
    memset(ready.Bits(), 0x80, size_t(kWidth) * kHeight * 4);
    Desktop& desktop = SystemDesktop();

    std::vector<double> frames, floors;
    for (int rep = 0; rep < reps; ++rep) {
        double start = Now();
        for (int i = 0; i < kFrames; ++i) {
            if (!painter.RepaintLayered(window, rect, state)) return 1;
        }
        frames.push_back((Now() - start) / kFrames);
        start = Now();
        for (int i = 0; i < kFrames; ++i) {
            if (!desktop.UpdateLayered(window, POINT{0, 0}, SIZE{kWidth, kHeight}, ready.Dc(), 255)) return 1;
        }
        floors.push_back((Now() - start) / kFrames);
    }
    printf("%.3f %.3f\n", Median(frames), Median(floors));
    DestroyWindow(window);
    CoUninitialize();
    return 0;
}
