/*
 * Forms the base of every element in an XUI tree: it reads its attributes and child elements from
 * an XML node, owns those children and lays them out as a grid. ReadXML creates children through
 * the engine and stops at a depth limit. Create later maps dialog-unit spacing and maximum sizes
 * to pixels, top-down, once windows exist. Measure and Arrange size and place the children through
 * a GridTable, and MeasureOnce keeps a child's size for the rest of a layout pass. The disabled,
 * hidden, window and control-id queries climb to the parent when the element has no answer of its
 * own, while searches by id, control id or window walk the children depth-first.
 */
#include "XUIElement.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "GridTable.h"
#include "XUIArray.h"
#include "XUIEngine.h"
#include "XUIXml.h"

CXUIElement::CXUIElement(CXUIElement* parent, CXUIEngine* engine) : m_parent(parent), m_engine(engine) {}

CXUIElement::~CXUIElement() {
    // Children are owned by their parent; deleting each one deletes its whole subtree through its
    // own destructor.
    for (int i = 0; i < m_childCount; ++i) delete m_children[i];
    std::free(m_children);
}

int CXUIElement::QueryOwnTag(const wchar_t* tag, const wchar_t* ownTag, CXUIElement** element) {
    // A null tag never matches. On a mismatch, *element is set to null.
    const bool match = tag && xui::EqualsNoCase(tag, ownTag);
    if (element) *element = match ? this : nullptr;
    return match ? 1 : 0;
}

int CXUIElement::QueryTag(const wchar_t* tag, CXUIElement** element) { return QueryOwnTag(tag, L"", element); }

namespace {

// A layout pass: from the outermost Measure or Arrange until it returns. Sizes measured
// within one pass are kept for the rest of it (one user-interface thread per program,
// but each thread counts its own passes).
thread_local int t_passDepth = 0;
// Pass numbers tell MeasureOnce whether a stored size belongs to the current pass.
thread_local unsigned t_pass = 0;

class LayoutPass {
public:
    LayoutPass() {
        // Only the outermost pass advances the counter, so nested Measure and Arrange calls share
        // its number. On wrap-around the counter skips 0, so a fresh element, or one that Arrange
        // has reset, always measures again.
        if (t_passDepth++ == 0 && ++t_pass == 0) t_pass = 1;  // 0 means "not measured"
    }
    ~LayoutPass() { --t_passDepth; }
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;
};

// Measures every child into the table's input; the caller lays it out.
bool BuildChildTable(CXUIElement** children, int count, bool vertical, int limit, GridTable* table) {
    // There is one record per child. If the allocation fails, the caller leaves the children
    // unmeasured or unplaced.
    std::unique_ptr<GridChild[]> measured(new (std::nothrow) GridChild[count]);
    if (!measured) return false;
    for (int i = 0; i < count; ++i) {
        CXUIElement* child = children[i];
        SIZE size = {0, 0};
        // A child already measured in this pass reuses its stored size.
        child->MeasureOnce(&size);
        measured[i] = {child->GetSpan(), child->GetHFlex(), child->GetVFlex(), size.cx, size.cy};
    }
    return table->Build(measured.get(), count, vertical, limit);
}

}  // namespace

void CXUIElement::MeasureOnce(SIZE* size) {
    LayoutPass pass;
    // A sibling's MeasureOnce inside the same outer Arrange reads m_measured instead of walking
    // the child's subtree again.
    if (m_measuredPass != t_pass) {
        Measure(&m_measured);
        m_measuredPass = t_pass;
    }
    *size = m_measured;
}

void CXUIElement::Measure(SIZE* size) {
    LayoutPass pass;
    int contentWidth = 0;
    int contentHeight = 0;
    GridTable table;
    // With no children, or a table that could not be built, the element measures as its margins
    // plus its minimum size.
    if (m_childCount > 0 &&
        BuildChildTable(m_children, m_childCount, IsVertical(), IsVertical() ? m_rows : m_columns, &table)) {
        table.Normalise(m_cellSpaceXPixels, m_cellSpaceYPixels);
        contentWidth = table.ContentWidth(m_cellSpaceXPixels);
        contentHeight = table.ContentHeight(m_cellSpaceYPixels);
    }
    // Content smaller than the minimum is padded up to it: margins of 7 and 7, content of 50 and a
    // minimum width of 80 give 94.
    size->cx = m_marginLeft + m_marginRight + std::max(contentWidth, m_minWidth);
    size->cy = m_marginTop + m_marginBottom + std::max(contentHeight, m_minHeight);
}

