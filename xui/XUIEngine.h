// The per-program XUI engine: module of the descriptions and window classes,
// table of localised strings, element factory and the image hooks of the host.
#pragma once

#include <windows.h>

#include "XUIArray.h"

class CXUIElement;

// One record of a language file. Each string may be null (absent attribute).
struct StringTableEntry {
    wchar_t* id;
    wchar_t* attr;
    wchar_t* loc;
};

class CXUIEngine {
public:
    // reallocate: how the string table's block grows (tests count the calls).
    explicit CXUIEngine(HINSTANCE module, xui::ReallocFunction reallocate = std::realloc);
    CXUIEngine(const CXUIEngine&) = delete;
    CXUIEngine& operator=(const CXUIEngine&) = delete;

    virtual ~CXUIEngine();
    // An element for the tag (case-insensitive), owned by the caller; null for an
    // unknown tag or when memory runs out.
    virtual CXUIElement* CreateElement(const wchar_t* tag, CXUIElement* parent);
    // Hosts draw the named "XUILIB" image into the rectangle.
    virtual void DrawImage(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName);
    virtual void DrawImageForward(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName);
    // Hosts draw frame `frameIndex` of an image strip of `frameCount` frames.
    virtual void DrawImageEx(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName, int frameCount,
                             int frameIndex, BOOL horizontal);
    virtual void OpenHelp(HWND window, const wchar_t* topic, UINT flags);
    virtual int IsInViewer();

    HINSTANCE GetModule() const { return m_module; }

    void ClearStrings();
    // Appends the records of a language file; a missing or malformed file adds nothing.
    // Returns the number of entries added.
    int LoadStrings(const wchar_t* path);
    // The text of the first entry with this id (ignoring case) and attr; an entry
    // without attr matches only a null attr. Owned by the table; null when none.
    const wchar_t* FindString(const wchar_t* id, const wchar_t* attr) const;
    const wchar_t* GetString(const wchar_t* id, const wchar_t* attr, const wchar_t* defaultText) const;
    int GetStringCount() const { return m_stringCount; }

private:
    bool AppendString(const wchar_t* id, const wchar_t* attr, const wchar_t* loc);

    HINSTANCE m_module;
    StringTableEntry* m_strings = nullptr;
    int m_stringCount = 0;
    int m_stringCapacity = 0;
    xui::ReallocFunction m_reallocate;
};
