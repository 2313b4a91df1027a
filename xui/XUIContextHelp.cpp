/*
 * Keeps the tips a dialog declares and shows one at a time in a topmost popup. The popup's
 * procedure finds this object through a window property. ShowTip closes any open popup, finds the
 * tip, lays out its HTML text at a fixed width to size the popup, places it by the anchor within
 * the work area, and creates the window, which binds itself at WM_CREATE. Paint draws a border,
 * the optional image and the text. Focus loss, a key or a click closes the popup, and WM_DESTROY
 * clears the popup handle and the shown tip.
 */
#include "XUIContextHelp.h"

#include <algorithm>

#include "Handles.h"
#include "XUIControlKit.h"
#include "XUIDialog.h"
#include "XUIEngine.h"
#include "XUIXml.h"
#include "XmlDocument.h"

namespace {

// The constructor registers this class once per module. The background is the tooltip colour index
// plus one, as window classes expect.
const xui::BoundClass kPopupClass = {L"XUI_CONTEXTHELP_CLASS", L"xuictxhelp_this", CS_HREDRAW | CS_VREDRAW,
                                     IDC_ARROW, COLOR_INFOBK + 1};
const wchar_t* const kThisProperty = kPopupClass.property;
// kMargin pads the content and separates the image from the text, kTextWidth is the wrap width of
// the text, and kGap keeps the popup off the anchor and the work-area edge.
const int kMargin = 10;
const int kTextWidth = 310;
const int kGap = 5;

}  // namespace


// The width adds one margin on each side, plus one more between image and text when there is an
// image. Example: text 310 x 40 with a 32 x 48 image gives cx = 310 + 32 + 30 = 372 and cy =
// max(60, 68) = 68. Without the image it gives 330 x 60.
SIZE ContextHelpSize(const RECT& extent, int imgWidth, int imgHeight) {
    imgWidth = std::max(imgWidth, 0);
    imgHeight = std::max(imgHeight, 0);
    SIZE size;
    size.cx = (extent.right - extent.left) + (imgWidth ? imgWidth + 30 : 20);
    size.cy = std::max<LONG>(extent.bottom - extent.top + 20, imgHeight + 20);
    return size;
}

// Example: anchor top 100 and cy 68 give y = 27. An anchor top of 50 gives -23, which is above the
// work area, so y = anchor.bottom + 5. With left 900, cx 372 and work-area right 1024, x becomes
// 647.
POINT ContextHelpPosition(const RECT& anchor, const RECT& workArea, SIZE size) {
    POINT at;
    at.y = anchor.top - size.cy - kGap;
    if (at.y < workArea.top) at.y = anchor.bottom + kGap;
    at.x = anchor.left;
    if (at.x + size.cx > workArea.right) at.x = workArea.right - size.cx - kGap;
    if (at.x < workArea.left) at.x = workArea.left + kGap;
    return at;
}

// The same module is used later in ShowTip to create the popup, so the registered class is found
// there.
CXUIContextHelp::CXUIContextHelp(CXUIEngine* engine) : m_engine(engine), m_renderer(this) {
    xui::Kit::RegisterWindowClass(engine ? engine->GetModule() : GetModuleHandleW(nullptr), kPopupClass,
                                  WindowProc);
}

CXUIContextHelp::~CXUIContextHelp() { Close(); }

// Appends without clearing, so calling it twice adds the tips twice. Only element children named
// "tip", in any case, are taken. A failure reading the first child or the next sibling stops the
// scan.
void CXUIContextHelp::LoadTips(IXMLDOMNode* node) {
    if (!node) return;
    xui::ComPtr<IXMLDOMNode> child;
    if (FAILED(node->get_firstChild(&child))) return;
    while (child) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        xui::OwnedText name = type == NODE_ELEMENT ? xui::NodeName(child.Get()) : nullptr;
        if (name && xui::EqualsNoCase(name.get(), L"tip")) {
            ContextHelpTip tip;
            tip.control = xui::AttributeText(child.Get(), L"control");
            tip.img = xui::AttributeText(child.Get(), L"img");
            tip.tag = xui::AttributeText(child.Get(), L"tag");
            tip.imgWidth = xui::AttributeInt(child.Get(), L"imgWidth", 0);
            tip.imgHeight = xui::AttributeInt(child.Get(), L"imgHeight", 0);
            xui::OwnedText locid = xui::AttributeText(child.Get(), L"locid");
            // A locid found in the engine's strings replaces the tip element's own text. Without
            // either, tip.text stays null and ShowTip renders an empty string.
            const wchar_t* localized = locid && m_engine ? m_engine->FindString(locid.get(), L"CDATA") : nullptr;
            if (localized) {
                tip.text = xui::CopyText(localized);
            } else {
                CBstr text;
                if (SUCCEEDED(child->get_text(text.Receive())) && text.Valid())
                    tip.text = xui::CopyText(text.Get(), SysStringLen(text.Get()));
            }
            m_tips.push_back(std::move(tip));
        }
        xui::ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(&next))) break;
        child = next;
    }
}