void CXUIElement::Arrange(int x, int y, int cx, int cy) {
    LayoutPass pass;
    m_left = x;
    m_top = y;
    m_width = cx;
    m_height = cy;
    // The root is not moved here, because OnInitDialog positions the dialog. Elements that their
    // owner places keep their window where it is.
    if (m_window && m_parent && !m_ownerPlaced) {
        // maxwidth narrows the window, never the cell.
        const int windowWidth = (m_maxWidthPixels > 0 && m_maxWidthPixels < cx) ? m_maxWidthPixels : cx;
        // A maximum height of 20 pixels in a 30-pixel cell gives a 20-pixel window at the top of
        // the cell.
        const int windowHeight = (m_maxHeightPixels > 0 && m_maxHeightPixels < cy) ? m_maxHeightPixels : cy;
        SetWindowPos(m_window, nullptr, x, y, windowWidth, windowHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_DEFERERASE);
    }
    if (m_childCount <= 0) return;
    const bool vertical = IsVertical();
    const int limit = vertical ? m_rows : m_columns;
    const int innerWidth = cx - m_marginLeft - m_marginRight;
    const int innerHeight = cy - m_marginTop - m_marginBottom;
    {
        GridTable first;
        // If the table fails, the children keep their earlier positions.
        if (!BuildChildTable(m_children, m_childCount, vertical, limit, &first)) return;
        first.Normalise(m_cellSpaceXPixels, m_cellSpaceYPixels);
        first.Distribute(innerWidth, innerHeight, m_cellSpaceXPixels, m_cellSpaceYPixels);
        // Wrapping texts learn their width before the second measure; only the children
        // told are measured again (their own children keep this pass's sizes).
        for (int i = 0; i < m_childCount; ++i) {
            m_children[i]->MeasureText(first.Cell(i).width);
            // A pass number is never 0, so clearing it forces this child's next MeasureOnce to
            // measure again.
            m_children[i]->m_measuredPass = 0;
        }
    }
    GridTable table;
    if (!BuildChildTable(m_children, m_childCount, vertical, limit, &table)) return;
    table.Normalise(m_cellSpaceXPixels, m_cellSpaceYPixels);
    table.Distribute(innerWidth, innerHeight, m_cellSpaceXPixels, m_cellSpaceYPixels);
    std::unique_ptr<RECT[]> cells(new (std::nothrow) RECT[m_childCount]);
    if (!cells) return;
    // Cells are placed from the inner top-left corner, inside the margins.
    table.PlaceCells(x + m_marginLeft, y + m_marginTop, m_cellSpaceXPixels, m_cellSpaceYPixels, vertical,
                     cells.get());
    for (int i = 0; i < m_childCount; ++i) {
        const RECT& cell = cells[i];
        // Each child arranges its own children within this same pass, so their stored sizes are
        // reused.
        m_children[i]->Arrange(cell.left, cell.top, cell.right, cell.bottom);
    }
}

