/*
 * Shows its "tab" children one at a time beside an owner-drawn list of their entries, with a
 * gradient caption bar above the page area. Create makes two windows bound to this element: the
 * list, which is the element's window, and the caption, and WindowMessage tells them apart by
 * handle. Every change of page, whether from a click, the arrow keys, a mnemonic, SetValue,
 * SetText or DoCommand, goes through ChangeTo. ChangeTo deactivates the current tab and activates
 * the new one, and each tab then fires its events and shows or hides itself. The callers repaint
 * the entries and caption that changed, and each run restarts the pages from their described
 * selection.
 */
#include "XUITabSwitcher.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "Handles.h"
#include "XUIEngine.h"
#include "XUIXml.h"

// The list's class, painted on COLOR_WINDOW. The caption's class below has no background brush and
// its WM_ERASEBKGND is swallowed, so that bar is drawn only by PaintCaption.
const xui::BoundClass CXUITabSwitcher::kClass = {L"XUI_TAB_SWITCHER_WINDOW", L"CXUITabSwitcher_this",
                                                 CS_OWNDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, COLOR_WINDOW + 1};
const xui::BoundClass CXUITabSwitcher::kCaptionClass = {L"XUI_TAB_CAPTION_WINDOW", L"CXUITabSwitcher_this",
                                                        CS_OWNDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0};

namespace {

// The switcher's pages, skipping children that are not pages.
template <class Visit>
void ForEachTab(CXUIElement* switcher, Visit visit) {
    // visit returns false to stop the walk early.
    for (int i = 0; i < switcher->GetChildCount(); ++i) {
        CXUIElement* tab = nullptr;
        if (switcher->GetChild(i)->QueryTag(L"tab", &tab) && !visit(static_cast<CXUITab*>(tab))) return;
    }
}

bool InsideInclusive(const RECT& rect, int x, int y) {
    // Right and bottom edges count as inside. Entries 2 pixels apart still never overlap: with an
    // entry height of 20, entries span y 2–22 and 24–44, and y 23 hits none.
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

}  // namespace

// ---- switcher

int CXUITabSwitcher::QueryTag(const wchar_t* tag, CXUIElement** element) {
    return QueryOwnTag(tag, L"tabswitcher", element);
}

int CXUITabSwitcher::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    static const wchar_t* const kAligns[] = {L"left", L"top"};
    // The layout with the entry's image above its label is imageAlign 1, the value MeasureEntry
    // and DrawEntry test for.
    m_imageAlign = xui::AttributeKeyword(node, L"imageAlign", kAligns, 2, kImageLeft);
    m_imageSize = xui::AttributeInt(node, L"imageSize", 16);
    // A negative size becomes 0, which leaves no room for an image.
    if (m_imageSize < 0) m_imageSize = 0;
    m_showSwitcher = xui::AttributeBool(node, L"showSwitcher", true);
    m_showCaption = xui::AttributeBool(node, L"showCaption", true);
    ResetPages();
    return 1;
}

void CXUITabSwitcher::ResetPages() {
    // Only the first page described as selected starts current.
    bool found = false;
    // With selected flags false, true, true only the second tab starts current. With none selected
    // no tab does, and GetValue gives -1.
    ForEachTab(this, [&](CXUITab* tab) {
        tab->StartRun(tab->m_selected && !found);
        found = found || tab->m_selected;
        return true;
    });
}

void CXUITabSwitcher::MakeCaptionFont() {
    LOGFONTW font = {};
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    bool read = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE;
    if (!read) {
        // Systems before the padded border know the structure without its last field.
        metrics.cbSize = sizeof metrics - sizeof metrics.iPaddedBorderWidth;
        read = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE;
    }
    // If neither read works, only the height, width and weight set below are filled in.
    if (read) font = metrics.lfCaptionFont;
    // The height in pixels follows the caption bar, 6 less, so Create must set m_captionHeight
    // first.
    font.lfHeight = m_captionHeight - 6;
    font.lfWidth = 0;
    font.lfWeight = FW_BOLD;
    // The font handle is kept with the run's resources.
    m_captionFont = RunResources().Keep(qln::UniqueFont(CreateFontIndirectW(&font)));
}

