/*
 * Makes the band object, either through COM registration or directly from qln.dll in the program
 * folder. It also wraps the few calls made on the band that need no window of the toolbar: the
 * minimum size, the band's window and the theme command. These return an empty result or send
 * nothing when the band lacks the interface or the call fails.
 */
#include "BandHost.h"

#include <docobj.h>

#include "BandInterfaces.h"
#include "ComQuery.h"

namespace qlnhost {

Microsoft::WRL::ComPtr<IDeskBand> CreateBand(const CLSID& bandClass, bool portable,
                                             const std::wstring& programFolder) {
    Microsoft::WRL::ComPtr<IDeskBand> band;
    if (!portable) {
        if (FAILED(CoCreateInstance(bandClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDeskBand,
                                    reinterpret_cast<void**>(band.GetAddressOf()))))
            return nullptr;
        return band;
    }
    const std::wstring path = programFolder + L"qln.dll";
    // A path too long for LoadLibraryW is refused rather than cut short.
    if (path.size() >= MAX_PATH) return nullptr;
    HMODULE library = LoadLibraryW(path.c_str());  // stays loaded for the bands it makes
    if (!library) return nullptr;
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(GetProcAddress(library, "DllGetClassObject"));
    if (!getClassObject) return nullptr;
    Microsoft::WRL::ComPtr<IClassFactory> factory;
    // A success code that still leaves the factory null is treated as a failure as well.
    if (FAILED(getClassObject(bandClass, IID_IClassFactory, reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()))) ||
        !factory)
        return nullptr;
    if (FAILED(factory->CreateInstance(nullptr, IID_IDeskBand, reinterpret_cast<void**>(band.GetAddressOf()))))
        return nullptr;
    return band;
}

SIZE BandMinimumSize(IDeskBand* band, UINT viewMode) {
    SIZE size = {0, 0};
    if (!band) return size;
    DESKBANDINFO info = {};
    info.dwMask = DBIM_MINSIZE;
    if (FAILED(band->GetBandInfo(0, viewMode, &info))) return size;
    // Example: a band reporting ptMinSize 30 by 200 in vertical view gives the toolbar cx 200 and
    // cy 30.
    if (viewMode == DBIF_VIEWMODE_VERTICAL) {
        size.cx = info.ptMinSize.y;
        size.cy = info.ptMinSize.x;
    } else {
        size.cx = info.ptMinSize.x;
        size.cy = info.ptMinSize.y;
    }
    return size;
}

void SendBandWindowTheme(IUnknown* band, UINT themeType, UINT viewMode) {
    auto target = qln::QueryAs<IOleCommandTarget>(band, IID_IOleCommandTarget);
    if (!target) return;
    const wchar_t* theme = themeType == 1 ? (viewMode == DBIF_VIEWMODE_VERTICAL ? L"TaskbarVert" : L"TaskBar") : L" ";
    VARIANT in;
    VariantInit(&in);
    V_VT(&in) = VT_BSTR;
    // The VARIANT owns the BSTR, and VariantClear frees it. If the allocation fails, nothing is
    // sent.
    V_BSTR(&in) = SysAllocString(theme);
    if (V_BSTR(&in)) target->Exec(&kDeskBandGroup, kDeskBandSetWindowTheme, 0, &in, nullptr);
    VariantClear(&in);
}

HWND BandWindow(IUnknown* band) {
    auto window = qln::QueryAs<IOleWindow>(band, IID_IOleWindow);
    HWND handle = nullptr;
    // A failed GetWindow gives null even if the band wrote something into handle.
    if (!window || FAILED(window->GetWindow(&handle))) return nullptr;
    return handle;
}

}  // namespace qlnhost
