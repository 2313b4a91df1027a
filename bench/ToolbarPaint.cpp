// Times one layered frame of a 1920x40 toolbar drawn with a skin (gradients, rounded
// rectangle, nine-slice image) and the stand-in launch bar's buttons into the paint buffer
// and pushed with UpdateLayeredWindow, against the floor of pushing a ready bitmap of the
// same size. Prints "<frame milliseconds> <floor milliseconds>", medians per frame.
#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BandInterfaces.h"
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
using Microsoft::WRL::ComPtr;

// The band's site: all the stand-in asks of it is the window to live in.
class BenchSite : public IOleWindow {
public:
    explicit BenchSite(HWND window) : m_window(window) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = (iid == IID_IUnknown || iid == IID_IOleWindow) ? static_cast<IOleWindow*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        *window = m_window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

private:
    HWND m_window;
};

// The stand-in launch bar's band from its library, sited in `window`; null when it fails.
ComPtr<IDeskBand> StandinBand(const wchar_t* library, IOleWindow* site) {
    HMODULE module = LoadLibraryW(library);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = module ? reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
    ComPtr<IClassFactory> factory;
    ComPtr<IDeskBand> band;
    ComPtr<IObjectWithSite> sited;
    if (!get || FAILED(get(kDefaultBandClass, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf()))) ||
        FAILED(factory->CreateInstance(nullptr, IID_IDeskBand, reinterpret_cast<void**>(band.GetAddressOf()))) ||
        FAILED(band.As(&sited)) || FAILED(sited->SetSite(site)))
        return nullptr;
    return band;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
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
    // The band window inside the skin's margins, as the toolbar places it.
    BenchSite site(window);
    ComPtr<IDeskBand> band = StandinBand(argv[3], &site);
    ComPtr<IQLNBand> bandPaint;
    HWND bandWindow = nullptr;
    if (!band || FAILED(band->QueryInterface(kBandPrivateIID, reinterpret_cast<void**>(bandPaint.GetAddressOf()))) ||
        FAILED(band->GetWindow(&bandWindow))) {
        fprintf(stderr, "the stand-in band did not start\n");
        return 1;
    }
    const LayoutValues& m = state.layout;
    state.bandRect = {m.leftMargin, m.topMargin, kWidth - m.rightMargin, kHeight - m.bottomMargin};
    const RECT& b = state.bandRect;
    SetWindowPos(bandWindow, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    state.band = bandPaint.Get();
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
    state.band = nullptr;
    bandPaint.Reset();
    if (ComPtr<IObjectWithSite> sited; SUCCEEDED(band.As(&sited))) sited->SetSite(nullptr);
    band.Reset();
    DestroyWindow(window);
    CoUninitialize();
    return 0;
}
