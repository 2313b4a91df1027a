/*
 * Builds XUI elements from tag names and keeps the table of localized strings that elements look
 * up. CreateElement walks kFactory in order, compares tags without regard to case, and calls the
 * matching maker with the parent and this engine. LoadStrings reads a language file and hands each
 * record to AppendString, which copies the texts and grows the array through the reallocate
 * function given at construction; ClearStrings frees them all. FindString and GetString search the
 * table linearly, and the first match wins. The image, help and viewer hooks here do nothing or
 * return 0, so a derived engine can override them.
 */
#include "XUIEngine.h"

#include <cstdlib>

#include "XUIArray.h"
#include "XUIBox.h"
#include "XUIDialog.h"
#include "XUIElement.h"
#include "XUIText.h"
#include "XUIXml.h"
#include "controls/XUIActions.h"
#include "controls/XUIBasic.h"
#include "controls/XUIChoices.h"
#include "controls/XUIColor.h"
#include "controls/XUIHotkey.h"
#include "controls/XUILabels.h"
#include "controls/XUIListBoxes.h"
#include "controls/XUIMenus.h"
#include "controls/XUINumbers.h"
#include "controls/XUIPictures.h"
#include "controls/XUIRichText.h"
#include "controls/XUISplitters.h"
#include "controls/XUIStatusBar.h"
#include "controls/XUIToolbar.h"
#include "controls/XUIUrl.h"
#include "controls/XUIChoosers.h"
#include "controls/XUIList.h"
#include "controls/XUIProgress.h"
#include "controls/XUITabBox.h"
#include "controls/XUITabSwitcher.h"

namespace {

using ElementMaker = CXUIElement* (*)(CXUIElement* parent, CXUIEngine* engine);

template <class T>
CXUIElement* Make(CXUIElement* parent, CXUIEngine* engine) {
    // nothrow new yields null when memory runs out, so a caller of CreateElement sees the same
    // null it gets for an unknown tag.
    return new (std::nothrow) T(parent, engine);
}
template <int Orientation>
CXUIElement* MakeBox(CXUIElement* parent, CXUIEngine* engine) {
    return new (std::nothrow) CXUIBox(parent, engine, Orientation);
}
CXUIElement* MakeDialog(CXUIElement* parent, CXUIEngine* engine) {
    // The dialog gets no element parent; the element that asked for it is passed as the third
    // constructor argument instead.
    return new (std::nothrow) CXUIDialog(nullptr, engine, parent);
}

struct FactoryEntry {
    const wchar_t* tag;
    ElementMaker make;
};

// The tags in the order they are matched.
const FactoryEntry kFactory[] = {
    {L"window", Make<CXUIWindow>},
    {L"dialog", MakeDialog},
    {L"textbox", Make<CXUITextBox>},
    {L"box", MakeBox<CXUIBox::kOrientFromAttribute>},
    {L"button", Make<CXUIButton>},
    {L"groupbox", Make<CXUIGroupbox>},
    {L"label", Make<CXUILabel>},
    {L"checkbox", Make<CXUICheckbox>},
    {L"radio", Make<CXUIRadio>},
    {L"combobox", Make<CXUIComboBox>},
    {L"menupopup", Make<CXUIMenuPopup>},
    {L"menuitem", Make<CXUIMenuItem>},
    {L"radiogroup", Make<CXUIRadioGroup>},
    {L"spin", Make<CXUISpin>},
    {L"tabbox", Make<CXUITabBox>},
    {L"tabpanel", Make<CXUITabPanel>},
    {L"vbox", MakeBox<CXUIBox::kOrientVertical>},
    {L"hbox", MakeBox<CXUIBox::kOrientHorizontal>},
    {L"spacer", Make<CXUISpacer>},
    {L"menubar", Make<CXUIMenuBar>},
    {L"listitem", Make<CXUIListItem>},
    {L"menuseparator", Make<CXUIMenuSeparator>},
    {L"tabswitcher", Make<CXUITabSwitcher>},
    {L"tab", Make<CXUITab>},
    {L"color", Make<CXUIColor>},
    {L"slider", Make<CXUISlider>},
    {L"hotkey", Make<CXUIHotkey>},
    {L"picture", Make<CXUIPicture>},
    {L"listbox", Make<CXUIListBox>},
    {L"line", Make<CXUILine>},
    {L"url", Make<CXUIUrl>},
    {L"list", Make<CXUIList>},
    {L"selectfile", Make<CXUISelectFile>},
    {L"ext", Make<CXUIExt>},
    {L"listcol", Make<CXUIListCol>},
    {L"checkslist", Make<CXUIChecksList>},
    {L"checkitem", Make<CXUICheckItem>},
    {L"freedraw", Make<CXUIFreeDraw>},
    {L"disabler", Make<CXUIDisabler>},
    {L"sendcmd", Make<CXUISendCMD>},
    {L"progress", Make<CXUIProgress>},
    {L"openhelp", Make<CXUIOpenHelp>},
    {L"datepicker", Make<CXUIDatePicker>},
    {L"selectfolder", Make<CXUISelectFolder>},
    {L"toolbar", Make<CXUIToolbar>},
    {L"toolbarbutton", Make<CXUIToolbarButton>},
    {L"rtf", Make<CXUIRTF>},
    {L"statusbar", Make<CXUIStatusBar>},
    {L"sbpart", Make<CXUISBPart>},
    {L"vsplitter", Make<CXUIVSplitter>},
    {L"hsplitter", Make<CXUIHSplitter>},
};
// Adding or removing a table entry without changing this count stops the build.
static_assert(sizeof(kFactory) / sizeof(kFactory[0]) == 51, "one entry per tag of the description format");

}  // namespace

