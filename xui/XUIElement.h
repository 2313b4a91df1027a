// The base of every XUI element: a node of the tree read from a description, owning
// its children and at most one window, laid out by the grid, raising named events
// that climb to the dialog.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "XUIRunResources.h"
#include "XUIText.h"

class CXUIEngine;
namespace xui {
class Kit;
}

class CXUIElement {
public:
    CXUIElement(CXUIElement* parent, CXUIEngine* engine);
    CXUIElement(const CXUIElement&) = delete;
    CXUIElement& operator=(const CXUIElement&) = delete;

    // The 28 operations below keep this order: control classes override them by slot.
    virtual ~CXUIElement();
    // Checked down-cast: stores this and returns 1 when tag is the class's own tag.
    virtual int QueryTag(const wchar_t* tag, CXUIElement** element);
    virtual void Measure(SIZE* size);
    virtual void Arrange(int x, int y, int cx, int cy);
    virtual int ReadXML(IXMLDOMNode* node);
    virtual int LoadFromURL(const wchar_t* url, const wchar_t* rootName, HMODULE module);
    // Takes ownership; a child that cannot be stored is deleted and 0 returned.
    virtual int AddChild(CXUIElement* child);
    virtual void Create();
    virtual void Run(CXUIElement* source);
    virtual LONG_PTR OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result);
    virtual int IsInitialized();
    virtual int AllocControlId();
    virtual int OnMnemonic(UINT key);
    virtual HFONT GetFont();
    virtual int OnNotify(WPARAM wParam, NMHDR* header);
    virtual int OnCommand(UINT code, UINT id, HWND control);
    virtual int GetLayoutKind(int argument);
    virtual HWND GetWindow();
    virtual void SetValue(int value);
    virtual int GetValue();
    virtual void SetText(const wchar_t* text);
    virtual const wchar_t* GetText();
    virtual void DoCommand(const wchar_t* command);
    virtual void ApplyVisibility();
    virtual void ApplyEnabled();
    virtual int IsDisabled();
    virtual int IsHidden();
    // Wrapping texts take their height for the width they are given.
    virtual void MeasureText(int width);

    CXUIElement* FindById(const wchar_t* id);
    // The element with this id when it is of the class whose tag is `tag`, else null.
    template <class T>
    T* FindTagged(const wchar_t* id, const wchar_t* tag) {
        CXUIElement* element = FindById(id);
        CXUIElement* found = nullptr;
        return element && element->QueryTag(tag, &found) ? static_cast<T*>(found) : nullptr;
    }
    CXUIElement* FindByControlId(int controlId);
    // Null for a null window: windowless elements must not answer for it.
    CXUIElement* FindByWindow(HWND window);
    // (locid, attribute) from the string table, else the attribute's own value.
    xui::OwnedText GetLocalizedText(IXMLDOMNode* node, const wchar_t* attribute);
    void SetDisabled(bool disabled);
    void SetHidden(bool hidden);
    void RunChildren();
    LONG_PTR FireEvent(const wchar_t* eventName, LONG_PTR argument, void* result);
    void Place();
    int FocusFirst();
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    CXUIElement* PreviousSibling();
    CXUIElement* GetRoot();

    CXUIElement* GetParent() const { return m_parent; }
    CXUIEngine* GetEngine() const { return m_engine; }
    int GetControlId() const { return m_controlId; }
    const wchar_t* GetId() const { return m_id.get(); }
    const wchar_t* GetTags() const { return m_tags.get(); }
    const wchar_t* GetLocId() const { return m_locid.get(); }
    HWND GetOwnWindow() const { return m_window; }
    int GetChildCount() const { return m_childCount; }
    CXUIElement* GetChild(int index) const;
    RECT GetRect() const;
    int GetSpan() const { return m_span; }
    int GetHFlex() const { return m_hFlex; }
    int GetVFlex() const { return m_vFlex; }
    bool IsVertical() const { return m_orient == kVertical; }
    int GetMinWidth() const { return m_minWidth; }
    int GetMinHeight() const { return m_minHeight; }
    int GetCellSpaceX() const { return m_cellSpaceXPixels; }
    int GetCellSpaceY() const { return m_cellSpaceYPixels; }
    int GetWidthUnits() const { return m_widthUnits; }
    int GetHeightUnits() const { return m_heightUnits; }
    // Freed when the dialog's windows go (or with the element).
    xui::RunResources& RunResources() { return m_run; }

    static const int kHorizontal = 0;
    static const int kVertical = 1;
    // Deepest nesting of elements a description may have, the root counting as 1.
    static const int kMaxDepth = 256;

    // Measure, or the size this element measured earlier in the same layout pass: a pass
    // measures every element once, not once per level above it.
    void MeasureOnce(SIZE* size);
    // True after ReadXML met elements nested deeper than kMaxDepth; they were not read.
    bool IsTooDeep() const { return m_tooDeep; }

protected:
    // Answers QueryTag for a class whose tag is ownTag.
    int QueryOwnTag(const wchar_t* tag, const wchar_t* ownTag, CXUIElement** element);
    // The largest width and the largest height among the children's Measure (pages
    // stacked in one area).
    SIZE MeasureLargestChild();
    // Dialog units to pixels through the parent's window (horizontal, vertical).
    int HorizontalUnitsToPixels(int units);
    int VerticalUnitsToPixels(int units);
    // Clears the window handles of this subtree once its windows are gone and frees
    // what its elements made for the run.
    void ForgetWindows();

    CXUIElement* m_parent;
    CXUIEngine* m_engine;
    int m_controlId = 0;
    xui::OwnedText m_id;
    xui::OwnedText m_tags;
    // Dialog units as read; after layout the rectangle in the parent's client pixels.
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    // "width" and "height" as read (dialog units): the layout replaces m_width and
    // m_height, and a dialog run again must still see the description's values.
    int m_widthUnits = 0, m_heightUnits = 0;
    int m_maxWidth = 0, m_maxHeight = 0;  // dialog units as read
    int m_minWidth = 0, m_minHeight = 0;  // pixels
    bool m_hidden = false;
    bool m_disabled = false;
    int m_hFlex = 0, m_vFlex = 0;
    int m_orient = kHorizontal;
    int m_cellSpaceX = -1, m_cellSpaceY = -1;  // dialog units as read, -1 = the parent's
    int m_columns = 0, m_rows = 0;
    HWND m_window = nullptr;
    xui::OwnedText m_locid;
    int m_span = 1;
    bool m_ownerPlaced = false;
    int m_marginLeft = 0, m_marginRight = 0, m_marginTop = 0, m_marginBottom = 0;
    CXUIElement** m_children = nullptr;
    int m_childCount = 0;

    // Pixel values made by Create from the dialog units above. Kept apart so that a
    // dialog run again converts the description's values, not the last run's pixels.
    int m_cellSpaceXPixels = 0, m_cellSpaceYPixels = 0;
    int m_maxWidthPixels = 0, m_maxHeightPixels = 0;

private:
    friend class xui::Kit;  // binds and unbinds the windows it creates
    xui::RunResources m_run;

    int Depth() const;

    // The size last measured and the layout pass it belongs to (0: none).
    SIZE m_measured = {0, 0};
    unsigned m_measuredPass = 0;
    bool m_tooDeep = false;
};