// Returns the first match, and tips without a control never match. A null tag matches only an
// untagged tip, and a given tag matches only an equal tag, case-insensitively.
int CXUIContextHelp::FindTip(const wchar_t* control, const wchar_t* tag) const {
    for (size_t i = 0; i < m_tips.size(); ++i) {
        const ContextHelpTip& tip = m_tips[i];
        if (!tip.control || !xui::EqualsNoCase(tip.control.get(), control)) continue;
        if (!tag ? !tip.tag : (tip.tag && xui::EqualsNoCase(tip.tag.get(), tag))) return static_cast<int>(i);
    }
    return -1;
}

void CXUIContextHelp::Close() {
    // Destroying the popup takes its focus away; the focus loss must not destroy it again.
    if (!m_popup || m_closing) return;
    m_closing = true;
    DestroyWindow(m_popup);
    m_closing = false;
    m_popup = nullptr;
    m_shown = -1;
}

HWND CXUIContextHelp::ShowTip(const wchar_t* control, HWND anchor, const wchar_t* tag) {
    Close();
    // Close returns early when no popup is open and leaves m_shown alone, so it is reset here.
    m_shown = -1;
    const int index = control ? FindTip(control, tag) : -1;
    if (index < 0) return nullptr;
    const ContextHelpTip& tip = m_tips[index];

    LOGFONTW font = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    m_renderer.Load(tip.text ? tip.text.get() : L"", font.lfFaceName, font.lfHeight, GetSysColor(COLOR_INFOTEXT),
                    L"/");
    const int imgWidth = std::max(tip.imgWidth, 0);
    // The text starts right of the image with a margin on each side, or one margin in. It has the
    // fixed wrap width and a zero height before measuring. Example: imgWidth 32 gives left 52 and
    // right 362.
    RECT extent;
    extent.left = imgWidth ? imgWidth + 2 * kMargin : kMargin;
    extent.top = kMargin;
    extent.right = extent.left + kTextWidth;
    extent.bottom = kMargin;
    m_renderer.MeasureExtent(&extent);
    const SIZE size = ContextHelpSize(extent, tip.imgWidth, tip.imgHeight);

    // Without an anchor window, the popup is placed against an empty rectangle at the screen
    // origin.
    RECT anchorRect = {0, 0, 0, 0};
    if (anchor) GetWindowRect(anchor, &anchorRect);
    RECT workArea;
    CXUIDialog::GetWorkArea(&workArea, anchor);
    const POINT at = ContextHelpPosition(anchorRect, workArea, size);

    // Set before creation so that GetShownTip already answers for the new window. Passing this as
    // the creation parameter lets WM_CREATE bind the object.
    m_shown = index;
    HINSTANCE module = m_engine ? m_engine->GetModule() : GetModuleHandleW(nullptr);
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupClass.name, L"", WS_POPUP | WS_VISIBLE, at.x,
                                 at.y, size.cx, size.cy, nullptr, nullptr, module, this);
    if (!popup) m_shown = -1;
    return popup;
}

void CXUIContextHelp::Paint(HDC dc) {
    if (!m_popup) return;
    RECT client;
    GetClientRect(m_popup, &client);
    {
        // The pen is declared before its selection, so the old pen is back in the DC before this
        // pen is deleted. The null brush leaves the class background showing inside the border.
        qln::UniquePen pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INFOTEXT)));
        qln::SelectedObject selectedPen(dc, pen.get());
        qln::SelectedObject selectedBrush(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
    }
    RECT content = client;
    content.left += kMargin;
    content.top += kMargin;
    const ContextHelpTip* tip = GetShownTip();
    // A negative image height is drawn as 0. The text moves right by the image width plus one
    // margin only when a positive width is given.
    if (tip && tip->imgWidth > 0) {
        if (tip->img && m_engine)
            m_engine->DrawImage(dc, content.left, content.top, tip->imgWidth, std::max(tip->imgHeight, 0),
                                tip->img.get());
        content.left += tip->imgWidth + kMargin;
    }
    HtmlGdiCanvas canvas(dc);
    m_renderer.Paint(canvas, content, 0, 0);
}

LRESULT CALLBACK CXUIContextHelp::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages before WM_CREATE find no property and go to DefWindowProcW. WM_CREATE stores the
    // pointer and returns 0 so that creation goes on.
    auto* help = static_cast<CXUIContextHelp*>(GetPropW(window, kThisProperty));
    if (!help) {
        if (message == WM_CREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            help = static_cast<CXUIContextHelp*>(create->lpCreateParams);
            SetPropW(window, kThisProperty, help);
            help->m_popup = window;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    // This runs however the popup is destroyed, so GetPopup and GetShownTip never point at a dead
    // window.
    case WM_DESTROY:
        help->m_popup = nullptr;
        help->m_shown = -1;
        RemovePropW(window, kThisProperty);
        return 0;
    case WM_PAINT: {
        qln::PaintScope paint(window);
        help->Paint(paint.dc());
        return 0;
    }
    // During Close's own DestroyWindow, the focus loss comes back here, and the m_closing flag
    // makes that second Close return at once.
    case WM_KILLFOCUS:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        help->Close();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
