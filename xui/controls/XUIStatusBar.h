// The status bar: a common-controls status window whose parts are its "sbpart"
// children, each of a fixed width or a share of the bar's width.
#pragma once

#include <vector>

#include "XUIControlKit.h"
#include "XUIElement.h"

namespace xui {
struct StatusPart {
    int flex;
    int size;
};
// Right edges of the parts in a bar `width` pixels wide: a part's width is its size, or
// its share of the whole width when it has flex. Flex that adds up to 0 shares nothing:
// those parts keep their size.
std::vector<int> StatusPartEdges(const std::vector<StatusPart>& parts, int width);
}  // namespace xui

// "sbpart": a part of the bar; SetText sets its text. No window.
class CXUISBPart : public CXUIElement {
public:
    CXUISBPart(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override {}
    void SetText(const wchar_t* text) override;

    int GetFlex() const { return m_flex; }
    int GetSize() const { return m_size; }
    void SetIndex(int index) { m_index = index; }

private:
    int m_flex = 0;
    int m_size = 0;
    int m_index = 0;
};

// "statusbar": always stretches across its cell.
class CXUIStatusBar : public CXUIElement {
public:
    CXUIStatusBar(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

private:
    bool m_sizeGrip = false;
};