void CXUITabSwitcher::Create() {
    // Three lengths in dialog units are converted at once. Right (10) becomes the list-to-page
    // gap, top (7) the caption-to-page gap and bottom (16) the caption height.
    RECT units = {0, 7, 10, 16};
    MapDialogRect(m_parent ? m_parent->GetWindow() : nullptr, &units);
    m_listGap = m_showSwitcher ? units.right : 0;
    m_captionGap = m_showCaption ? units.top : 0;
    m_captionHeight = m_showCaption ? units.bottom : 0;
    if (m_showCaption) MakeCaptionFont();
    // Sizes and hover state are rebuilt on every run.
    m_minWidth = m_minHeight = m_entryHeight = 0;
    m_tracking = false;
    // A dialog run again starts from the described pages, each to be initialised anew.
    ResetPages();

    if (m_showSwitcher) {
        HWND list = xui::Kit::CreateBoundControl(this, kClass, xui::ControlSpec(nullptr, nullptr, WS_BORDER | WS_TABSTOP));
        if (list) {
            qln::WindowDC dc(list);
            qln::SelectedObject font(dc.get(), GetFont());
            ForEachTab(this, [&](CXUITab* tab) {
                const SIZE entry = tab->MeasureEntry(dc.get(), m_imageAlign, m_imageSize);
                // Width is the widest entry and height is the sum of the entries plus 2 pixels
                // each. m_entryHeight is the tallest entry, the height LayoutTabs gives every
                // entry.
                m_minWidth = std::max<int>(m_minWidth, entry.cx);
                m_minHeight += entry.cy + 2;
                m_entryHeight = std::max<int>(m_entryHeight, entry.cy);
                return true;
            });
            // Adds 2 to the width for the one-pixel frame WM_NCCALCSIZE takes off each side, and 4
            // to the height.
            m_minWidth += 2;
            m_minHeight += 4;
        }
    }
    if (m_showCaption) {
        // The caption bar is bound to this element too, but the list stays its window.
        HWND list = m_window;
        xui::ControlSpec spec(nullptr, nullptr, 0);
        spec.setFont = false;
        // Raised only across this call, so the new window's WM_NCCREATE is what identifies the
        // caption in WindowMessage.
        m_creatingCaption = true;
        xui::Kit::CreateBoundControl(this, kCaptionClass, spec);
        m_creatingCaption = false;
        m_window = list;
    }
    CXUIElement::Create();
}

void CXUITabSwitcher::Measure(SIZE* size) {
    const SIZE pages = MeasureLargestChild();
    // Width is the list, gap and widest page side by side. Height is the larger of the list and
    // the stack of caption, gap and tallest page.
    size->cx = m_listGap + m_minWidth + pages.cx;
    size->cy = std::max<int>(m_minHeight, m_captionGap + m_captionHeight + pages.cy);
}

void CXUITabSwitcher::Arrange(int x, int y, int cx, int cy) {
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The list is as wide as its entries need and as tall as the cell.
    if (m_window) SetWindowPos(m_window, nullptr, x, y, m_minWidth, cy, flags);
    // With x 0, cx 400, a list 100 wide and a gap of 15, the page area and caption start at 115
    // and are 285 wide.
    const int pageLeft = x + m_minWidth + m_listGap;
    const int pageWidth = cx - m_minWidth - m_listGap;
    if (m_captionWindow) SetWindowPos(m_captionWindow, nullptr, pageLeft, y, pageWidth, m_captionHeight, flags);
    // Runs after the list is placed, so the entries use its new client rectangle.
    LayoutTabs();
    const int pageTop = y + m_captionGap + m_captionHeight;
    // Every child gets the same area below the caption, and the hidden tabs stay out of sight.
    for (int i = 0; i < m_childCount; ++i) m_children[i]->Arrange(pageLeft, pageTop, pageWidth, y + cy - pageTop);
}

