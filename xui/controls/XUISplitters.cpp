/*
 * Lets the user drag a bar to resize the element just before it. A left press captures the mouse.
 * Each move adds the cursor's travel since the last message to that sibling's height (horizontal)
 * or width (vertical), then lays out the parent again. Drag state lives in m_dragging and m_last.
 * It ends on release, on loss of capture, or on a move without the button held.
 */
#include "XUISplitters.h"

#include "Handles.h"

namespace xui {

// Adds in 64 bits and clamps to 0..0x7FFFFFFF, so current 5 with delta -12 gives 0.
int SplitterSize(int current, int delta) {
    const long long size = static_cast<long long>(current) + delta;
    if (size < 0) return 0;
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

}  // namespace xui

// The resize cursor matches the axis: north-south for the horizontal splitter, west-east for the
// vertical one.
const xui::BoundClass CXUIHSplitter::kClass = {L"XUI_HSPLITTER_CLASS", L"hsplitter_this",
                                               CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS, IDC_SIZENS, 0};
const xui::BoundClass CXUIVSplitter::kClass = {L"XUI_VSPLITTER_CLASS", L"vsplitter_this",
                                               CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS, IDC_SIZEWE, 0};

int CXUIHSplitter::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"hsplitter", element);
}

int CXUIVSplitter::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"vsplitter", element);
}

namespace {

// The kit routes by the concrete class; both kinds share the splitter's procedure.
template <class Splitter>
HWND CreateSplitterWindow(Splitter* splitter) {
    return xui::Kit::CreateBoundControl(splitter, Splitter::kClass, xui::ControlSpec(nullptr, nullptr, 0));
}

}  // namespace

void CXUISplitter::Create() {
    m_dragging = false;
    // Hidden and disabled do not apply to splitters.
    const bool hidden = m_hidden, disabled = m_disabled;
    // Both flags are cleared during creation so the window comes up shown and enabled, then
    // restored so the element's flags are unchanged.
    m_hidden = m_disabled = false;
    if (m_horizontal)
        CreateSplitterWindow(static_cast<CXUIHSplitter*>(this));
    else
        CreateSplitterWindow(static_cast<CXUIVSplitter*>(this));
    m_hidden = hidden;
    m_disabled = disabled;
    m_minWidth = HorizontalUnitsToPixels(7);
    m_minHeight = VerticalUnitsToPixels(7);
}

void CXUISplitter::Resize(int size) {
    CXUIElement* target = PreviousSibling();
    if (!target) return;
    if (m_horizontal)
        target->SetFixedHeight(size);
    else
        target->SetFixedWidth(size);
    // The parent is laid out again to apply the fixed size. The root window is updated so a drag
    // repaints at once.
    if (m_parent) m_parent->Place();
    HWND root = GetRoot()->GetOwnWindow();
    if (root) UpdateWindow(root);
}

void CXUISplitter::SetValue(int value) { Resize(value < 0 ? 0 : value); }

int CXUISplitter::GetValue() {
    CXUIElement* target = PreviousSibling();
    // 10 is reported when no element stands before the splitter.
    if (!target) return 10;
    const RECT rect = target->GetRect();
    return m_horizontal ? rect.bottom - rect.top : rect.right - rect.left;
}

int CXUISplitter::CursorCoordinate() const {
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    // Screen coordinates are enough, since only differences between two readings are used.
    return m_horizontal ? cursor.y : cursor.x;
}

void CXUISplitter::EndDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    if (GetCapture() == m_window) ReleaseCapture();
}

LRESULT CXUISplitter::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        m_last = CursorCoordinate();
        SetCapture(window);
        m_dragging = true;
        return 0;
    case WM_MOUSEMOVE: {
        if (!m_dragging) return 1;
        // A release the splitter never saw (outside, or while another window held the
        // mouse) ends the drag: hovering never resizes.
        if (!(wParam & MK_LBUTTON) || GetCapture() != window) {
            EndDrag();
            return 1;
        }
        CXUIElement* target = PreviousSibling();
        if (!target) return 1;
        const int now = CursorCoordinate();
        const RECT rect = target->GetRect();
        const int current = m_horizontal ? rect.bottom - rect.top : rect.right - rect.left;
        const int delta = now - m_last;
        m_last = now;
        // For example, height 120, last reading 300 and now 310 give delta 10 and a new height of
        // 130.
        Resize(xui::SplitterSize(current, delta));
        return 1;
    }
    case WM_LBUTTONUP:
        EndDrag();
        return 0;
    case WM_CAPTURECHANGED:
        // Capture has already gone here, so only the flag is cleared, without ReleaseCapture.
        m_dragging = false;
        return 0;
    case WM_PAINT: {
        qln::PaintScope paint(window);
        // The callback draws nothing.
        xui::Kit::PaintBuffered(window, paint.dc(), [](HDC, const RECT&) {});
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
