/*
 * CXMLProps walks an MSXML DOM document through a stack of node pointers, each entry holding one
 * reference that Pop releases. Load or CreateDocument puts the root element on that stack;
 * SelectChild and CreateChild push below it, Pop goes back up, and NextSibling swaps the top entry
 * for its sibling. Attribute and text reads pass through VARIANTs and BSTRs, and the strings they
 * return are _wcsdup copies the caller frees with free. Save serializes the whole document to
 * bytes and writes them with qln::WriteWholeFile, to the given path or the one kept from Load or
 * CreateDocument.
 */
#include "XMLProps.h"

#include "WholeFile.h"
#include "XmlDocument.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>

namespace {

// The stack grows by this many slots at a time: the eleventh push turns ten slots into twenty.
const int kStackGrowth = 10;

// Null stays null; otherwise the copy comes from the CRT heap, is released with free, and is null
// when allocation fails.
wchar_t* CopyOf(const wchar_t* text) { return text ? _wcsdup(text) : nullptr; }

}  // namespace

CXMLProps::CXMLProps() {
    // Creation is retried once after entering COM; a second failure leaves m_document null, so
    // Load, CreateChild and Save return 0.
    if (!CreateDomDocument()) {
        // The calling thread may not have entered COM yet.
        CoInitialize(nullptr);
        CreateDomDocument();
    }
    // If calloc fails the capacity stays 0, and Push's realloc of a null block then acts as a
    // plain allocation.
    m_stack = static_cast<IXMLDOMNode**>(calloc(kStackGrowth, sizeof(IXMLDOMNode*)));
    if (m_stack) m_capacity = kStackGrowth;
}

CXMLProps::~CXMLProps() {
    ClearStack();
    free(m_stack);
    free(m_path);
    if (m_document) m_document->Release();
}

// The old document is released only once a new one exists; on failure it is kept.
bool CXMLProps::CreateDomDocument() {
    IXMLDOMDocument2* document = nullptr;
    if (FAILED(CreateXmlDocument(&document))) return false;
    if (m_document) m_document->Release();
    m_document = document;
    return true;
}

void CXMLProps::ClearStack() {
    while (m_depth > 0) Pop();
}

void CXMLProps::KeepPath(const wchar_t* path) {
    free(m_path);
    m_path = CopyOf(path);
}

// The element comes back with its own reference for the caller to Release; it is null when there
// is no current node or that node is not an element.
IXMLDOMElement* CXMLProps::CurrentElement() const {
    IXMLDOMNode* node = Current();
    IXMLDOMElement* element = nullptr;
    if (node && FAILED(node->QueryInterface(__uuidof(IXMLDOMElement), reinterpret_cast<void**>(&element))))
        element = nullptr;
    return element;
}

// Load does not clear the stack, so the root is pushed above any nodes already there; rootName is
// an XPath taken from the document, and the path is kept only on success.
int CXMLProps::Load(const wchar_t* path, const wchar_t* rootName) {
    if (!m_document || !path || !rootName) return 0;
    CBstr root(rootName);
    if (!root.Valid() || !LoadXmlFile(m_document, path)) return 0;
    IXMLDOMNode* node = nullptr;
    // "Not found" is S_FALSE with a null node.
    if (m_document->selectSingleNode(root, &node) != S_OK || !node) return 0;
    if (!Push(node)) return 0;
    KeepPath(path);
    return 1;
}

// A null path is kept as null, so a later Save needs a path of its own.
int CXMLProps::CreateDocument(const wchar_t* path, const wchar_t* rootName) {
    if (!rootName) return 0;
    // A document that failed to load keeps its error state; start from a fresh one.
    ClearStack();
    if (!CreateDomDocument()) return 0;
    CBstr target(L"xml");
    CBstr data(L"version=\"1.0\" encoding=\"UTF-8\"");
    CBstr root(rootName);
    if (!target.Valid() || !data.Valid() || !root.Valid()) return 0;

    IXMLDOMProcessingInstruction* declaration = nullptr;
    // appendChild hands back a second reference to the declaration; both are released because only
    // the root node is kept.
    if (FAILED(m_document->createProcessingInstruction(target, data, &declaration)) || !declaration) return 0;
    IXMLDOMNode* appended = nullptr;
    HRESULT hr = m_document->appendChild(declaration, &appended);
    declaration->Release();
    if (appended) appended->Release();
    if (FAILED(hr)) return 0;

    IXMLDOMElement* element = nullptr;
    if (FAILED(m_document->createElement(root, &element)) || !element) return 0;
    IXMLDOMNode* rootNode = nullptr;
    // The reference returned here is the one the stack takes over.
    hr = m_document->appendChild(element, &rootNode);
    element->Release();
    if (FAILED(hr) || !rootNode) return 0;
    if (!Push(rootNode)) return 0;
    KeepPath(path);
    return 1;
}