void CXUITabSwitcher::LayoutTabs() {
    RECT client = {0, 0, 0, 0};
    if (m_window) GetClientRect(m_window, &client);
    int index = 0;
    ForEachTab(this, [&](CXUITab* tab) {
        // Each entry is the tallest entry's height and spans the whole client width. Entries sit 2
        // pixels apart, starting 2 from the top.
        const int top = client.top + 2 + index++ * (m_entryHeight + 2);
        tab->m_entry = {client.left, top, client.right, top + m_entryHeight};
        return true;
    });
}

int CXUITabSwitcher::OnMnemonic(UINT key) {
    if (IsHidden()) return 0;
    CXUITab* match = nullptr;
    ForEachTab(this, [&](CXUITab* tab) {
        // The first tab whose label holds the key wins.
        if (xui::HasMnemonic(tab->GetLabel(), key)) match = tab;
        return match == nullptr;
    });
    // When no tab matches, the base asks the pages' own controls.
    if (!match) return CXUIElement::OnMnemonic(key);
    // The page itself, not the first page sharing its value.
    ChangeTo(match);
    InvalidateAll();
    // Focus moves even when the tab was already current.
    match->FocusFirst();
    return 1;
}

int CXUITabSwitcher::OnNotify(WPARAM, NMHDR*) { return 0; }

HWND CXUITabSwitcher::GetWindow() { return m_parent ? m_parent->GetWindow() : nullptr; }

CXUITab* CXUITabSwitcher::GetCurrentTab() {
    CXUITab* current = nullptr;
    ForEachTab(this, [&](CXUITab* tab) {
        // The first active tab counts as current.
        if (tab->IsActive()) current = tab;
        return current == nullptr;
    });
    return current;
}

bool CXUITabSwitcher::ChangeTo(CXUITab* tab) {
    CXUITab* current = GetCurrentTab();
    // Returns false for no tab or for the current one, which lets callers skip repainting.
    if (!tab || tab == current) return false;
    // Deactivation comes first, so tab-deactivate fires before the new tab's tab-init and
    // tab-activate.
    if (current) current->Activate(false);
    tab->Activate(true);
    return true;
}

void CXUITabSwitcher::SetValue(int value) {
    CXUITab* match = nullptr;
    ForEachTab(this, [&](CXUITab* tab) {
        // Values may repeat, so only the first tab with a given value is reachable this way. An
        // unknown value changes nothing.
        if (tab->GetValue() == value) match = tab;
        return match == nullptr;
    });
    ChangeTo(match);
    InvalidateAll();
}

int CXUITabSwitcher::GetValue() {
    CXUITab* current = GetCurrentTab();
    // -1 when there is no current tab.
    return current ? current->GetValue() : -1;
}

void CXUITabSwitcher::SetText(const wchar_t* text) {
    if (!text) return;
    CXUITab* match = nullptr;
    ForEachTab(this, [&](CXUITab* tab) {
        // Tabs match by id. A null text or an unknown id changes nothing.
        if (tab->GetId() && wcscmp(tab->GetId(), text) == 0) match = tab;
        return match == nullptr;
    });
    if (!match) return;
    ChangeTo(match);
    InvalidateAll();
}

const wchar_t* CXUITabSwitcher::GetText() {
    CXUITab* current = GetCurrentTab();
    return current ? current->GetId() : nullptr;
}

// For tabs A, B, C: from B, forward gives C and back gives A. From C forward, from A back, or from
// a tab not in the list, the result is null.
CXUITab* CXUITabSwitcher::NextTab(CXUITab* from, bool forward) {
    CXUITab* previous = nullptr;
    CXUITab* result = nullptr;
    bool passed = false;
    ForEachTab(this, [&](CXUITab* tab) {
        if (forward && passed) {
            result = tab;
            return false;
        }
        if (tab == from) {
            if (!forward) {
                result = previous;
                return false;
            }
            passed = true;
        }
        previous = tab;
        return true;
    });
    return result;
}

