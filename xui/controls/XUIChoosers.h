// Action elements that open the system's file dialog ("selectfile", with "ext" type
// filters) or folder browser ("selectfolder") when the control they are nested in runs
// its children. The chosen path goes into the element named by "saveto" (which then
// raises "changed") or comes with the event "fsselected".
#pragma once

#include <windows.h>

#include <string>

#include "XUIElement.h"

class CXUISelectFile : public CXUIElement {
public:
    static const int kInitialDirCapacity = MAX_PATH;  // "fsinitialdir" buffer, in characters
    static const int kFileCapacity = 500;             // the chosen name(s), in characters

    CXUISelectFile(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void Run(CXUIElement* source) override;

    // The filter of the "ext" children: text, 0, patterns, 0 for each, and a final 0;
    // empty when no child has both.
    std::wstring BuildFilter();
    DWORD GetFlags() const { return m_flags; }

private:
    bool m_save = false;
    xui::OwnedText m_title;
    xui::OwnedText m_saveTo;
    xui::OwnedText m_defExt;
    DWORD m_flags = 0;
    bool m_quoteSpaces = false;
};

class CXUIExt : public CXUIElement {
public:
    CXUIExt(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    CXUIExt(CXUIElement* parent, CXUIEngine* engine, const wchar_t* text, const wchar_t* extension);
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;

    const wchar_t* GetExtText() const { return m_text.get(); }
    const wchar_t* GetExtension() const { return m_extension.get(); }

private:
    xui::OwnedText m_text;
    xui::OwnedText m_extension;
};

class CXUISelectFolder : public CXUIElement {
public:
    CXUISelectFolder(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void Run(CXUIElement* source) override;
    // The folder the browser starts at; null clears it.
    void SetText(const wchar_t* text) override;
    const wchar_t* GetText() override;

private:
    static int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);

    xui::OwnedText m_title;
    xui::OwnedText m_saveTo;
    xui::OwnedText m_folder;
};

namespace xui {
// A path in quotes when it holds a space, unchanged otherwise.
std::wstring QuoteSpaces(const wchar_t* path);
// Gives the chosen path to the element named `saveTo` (searched from the root), which
// raises "changed"; without such an element `chooser` raises "fsselected" with it.
void DeliverPath(CXUIElement* chooser, const wchar_t* saveTo, const wchar_t* path);
}  // namespace xui
