/*
 * Creates and loads MSXML documents, either from a path or URL or from text held in a module
 * resource, and reads element attributes into owned text, booleans, keyword positions and
 * integers. LoadDocument picks the source by the "res:" prefix. The Attribute* helpers all go
 * through AttributeText and then the matching Parse* rule, so a missing attribute and an
 * unparsable one both yield the caller's default. A small VARIANT holder clears its value on every
 * exit path.
 */
#include "XUIXml.h"

#include "XmlDocument.h"

#include <oleauto.h>

#include <cwchar>
#include <cwctype>
#include <new>

namespace xui {
namespace {


// Owns one VARIANT: initialised on construction and cleared on destruction, so a BSTR placed in it
// is freed even on early returns; copying is disabled.
class Variant {
public:
    Variant() { VariantInit(&m_value); }
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &m_value; }

private:
    VARIANT m_value;
};

// "scheme://...": a drive letter ("C:\\") is no scheme.
bool IsUrl(const wchar_t* path) {
    const wchar_t* colon = wcschr(path, L':');
    if (!colon || colon - path < 2 || wcsncmp(colon, L"://", 3) != 0) return false;
    for (const wchar_t* c = path; c < colon; ++c) {
        if (!iswalpha(*c)) return false;
    }
    return true;
}

}  // namespace

HRESULT CreateDomDocument(ComPtr<IXMLDOMDocument2>* document) {
    ComPtr<IXMLDOMDocument2> created;
    HRESULT hr = CreateXmlDocument(created.GetAddressOf());
    if (FAILED(hr)) return hr;
    *document = created;
    return S_OK;
}

bool LoadDocumentFile(IXMLDOMDocument2* document, const wchar_t* path) {
    if (!document || !path) return false;
    if (!IsUrl(path)) return LoadXmlFile(document, path);
    // A URL reaches the parser as it is: only the parser's own DTD setting applies.
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path);
    if (!source.bstrVal) return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->load(source, &loaded);
    VariantClear(&source);
    // load answers S_FALSE when parsing fails, so both the exact S_OK and the VARIANT_TRUE flag
    // are required.
    return hr == S_OK && loaded == VARIANT_TRUE;
}

bool LoadDocumentText(IXMLDOMDocument2* document, const wchar_t* text) { return LoadXmlText(document, text); }

OwnedText LoadResourceText(HMODULE module, const wchar_t* name, const wchar_t* type) {
    if (!name) return nullptr;
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    DWORD bytes = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return nullptr;
    // An odd trailing byte is no whole character: it is left out.
    size_t characters = bytes / sizeof(wchar_t);
    const wchar_t* text = static_cast<const wchar_t*>(data);
    // Example: a 10-byte resource gives 5 characters; if the first is U+FEFF it is skipped,
    // leaving 4, which CopyText copies and terminates.
    if (characters && text[0] == 0xFEFF) {
        ++text;
        --characters;
    }
    return CopyText(text, characters);
}

const wchar_t* ResourceNameOf(const wchar_t* url) {
    if (!url || wcsncmp(url, L"res:", 4) != 0) return nullptr;
    return url + 4;
}

bool LoadDocument(IXMLDOMDocument2* document, const wchar_t* url, HMODULE module) {
    if (!url) return false;
    if (const wchar_t* resource = ResourceNameOf(url)) {
        OwnedText text = LoadResourceText(module, resource, L"XUILIB");
        // The resource type is fixed to "XUILIB"; a missing resource or a failed copy fails the
        // load before any parsing.
        return text && LoadDocumentText(document, text.get());
    }
    return LoadDocumentFile(document, url);
}

ComPtr<IXMLDOMNode> SelectNode(IXMLDOMNode* context, const wchar_t* xpath) {
    ComPtr<IXMLDOMNode> node;
    if (!context || !xpath) return node;
    CBstr query(xpath);
    if (!query.Get()) return node;
    // "Not found" is S_FALSE with a null node.
    if (context->selectSingleNode(query.Get(), node.GetAddressOf()) != S_OK) node.Reset();
    return node;
}

OwnedText AttributeText(IXMLDOMNode* node, const wchar_t* name) {
    if (!node || !name) return nullptr;
    ComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(__uuidof(IXMLDOMElement), reinterpret_cast<void**>(element.GetAddressOf()))))
        return nullptr;
    CBstr attributeName(name);
    if (!attributeName.Get()) return nullptr;
    Variant value;
    // getAttribute answers S_FALSE for a missing attribute, so anything but S_OK counts as absent.
    if (element->getAttribute(attributeName.Get(), value.get()) != S_OK) return nullptr;
    if (value.get()->vt != VT_BSTR) return nullptr;
    BSTR text = value.get()->bstrVal;
    // A null BSTR is treated as empty and yields an empty owned text, not an absent one.
    return CopyText(text ? text : L"", text ? SysStringLen(text) : 0);
}

bool ParseBool(const wchar_t* text, bool defaultValue) {
    // A null text matches neither word through EqualsNoCase, so it falls through to the default.
    if (EqualsNoCase(text, L"true")) return true;
    if (EqualsNoCase(text, L"false")) return false;
    return defaultValue;
}

int ParseKeyword(const wchar_t* text, const wchar_t* const* keywords, int count, int defaultValue) {
    if (!text) return defaultValue;
    for (int i = 0; i < count; ++i) {
        // The first matching position wins, so a duplicate keyword later in the list is never
        // returned.
        if (EqualsNoCase(text, keywords[i])) return i;
    }
    return defaultValue;
}

int ParseInt(const wchar_t* text, int defaultValue) {
    int value = defaultValue;
    TryParseInt(text, &value);
    return value;
}

bool TryParseInt(const wchar_t* text, int* result) {
    if (!text || !result) return false;
    Variant value;
    value.get()->vt = VT_BSTR;
    value.get()->bstrVal = SysAllocString(text);
    if (!value.get()->bstrVal) return false;
    // Converts in place with locale 0; text that is no number, or lies outside the 32-bit range,
    // fails here and leaves *result untouched.
    if (FAILED(VariantChangeType(value.get(), value.get(), 0, VT_I4))) return false;
    *result = value.get()->lVal;
    return true;
}

bool AttributeBool(IXMLDOMNode* node, const wchar_t* name, bool defaultValue) {
    // The temporary owned text lives until the end of the full expression, long enough for
    // ParseBool to read it.
    return ParseBool(AttributeText(node, name).get(), defaultValue);
}

int AttributeKeyword(IXMLDOMNode* node, const wchar_t* name, const wchar_t* const* keywords, int count,
                     int defaultValue) {
    return ParseKeyword(AttributeText(node, name).get(), keywords, count, defaultValue);
}

int AttributeInt(IXMLDOMNode* node, const wchar_t* name, int defaultValue) {
    return ParseInt(AttributeText(node, name).get(), defaultValue);
}

OwnedText NodeName(IXMLDOMNode* node) {
    if (!node) return nullptr;
    CBstr name;
    if (node->get_nodeName(name.Receive()) != S_OK || !name.Get()) return nullptr;
    return CopyText(name.Get(), SysStringLen(name.Get()));
}

}  // namespace xui