void CXUITabSwitcher::DoCommand(const wchar_t* command) {
    if (!command) return;
    CXUITab* current = GetCurrentTab();
    // "help" goes to the current tab, which opens its topic.
    if (wcscmp(command, L"help") == 0) {
        if (current) current->DoCommand(L"help");
        return;
    }
    const bool next = wcscmp(command, L"next") == 0;
    // Only "next" and "back" move; other commands are ignored.
    if (!next && wcscmp(command, L"back") != 0) return;
    CXUITab* target = current ? NextTab(current, next) : nullptr;
    if (!ChangeTo(target)) return;
    // Only the two changed entries and the caption are repainted.
    InvalidateEntry(current);
    InvalidateEntry(target);
    InvalidateCaption();
}

void CXUITabSwitcher::ApplyVisibility() {
    // The caption is not the element's window, so its visibility and enabled state are kept in
    // step here and in ApplyEnabled.
    if (m_captionWindow) ShowWindow(m_captionWindow, IsHidden() ? SW_HIDE : SW_SHOWNORMAL);
    CXUIElement::ApplyVisibility();
}

void CXUITabSwitcher::ApplyEnabled() {
    if (m_captionWindow) EnableWindow(m_captionWindow, IsDisabled() ? FALSE : TRUE);
    CXUIElement::ApplyEnabled();
}

void CXUITabSwitcher::InvalidateEntry(CXUITab* tab) {
    if (m_window && tab) InvalidateRect(m_window, &tab->m_entry, FALSE);
}

void CXUITabSwitcher::InvalidateCaption() {
    if (m_captionWindow) InvalidateRect(m_captionWindow, nullptr, FALSE);
}

void CXUITabSwitcher::InvalidateAll() {
    InvalidateCaption();
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

CXUITab* CXUITabSwitcher::TabAt(int x, int y) {
    CXUITab* found = nullptr;
    ForEachTab(this, [&](CXUITab* tab) {
        if (InsideInclusive(tab->m_entry, x, y)) found = tab;
        return found == nullptr;
    });
    return found;
}

COLORREF CXUITabSwitcher::AdjustColor(COLORREF colour, int delta) {
    // Shifts each channel by delta and clamps it to 0–255. (0, 120, 215) shifted by +20 is (20,
    // 140, 235), and by -20 it is (0, 100, 195).
    auto clamp = [](int value) { return static_cast<BYTE>(std::min(255, std::max(0, value))); };
    return RGB(clamp(GetRValue(colour) + delta), clamp(GetGValue(colour) + delta), clamp(GetBValue(colour) + delta));
}

int CXUITabSwitcher::GradientBands(int top, int height, COLORREF topColour, COLORREF bottomColour,
                                   GradientBand* bands, int capacity) {
    const int dr = GetRValue(bottomColour) - GetRValue(topColour);
    const int dg = GetGValue(bottomColour) - GetGValue(topColour);
    const int db = GetBValue(bottomColour) - GetBValue(topColour);
    // One band per step of the largest channel difference, so neighbouring bands differ by at most
    // one level per channel. The count never exceeds 255.
    int count = std::max(std::abs(dr), std::max(std::abs(dg), std::abs(db)));
    if (count == 0) {
        // Equal colours still get bands: as many as the brightest channel, or 255 for black, all
        // of one colour.
        count = std::max<int>(GetRValue(topColour), std::max<int>(GetGValue(topColour), GetBValue(topColour)));
        if (count == 0) count = 255;
    }
    // Each band's height is fractional and truncated. For example, (20, 140, 235) to (0, 100, 195)
    // gives 40 bands; over 20 pixels each band is 0.5 high, so every other band is empty.
    const double bandHeight = static_cast<double>(height) / count;
    for (int i = 0; i < count && i < capacity; ++i) {
        bands[i].top = top + static_cast<int>(i * bandHeight);
        bands[i].bottom = top + static_cast<int>((i + 1) * bandHeight);
        bands[i].colour = RGB(GetRValue(topColour) + i * dr / count, GetGValue(topColour) + i * dg / count,
                              GetBValue(topColour) + i * db / count);
    }
    return count;
}

void CXUITabSwitcher::FillGradient(HDC dc, const RECT& rect, COLORREF topColour, COLORREF bottomColour) {
    GradientBand bands[256];
    // Clamped to the 256 slots, which hold every band since the count is at most 255.
    const int count = std::min(256, GradientBands(rect.top, rect.bottom - rect.top, topColour, bottomColour, bands, 256));
    for (int i = 0; i < count; ++i) {
        // Empty bands left by truncation are skipped.
        if (bands[i].bottom <= bands[i].top) continue;
        RECT band = {rect.left, bands[i].top, rect.right, bands[i].bottom};
        // One brush per band, released as it goes out of scope.
        qln::UniqueBrush brush(CreateSolidBrush(bands[i].colour));
        FillRect(dc, &band, brush.get());
    }
}

void CXUITabSwitcher::DrawFocus(HDC dc) {
    CXUITab* current = GetCurrentTab();
    if (!current) return;
    RECT rect = current->m_entry;
    // Inset by 2, like the band DrawEntry fills.
    rect.left += 2;
    rect.right -= 2;
    DrawFocusRect(dc, &rect);
}

void CXUITabSwitcher::PaintList(HWND window) {
    qln::PaintScope paint(window);
    xui::Kit::PaintBuffered(window, paint.dc(), [&](HDC dc, const RECT& client) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        qln::SelectedObject font(dc, GetFont());
        ForEachTab(this, [&](CXUITab* tab) {
            tab->DrawEntry(dc, m_imageAlign, m_imageSize, tab->m_entry);
            return true;
        });
        // The focus rectangle is drawn only while the list has focus. WM_SETFOCUS and WM_KILLFOCUS
        // repaint the list to add or remove it.
        if (GetFocus() == window) DrawFocus(dc);
    });
}

