// A band reduced to IPersistStream, scripted by the test: dirty or not, failing
// GetClassID or Save, and the exact bytes it writes; it records what it was given.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <string>

class FakePersistBand : public IPersistStream {
public:
    CLSID bandClass = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
    bool dirty = true;
    HRESULT classResult = S_OK;
    HRESULT saveResult = S_OK;
    std::string bytesToWrite;  // written by Save as they are
    std::string loadedBytes;   // everything Load could read
    int saveCalls = 0;

    void SetText(const std::wstring& text) {  // with its terminator
        bytesToWrite.assign(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IPersistStream) {
            *out = static_cast<IPersistStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }  // lives on the test's stack
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* cls) override {
        if (FAILED(classResult)) return classResult;
        *cls = bandClass;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override {
        loadedBytes.clear();
        char chunk[256];
        ULONG read = 0;
        while (SUCCEEDED(stream->Read(chunk, sizeof(chunk), &read)) && read > 0) loadedBytes.append(chunk, read);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL) override {
        ++saveCalls;
        if (FAILED(saveResult)) return saveResult;
        ULONG written = 0;
        return stream->Write(bytesToWrite.data(), static_cast<ULONG>(bytesToWrite.size()), &written);
    }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
        size->QuadPart = 520;
        return S_OK;
    }

private:
    ULONG m_refs = 1;
};