CXUIEngine::CXUIEngine(HINSTANCE module, xui::ReallocFunction reallocate)
    : m_module(module), m_reallocate(reallocate) {}

// The engine owns every copied string of the table, so they go with it.
CXUIEngine::~CXUIEngine() { ClearStrings(); }

CXUIElement* CXUIEngine::CreateElement(const wchar_t* tag, CXUIElement* parent) {
    if (!tag) return nullptr;
    for (const FactoryEntry& entry : kFactory) {
        // For example, "VBox" matches "vbox" case-insensitively and makes a vertical CXUIBox.
        if (xui::EqualsNoCase(tag, entry.tag)) return entry.make(parent, this);
    }
    return nullptr;
}

void CXUIEngine::DrawImage(HDC, int, int, int, int, const wchar_t*) {}

void CXUIEngine::DrawImageForward(HDC dc, int x, int y, int cx, int cy, const wchar_t* imageName) {
    // DrawImage is virtual, so this reaches a derived engine's override.
    DrawImage(dc, x, y, cx, cy, imageName);
}

void CXUIEngine::DrawImageEx(HDC, int, int, int, int, const wchar_t*, int, int, BOOL) {}

void CXUIEngine::OpenHelp(HWND, const wchar_t*, UINT) {}

int CXUIEngine::IsInViewer() { return 0; }

void CXUIEngine::ClearStrings() {
    for (int i = 0; i < m_stringCount; ++i) {
        std::free(m_strings[i].id);
        std::free(m_strings[i].attr);
        std::free(m_strings[i].loc);
    }
    std::free(m_strings);
    // The reset keeps a second ClearStrings, such as the destructor's after an explicit call, from
    // freeing the block again.
    m_strings = nullptr;
    m_stringCount = 0;
    m_stringCapacity = 0;
}

bool CXUIEngine::AppendString(const wchar_t* id, const wchar_t* attr, const wchar_t* loc) {
    StringTableEntry entry = {xui::MallocCopy(id), xui::MallocCopy(attr), xui::MallocCopy(loc)};
    // A null input may leave its field null and still counts as copied; only a non-null input
    // whose copy came back null fails.
    const bool copied = (!id || entry.id) && (!attr || entry.attr) && (!loc || entry.loc);
    // On any failure the copies are freed and nothing is stored, so the table keeps its earlier
    // state; freeing a null field does nothing.
    if (!copied || !xui::GrowGeometrically(&m_strings, m_stringCount, &m_stringCapacity, m_reallocate)) {
        std::free(entry.id);
        std::free(entry.attr);
        std::free(entry.loc);
        return false;
    }
    // The entry's strings now belong to the table and are freed by ClearStrings.
    m_strings[m_stringCount++] = entry;
    return true;
}

int CXUIEngine::LoadStrings(const wchar_t* path) {
    xui::ComPtr<IXMLDOMDocument2> document;
    // A missing or unparsable file returns 0 before the table is touched.
    if (FAILED(xui::CreateDomDocument(&document)) || !xui::LoadDocumentFile(document.Get(), path)) return 0;
    xui::ComPtr<IXMLDOMNode> root = xui::SelectNode(document.Get(), L"strings");
    // The loop starts at the first "string" child and goes on through every following sibling, so
    // a later sibling element of another name that has an id is read as a record too.
    xui::ComPtr<IXMLDOMNode> node = xui::SelectNode(root.Get(), L"string");
    int added = 0;
    while (node) {
        // Records are read by position, not by name, but only elements with an id are
        // records: comments, text and id-less elements would be entries nobody can find.
        DOMNodeType type = NODE_INVALID;
        node->get_nodeType(&type);
        if (type == NODE_ELEMENT) {
            xui::OwnedText id = xui::AttributeText(node.Get(), L"id");
            if (id) {
                xui::OwnedText attr = xui::AttributeText(node.Get(), L"attr");
                xui::OwnedText loc = xui::AttributeText(node.Get(), L"loc");
                // Only stored records are counted; a failed copy or growth skips the record and
                // reading goes on.
                if (AppendString(id.get(), attr.get(), loc.get())) ++added;
            }
        }
        xui::ComPtr<IXMLDOMNode> next;
        // get_nextSibling returns S_FALSE after the last node, so anything but S_OK ends the walk,
        // whether at the end or on an error.
        if (node->get_nextSibling(next.GetAddressOf()) != S_OK) break;
        node = next;
    }
    return added;
}

const wchar_t* CXUIEngine::FindString(const wchar_t* id, const wchar_t* attr) const {
    if (!id) return nullptr;
    for (int i = 0; i < m_stringCount; ++i) {
        const StringTableEntry& entry = m_strings[i];
        // With entries (ok, null, "OK") and (ok, title, "Fine"), FindString("OK", "title") skips
        // the first on attr and returns "Fine".
        if (!xui::EqualsNoCase(entry.id, id)) continue;
        if (!xui::EqualsNoCase(entry.attr, attr)) continue;
        // The pointer stays valid only until ClearStrings frees the table.
        return entry.loc;
    }
    return nullptr;
}

const wchar_t* CXUIEngine::GetString(const wchar_t* id, const wchar_t* attr, const wchar_t* defaultText) const {
    const wchar_t* found = FindString(id, attr);
    // Only a null result falls back; an entry whose loc is present is returned as it is.
    return found ? found : defaultText;
}
