// An XML document with a stack of current nodes: callers walk down into elements,
// read and write attributes and text of the element on top, and walk back up.
// Every XML file of the windowed programs (toolbar store, options, catalogue,
// installed list) goes through this class.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "MsxmlIds.h"

class CXMLProps {
public:
    CXMLProps();
    virtual ~CXMLProps();

    CXMLProps(const CXMLProps&) = delete;
    CXMLProps& operator=(const CXMLProps&) = delete;

    // Loads a file and pushes its root element; 1 only when both succeed.
    int Load(const wchar_t* path, const wchar_t* rootName);
    // Starts a new, empty document with an XML declaration and the root element, pushed.
    int CreateDocument(const wchar_t* path, const wchar_t* rootName);

    // Pushes the first node the expression matches below the current node; with
    // create set and no match, creates an element of that name instead.
    int SelectChild(const wchar_t* nameOrXPath, int create);
    // Appends a new element (with text when given) to the current node and pushes it.
    int CreateChild(const wchar_t* name, const wchar_t* text);

    // Pushes a node; the stack takes over the caller's reference.
    int Push(IXMLDOMNode* node);
    void Pop();
    // Replaces the current node by its next sibling; 0 (stack unchanged) at the end.
    int NextSibling();
    // Pops the current node and removes it from its parent, which becomes current.
    int RemoveCurrent();

    int GetAttribute(const wchar_t* name, VARIANT* value);
    int GetIntAttr(const wchar_t* name, int defaultValue);
    unsigned int GetUIntAttr(const wchar_t* name, unsigned int defaultValue);
    // Strings returned by GetStringAttr and GetText are the caller's, freed with free().
    wchar_t* GetStringAttr(const wchar_t* name, const wchar_t* defaultValue);
    wchar_t* GetText();

    int SetAttribute(const wchar_t* name, const VARIANT& value);
    int SetStringAttr(const wchar_t* name, const wchar_t* text);
    int SetIntAttr(const wchar_t* name, int value, int defaultValue, int omitDefault);
    // Written as unsigned decimal text, so GetUIntAttr reads every value back unchanged.
    int SetUIntAttr(const wchar_t* name, unsigned int value);
    int SetText(const wchar_t* childName, const wchar_t* text);

    // Writes the document (to the kept path when none is given) and leaves the file hidden;
    // 0 when any of it could not be written, the old file then unchanged.
    int Save(const wchar_t* path);

    int Depth() const { return m_depth; }
    // The current node, borrowed (the stack keeps its reference); null with an empty stack.
    IXMLDOMNode* CurrentNode() const { return Current(); }
    IXMLDOMDocument* Document() const { return m_document; }

private:
    bool CreateDomDocument();
    void ClearStack();
    IXMLDOMNode* Current() const { return m_depth > 0 ? m_stack[m_depth - 1] : nullptr; }
    IXMLDOMElement* CurrentElement() const;  // new reference or null
    void KeepPath(const wchar_t* path);

    IXMLDOMDocument* m_document = nullptr;
    IXMLDOMNode** m_stack = nullptr;
    int m_capacity = 0;
    int m_depth = 0;
    wchar_t* m_path = nullptr;
};
