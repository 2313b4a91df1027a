#include "ToolbarStore.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "BandState.h"
#include "XMLProps.h"

namespace qlnhost {

const wchar_t* const kTimingAttributes[6] = {L"hideDelay", L"showDelay", L"hideStyle",
                                             L"showStyle", L"showTime", L"hideTime"};

namespace {

constexpr wchar_t kRootName[] = L"qlnhost";

struct FreeText {
    void operator()(wchar_t* text) const { free(text); }
};
using OwnedText = std::unique_ptr<wchar_t, FreeText>;

struct UIntAttribute {
    const wchar_t* name;
    UINT ToolbarSettings::*member;
};

// The store's order: these come before the timing values...
const UIntAttribute kLeadingAttributes[] = {
    {L"viewMode", &ToolbarSettings::viewMode},       {L"dockState", &ToolbarSettings::dockState},
    {L"autohide", &ToolbarSettings::autoHide},       {L"taskbarmode", &ToolbarSettings::taskbarMode},
    {L"AlwaysOnTop", &ToolbarSettings::alwaysOnTop}, {L"ForceToEdge", &ToolbarSettings::forceToEdge},
    {L"showOnClick", &ToolbarSettings::showOnClick}, {L"hotSpot", &ToolbarSettings::hotSpot},
    {L"hotSpotMarginNear", &ToolbarSettings::hotSpotMarginNear},
    {L"hotSpotMarginFar", &ToolbarSettings::hotSpotMarginFar},
};
// ...and these after them, followed by "alpha" and "showHotkey".
const UIntAttribute kTrailingAttributes[] = {
    {L"themeType", &ToolbarSettings::themeType}, {L"onFullScreen", &ToolbarSettings::onFullScreen},
    {L"locked", &ToolbarSettings::locked},       {L"fullRow", &ToolbarSettings::fullRow},
};

// DWORD values of an old registry toolbar key, in the order they are copied; the
// rectangle and the timing values are signed, the others unsigned, as the reader takes them.
struct LegacyValue {
    const wchar_t* name;
    bool isSigned;
};
const LegacyValue kLegacyDwordValues[] = {
    {L"left", true},         {L"right", true},        {L"top", true},          {L"bottom", true},
    {L"viewMode", false},    {L"dockState", false},   {L"autohide", false},    {L"taskbarmode", false},
    {L"AlwaysOnTop", false}, {L"hotSpot", false},     {L"hideDelay", true},    {L"showDelay", true},
    {L"hideStyle", true},    {L"showStyle", true},    {L"showTime", true},     {L"hideTime", true},
    {L"themeType", false},   {L"onFullScreen", false}, {L"alpha", false},      {L"showHotkey", false},
    {L"locked", false},      {L"fullRow", false},
};

// A stored id is a positive 32-bit number; anything else is no toolbar of ours.
int ValidId(unsigned int id) { return id > 0 && id <= static_cast<unsigned int>(INT_MAX) ? static_cast<int>(id) : 0; }

// Pops back to the depth the scope began with, however the walk ended.
class StackScope {
public:
    explicit StackScope(CXMLProps& doc) : m_doc(doc), m_depth(doc.Depth()) {}
    ~StackScope() {
        while (m_doc.Depth() > m_depth) m_doc.Pop();
    }
    StackScope(const StackScope&) = delete;
    StackScope& operator=(const StackScope&) = delete;

private:
    CXMLProps& m_doc;
    int m_depth;
};

bool IsElementNamed(IXMLDOMNode* node, const wchar_t* name) {
    DOMNodeType type = NODE_INVALID;
    if (FAILED(node->get_nodeType(&type)) || type != NODE_ELEMENT) return false;
    BSTR nodeName = nullptr;
    const bool same = SUCCEEDED(node->get_nodeName(&nodeName)) && nodeName && wcscmp(nodeName, name) == 0;
    SysFreeString(nodeName);
    return same;
}

// Calls visit(element) for the child elements of that name of the current node, in
// document order, until it returns false. One walk from sibling to sibling: a query per
// index would search the children anew each time, which grows with the square of their
// number.
template <class Visit>
void ForEachChildNamed(CXMLProps& doc, const wchar_t* name, Visit visit) {
    IXMLDOMNode* parent = doc.CurrentNode();
    Microsoft::WRL::ComPtr<IXMLDOMNode> node;
    if (!parent || parent->get_firstChild(node.GetAddressOf()) != S_OK) return;
    while (node) {
        if (IsElementNamed(node.Get(), name) && !visit(node.Get())) return;
        Microsoft::WRL::ComPtr<IXMLDOMNode> next;
        if (node->get_nextSibling(next.GetAddressOf()) != S_OK) return;
        node = next;
    }
}

// Pushes a node of the document; the stack takes a reference of its own.
bool PushNode(CXMLProps& doc, IXMLDOMNode* node) {
    node->AddRef();
    return doc.Push(node) != 0;
}

bool FileIsMissing(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool HasChild(CXMLProps& doc, const wchar_t* name) {
    if (!doc.SelectChild(name, 0)) return false;
    doc.Pop();
    return true;
}

OwnedText ChildText(CXMLProps& doc, const wchar_t* name) {
    if (!doc.SelectChild(name, 0)) return nullptr;
    OwnedText text(doc.GetText());
    doc.Pop();
    return text;
}

class RegKey {
public:
    RegKey(HKEY parent, const wchar_t* path) {
        if (RegOpenKeyExW(parent, path, 0, KEY_READ, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~RegKey() {
        if (m_key) RegCloseKey(m_key);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY get() const { return m_key; }

    bool ReadDword(const wchar_t* name, DWORD* value) const {
        DWORD type = 0, size = sizeof(DWORD), data = 0;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof(DWORD))
            return false;
        *value = data;
        return true;
    }
    // Up to maxBytes of the value read as UTF-16 text, terminated by us whatever the
    // registry holds; false when absent or longer.
    bool ReadText(const wchar_t* name, DWORD maxBytes, std::wstring* text) const {
        std::wstring buffer(maxBytes / sizeof(wchar_t) + 1, L'\0');
        DWORD type = 0, size = maxBytes;
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size) != ERROR_SUCCESS)
            return false;
        buffer[size / sizeof(wchar_t)] = L'\0';
        text->assign(buffer.c_str());
        return true;
    }
    bool ReadBinary(const wchar_t* name, void* data, DWORD bytes) const {
        DWORD type = 0, size = bytes;
        return RegQueryValueExW(m_key, name, nullptr, &type, static_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
               type == REG_BINARY && size == bytes;
    }

private:
    HKEY m_key = nullptr;
};

}  // namespace

void ReadToolbarAttributes(CXMLProps& doc, ToolbarSettings* s) {
    s->rect.left = doc.GetIntAttr(L"left", 0);
    s->rect.right = doc.GetIntAttr(L"right", 0);
    s->rect.top = doc.GetIntAttr(L"top", 0);
    s->rect.bottom = doc.GetIntAttr(L"bottom", 0);
    for (const auto& attribute : kLeadingAttributes) s->*attribute.member = doc.GetUIntAttr(attribute.name, 0);
    for (int i = 0; i < 6; ++i) s->timing[i] = doc.GetIntAttr(kTimingAttributes[i], 0);
    for (const auto& attribute : kTrailingAttributes) s->*attribute.member = doc.GetUIntAttr(attribute.name, 0);
    if (s->themeType == 3) s->themeType = 1;  // older versions' fourth look is the taskbar look
    s->alpha = static_cast<BYTE>(doc.GetUIntAttr(L"alpha", 0));
    s->showHotkey = static_cast<WORD>(doc.GetUIntAttr(L"showHotkey", 0));

    OwnedText monitor(doc.GetStringAttr(L"monitorDevice", L""));
    wmemset(s->monitorDevice, 0, kMonitorNameChars);
    if (monitor) wcsncpy(s->monitorDevice, monitor.get(), kMonitorNameChars - 1);
    OwnedText skin(doc.GetStringAttr(L"skin", nullptr));
    s->skin = skin ? skin.get() : L"";
}

void WriteToolbarAttributes(CXMLProps& doc, const ToolbarSettings& s) {
    doc.SetIntAttr(L"left", s.rect.left, 0, 0);
    doc.SetIntAttr(L"right", s.rect.right, 0, 0);
    doc.SetIntAttr(L"top", s.rect.top, 0, 0);
    doc.SetIntAttr(L"bottom", s.rect.bottom, 0, 0);
    // Unsigned values are written unsigned: the reader takes them unsigned.
    for (const auto& attribute : kLeadingAttributes) doc.SetUIntAttr(attribute.name, s.*attribute.member);
    for (int i = 0; i < 6; ++i) doc.SetIntAttr(kTimingAttributes[i], s.timing[i], 0, 0);
    for (const auto& attribute : kTrailingAttributes) doc.SetUIntAttr(attribute.name, s.*attribute.member);
    doc.SetUIntAttr(L"alpha", s.alpha);
    doc.SetUIntAttr(L"showHotkey", s.showHotkey);
    doc.SetStringAttr(L"monitorDevice", s.monitorDevice);
    doc.SetStringAttr(L"skin", s.skin.c_str());
}

bool SelectSideRecord(CXMLProps& doc, UINT dockState, const wchar_t* monitor, bool create) {
    // Compared here rather than in a query, so that no monitor name (quotes, backslashes)
    // can change what is matched: side read and side write always agree.
    bool found = false;
    int seen = 0;
    ForEachChildNamed(doc, L"side", [&](IXMLDOMNode* side) {
        if (++seen > kMaxSideRecords) return false;  // the rest stay in the file unread
        if (!PushNode(doc, side)) return true;
        OwnedText name(doc.GetStringAttr(L"monitor", L""));
        found = doc.GetUIntAttr(L"side", 0) == dockState && name && _wcsicmp(name.get(), monitor) == 0;
        if (!found) doc.Pop();
        return !found;
    });
    if (found) return true;
    // A toolbar that holds its bound takes no further record: it would never be read.
    if (!create || seen >= kMaxSideRecords || !doc.CreateChild(L"side", nullptr)) return false;
    doc.SetUIntAttr(L"side", dockState);
    doc.SetStringAttr(L"monitor", monitor);
    return true;
}

bool MigrateLegacySettings(CXMLProps& doc, HKEY root, const wchar_t* keyPath) {
    DWORD nextId = 1;
    bool found = false;
    {
        RegKey settings(root, keyPath);
        found = settings.get() != nullptr;
        if (found) settings.ReadDword(L"nextID", &nextId);
    }
    doc.SetIntAttr(L"nextID", static_cast<int>(nextId), 0, 0);
    if (!doc.SelectChild(L"toolbars", 1)) return found;

    const std::wstring toolbarsPath = std::wstring(keyPath) + L"\\toolbars";
    RegKey toolbars(root, toolbarsPath.c_str());
    for (DWORD index = 0; toolbars.get(); ++index) {
        wchar_t name[256];
        DWORD nameChars = 256;
        if (RegEnumKeyExW(toolbars.get(), index, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        name[255] = L'\0';
        const int id = _wtoi(name);
        if (id <= 0) continue;  // 0 is never a toolbar id
        wchar_t subPath[32];
        swprintf(subPath, 32, L"%d", id);
        RegKey toolbar(toolbars.get(), subPath);
        if (!toolbar.get() || !doc.CreateChild(L"toolbar", nullptr)) continue;

        doc.SetIntAttr(L"id", id, 0, 0);
        for (const LegacyValue& value : kLegacyDwordValues) {
            DWORD data = 0;
            if (!toolbar.ReadDword(value.name, &data)) continue;
            if (value.isSigned)
                doc.SetIntAttr(value.name, static_cast<int>(data), 0, 0);
            else
                doc.SetUIntAttr(value.name, data);
        }
        std::wstring text;
        if (toolbar.ReadText(L"monitorDevice", 520, &text) && IsXmlText(text))
            doc.SetStringAttr(L"monitorDevice", text.c_str());
        const bool hasData = toolbar.ReadText(L"tbdata", 520, &text) && IsXmlText(text);
        if (doc.CreateChild(L"data", hasData ? text.c_str() : nullptr)) doc.Pop();
        GUID bandClass;
        if (toolbar.ReadBinary(L"GUID", &bandClass, sizeof(bandClass))) {
            if (doc.CreateChild(L"guid", GuidToString(bandClass).c_str())) doc.Pop();
        }
        doc.Pop();
    }
    doc.Pop();
    return found;
}

ToolbarStore::ToolbarStore(std::wstring path, HKEY legacyRoot, std::wstring legacyKey)
    : m_path(std::move(path)), m_legacyRoot(legacyRoot), m_legacyKey(std::move(legacyKey)) {}

// The records hold nodes of the document: they go first.
ToolbarStore::~ToolbarStore() { m_records.clear(); }

ToolbarStore::State ToolbarStore::Load() {
    if (m_state != State::kUnread) return m_state;
    m_state = State::kNone;
    if (m_path.empty()) return m_state;
    auto doc = std::make_unique<CXMLProps>();
    bool migrated = false;
    if (!doc->Load(m_path.c_str(), kRootName)) {
        // Only a store that does not exist yet is made from the old settings; one that
        // exists but does not load (locked, damaged) stays as it is.
        if (!FileIsMissing(m_path)) {
            m_state = State::kUnreadable;
            return m_state;
        }
        doc = std::make_unique<CXMLProps>();
        if (!doc->CreateDocument(m_path.c_str(), kRootName)) return m_state;
        migrated = MigrateLegacySettings(*doc, m_legacyRoot, m_legacyKey.c_str());
    }
    m_document = std::move(doc);
    m_state = State::kReady;
    IndexToolbars();
    if (migrated) Save();
    return m_state;
}

CXMLProps* ToolbarStore::Document() { return Load() == State::kReady ? m_document.get() : nullptr; }

void ToolbarStore::IndexToolbars() {
    CXMLProps& doc = *m_document;
    StackScope scope(doc);
    if (!doc.SelectChild(L"toolbars", 0)) return;
    // One walk over the records: the store is read in time linear in its size.
    ForEachChildNamed(doc, L"toolbar", [&](IXMLDOMNode* node) {
        if (!PushNode(doc, node)) return true;
        const int id = ValidId(doc.GetUIntAttr(L"id", 0));
        doc.Pop();
        // A later record with the same id is left alone, in the file too.
        if (id && m_records.emplace(id, node).second) m_order.push_back(id);
        return true;
    });
}

bool ToolbarStore::SelectToolbar(int id) {
    auto found = m_records.find(id);
    if (found == m_records.end()) return false;
    return PushNode(*m_document, found->second.Get());
}

bool ToolbarStore::Save() {
    const bool saved = m_document->Save(nullptr) != 0;
    if (!saved && m_saveFailed) m_saveFailed();
    return saved;
}

int ToolbarStore::ReadNextId() {
    CXMLProps* doc = Document();
    return doc ? doc->GetIntAttr(L"nextID", 1) : 1;
}

bool ToolbarStore::SaveNextId(int nextId) {
    CXMLProps* doc = Document();
    return doc && doc->SetIntAttr(L"nextID", nextId, 0, 0) && Save();
}

int ToolbarStore::ReadLastTab() {
    CXMLProps* doc = Document();
    return doc ? doc->GetIntAttr(L"last-tab", -1) : -1;
}

bool ToolbarStore::SaveLastTab(int tab) {
    CXMLProps* doc = Document();
    return doc && doc->SetIntAttr(L"last-tab", tab, -1, 1) && Save();
}

std::vector<int> ToolbarStore::ToolbarIds() {
    Load();
    return m_order;
}

bool ToolbarStore::ReadToolbar(int id, ToolbarRecord* record) {
    CXMLProps* doc = Document();
    if (!doc) return false;
    StackScope scope(*doc);
    if (!SelectToolbar(id)) return false;
    ToolbarSettings settings;
    if (doc->SelectChild(L"tag", 0)) {
        ReadTagSettings(*doc, &settings.tag);
        doc->Pop();
    }
    ReadToolbarAttributes(*doc, &settings);
    settings.id = id;

    OwnedText guid = ChildText(*doc, L"guid");
    CLSID bandClass;
    if (!guid || !StringToGuid(guid.get(), &bandClass)) return false;
    if (!HasChild(*doc, L"data")) return false;
    OwnedText data = ChildText(*doc, L"data");

    record->settings = settings;
    record->bandClass = bandClass;
    record->bandData = data ? data.get() : L"";
    return true;
}

bool ToolbarStore::WriteToolbar(const ToolbarSettings& settings, IPersistStream* band) {
    CXMLProps* doc = Document();
    const int id = ValidId(static_cast<unsigned int>(settings.id));
    if (!doc || !id) return false;
    StackScope scope(*doc);
    if (!SelectToolbar(id)) {
        if (!doc->SelectChild(L"toolbars", 1) || !doc->CreateChild(L"toolbar", nullptr)) return false;
        doc->SetIntAttr(L"id", id, 0, 0);
        m_records.emplace(id, doc->CurrentNode());
        m_order.push_back(id);
    }
    if (doc->SelectChild(L"tag", 1)) {
        WriteTagSettings(*doc, settings.tag);
        doc->Pop();
    }
    WriteToolbarAttributes(*doc, settings);

    // A record without band state would not load at the next start, so it is written
    // even when the band says nothing changed.
    const bool hasBandState = HasChild(*doc, L"guid") && HasChild(*doc, L"data");
    if (band && (!hasBandState || band->IsDirty() == S_OK)) {
        CLSID bandClass;
        std::wstring text;
        if (SaveBandState(band, &bandClass, &text)) {
            doc->SetText(L"guid", GuidToString(bandClass).c_str());
            doc->SetText(L"data", text.c_str());
        }
    }

    if (SelectSideRecord(*doc, settings.dockState, settings.monitorDevice, true)) {
        doc->SetIntAttr(L"left", settings.rect.left, 0, 0);
        doc->SetIntAttr(L"right", settings.rect.right, 0, 0);
        doc->SetIntAttr(L"top", settings.rect.top, 0, 0);
        doc->SetIntAttr(L"bottom", settings.rect.bottom, 0, 0);
        doc->Pop();
    }
    return Save();
}

bool ToolbarStore::RemoveToolbar(int id) {
    CXMLProps* doc = Document();
    if (!doc) return false;
    StackScope scope(*doc);
    // The record's parent goes on the stack first: RemoveCurrent takes it from there.
    if (!doc->SelectChild(L"toolbars", 0) || !SelectToolbar(id) || !doc->RemoveCurrent()) return false;
    m_records.erase(id);
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    return Save();
}

bool ToolbarStore::ReadSide(int id, UINT dockState, const wchar_t* monitor, RECT* rect) {
    CXMLProps* doc = Document();
    if (!doc) return false;
    StackScope scope(*doc);
    if (!SelectToolbar(id) || !SelectSideRecord(*doc, dockState, monitor, false)) return false;
    rect->left = doc->GetIntAttr(L"left", rect->left);
    rect->top = doc->GetIntAttr(L"top", rect->top);
    rect->right = doc->GetIntAttr(L"right", rect->right);
    rect->bottom = doc->GetIntAttr(L"bottom", rect->bottom);
    return true;
}

}  // namespace qlnhost
