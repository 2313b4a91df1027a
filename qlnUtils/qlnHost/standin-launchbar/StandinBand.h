// The stand-in launch bar's band object.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <docobj.h>
#include <string>

#include "BandInterfaces.h"

namespace standin {

// DllMain stores the DLL's handle here when the process attaches, and ModulePath reads it to find
// the DLL's own path for registration.
extern HMODULE g_module;
// CBandFactory::LockServer raises and lowers it, and DllCanUnloadNow answers S_FALSE while it is
// not zero.
extern LONG g_objects;  // live objects and locks, for DllCanUnloadNow

class CStandinBand : public IDeskBand2,
                     public IObjectWithSite,
                     public IPersistStream,
                     public IOleCommandTarget,
                     public IContextMenu,
                     public IQLNBand {
public:
    CStandinBand();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOleWindow / IDockingWindow / IDeskBand / IDeskBand2
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowDW(BOOL show) override;
    HRESULT STDMETHODCALLTYPE CloseDW(DWORD) override;
    HRESULT STDMETHODCALLTYPE ResizeBorderDW(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBandInfo(DWORD bandId, DWORD viewMode, DESKBANDINFO* info) override;
    HRESULT STDMETHODCALLTYPE CanRenderComposited(BOOL* can) override;
    HRESULT STDMETHODCALLTYPE SetCompositionState(BOOL enable) override;
    HRESULT STDMETHODCALLTYPE GetCompositionState(BOOL* enabled) override;
    // IObjectWithSite
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override;
    HRESULT STDMETHODCALLTYPE GetSite(REFIID iid, void** out) override;
    // IPersist / IPersistStream
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* cls) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
    // IOleCommandTarget
    HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) override;
    // IContextMenu
    HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT flags) override;
    HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR, UINT, UINT*, LPSTR, UINT) override { return E_NOTIMPL; }
    // IQLNBand
    HRESULT STDMETHODCALLTYPE PaintBandBackground(qlnhost::BandPaintRecord* record, BYTE alpha) override;
    HRESULT STDMETHODCALLTYPE LayeredRepaintDone(int reserved) override;

private:
    // The destructor is private, so outside code cannot delete the band directly and its lifetime
    // goes through the COM reference count instead.
    virtual ~CStandinBand();
    CStandinBand(const CStandinBand&) = delete;
    CStandinBand& operator=(const CStandinBand&) = delete;

    // Static because a window procedure gets no object pointer and must match the plain WNDPROC
    // signature.
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Log(const wchar_t* call);
    void CreateBar(HWND parent);
    void DestroyBar();
    void LayoutButtons();
    // Draws a button's face into the host's paint buffer at `face` (the host's client
    // coordinates, in which the buffer's DC draws).
    void PaintButton(HWND button, const RECT& face, qlnhost::BandPaintRecord* record);
    void OnButton(int index);
    std::wstring StateText() const;
    void ParseState(const wchar_t* text);
    void TellHostSizeChanged();

    // Starts at one for the creator. CBandFactory::CreateInstance queries the requested interface
    // and then calls Release, so a failed query drops the band's last reference.
    LONG m_refs = 1;
    LONG m_flags = 0;
    IUnknown* m_site = nullptr;
    HWND m_bar = nullptr;
    bool m_dirty = false;
    bool m_hostPresent = false;
    bool m_composited = false;
    int m_buttons = 4;
    int m_clicks = 0;
    std::wstring m_theme;
    std::wstring m_calls;
};

}  // namespace standin
