// Decorative controls: a picture the program's engine draws (optionally animated over a
// strip of frames) and an etched separator line centred in its cell.
#pragma once

#include "XUIControlKit.h"
#include "XUIElement.h"

// "picture": the named image "pic", drawn by the engine over the parent's background.
class CXUIPicture : public CXUIElement {
public:
    static const xui::BoundClass kClass;
    static const UINT_PTR kFrameTimer = 1;

    CXUIPicture(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

    LRESULT WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int GetFrame() const { return m_frame; }

private:
    xui::OwnedText m_picture;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    int m_frames = 1;
    int m_interval = 0;
    int m_framesOrient = 0;  // 0 vertical, 1 horizontal
    int m_frame = 0;
};

// "line": type "EtchedHorz" (default) or "EtchedVert".
class CXUILine : public CXUIElement {
public:
    CXUILine(CXUIElement* parent, CXUIEngine* engine) : CXUIElement(parent, engine) {}
    int QueryTag(const wchar_t* tag, CXUIElement** element) override;
    void Arrange(int x, int y, int cx, int cy) override;
    int ReadXML(IXMLDOMNode* node) override;
    void Create() override;

private:
    bool m_vertical = false;
};