void CXUITabSwitcher::PaintCaption(HWND window) {
    qln::PaintScope paint(window);
    HDC dc = paint.dc();
    CXUITab* current = GetCurrentTab();
    if (!current) return;
    RECT client;
    GetClientRect(window, &client);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The same gradient as the active entry.
    FillGradient(dc, client, AdjustColor(highlight, 20), AdjustColor(highlight, -20));
    if (!current->GetCaption()) return;
    qln::SelectedObject font(dc, m_captionFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    RECT text = client;
    text.left += 4;
    DrawTextW(dc, current->GetCaption(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CXUITabSwitcher::PaintFrame(HWND window) {
    HDC dc = GetWindowDC(window);
    if (!dc) {
        // Without a window DC, the default non-client painting runs instead.
        DefWindowProcW(window, WM_NCPAINT, 1, 0);
        return;
    }
    RECT outer;
    GetWindowRect(window, &outer);
    // The window rectangle is moved to the DC's origin, so the frame covers the one-pixel border
    // WM_NCCALCSIZE leaves.
    OffsetRect(&outer, -outer.left, -outer.top);
    FrameRect(dc, &outer, GetSysColorBrush(COLOR_GRAYTEXT));
    ReleaseDC(window, dc);
}

void CXUITabSwitcher::TrackHover(HWND window, int x, int y) {
    if (!m_tracking) {
        m_tracking = true;
        // The timer polls the cursor every 50 ms, and CheckHover ends it.
        SetTimer(window, kHoverTimer, 50, nullptr);
    }
    CXUITab* under = TabAt(x, y);
    ForEachTab(this, [&](CXUITab* tab) {
        // The active tab never shows as hot, and only entries whose state changed are repainted.
        const bool hot = tab == under && !tab->IsActive();
        if (tab->m_hot != hot) {
            tab->m_hot = hot;
            InvalidateEntry(tab);
        }
        return true;
    });
}

void CXUITabSwitcher::CheckHover(HWND window) {
    const xui::Kit::CursorPlace place = xui::Kit::WhereIsCursor(window);
    // Tracking continues while the place is inside and over the window or a popup. Anything else
    // stops the timer and clears every hot entry.
    if (place.inside && (place.overWindow || place.overPopup)) return;
    m_tracking = false;
    KillTimer(window, kHoverTimer);
    ForEachTab(this, [&](CXUITab* tab) {
        if (tab->m_hot) {
            tab->m_hot = false;
            InvalidateEntry(tab);
        }
        return true;
    });
}

LRESULT CXUITabSwitcher::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The caption is recognised by its first message, while Create has the flag raised.
    if (message == WM_NCCREATE && m_creatingCaption) m_captionWindow = window;
    if (window == m_captionWindow) {
        switch (message) {
        case WM_PAINT:
            PaintCaption(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_NCDESTROY:
            // Forgets the caption once its window is gone.
            m_captionWindow = nullptr;
            break;
        default:
            break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_NCCALCSIZE: {
        RECT* proposed = reinterpret_cast<RECT*>(lParam);
        // Shrinks the client area by one pixel on each side, and PaintFrame draws in that border.
        if (proposed) InflateRect(proposed, -1, -1);
        return 0;
    }
    case WM_NCPAINT:
        PaintFrame(window);
        return 0;
    case WM_PAINT:
        PaintList(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_LBUTTONDOWN: {
        CXUITab* previous = GetCurrentTab();
        // Coordinates pass through short so that positions left of or above the client area stay
        // negative.
        CXUITab* tab = TabAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (ChangeTo(tab)) {
            InvalidateEntry(previous);
            InvalidateEntry(tab);
            InvalidateCaption();
        }
        break;
    }
    case WM_MOUSEMOVE:
        TrackHover(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_TIMER:
        if (wParam == kHoverTimer) CheckHover(window);
        break;
    case WM_GETDLGCODE:
        // Asks the dialog manager for the arrow keys, which WM_KEYDOWN then turns into back and
        // next.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (wParam == VK_UP) DoCommand(L"back");
        if (wParam == VK_DOWN) DoCommand(L"next");
        // Every key press stops here, and keys other than up and down do nothing.
        return 0;
    case WM_NCDESTROY:
        m_tracking = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- tab

int CXUITab::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"tab", element); }

int CXUITab::ReadXML(IXMLDOMNode* node) {
    CXUIElement::ReadXML(node);
    m_label = GetLocalizedText(node, L"label");
    m_caption = GetLocalizedText(node, L"caption");
    m_icon = xui::AttributeText(node, L"icon");
    m_helpTopic = xui::AttributeText(node, L"helpTopic");
    m_selected = xui::AttributeBool(node, L"selected", false);
    m_setFocus = xui::AttributeBool(node, L"setFocus", false);
    m_value = xui::AttributeInt(node, L"value", 0);
    // Sets the initial state from the description. The switcher's ResetPages keeps only the first
    // selected tab active.
    StartRun(m_selected);
    return 1;
}

void CXUITab::StartRun(bool active) {
    m_active = active;
    // Hidden mirrors inactive. Clearing m_initialized makes tab-init fire again in each run.
    m_hidden = !active;
    m_initialized = false;
    m_hot = false;
}

void CXUITab::Create() {
    CXUIElement::Create();
    // Inactive tabs fire nothing until Activate. The active one fires tab-init the first time in a
    // run, then tab-activate.
    if (!m_active) return;
    if (!m_initialized) {
        m_initialized = true;
        FireEvent(L"tab-init", 0, nullptr);
    }
    FireEvent(L"tab-activate", 0, nullptr);
}

int CXUITab::IsInitialized() { return m_initialized ? 1 : 0; }

int CXUITab::GetValue() { return m_value; }

void CXUITab::DoCommand(const wchar_t* command) {
    // Only "help" with a topic and an engine does anything; the topic opens against the root's
    // window.
    if (!command || wcscmp(command, L"help") != 0 || !m_helpTopic || !m_engine) return;
    m_engine->OpenHelp(GetRoot()->GetWindow(), m_helpTopic.get(), 0);
}

void CXUITab::Activate(bool active) {
    m_active = active;
    if (active) {
        m_hidden = false;
        m_hot = false;
        if (!m_initialized) {
            m_initialized = true;
            FireEvent(L"tab-init", 0, nullptr);
        }
        FireEvent(L"tab-activate", 0, nullptr);
    } else {
        // Deactivation hides the tab and fires tab-deactivate. ApplyVisibility below makes the
        // hidden flag take effect either way.
        m_hidden = true;
        FireEvent(L"tab-deactivate", 0, nullptr);
    }
    ApplyVisibility();
    // With setFocus, focus goes to the first child that takes it.
    if (!active || !m_setFocus) return;
    for (int i = 0; i < m_childCount; ++i) {
        if (m_children[i]->FocusFirst()) break;
    }
}

SIZE CXUITab::MeasureEntry(HDC dc, int imageAlign, int imageSize) {
    // Measured with DT_CALCRECT from a small starting box.
    RECT text = {0, 0, 3, 3};
    if (m_label && *m_label.get()) {
        DrawTextW(dc, m_label.get(), -1, &text, DT_CALCRECT | DT_EDITCONTROL);
    } else {
        // No label: no width, but the line's height.
        DrawTextW(dc, L"W", -1, &text, DT_CALCRECT | DT_EDITCONTROL);
        text.right = text.left;
    }
    const int tw = text.right - text.left;
    const int th = text.bottom - text.top;
    const int s = imageSize;
    SIZE size;
    // Image above the label: an image of 16 with text 40 by 13 gives 58 by 35, and the entry is
    // never narrower than s + 2s/3 (26 here).
    if (imageAlign == 1) {
        size.cx = std::max(tw, s) + 8 + 10;
        size.cy = s + th + 6;
        size.cx = std::max<LONG>(size.cx, s + (2 * s) / 3);
    } else {
        // Image beside the label: the same numbers give 78 by 20.
        size.cx = s + tw + 12 + 10;
        size.cy = std::max(th, s) + 4;
    }
    return size;
}

void CXUITab::DrawEntry(HDC dc, int imageAlign, int imageSize, const RECT& rect) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT band = rect;
    band.left += 2;
    band.right -= 2;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The active entry gets highlight text on the caption's gradient. A hot entry gets a paler
    // gradient: the highlight lightened by 50, then shifted ±10.
    if (m_active) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        CXUITabSwitcher::FillGradient(dc, band, CXUITabSwitcher::AdjustColor(highlight, 20),
                                      CXUITabSwitcher::AdjustColor(highlight, -20));
    } else if (m_hot) {
        const COLORREF base = CXUITabSwitcher::AdjustColor(highlight, 50);
        CXUITabSwitcher::FillGradient(dc, band, CXUITabSwitcher::AdjustColor(base, 10),
                                      CXUITabSwitcher::AdjustColor(base, -10));
    }
    const int s = imageSize;
    int iconX, iconY;
    RECT label;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    // Placement matches MeasureEntry: either the icon centred at the top with the label centred
    // below it, or the icon at the left with the label after it.
    if (imageAlign == 1) {
        iconX = rect.left + (rect.right - rect.left) / 2 - s / 2;
        iconY = rect.top + 2;
        label = {rect.left, rect.top + s + 4, rect.right, rect.bottom - 2};
        flags |= DT_CENTER;
    } else {
        iconX = rect.left + 4;
        iconY = rect.top + (rect.bottom - rect.top) / 2 - s / 2;
        label = {rect.left + s + 8, rect.top, rect.right - 4, rect.bottom};
    }
    if (m_label) {
        SetBkMode(dc, TRANSPARENT);
        // The label is drawn on one line, and a long label ends in an ellipsis.
        DrawTextW(dc, m_label.get(), -1, &label, flags);
    }
    // The icon is drawn after the label, over whatever the label left.
    if (m_icon && m_engine) m_engine->DrawImage(dc, iconX, iconY, s, s, m_icon.get());
}
