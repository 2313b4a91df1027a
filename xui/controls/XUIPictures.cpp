/*
 * Draws an engine image in its own window, stepping through a strip of frames on a timer when
 * there are several. Also lays out an etched static line centred across its cell. ReadXML clamps
 * the frame count and interval that Create and the window procedure rely on. The frame index is
 * advanced only by the timer and read only when painting.
 */
#include "XUIPictures.h"

#include "Handles.h"
#include "XUIEngine.h"
#include "XUIXml.h"

// ---- picture

const xui::BoundClass CXUIPicture::kClass = {L"XUI_PICTURE_CLASS", L"xuipicture_this", CS_HREDRAW | CS_VREDRAW,
                                             nullptr, 0};

int CXUIPicture::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"picture", element);
}

int CXUIPicture::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_picture = xui::AttributeText(node, L"pic");
    m_pictureWidth = xui::AttributeInt(node, L"picWidth", 0);
    m_pictureHeight = xui::AttributeInt(node, L"picHeight", 0);
    m_frames = xui::AttributeInt(node, L"frames", 1);
    if (m_frames < 1) m_frames = 1;  // a frame index is taken modulo the count
    m_interval = xui::AttributeInt(node, L"animInterval", 0);
    if (m_interval < 0) m_interval = 0;
    static const wchar_t* const kOrients[] = {L"vertical", L"horizontal"};
    m_framesOrient = xui::AttributeKeyword(node, L"framesOrient", kOrients, 2, 0);
    return 1;
}

void CXUIPicture::Create() {
    m_frame = 0;
    HWND window = xui::Kit::CreateBoundControl(this, kClass, xui::ControlSpec(nullptr, nullptr, 0));
    // The timer is set only when the window exists and there is more than one frame, so a single
    // image is never repainted by the timer.
    if (window && m_frames > 1) SetTimer(window, kFrameTimer, static_cast<UINT>(m_interval), nullptr);
    m_minWidth = m_pictureWidth;
    m_minHeight = m_pictureHeight;
}

LRESULT CXUIPicture::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Erasing is left to the buffered paint below, so the window is not cleared between
        // frames.
        return 1;
    case WM_TIMER:
        if (wParam != kFrameTimer) break;
        // The index wraps at the count: with 4 frames it runs 0, 1, 2, 3, 0.
        if (++m_frame >= m_frames) m_frame = 0;
        InvalidateRect(window, nullptr, FALSE);
        // UpdateWindow paints at once instead of waiting for the queued WM_PAINT.
        UpdateWindow(window);
        return 0;
    case WM_PAINT: {
        qln::PaintScope paint(window);
        xui::Kit::PaintBuffered(window, paint.dc(), [this](HDC dc, const RECT&) {
            if (!m_engine) return;
            // Several frames go through DrawImageEx with the current index, passing true for a
            // "horizontal" strip. A single frame uses plain DrawImage.
            if (m_frames > 1)
                m_engine->DrawImageEx(dc, 0, 0, m_pictureWidth, m_pictureHeight, m_picture.get(), m_frames, m_frame,
                                      m_framesOrient == 1);
            else
                m_engine->DrawImage(dc, 0, 0, m_pictureWidth, m_pictureHeight, m_picture.get());
        });
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- line

int CXUILine::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"line", element); }

int CXUILine::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kTypes[] = {L"EtchedHorz", L"EtchedVert"};
    m_vertical = xui::AttributeKeyword(node, L"type", kTypes, 2, 0) == 1;
    return 1;
}

void CXUILine::Create() {
    xui::Kit::CreateControl(this, xui::ControlSpec(L"STATIC", nullptr, m_vertical ? SS_ETCHEDVERT : SS_ETCHEDHORZ));
    // An unset width or height defaults to 14 dialog units along the line and 1 unit across it.
    if (m_vertical) {
        m_minWidth = HorizontalUnitsToPixels(1);
        m_minHeight = VerticalUnitsToPixels(m_heightUnits ? m_heightUnits : 14);
    } else {
        m_minWidth = HorizontalUnitsToPixels(m_widthUnits ? m_widthUnits : 14);
        m_minHeight = VerticalUnitsToPixels(1);
    }
}

void CXUILine::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    if (!m_window || !m_parent) return;
    const UINT flags = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_DEFERERASE;
    // The line keeps its minimum thickness and is centred across the cell. A vertical line with x
    // 10, cx 20 and a 2-pixel width is placed at 10 + 10 - 1 = 19.
    if (m_vertical)
        SetWindowPos(m_window, nullptr, x + cx / 2 - m_minWidth / 2, y, m_minWidth, cy, flags);
    else
        SetWindowPos(m_window, nullptr, x, y + cy / 2 - m_minHeight / 2, cx, m_minHeight, flags);
}