int CXUIElement::ReadXML(IXMLDOMNode* node) {
    // The flag is cleared so that a second read does not inherit an earlier failure.
    m_tooDeep = false;
    using xui::AttributeBool;
    using xui::AttributeInt;
    m_widthUnits = AttributeInt(node, L"width", 0);
    m_heightUnits = AttributeInt(node, L"height", 0);
    // The size starts as the raw width and height attributes, until the first Arrange replaces it.
    m_width = m_widthUnits;
    m_height = m_heightUnits;
    m_left = AttributeInt(node, L"left", 0);
    m_top = AttributeInt(node, L"top", 0);
    m_hFlex = AttributeInt(node, L"hFlex", 0);
    m_vFlex = AttributeInt(node, L"vFlex", 0);
    m_minWidth = AttributeInt(node, L"minwidth", 0);
    m_maxWidth = AttributeInt(node, L"maxwidth", 0);
    m_minHeight = AttributeInt(node, L"minheight", 0);
    m_maxHeight = AttributeInt(node, L"maxheight", 0);
    m_columns = AttributeInt(node, L"columns", 0);
    m_rows = AttributeInt(node, L"rows", 0);
    m_span = AttributeInt(node, L"span", 1);
    // A value of -1 means the element inherits its parent's pixel spacing in Create.
    m_cellSpaceX = AttributeInt(node, L"cellSpaceX", -1);
    m_cellSpaceY = AttributeInt(node, L"cellSpaceY", -1);
    m_hidden = AttributeBool(node, L"hidden", false);
    m_disabled = AttributeBool(node, L"disabled", false);
    static const wchar_t* const kOrientations[] = {L"horizontal", L"vertical"};
    // A missing or unknown orientation is read as horizontal.
    m_orient = xui::AttributeKeyword(node, L"orient", kOrientations, 2, kHorizontal);
    m_locid = xui::AttributeText(node, L"locid");
    m_id = xui::AttributeText(node, L"id");
    m_tags = xui::AttributeText(node, L"tags");
    // The id is taken before any child is read, so with the dialog's counter the dialog gets 100,
    // its first child 101, and that child's first child 102.
    m_controlId = AllocControlId();

    // Deeper elements are not read, so a hostile description cannot exhaust the stack;
    // the flag climbs to the element that loads the description, which then fails.
    if (Depth() >= kMaxDepth) {
        xui::ComPtr<IXMLDOMNode> first;
        if (node && node->get_firstChild(first.GetAddressOf()) == S_OK) {
            // Only an element child trips the limit; text, comments and other nodes below it are
            // allowed.
            for (xui::ComPtr<IXMLDOMNode> child = first; child;) {
                DOMNodeType type = NODE_INVALID;
                if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT) {
                    m_tooDeep = true;
                    break;
                }
                xui::ComPtr<IXMLDOMNode> next;
                if (child->get_nextSibling(next.GetAddressOf()) != S_OK) break;
                child = next;
            }
        }
        return 1;
    }
    xui::ComPtr<IXMLDOMNode> child;
    // S_FALSE means no child; the pointer is cleared so the loop does not run.
    if (node && node->get_firstChild(child.GetAddressOf()) != S_OK) child.Reset();
    while (child) {
        xui::OwnedText name = xui::NodeName(child.Get());
        // When the engine makes no element for a node, that node and its whole subtree are
        // skipped.
        CXUIElement* element = name && m_engine ? m_engine->CreateElement(name.get(), this) : nullptr;
        if (element) {
            element->ReadXML(child.Get());
            // The too-deep child is deleted with its subtree, and reading stops at once, passing
            // the flag up to the parent.
            if (element->m_tooDeep) {
                delete element;
                m_tooDeep = true;
                return 1;
            }
            // If adding the child fails, AddChild deletes it.
            AddChild(element);
        }
        xui::ComPtr<IXMLDOMNode> next;
        if (child->get_nextSibling(next.GetAddressOf()) != S_OK) break;
        child = next;
    }
    return 1;
}

int CXUIElement::LoadFromURL(const wchar_t* url, const wchar_t* rootName, HMODULE module) {
    xui::ComPtr<IXMLDOMDocument2> document;
    if (FAILED(xui::CreateDomDocument(&document))) return 0;
    if (!xui::LoadDocument(document.Get(), url, module)) return 0;
    // The root is selected by name, and a document without one fails.
    xui::ComPtr<IXMLDOMNode> root = xui::SelectNode(document.Get(), rootName);
    if (!root) return 0;
    const int read = ReadXML(root.Get());
    return m_tooDeep ? 0 : read;
}

int CXUIElement::AddChild(CXUIElement* child) {
    if (!child) return 0;
    // When growth fails, the child is deleted, so the caller must not use it after a 0 return.
    if (!xui::GrowByOne(&m_children, m_childCount)) {
        delete child;
        return 0;
    }
    m_children[m_childCount++] = child;
    return 1;
}

