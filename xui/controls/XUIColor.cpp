/*
 * Implements a colour button that opens a popup palette below or above itself, plus the layout
 * arithmetic that places and hit-tests that popup. CXUIColor owns a CXUIColorPicker; a click calls
 * Show, which creates a captured popup window whose PopupProc finds the picker through a window
 * property. Hovering a swatch previews its colour, and clicking hands the result back to the owner
 * window as kChosen (sent) or kMoreColors (posted), which the button's WindowMessage handles. The
 * value kNoColour stands for "no colour" throughout and is drawn as grey with a red diagonal.
 */
#include "XUIColor.h"

#include <algorithm>

#include "Handles.h"
#include "XUIDialog.h"
#include "XUIEngine.h"
#include "XUIXml.h"

namespace xui {

POINT ColorPickerLayout::Place(const RECT& owner, const RECT& work) {
    POINT at = {owner.left, owner.bottom};
    // When the popup would run past the bottom of the work area it opens above the owner; when it
    // would run past the right edge, its right side lines up with the owner's right side.
    if (work.bottom < owner.bottom + kHeight) at.y = owner.top - kHeight;
    if (work.right < owner.left + kWidth) at.x = owner.right - kWidth;
    return at;
}

// A 16-pixel square 2 pixels in from the client's top-right corner.
RECT ColorPickerLayout::MoreColorsBox(const RECT& c) { return {c.right - 18, c.top + 2, c.right - 2, c.top + 18}; }

// Another 16-pixel square, 4 pixels to the left of the more-colours box.
RECT ColorPickerLayout::NoneBox(const RECT& c) { return {c.right - 38, c.top + 2, c.right - 22, c.top + 18}; }

RECT ColorPickerLayout::GridArea(const RECT& c) { return {c.left + 2, c.top + 20, c.right + 2, c.bottom - 2}; }

RECT ColorPickerLayout::SwatchRect(int column, int row) {
    // Each swatch is 16 pixels square, one pitch apart; e.g. column 2, row 1 gives left
    // 1+2*kPitch, top 20+kPitch.
    return {1 + kPitch * column, 20 + kPitch * row, 17 + kPitch * column, 36 + kPitch * row};
}

PickerHit ColorPickerLayout::HitTest(const RECT& client, POINT point, bool allowNone) {
    // The more-colours box is tested first, so it wins over the none box and the grid where they
    // overlap.
    const RECT more = MoreColorsBox(client);
    if (PtInRect(&more, point)) return PickerHit::kMoreColors;
    const RECT none = NoneBox(client);
    // The none box only counts while "no colour" is allowed; otherwise a click there falls through
    // to the tests below.
    if (allowNone && PtInRect(&none, point)) return PickerHit::kNone;
    const RECT grid = GridArea(client);
    if (PtInRect(&grid, point)) return PickerHit::kGrid;
    if (PtInRect(&client, point)) return PickerHit::kInsideElsewhere;
    return PickerHit::kOutside;
}

bool ColorPickerLayout::CellAt(const RECT& client, POINT point, int* column, int* row) {
    const RECT grid = GridArea(client);
    if (!PtInRect(&grid, point)) return false;
    // Integer division picks the cell; e.g. a point kPitch*2+3 pixels right of the grid's left
    // edge is column 2.
    const int x = (point.x - grid.left) / kPitch;
    const int y = (point.y - grid.top) / kPitch;
    // Points in the grid area beyond the last column or row hit no cell.
    if (x > kColumns - 1 || y > kRows - 1) return false;
    *column = x;
    *row = y;
    return true;
}

}  // namespace xui

namespace {

using Layout = xui::ColorPickerLayout;

// RGB values keep the top byte zero, so all ones cannot clash with any real colour.
const COLORREF kNoColour = static_cast<COLORREF>(-1);

// Grey with a red diagonal from the bottom-left to the top-right corner: "no colour".
void FillColourOrNone(HDC dc, const RECT& rect, COLORREF colour) {
    qln::UniqueBrush brush(CreateSolidBrush(colour == kNoColour ? RGB(0xCC, 0xCC, 0xCC) : colour));
    FillRect(dc, &rect, brush.get());
    if (colour != kNoColour) return;
    qln::UniquePen red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    qln::SelectedObject pen(dc, red.get());
    MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
    // LineTo leaves out its end point, so the line ends one past the top row for the top-right
    // pixel to be drawn.
    LineTo(dc, rect.right, rect.top - 1);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// A one-pixel frame: `topLeft` on the left and top edges, `bottomRight` on the others.
void Frame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    qln::UniquePen light(CreatePen(PS_SOLID, 1, topLeft));
    qln::UniquePen dark(CreatePen(PS_SOLID, 1, bottomRight));
    {
        // Held in an inner scope so this pen is deselected before the dark pen is selected below.
        qln::SelectedObject pen(dc, light.get());
        Line(dc, r.left, r.bottom - 1, r.left, r.top);
        Line(dc, r.left, r.top, r.right, r.top);
    }
    qln::SelectedObject pen(dc, dark.get());
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom);
    Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
}

