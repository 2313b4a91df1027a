// The calls the toolbar makes on its band object that need no window of its own.
#pragma once

#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>
#include <string>

namespace qlnhost {

// Installed mode: CoCreateInstance for IDeskBand. Portable mode: the class from
// "qln.dll" in programFolder (loaded with its full path and kept loaded), even when
// another server is registered. Null when no band could be made.
Microsoft::WRL::ComPtr<IDeskBand> CreateBand(const CLSID& bandClass, bool portable,
                                             const std::wstring& programFolder);

// The band's minimum size for the view (DBIM_MINSIZE); in vertical view the band's x
// is the toolbar's height. 0 by 0 without a band.
SIZE BandMinimumSize(IDeskBand* band, UINT viewMode);

// The band's window (IOleWindow::GetWindow); null without one.
HWND BandWindow(IUnknown* band);

// DBID_SETWINDOWTHEME: "TaskBar" / "TaskbarVert" in the taskbar look, else " ".
void SendBandWindowTheme(IUnknown* band, UINT themeType, UINT viewMode);

}  // namespace qlnhost
