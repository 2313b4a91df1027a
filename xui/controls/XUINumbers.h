// Controls for numbers over the common controls: the spin attached to the text box it
// is nested in, and the slider whose value can run inverted.
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"

// "spin": an up-down control writing its position into its parent text box.
class CXUISpin : public CXUIElement {
public:
    CXUISpin(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

private:
    enum Align { kLeft, kRight };
    int m_align = kRight;
    int m_upper = 2147483647;
    int m_lower = 0;
    int m_position = 0;
};

// "slider": a trackbar; inverted, its value is maxValue - position.
class CXUISlider : public CXUIElement {
public:
    CXUISlider(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    void SetValue(int value) override;
    int GetValue() override;

private:
    bool m_autoTics = false, m_noTics = false, m_invert = false;
    int m_minValue = 0, m_maxValue = 100;
    int m_type = 0;  // 0 horizontal, 1 vertical
};
