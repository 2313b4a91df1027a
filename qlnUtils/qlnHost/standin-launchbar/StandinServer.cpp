// The in-process server around the stand-in band: class factory, the COM exports and
// registration of the band class and the launch bar's server key.
#include <windows.h>
#include <ole2.h>
#include <shlwapi.h>

#include <new>
#include <string>

#include "StandinBand.h"

namespace standin {

HMODULE g_module = nullptr;
LONG g_objects = 0;

namespace {

// Lives as a static object for as long as the module is loaded, so its reference counting changes
// nothing.
class CBandFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory per module; it lives as long as the module.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // AddRef and Release return fixed numbers and keep no count, so releasing the factory never
    // frees it.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Aggregation is refused. The new band's own first reference is dropped after QueryInterface,
    // which leaves the caller holding the only reference on success.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CStandinBand* band = new (std::nothrow) CStandinBand();
        if (!band) return E_OUTOFMEMORY;
        const HRESULT hr = band->QueryInterface(iid, out);
        band->Release();
        return hr;
    }
    // Each lock raises g_objects, so DllCanUnloadNow answers S_FALSE until a matching unlock.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            InterlockedIncrement(&g_objects);
        else
            InterlockedDecrement(&g_objects);
        return S_OK;
    }
};

CBandFactory g_factory;

// StringFromGUID2 writes the braced form, 38 characters plus the terminator, which fits the
// 40-character buffer; the result looks like "CLSID\{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
std::wstring ClassKey(const CLSID& cls) {
    wchar_t text[40] = {};
    StringFromGUID2(cls, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

// Creates any missing keys along the path. A null name sets the key's default value. The size
// passed counts the terminating null in bytes, so "abc" is written as 8 bytes.
bool SetString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Returns an empty string when the call fails or the path fills the whole buffer, since the path
// may have been cut short; DllRegisterServer then returns E_FAIL.
std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
    return (length == 0 || length >= MAX_PATH) ? std::wstring() : std::wstring(path, length);
}

}  // namespace

}  // namespace standin

using namespace standin;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Kept for ModulePath, which registration uses to point both class keys at this file.
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

// Only the band class is served; the launch bar's server class is registered to this DLL but is
// answered with CLASS_E_CLASSNOTAVAILABLE here.
extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID cls, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (cls != qlnhost::kDefaultBandClass) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

// Registers the band class and, as the launch bar does, its server key whose folder holds
// "langs\" (the hosts look for language files there). Safe to call again.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    const std::wstring path = ModulePath();
    if (path.empty()) return E_FAIL;
    const std::wstring band = ClassKey(qlnhost::kDefaultBandClass);
    const std::wstring server = ClassKey(qlnhost::kLaunchBarServerClass);
    // Both classes point at this DLL with apartment threading. The && chain stops at the first
    // failed write, and any earlier writes stay in place.
    const bool ok = SetString(HKEY_CLASSES_ROOT, band, nullptr, L"Quillon launch bar (stand-in)") &&
                    SetString(HKEY_CLASSES_ROOT, band + L"\\InprocServer32", nullptr, path) &&
                    SetString(HKEY_CLASSES_ROOT, band + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
                    SetString(HKEY_CLASSES_ROOT, server + L"\\InprocServer32", nullptr, path) &&
                    SetString(HKEY_CLASSES_ROOT, server + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    if (!ok) return E_FAIL;
    // Keeps everything up to and including the last backslash, so "C:\x\qln.dll" gives
    // "C:\x\langs"; with no backslash, npos + 1 wraps to 0 and the result is just "langs".
    std::wstring langs = path.substr(0, path.find_last_of(L'\\') + 1) + L"langs";
    // The result is ignored, so a folder that already exists does not fail registration.
    CreateDirectoryW(langs.c_str(), nullptr);
    return S_OK;
}

// Both deletions' results are ignored, so unregistering returns S_OK even when the keys were never
// there.
extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(qlnhost::kDefaultBandClass).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(qlnhost::kLaunchBarServerClass).c_str());
    return S_OK;
}