// The query is evaluated relative to the current node; when nothing matches and create is set, the
// same string becomes the new element's name.
int CXMLProps::SelectChild(const wchar_t* nameOrXPath, int create) {
    IXMLDOMNode* current = Current();
    if (!current || !nameOrXPath) return 0;
    CBstr query(nameOrXPath);
    if (!query.Valid()) return 0;
    IXMLDOMNode* node = nullptr;
    if (current->selectSingleNode(query, &node) == S_OK && node) return Push(node);
    if (node) node->Release();
    return create ? CreateChild(nameOrXPath, nullptr) : 0;
}

// The new child stays pushed, so the caller must Pop to return to its parent; a failed text
// assignment does not undo the push and still yields 1.
int CXMLProps::CreateChild(const wchar_t* name, const wchar_t* text) {
    IXMLDOMNode* current = Current();
    if (!m_document || !current || !name) return 0;
    CBstr bstrName(name);
    if (!bstrName.Valid()) return 0;
    IXMLDOMElement* element = nullptr;
    if (FAILED(m_document->createElement(bstrName, &element)) || !element) return 0;
    IXMLDOMNode* child = nullptr;
    HRESULT hr = current->appendChild(element, &child);
    element->Release();
    if (FAILED(hr) || !child) return 0;
    if (!Push(child)) return 0;
    if (text) {
        CBstr bstrText(text);
        if (bstrText.Valid()) Current()->put_text(bstrText);
    }
    return 1;
}

// Push takes over the caller's reference, and releases it when the stack cannot grow.
int CXMLProps::Push(IXMLDOMNode* node) {
    if (!node) return 0;
    if (m_capacity < m_depth + 1) {
        // On failure the old block stays valid and the node is given back.
        void* grown = realloc(m_stack, sizeof(IXMLDOMNode*) * (m_capacity + kStackGrowth));
        if (!grown) {
            node->Release();
            return 0;
        }
        m_stack = static_cast<IXMLDOMNode**>(grown);
        m_capacity += kStackGrowth;
    }
    m_stack[m_depth++] = node;
    return 1;
}

void CXMLProps::Pop() {
    if (m_depth <= 0) return;
    IXMLDOMNode* node = m_stack[--m_depth];
    m_stack[m_depth] = nullptr;
    node->Release();
}

// With no sibling, the stack is untouched; otherwise the sibling replaces the current node at the
// same depth.
int CXMLProps::NextSibling() {
    IXMLDOMNode* current = Current();
    if (!current) return 0;
    IXMLDOMNode* sibling = nullptr;
    if (current->get_nextSibling(&sibling) != S_OK || !sibling) return 0;
    Pop();
    return Push(sibling);
}

// The extra reference keeps the node alive across Pop; at depth one there is no parent, so the
// node leaves the stack but stays in the document and the result is 0.
int CXMLProps::RemoveCurrent() {
    IXMLDOMNode* node = Current();
    if (!node) return 0;
    node->AddRef();
    Pop();
    IXMLDOMNode* parent = Current();
    int removed = 0;
    if (parent) {
        IXMLDOMNode* old = nullptr;
        removed = SUCCEEDED(parent->removeChild(node, &old)) ? 1 : 0;
        if (old) old->Release();
    }
    node->Release();
    return removed;
}

// The VARIANT is initialized before any return, so clearing it is always allowed; on 1 the caller
// owns its contents.
int CXMLProps::GetAttribute(const wchar_t* name, VARIANT* value) {
    if (!value) return 0;
    VariantInit(value);
    IXMLDOMElement* element = CurrentElement();
    if (!element || !name) {
        if (element) element->Release();
        return 0;
    }
    CBstr bstrName(name);
    HRESULT hr = bstrName.Valid() ? element->getAttribute(bstrName, value) : E_OUTOFMEMORY;
    element->Release();
    // A missing attribute arrives as S_FALSE with VT_NULL, and it is reported as absent.
    if (hr != S_OK || value->vt == VT_NULL || value->vt == VT_EMPTY) {
        VariantClear(value);
        return 0;
    }
    return 1;
}

