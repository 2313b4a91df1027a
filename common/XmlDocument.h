// The platform's XML DOM document as every reader and writer of the programs uses it.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "MsxmlIds.h"

// Creates a DOM document set up for plain files: synchronous loading, no validation,
// no external references, and XPath selection (older parsers default to their own
// pattern language). S_OK and a new reference, or the failure.
HRESULT CreateXmlDocument(IXMLDOMDocument2** document);

// A BSTR owned for one scope; null when the text was null or memory ran out.
class CBstr {
public:
    CBstr() = default;
    explicit CBstr(const wchar_t* text) : m_value(text ? SysAllocString(text) : nullptr) {}
    ~CBstr() { SysFreeString(m_value); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;

    BSTR Get() const { return m_value; }
    operator BSTR() const { return m_value; }
    bool Valid() const { return m_value != nullptr; }
    // For a callee that hands back a new BSTR.
    BSTR* Receive() {
        SysFreeString(m_value);
        m_value = nullptr;
        return &m_value;
    }

private:
    BSTR m_value = nullptr;
};