void CXUIElement::Create() {
    if (m_parent) {
        const HWND parentWindow = m_parent->GetWindow();
        RECT spacing = {0, 0, m_cellSpaceX, m_cellSpaceY};
        RECT maximum = {0, 0, m_maxWidth, m_maxHeight};
        // Dialog units are mapped through the parent's window, so they follow that window's font.
        MapDialogRect(parentWindow, &spacing);
        MapDialogRect(parentWindow, &maximum);
        // A negative spacing takes the parent's pixels, and any other value uses its own mapped
        // units. For example, -1 copies the parent, while 2 maps 2 units.
        m_cellSpaceXPixels = m_cellSpaceX < 0 ? m_parent->m_cellSpaceXPixels : spacing.right;
        m_cellSpaceYPixels = m_cellSpaceY < 0 ? m_parent->m_cellSpaceYPixels : spacing.bottom;
        m_maxWidthPixels = maximum.right;
        m_maxHeightPixels = maximum.bottom;
    }
    // The parent's pixel values are set before the children run, because each child reads them.
    for (int i = 0; i < m_childCount; ++i) m_children[i]->Create();
}

void CXUIElement::Run(CXUIElement*) {}

LONG_PTR CXUIElement::OnEvent(CXUIElement* sender, const wchar_t* eventName, LONG_PTR argument, void* result) {
    // Events bubble up the parent chain; a root that does not override this method returns 0.
    return m_parent ? m_parent->OnEvent(sender, eventName, argument, result) : 0;
}

// The root answers 1, so without an override every element counts as initialized.
int CXUIElement::IsInitialized() { return m_parent ? m_parent->IsInitialized() : 1; }

// A root that does not override this method gives 0.
int CXUIElement::AllocControlId() { return m_parent ? m_parent->AllocControlId() : 0; }

int CXUIElement::OnMnemonic(UINT key) {
    // A hidden subtree ignores mnemonics, and the first child that handles the key ends the
    // search.
    if (IsHidden()) return 0;
    for (int i = 0; i < m_childCount; ++i) {
        if (m_children[i]->OnMnemonic(key)) return 1;
    }
    return 0;
}

HFONT CXUIElement::GetFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int CXUIElement::OnNotify(WPARAM, NMHDR*) { return 0; }

int CXUIElement::OnCommand(UINT, UINT, HWND) { return 0; }

int CXUIElement::GetLayoutKind(int) { return 0; }

HWND CXUIElement::GetWindow() {
    if (m_window) return m_window;
    // An element without its own window reports the window of its nearest ancestor that has one.
    return m_parent ? m_parent->GetWindow() : nullptr;
}

void CXUIElement::SetValue(int) {}

int CXUIElement::GetValue() { return 0; }

void CXUIElement::SetText(const wchar_t*) {}

const wchar_t* CXUIElement::GetText() { return nullptr; }

void CXUIElement::DoCommand(const wchar_t*) {}

void CXUIElement::ApplyVisibility() {
    // IsHidden inherits from the parents, so a hidden ancestor hides every window below it,
    // whatever the descendants' own flags say.
    if (m_window) ShowWindow(m_window, IsHidden() ? SW_HIDE : SW_SHOWNORMAL);
    for (int i = 0; i < m_childCount; ++i) m_children[i]->ApplyVisibility();
}

void CXUIElement::ApplyEnabled() {
    if (m_window) EnableWindow(m_window, IsDisabled() ? FALSE : TRUE);
    for (int i = 0; i < m_childCount; ++i) m_children[i]->ApplyEnabled();
}

int CXUIElement::IsDisabled() {
    if (m_disabled) return 1;
    return m_parent ? m_parent->IsDisabled() : 0;
}

int CXUIElement::IsHidden() {
    if (m_hidden) return 1;
    return m_parent ? m_parent->IsHidden() : 0;
}

void CXUIElement::MeasureText(int) {}

CXUIElement* CXUIElement::FindById(const wchar_t* id) {
    if (!id) return nullptr;
    // The comparison ignores case. The element itself is checked before its descendants, and the
    // first match in depth-first order wins.
    if (m_id && xui::EqualsNoCase(m_id.get(), id)) return this;
    for (int i = 0; i < m_childCount; ++i) {
        if (CXUIElement* found = m_children[i]->FindById(id)) return found;
    }
    return nullptr;
}

CXUIElement* CXUIElement::FindByControlId(int controlId) {
    if (m_controlId == controlId) return this;
    for (int i = 0; i < m_childCount; ++i) {
        if (CXUIElement* found = m_children[i]->FindByControlId(controlId)) return found;
    }
    return nullptr;
}