int CXMLProps::GetIntAttr(const wchar_t* name, int defaultValue) {
    VARIANT value;
    if (!GetAttribute(name, &value)) return defaultValue;
    int result = defaultValue;
    // Converted in place: "42" becomes 42, while "abc" fails to convert and the default is
    // returned.
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_INT))) result = value.intVal;
    VariantClear(&value);
    return result;
}

unsigned int CXMLProps::GetUIntAttr(const wchar_t* name, unsigned int defaultValue) {
    VARIANT value;
    if (!GetAttribute(name, &value)) return defaultValue;
    unsigned int result = defaultValue;
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_UINT))) result = value.uintVal;
    VariantClear(&value);
    return result;
}

wchar_t* CXMLProps::GetStringAttr(const wchar_t* name, const wchar_t* defaultValue) {
    VARIANT value;
    // The default is also copied so every result can be freed the same way.
    if (!GetAttribute(name, &value)) return CopyOf(defaultValue);
    wchar_t* result = nullptr;
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)))
        result = CopyOf(value.bstrVal ? value.bstrVal : L"");
    else
        result = CopyOf(defaultValue);
    VariantClear(&value);
    return result;
}

wchar_t* CXMLProps::GetText() {
    IXMLDOMNode* current = Current();
    if (!current) return nullptr;
    BSTR text = nullptr;
    if (FAILED(current->get_text(&text))) return nullptr;
    wchar_t* result = CopyOf(text ? text : L"");
    SysFreeString(text);
    return result;
}

int CXMLProps::SetAttribute(const wchar_t* name, const VARIANT& value) {
    IXMLDOMElement* element = CurrentElement();
    if (!element) return 0;
    CBstr bstrName(name);
    HRESULT hr = bstrName.Valid() ? element->setAttribute(bstrName, value) : E_INVALIDARG;
    element->Release();
    return SUCCEEDED(hr) ? 1 : 0;
}

int CXMLProps::SetStringAttr(const wchar_t* name, const wchar_t* text) {
    CBstr bstrText(text ? text : L"");
    if (!bstrText.Valid()) return 0;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // The VARIANT only borrows bstrText's string, so it is not cleared here.
    value.bstrVal = bstrText;
    return SetAttribute(name, value);
}

// When omitDefault is set and the value equals the default, the attribute is removed instead, and
// the result is 1 even with no current element.
int CXMLProps::SetIntAttr(const wchar_t* name, int value, int defaultValue, int omitDefault) {
    if (omitDefault && value == defaultValue) {
        IXMLDOMElement* element = CurrentElement();
        if (element) {
            CBstr bstrName(name);
            if (bstrName.Valid()) element->removeAttribute(bstrName);
            element->Release();
        }
        return 1;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return SetAttribute(name, v);
}

int CXMLProps::SetUIntAttr(const wchar_t* name, unsigned int value) {
    wchar_t text[16];
    // Sixteen characters hold the ten digits of the largest 32-bit unsigned value plus the
    // terminator.
    swprintf(text, 16, L"%u", value);
    return SetStringAttr(name, text);
}

// With childName, the child is selected or created, given the text, then popped; without it, the
// current node's text is replaced.
int CXMLProps::SetText(const wchar_t* childName, const wchar_t* text) {
    if (childName && !SelectChild(childName, 0) && !CreateChild(childName, nullptr)) return 0;
    IXMLDOMNode* current = Current();
    int done = 0;
    if (current) {
        CBstr bstrText(text ? text : L"");
        done = bstrText.Valid() && SUCCEEDED(current->put_text(bstrText)) ? 1 : 0;
    }
    if (childName) Pop();
    return done;
}

int CXMLProps::Save(const wchar_t* path) {
    if (!m_document) return 0;
    const wchar_t* target = path ? path : m_path;
    if (!target || !*target) return 0;

    // A hidden file cannot be replaced by a plain create; the kept file is unhidden
    // whatever path is written, as the programs have always done.
    if (m_path) SetFileAttributesW(m_path, FILE_ATTRIBUTE_ARCHIVE);

    // The document is made in memory and goes to the disk whole, through a write that
    // checks every byte and replaces the file only then: the parser's own file save
    // reports success even when its writes fail (a full disk).
    std::string bytes;
    bool written = SaveXmlToBytes(m_document, &bytes);
    if (written) {
        // The target is unhidden before the write that replaces it.
        SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE);
        written = qln::WriteWholeFile(target, bytes);
    }

    // The target is hidden again whether or not the write succeeded.
    SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    return written ? 1 : 0;
}
