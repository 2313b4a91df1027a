// The contract between the toolbar host and the launch bar's band object: class and
// interface identifiers, the host's private site interface and the band's private
// interface. The stand-in launch bar of the tests includes this header too.
#pragma once

#include <windows.h>
#include <ole2.h>

namespace qlnhost {

// Band object class a new toolbar creates.
// {F1447D00-6982-43AF-A009-67051ACA4E3B}
constexpr CLSID kDefaultBandClass = {0xF1447D00, 0x6982, 0x43AF, {0xA0, 0x09, 0x67, 0x05, 0x1A, 0xCA, 0x4E, 0x3B}};
// The launch bar's registered server; only the folder of its file is used ("langs\").
// {FC712CA0-A945-11D4-A594-956F6349FC18}
constexpr CLSID kLaunchBarServerClass = {0xFC712CA0, 0xA945, 0x11D4, {0xA5, 0x94, 0x95, 0x6F, 0x63, 0x49, 0xFC, 0x18}};
// The band's private interface; also the command group the host's site answers.
// {6C98172E-5380-46D8-BB9C-DCAD80A9023E}
constexpr IID kBandPrivateIID = {0x6C98172E, 0x5380, 0x46D8, {0xBB, 0x9C, 0xDC, 0xAD, 0x80, 0xA9, 0x02, 0x3E}};
// IQLNHost. {04CC3982-C15E-4506-B2E7-874A676DDEE5}
constexpr IID kQlnHostIID = {0x04CC3982, 0xC15E, 0x4506, {0xB2, 0xE7, 0x87, 0x4A, 0x67, 0x6D, 0xDE, 0xE5}};
// Command group in which the band reports (command 7) whether it lets the toolbar hide.
// {012DD920-7B26-11D0-8CA9-00A0C92DBFE8}
constexpr GUID kBandStatusGroup = {0x012DD920, 0x7B26, 0x11D0, {0x8C, 0xA9, 0x00, 0xA0, 0xC9, 0x2D, 0xBF, 0xE8}};
constexpr DWORD kBandStatusAutoHide = 7;
// CGID_DeskBand (the identifier of IDeskBand) and its commands used here.
// {EB0FE172-1A3A-11D0-89B3-00A0C90A90AC}
constexpr GUID kDeskBandGroup = {0xEB0FE172, 0x1A3A, 0x11D0, {0x89, 0xB3, 0x00, 0xA0, 0xC9, 0x0A, 0x90, 0xAC}};
constexpr DWORD kDeskBandInfoChanged = 0;   // DBID_BANDINFOCHANGED
constexpr DWORD kDeskBandSetWindowTheme = 6;  // DBID_SETWINDOWTHEME
// Command of the private group that tells a band it runs in this host.
constexpr DWORD kHostPresentCommand = 1;

// Size of the band's persisted state block: a zero-terminated UTF-16 text.
constexpr ULONG kBandStateBytes = 520;

// What the toolbar's paint context lends the band while the band draws into it.
struct BandPaintRecord {
    HBITMAP bitmap;
    HDC memoryDC;
    void* bits;
    void* cairoContext;
    void* cairoSurface;
    LONG width;
    LONG height;
    RECT bandRect;
};

}  // namespace qlnhost

// The site interface the host offers its band besides IInputObjectSite,
// IOleCommandTarget and IOleWindow.
struct IQLNHost : public IUnknown {
    virtual BOOL STDMETHODCALLTYPE BeginBandPaint(qlnhost::BandPaintRecord* record) = 0;
    virtual BOOL STDMETHODCALLTYPE EndBandPaint(qlnhost::BandPaintRecord* record) = 0;
    virtual void STDMETHODCALLTYPE SetTransparency(BOOL enable, BYTE opacity) = 0;
    virtual BOOL STDMETHODCALLTYPE IsLayeredPainting() = 0;
    virtual BOOL STDMETHODCALLTYPE IsPortable() = 0;
};

// The band's private interface: the host lends it the paint record while painting.
struct IQLNBand : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE PaintBandBackground(qlnhost::BandPaintRecord* record, BYTE alpha) = 0;
    virtual HRESULT STDMETHODCALLTYPE LayeredRepaintDone(int reserved) = 0;
};
