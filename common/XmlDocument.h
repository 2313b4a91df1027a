// The platform's XML DOM document as every reader and writer of the programs uses it.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include <string>

#include "MsxmlIds.h"

// Creates a DOM document set up for plain files: synchronous loading, no validation,
// no external references, DTDs prohibited where the parser honours it, and XPath
// selection (older parsers default to their own pattern language). S_OK and a new
// reference, or the failure.
HRESULT CreateXmlDocument(IXMLDOMDocument2** document);

// Loads an XML file (any encoding the parser knows) into the document. A document with
// a document type declaration is refused before the parser sees it: some parsers accept
// but ignore the request to prohibit DTDs, and an internal subset can expand a few
// kilobytes into gigabytes. False also for a file that cannot be read whole or is larger
// than maxBytes (never more than kMaxXmlFileBytes).
constexpr DWORD kMaxXmlFileBytes = 64 * 1024 * 1024;
bool LoadXmlFile(IXMLDOMDocument* document, const wchar_t* path, DWORD maxBytes = kMaxXmlFileBytes);
// The same for XML text already in memory.
bool LoadXmlText(IXMLDOMDocument* document, const wchar_t* text);

// The document as the parser writes it to a file (in the encoding its declaration
// names), into memory; false when the parser fails.
bool SaveXmlToBytes(IXMLDOMDocument* document, std::string* bytes);

// True when what comes before the root element is only an XML declaration, processing
// instructions, comments and white space, and the root element begins. The bytes are
// as in a file: UTF-8 or another ASCII-based encoding, or UTF-16 with its byte order
// mark (or without, when the text starts with "<").
bool XmlPrologIsPlain(const void* bytes, size_t size);
bool XmlTextPrologIsPlain(const wchar_t* text, size_t length);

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
