// Splitters: thin bars that resize the element placed just before them in the same
// parent, the horizontal one its height, the vertical one its width.
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"

namespace xui {
// The target's new fixed size after the cursor moved by `delta`; never negative.
int SplitterSize(int current, int delta);
}  // namespace xui

class CXUISplitter : public CXUIElement {
public:
    // Horizontal: a bar between stacked elements that resizes the one above it.
    CXUISplitter(CXUIElement* parent, CXUIEngine* engine, bool horizontal)
        : CXUIElement(parent, engine), m_horizontal(horizontal) {}
    void Create() override;
    // The target's fixed size (height or width); ignored without a target.
    void SetValue(int value) override;
    // The target's current size; 10 without a target.
    int GetValue() override;

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsDragging() const { return m_dragging; }

private:
    int CursorCoordinate() const;
    void Resize(int size);
    void EndDrag();

    bool m_horizontal;
    int m_last = 0;
    bool m_dragging = false;
};

class CXUIHSplitter : public CXUISplitter {
public:
    static const xui::BoundClass kClass;
    CXUIHSplitter(CXUIElement* parent, CXUIEngine* engine) : CXUISplitter(parent, engine, true) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
};

class CXUIVSplitter : public CXUISplitter {
public:
    static const xui::BoundClass kClass;
    CXUIVSplitter(CXUIElement* parent, CXUIEngine* engine) : CXUISplitter(parent, engine, false) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
};