CXUIElement* CXUIElement::FindByWindow(HWND window) {
    // A null window never matches, not even elements that have no window.
    if (!window) return nullptr;
    if (m_window == window) return this;
    for (int i = 0; i < m_childCount; ++i) {
        if (CXUIElement* found = m_children[i]->FindByWindow(window)) return found;
    }
    return nullptr;
}

xui::OwnedText CXUIElement::GetLocalizedText(IXMLDOMNode* node, const wchar_t* attribute) {
    if (m_locid && m_engine) {
        // The engine's string for the locid and attribute name wins over the node's attribute.
        if (const wchar_t* text = m_engine->FindString(m_locid.get(), attribute)) return xui::CopyText(text);
    }
    return xui::AttributeText(node, attribute);
}

void CXUIElement::SetDisabled(bool disabled) {
    m_disabled = disabled;
    // The change is applied at once to this element's window and to every descendant's.
    ApplyEnabled();
}

void CXUIElement::SetHidden(bool hidden) {
    m_hidden = hidden;
    ApplyVisibility();
}

void CXUIElement::RunChildren() {
    for (int i = 0; i < m_childCount; ++i) m_children[i]->Run(this);
}

LONG_PTR CXUIElement::FireEvent(const wchar_t* eventName, LONG_PTR argument, void* result) {
    return OnEvent(this, eventName, argument, result);
}

void CXUIElement::Place() { Arrange(m_left, m_top, m_width, m_height); }

int CXUIElement::FocusFirst() {
    // Focus goes to the first window with a tab stop in tree order. A window without one is
    // skipped, but its children are still searched.
    if (m_window && (GetWindowLongPtrW(m_window, GWL_STYLE) & WS_TABSTOP)) {
        SetFocus(m_window);
        return 1;
    }
    for (int i = 0; i < m_childCount; ++i) {
        if (m_children[i]->FocusFirst()) return 1;
    }
    return 0;
}

void CXUIElement::SetFixedWidth(int width) {
    // A fixed size means the minimum becomes the size and the element no longer stretches.
    m_minWidth = width;
    m_hFlex = 0;
}

void CXUIElement::SetFixedHeight(int height) {
    m_minHeight = height;
    m_vFlex = 0;
}

CXUIElement* CXUIElement::PreviousSibling() {
    if (!m_parent) return nullptr;
    // The loop starts at index 1, because the first child has no previous sibling.
    for (int i = 1; i < m_parent->m_childCount; ++i) {
        if (m_parent->m_children[i] == this) return m_parent->m_children[i - 1];
    }
    return nullptr;
}

CXUIElement* CXUIElement::GetRoot() {
    CXUIElement* element = this;
    while (element->m_parent) element = element->m_parent;
    return element;
}

int CXUIElement::Depth() const {
    int depth = 1;
    for (const CXUIElement* parent = m_parent; parent; parent = parent->m_parent) ++depth;
    return depth;
}

CXUIElement* CXUIElement::GetChild(int index) const {
    return index >= 0 && index < m_childCount ? m_children[index] : nullptr;
}

RECT CXUIElement::GetRect() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }

SIZE CXUIElement::MeasureLargestChild() {
    SIZE largest = {0, 0};
    for (int i = 0; i < m_childCount; ++i) {
        SIZE child = {0, 0};
        // Measure is called directly, without MeasureOnce, so each child is measured again on
        // every call.
        m_children[i]->Measure(&child);
        largest.cx = std::max(largest.cx, child.cx);
        largest.cy = std::max(largest.cy, child.cy);
    }
    return largest;
}

int CXUIElement::HorizontalUnitsToPixels(int units) {
    RECT rect = {0, 0, units, 0};
    // Units are mapped through the parent's window, which follows that dialog's font.
    MapDialogRect(m_parent ? m_parent->GetWindow() : GetWindow(), &rect);
    return rect.right;
}

int CXUIElement::VerticalUnitsToPixels(int units) {
    RECT rect = {0, 0, 0, units};
    MapDialogRect(m_parent ? m_parent->GetWindow() : GetWindow(), &rect);
    return rect.bottom;
}

void CXUIElement::ForgetWindows() {
    // The windows are destroyed by the system. Only the pointers are cleared, so a later run can
    // create new windows for the same objects.
    m_window = nullptr;
    for (int i = 0; i < m_childCount; ++i) m_children[i]->ForgetWindows();
    m_run.Release();
}
