#include "ToolbarStore.h"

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

// DWORD values of an old registry toolbar key, in the order they are copied.
const wchar_t* const kLegacyDwordValues[] = {
    L"left",     L"right",     L"top",       L"bottom",    L"viewMode", L"dockState",   L"autohide",   L"taskbarmode",
    L"AlwaysOnTop", L"hotSpot", L"hideDelay", L"showDelay", L"hideStyle", L"showStyle", L"showTime",  L"hideTime",
    L"themeType", L"onFullScreen", L"alpha", L"showHotkey", L"locked",  L"fullRow",
};

std::wstring ToolbarQuery(int id) {
    wchar_t query[64];
    swprintf(query, 64, L"toolbar[@id=\"%d\"]", id);
    return query;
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
    for (const auto& attribute : kLeadingAttributes)
        doc.SetIntAttr(attribute.name, static_cast<int>(s.*attribute.member), 0, 0);
    for (int i = 0; i < 6; ++i) doc.SetIntAttr(kTimingAttributes[i], s.timing[i], 0, 0);
    for (const auto& attribute : kTrailingAttributes)
        doc.SetIntAttr(attribute.name, static_cast<int>(s.*attribute.member), 0, 0);
    doc.SetIntAttr(L"alpha", s.alpha, 0, 0);
    doc.SetIntAttr(L"showHotkey", s.showHotkey, 0, 0);
    doc.SetStringAttr(L"monitorDevice", s.monitorDevice);
    doc.SetStringAttr(L"skin", s.skin.c_str());
}

bool SelectSideRecord(CXMLProps& doc, UINT dockState, const wchar_t* monitor, bool create) {
    // Compared here rather than in a query, so that no monitor name (quotes, backslashes)
    // can change what is matched: side read and side write always agree.
    for (int index = 1;; ++index) {
        wchar_t query[32];
        swprintf(query, 32, L"side[%d]", index);
        if (!doc.SelectChild(query, 0)) break;
        OwnedText name(doc.GetStringAttr(L"monitor", L""));
        if (doc.GetUIntAttr(L"side", 0) == dockState && name && _wcsicmp(name.get(), monitor) == 0) return true;
        doc.Pop();
    }
    if (!create || !doc.CreateChild(L"side", nullptr)) return false;
    doc.SetIntAttr(L"side", static_cast<int>(dockState), 0, 0);
    doc.SetStringAttr(L"monitor", monitor);
    return true;
}

void MigrateLegacySettings(CXMLProps& doc, HKEY root, const wchar_t* keyPath) {
    DWORD nextId = 1;
    {
        RegKey settings(root, keyPath);
        if (settings.get()) settings.ReadDword(L"nextID", &nextId);
    }
    doc.SetIntAttr(L"nextID", static_cast<int>(nextId), 0, 0);
    if (!doc.SelectChild(L"toolbars", 1)) return;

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
        for (const wchar_t* value : kLegacyDwordValues) {
            DWORD data = 0;
            if (toolbar.ReadDword(value, &data)) doc.SetIntAttr(value, static_cast<int>(data), 0, 0);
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
}

ToolbarStore::ToolbarStore(std::wstring path, HKEY legacyRoot, std::wstring legacyKey)
    : m_path(std::move(path)), m_legacyRoot(legacyRoot), m_legacyKey(std::move(legacyKey)) {}

std::unique_ptr<CXMLProps> ToolbarStore::Open() const {
    if (m_path.empty()) return nullptr;
    auto doc = std::make_unique<CXMLProps>();
    if (doc->Load(m_path.c_str(), kRootName)) return doc;
    // Only a store that does not exist yet is made from the old settings; one that
    // exists but does not load (locked, damaged) stays as it is.
    if (!FileIsMissing(m_path)) return nullptr;
    doc = std::make_unique<CXMLProps>();
    if (!doc->CreateDocument(m_path.c_str(), kRootName)) return nullptr;
    MigrateLegacySettings(*doc, m_legacyRoot, m_legacyKey.c_str());
    doc->Save(nullptr);
    return doc;
}

int ToolbarStore::ReadNextId() const {
    auto doc = Open();
    return doc ? doc->GetIntAttr(L"nextID", 1) : 1;
}

bool ToolbarStore::SaveNextId(int nextId) const {
    auto doc = Open();
    return doc && doc->SetIntAttr(L"nextID", nextId, 0, 0) && doc->Save(nullptr);
}

std::vector<int> ToolbarStore::ToolbarIds() const {
    std::vector<int> ids;
    auto doc = Open();
    if (!doc || !doc->SelectChild(L"toolbars", 0)) return ids;
    for (int index = 1;; ++index) {
        wchar_t query[32];
        swprintf(query, 32, L"toolbar[%d]", index);
        if (!doc->SelectChild(query, 0)) break;
        const int id = static_cast<int>(doc->GetUIntAttr(L"id", 0));
        if (id > 0) ids.push_back(id);
        doc->Pop();
    }
    return ids;
}

bool ToolbarStore::ReadToolbar(int id, ToolbarRecord* record) const {
    auto doc = Open();
    if (!doc || !doc->SelectChild(L"toolbars", 0) || !doc->SelectChild(ToolbarQuery(id).c_str(), 0)) return false;
    // The "tag" child is read here once the auto-hide tag exists.
    ToolbarSettings settings;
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

bool ToolbarStore::WriteToolbar(const ToolbarSettings& settings, IPersistStream* band) const {
    auto doc = Open();
    if (!doc || !doc->SelectChild(L"toolbars", 1)) return false;
    if (!doc->SelectChild(ToolbarQuery(settings.id).c_str(), 0)) {
        if (!doc->CreateChild(L"toolbar", nullptr)) return false;
        doc->SetIntAttr(L"id", settings.id, 0, 0);
    }
    // The auto-hide tag writes its settings into this element.
    if (doc->SelectChild(L"tag", 1)) doc->Pop();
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
    return doc->Save(nullptr) != 0;
}

bool ToolbarStore::RemoveToolbar(int id) const {
    auto doc = Open();
    if (!doc || !doc->SelectChild(L"toolbars", 1) || !doc->SelectChild(ToolbarQuery(id).c_str(), 0)) return false;
    doc->RemoveCurrent();
    return doc->Save(nullptr) != 0;
}

bool ToolbarStore::ReadSide(int id, UINT dockState, const wchar_t* monitor, RECT* rect) const {
    auto doc = Open();
    if (!doc || !doc->SelectChild(L"toolbars", 0) || !doc->SelectChild(ToolbarQuery(id).c_str(), 0) ||
        !SelectSideRecord(*doc, dockState, monitor, false))
        return false;
    rect->left = doc->GetIntAttr(L"left", rect->left);
    rect->top = doc->GetIntAttr(L"top", rect->top);
    rect->right = doc->GetIntAttr(L"right", rect->right);
    rect->bottom = doc->GetIntAttr(L"bottom", rect->bottom);
    return true;
}

}  // namespace qlnhost