void FramedRect(HDC dc, const RECT& r, COLORREF frame, COLORREF* fill) {
    qln::UniquePen pen(CreatePen(PS_SOLID, 1, frame));
    qln::UniqueBrush brush(fill ? CreateSolidBrush(*fill) : nullptr);
    qln::SelectedObject selectedPen(dc, pen.get());
    // NULL_BRUSH makes Rectangle draw the outline only and leave what is under it.
    qln::SelectedObject selectedBrush(dc, fill ? static_cast<HGDIOBJ>(brush.get()) : GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

}  // namespace

// ---- picker

const wchar_t CXUIColorPicker::kClassName[] = L"XUI_COLORPICKER_CLASS";
const wchar_t CXUIColorPicker::kProperty[] = L"clrpick_this";

CXUIColorPicker::CXUIColorPicker() {
    // The 12 by 18 colour block comes from these tables: red by column, green by row, and blue by
    // the column's third, with the upper six rows using the lighter blues.
    static const int kRed[18] = {255, 204, 153, 102, 51, 0, 0, 51, 102, 153, 204, 255, 255, 204, 153, 102, 51, 0};
    static const int kGreen[12] = {0, 51, 102, 153, 204, 255, 255, 204, 153, 102, 51, 0};
    static const int kBlueUpper[3] = {255, 204, 153};
    static const int kBlueLower[3] = {102, 51, 0};
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 18; ++column) {
            const int blue = row < 6 ? kBlueUpper[column / 6] : kBlueLower[column / 6];
            m_palette[row * 18 + column] = RGB(kRed[column], kGreen[row], blue);
        }
    }
    // 54 greys follow the colour rows at index 216; e.g. k=10 gives 50, and from k=51 on the value
    // stays at 255.
    for (int k = 0; k < 54; ++k) {
        const int grey = std::min(5 * k, 255);
        m_palette[12 * 18 + k] = RGB(grey, grey, grey);
    }
}

CXUIColorPicker::~CXUIColorPicker() { Close(); }

void CXUIColorPicker::Show(HWND owner, COLORREF colour, HINSTANCE module) {
    // The old popup is closed before the owner and colour are replaced.
    Close();  // never two popups
    m_current = colour;
    m_owner = owner;
    RECT ownerRect = {0, 0, 0, 0};
    GetWindowRect(owner, &ownerRect);
    RECT work;
    CXUIDialog::GetWorkArea(&work, owner);
    const POINT at = Layout::Place(ownerRect, work);
    const xui::BoundClass windowClass = {kClassName, kProperty, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_SAVEBITS,
                                         IDC_ARROW, COLOR_MENU + 1};
    // Without the window class there is no popup and the click does nothing.
    if (!xui::Kit::RegisterWindowClass(module, windowClass, PopupProc)) return;
    // The picker pointer goes in as the creation parameter, where PopupProc picks it up in
    // WM_NCCREATE.
    HWND popup = CreateWindowExW(0, kClassName, nullptr, WS_POPUP | WS_VISIBLE | WS_BORDER, at.x, at.y,
                                 Layout::kWidth, Layout::kHeight, owner, nullptr, module, this);
    // Focus sends the Escape key here and makes the popup active, which the activation handling in
    // Message relies on.
    if (popup) SetFocus(popup);
}

void CXUIColorPicker::Close() {
    // Destroying the window triggers deactivation and capture loss, both of which call Close
    // again; the flag stops that nested call from destroying the window twice.
    if (!m_popup || m_closing) return;
    m_closing = true;
    DestroyWindow(m_popup);
    m_closing = false;
}

void CXUIColorPicker::Finish(UINT message, WPARAM wParam, bool post) {
    // The owner is read first and checked as still a window before the result is handed back.
    HWND owner = m_owner;
    Close();
    if (!owner || !IsWindow(owner)) return;
    // kMoreColors is posted so the owner opens its colour dialog after this click handling has
    // returned; kChosen is sent and handled at once.
    if (post)
        PostMessageW(owner, message, wParam, 0);
    else
        SendMessageW(owner, message, wParam, 0);
}

