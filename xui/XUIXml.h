// The MSXML pieces the library needs: a configured DOM document, loading from a
// file or from an "XUILIB" resource, and attribute values read by the library's rules.
#pragma once

#include <windows.h>
#include <msxml2.h>
#include <wrl/client.h>

#include "MsxmlIds.h"  // interface ids for __uuidof

#include "XUIText.h"

namespace xui {

using Microsoft::WRL::ComPtr;

// A free-threaded DOM document: synchronous, no validation, no external references,
// XPath selection (msxml3 defaults to XSLPattern otherwise).
HRESULT CreateDomDocument(ComPtr<IXMLDOMDocument2>* document);

// Loads a file path or URL; true only when MSXML reports a successful load. Files with a
// document type declaration are refused (see LoadXmlFile).
bool LoadDocumentFile(IXMLDOMDocument2* document, const wchar_t* path);
// Parses XML text; true only when MSXML reports success. Text with a document type
// declaration is refused.
bool LoadDocumentText(IXMLDOMDocument2* document, const wchar_t* text);

// Reads a resource as UTF-16 text: (size / 2) characters, terminated, one leading
// U+FEFF dropped. Null when the resource is missing or memory runs out.
OwnedText LoadResourceText(HMODULE module, const wchar_t* name, const wchar_t* type);

// "res:" (case-sensitive) names a resource; anything else is a path or URL.
// Returns the resource name after the prefix, or null for a path.
const wchar_t* ResourceNameOf(const wchar_t* url);

// Loads a description or language document from "res:<name>" or a path.
bool LoadDocument(IXMLDOMDocument2* document, const wchar_t* url, HMODULE module);

// The first node that an XPath expression selects under `context`, or null.
ComPtr<IXMLDOMNode> SelectNode(IXMLDOMNode* context, const wchar_t* xpath);

// An attribute's text, null when the node is no element or has no such attribute.
OwnedText AttributeText(IXMLDOMNode* node, const wchar_t* name);

// Library value rules: booleans are "true"/"false" ignoring case, keywords are
// matched ignoring case against a list (result: the position), integers convert
// as a variant to a 32-bit integer. Anything else leaves the default.
bool ParseBool(const wchar_t* text, bool defaultValue);
int ParseKeyword(const wchar_t* text, const wchar_t* const* keywords, int count, int defaultValue);
int ParseInt(const wchar_t* text, int defaultValue);
// The same integer rule, telling whether the text converted (value untouched if not).
bool TryParseInt(const wchar_t* text, int* value);

bool AttributeBool(IXMLDOMNode* node, const wchar_t* name, bool defaultValue);
int AttributeKeyword(IXMLDOMNode* node, const wchar_t* name, const wchar_t* const* keywords, int count,
                     int defaultValue);
int AttributeInt(IXMLDOMNode* node, const wchar_t* name, int defaultValue);

// The node's name (tag) as an owned text, null on failure.
OwnedText NodeName(IXMLDOMNode* node);

}  // namespace xui
