#include "XmlDocument.h"

namespace {

// The DOM document class the programs have always created.
const CLSID kDomDocumentClass = {0x2933BF91, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

}  // namespace

HRESULT CreateXmlDocument(IXMLDOMDocument2** document) {
    if (!document) return E_POINTER;
    *document = nullptr;
    IXMLDOMDocument2* created = nullptr;
    HRESULT hr = CoCreateInstance(kDomDocumentClass, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IXMLDOMDocument2),
                                  reinterpret_cast<void**>(&created));
    if (FAILED(hr)) return hr;
    if (!created) return E_NOINTERFACE;
    created->put_async(VARIANT_FALSE);
    created->put_validateOnParse(VARIANT_FALSE);
    created->put_resolveExternals(VARIANT_FALSE);
    CBstr property(L"SelectionLanguage");
    CBstr language(L"XPath");
    if (!property.Valid() || !language.Valid()) {
        created->Release();
        return E_OUTOFMEMORY;
    }
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = language.Get();  // borrowed: not cleared
    hr = created->setProperty(property.Get(), value);
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    *document = created;
    return S_OK;
}