LRESULT CALLBACK CXUIColorPicker::PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the creation parameters; storing the picker as a property lets every
    // later message find it.
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        CXUIColorPicker* picker = static_cast<CXUIColorPicker*>(create->lpCreateParams);
        SetPropW(window, kProperty, picker);
        picker->m_popup = window;
    }
    CXUIColorPicker* picker = static_cast<CXUIColorPicker*>(GetPropW(window, kProperty));
    // Messages before WM_NCCREATE have no picker yet and get default handling.
    if (!picker) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kProperty);
        // m_popup is cleared only when it still names this window, which is what lets Close and
        // Show see that no popup is open.
        if (picker->m_popup == window) picker->m_popup = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return picker->Message(window, message, wParam, lParam);
}

void CXUIColorPicker::Select(int column, int row) {
    // Moving within the same swatch changes nothing, so no repaint is queued.
    if (column == m_selectedColumn && row == m_selectedRow) return;
    m_selectedColumn = column;
    m_selectedRow = row;
    if (m_popup) InvalidateRect(m_popup, nullptr, FALSE);
}

void CXUIColorPicker::Paint(HWND window) {
    qln::PaintScope paint(window);
    // Drawing goes to a buffer, which is why WM_ERASEBKGND does no erasing.
    xui::Kit::PaintBuffered(window, paint.dc(), [this](HDC dc, const RECT& client) {
        qln::UniqueBrush menu(CreateSolidBrush(GetSysColor(COLOR_MENU)));
        FillRect(dc, &client, menu.get());
        for (int row = 0; row < Layout::kRows; ++row) {
            for (int column = 0; column < Layout::kColumns; ++column) {
                COLORREF colour = PaletteAt(column, row);
                FramedRect(dc, Layout::SwatchRect(column, row), RGB(0, 0, 0), &colour);
            }
        }
        // The selected swatch is drawn again over the grid with a white frame so it stands out.
        if (m_selectedColumn >= 0 && m_selectedRow >= 0) {
            COLORREF colour = PaletteAt(m_selectedColumn, m_selectedRow);
            FramedRect(dc, Layout::SwatchRect(m_selectedColumn, m_selectedRow), RGB(255, 255, 255), &colour);
        }
        const RECT more = Layout::MoreColorsBox(client);
        FramedRect(dc, more, RGB(0, 0, 0), nullptr);
        {
            qln::UniquePen black(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
            qln::SelectedObject pen(dc, black.get());
            // Six vertical lines, each shorter than the last, draw a right-pointing arrow inside
            // the more-colours box.
            for (int k = 0; k < 6; ++k) Line(dc, client.right - 12 + k, client.top + 4 + k, client.right - 12 + k, client.top + 15 - k);
        }
        if (m_allowNone) {
            const RECT none = Layout::NoneBox(client);
            FramedRect(dc, none, RGB(0, 0, 0), nullptr);
            qln::UniquePen red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
            qln::SelectedObject pen(dc, red.get());
            Line(dc, none.left + 1, none.bottom - 2, none.right - 1, none.top);
        }
        const RECT preview = {2, 2, 50, 18};
        FramedRect(dc, preview, RGB(0, 0, 0), nullptr);
        const RECT inside = {3, 3, 49, 17};
        // The preview box shows the colour under the mouse, or the "no colour" mark.
        FillColourOrNone(dc, inside, m_current);
    });
}

LRESULT CXUIColorPicker::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Captured, clicks outside the popup reach it and close it.
        if (LOWORD(wParam) == WA_INACTIVE)
            Close();
        else
            SetCapture(window);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining capture; capture moving anywhere else closes the popup.
        if (reinterpret_cast<HWND>(lParam) != window) Close();
        return 0;
    case WM_NCHITTEST:
        // Treating the border as client keeps every mouse message in client coordinates.
        return HTCLIENT;
    case WM_ERASEBKGND:
        // Nonzero claims the background as erased; Paint covers the whole client area.
        return 1;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_MOUSEMOVE: {
        RECT client;
        GetClientRect(window, &client);
        // The casts to short keep negative coordinates, which a captured mouse left of or above
        // the popup produces.
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int column = 0, row = 0;
        // Only a real cell changes the preview; the mouse elsewhere keeps the last hovered colour.
        if (Layout::CellAt(client, point, &column, &row)) {
            m_current = PaletteAt(column, row);
            Select(column, row);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 1;
    }
    case WM_LBUTTONDOWN: {
        RECT client;
        GetClientRect(window, &client);
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        switch (Layout::HitTest(client, point, m_allowNone)) {
        case xui::PickerHit::kMoreColors:
            Finish(kMoreColors, m_current, true);
            break;
        case xui::PickerHit::kNone:
            m_current = kNoColour;
            // The colour is sent as kNoColour, which the button stores as its value.
            Finish(kChosen, kNoColour, false);
            break;
        case xui::PickerHit::kGrid:
            Finish(kChosen, m_current, false);
            break;
        case xui::PickerHit::kInsideElsewhere:
            break;
        // With capture held, a click anywhere outside the popup arrives here and dismisses it
        // without a choice.
        case xui::PickerHit::kOutside:
            Close();
            break;
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Close();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- colour button

const xui::BoundClass CXUIColor::kClass = {L"XUI_COLORBUTTON_CLASS", L"CXUIColorThis", CS_HREDRAW | CS_VREDRAW,
                                           IDC_ARROW, 0};

CXUIColor::CXUIColor(CXUIElement* parent, CXUIEngine* engine)
    : CXUIElement(parent, engine), m_picker(new CXUIColorPicker()) {}

CXUIColor::~CXUIColor() { delete m_picker; }

int CXUIColor::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"color", element); }

int CXUIColor::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_enableNone = xui::AttributeBool(node, L"enableNone", false);
    return 1;
}

void CXUIColor::Create() {
    xui::Kit::CreateBoundControl(this, kClass, xui::ControlSpec(nullptr, nullptr, WS_TABSTOP));
    // The button's minimum size is 14 by 14 dialog units.
    m_minWidth = HorizontalUnitsToPixels(14);
    m_minHeight = VerticalUnitsToPixels(14);
}

void CXUIColor::SetValue(int value) {
    // The int is reinterpreted as a COLORREF, so -1 sets "no colour".
    m_colour = static_cast<COLORREF>(value);
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

int CXUIColor::GetValue() { return static_cast<int>(m_colour); }

void CXUIColor::Paint(HWND window) {
    qln::PaintScope paint(window);
    HDC dc = paint.dc();
    RECT client;
    GetClientRect(window, &client);
    // The swatch is the largest square that fits the client area less one pixel; e.g. a 24 by 20
    // client gives a side of 19.
    const int side = std::min(client.right - 1, client.bottom - 1);
    if (side <= 0) return;
    RECT square = {0, 0, side, side};
    FillColourOrNone(dc, square, m_colour);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT r = square;
    // The outer frame is raised, the middle one is the button face, and the inner one is sunken;
    // each InflateRect moves one pixel in.
    Frame(dc, r, light, dark);
    InflateRect(&r, -1, -1);
    Frame(dc, r, face, face);
    InflateRect(&r, -1, -1);
    Frame(dc, r, dark, light);
    InflateRect(&r, -1, -1);
    // The drop mark in the inner frame's bottom-right corner.
    const int right = r.right, bottom = r.bottom;
    {
        qln::UniquePen highlight(CreatePen(PS_SOLID, 1, light));
        qln::SelectedObject pen(dc, highlight.get());
        Line(dc, right - 6, bottom, right - 6, bottom - 4);
        LineTo(dc, right, bottom - 4);
    }
    const RECT mark = {right - 5, bottom - 3, right + 1, bottom + 1};
    qln::UniqueBrush faceBrush(CreateSolidBrush(face));
    FillRect(dc, &mark, faceBrush.get());
    qln::UniquePen textPen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
    qln::SelectedObject pen(dc, textPen.get());
    // Three rows that shorten from 5 to 1 pixels draw a small downward triangle in the button-text
    // colour.
    for (int i = 0; i < 3; ++i) Line(dc, right - 4 + i, bottom - 2 + i, right + 1 - i, bottom - 2 + i);
}

void CXUIColor::ChooseOther(HWND window) {
    CHOOSECOLORW choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = window;
    // "No colour" opens the dialog at black, since kNoColour is no colour the dialog can show.
    choose.rgbResult = m_colour == kNoColour ? 0 : m_colour;
    // The custom colour slots live in the element, so colours the user adds are kept between
    // openings.
    choose.lpCustColors = m_custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    // A cancelled dialog leaves the colour as it was and raises no event.
    if (!xui::SystemCalls().chooseColor(&choose)) return;
    m_colour = choose.rgbResult;
    InvalidateRect(window, nullptr, FALSE);
    FireEvent(L"changed", 0, nullptr);
}

LRESULT CXUIColor::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        // The popup is closed before the button's window is gone, since its owner is this window.
        m_picker->Close();
        break;
    case WM_PAINT:
        Paint(window);
        return 1;
    case WM_LBUTTONDOWN:
        // The none option is set again on each click, so the popup follows enableNone.
        m_picker->SetAllowNone(m_enableNone);
        // Without an engine the executable's module is used for the window class.
        m_picker->Show(window, m_colour, m_engine ? m_engine->GetModule() : GetModuleHandleW(nullptr));
        return 1;
    case CXUIColorPicker::kChosen:
        // wParam carries the chosen colour, which may be kNoColour.
        m_colour = static_cast<COLORREF>(wParam);
        FireEvent(L"changed", 0, nullptr);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case CXUIColorPicker::kMoreColors:
        ChooseOther(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
