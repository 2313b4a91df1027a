// Structural elements: boxes that group children with margins, and the spacer.
#pragma once

#include "XUIElement.h"

class CXUIBox : public CXUIElement {
public:
    static const int kOrientFromAttribute = -1;  // "box"
    static const int kOrientHorizontal = 0;      // "hbox"
    static const int kOrientVertical = 1;        // "vbox"

    CXUIBox(CXUIElement* parent, CXUIEngine* engine, int tagOrientation);

    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;
    int GetLayoutKind(int argument) override;

private:
    int m_tagOrientation;
    // "marginLeft", "marginRight", "marginTop", "marginBottom" in dialog units as read.
    int m_marginUnitsLeft = 0, m_marginUnitsRight = 0, m_marginUnitsTop = 0, m_marginUnitsBottom = 0;
};

// Takes "width" by "height" dialog units of room; has no window.
class CXUISpacer : public CXUIElement {
public:
    CXUISpacer(CXUIElement* parent, CXUIEngine* engine);

    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Create() override;
};
