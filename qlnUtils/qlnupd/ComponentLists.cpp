#include "ComponentLists.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <memory>

#include "FileNames.h"
#include "Handles.h"
#include "ProgramPaths.h"
#include "RegistryString.h"
#include "UpdaterSettings.h"
#include "XMLProps.h"

namespace {

constexpr size_t kLongestHomepage = 2048;
// "Version" of an uninstall record: up to 100 characters and the terminator.
constexpr DWORD kVersionValueBytes = 101 * sizeof(wchar_t);
constexpr DWORD kNameValueBytes = (kComponentNameLength + 1) * sizeof(wchar_t);
constexpr DWORD kPathValueBytes = (kComponentPathLength + 1) * sizeof(wchar_t);

struct FreeText {
    void operator()(wchar_t* text) const { free(text); }
};

// The attribute's text, or the default when it is missing. *whole is cleared when the
// text is longer than limit (the text is then cut to limit).
std::wstring ReadText(CXMLProps& xml, const wchar_t* name, const wchar_t* defaultValue, size_t limit,
                      bool* whole = nullptr) {
    std::unique_ptr<wchar_t, FreeText> text(xml.GetStringAttr(name, defaultValue));
    std::wstring result = text ? text.get() : defaultValue;
    if (result.size() > limit) {
        result.resize(limit);
        if (whole) *whole = false;
    }
    return result;
}

// One "item" of the catalogue into a record; false when the record cannot be used safely.
bool ReadCatalogueItem(CXMLProps& xml, bool portable, ComponentInfo* record) {
    *record = ComponentInfo();
    bool whole = true;
    record->guid = ReadText(xml, L"GUID", L"", kComponentNameLength, &whole);
    record->parentGuid = ReadText(xml, L"parentGUID", L"", kComponentNameLength, &whole);
    record->name = ReadText(xml, L"name", L"", kComponentNameLength);
    const int size = xml.GetIntAttr(portable ? L"size_portable" : L"size", 0);
    record->size = size > 0 ? static_cast<uint32_t>(size) : 0;
    record->setup = ReadText(xml, portable ? L"portable" : L"setup", L"", kComponentPathLength, &whole);
    if (portable) record->destination = ReadText(xml, L"destination", L"/", kComponentPathLength, &whole);
    record->availableVersion = ParseVersion(ReadText(xml, L"version", L"0.0.0.0", kComponentNameLength).c_str());
    record->isGroup = xml.GetIntAttr(L"isGroup", 0);
    record->isBeta = xml.GetIntAttr(L"isBeta", 0);
    record->allowSilent = xml.GetIntAttr(L"allowSilent", 1);
    bool homepageWhole = true;
    record->homepage = ReadText(xml, L"homepage", L"", kLongestHomepage, &homepageWhole);
    if (!homepageWhole) record->homepage.clear();
    bool pictureWhole = true;
    record->picture = ReadText(xml, L"picture", L"", kComponentNameLength, &pictureWhole);
    if (!pictureWhole || !qln::IsPlainFileName(record->picture)) record->picture.clear();
    // The identifiers go into registry paths, an XPath query and ini keys.
    if (!IsBracedGuid(record->guid)) return false;
    if (!record->parentGuid.empty() && !IsBracedGuid(record->parentGuid)) return false;
    return whole;
}

// The installed version of a record in normal mode: the file version of its registered
// server, else the version of its uninstall record.
void FindInstalledInRegistry(const UpdaterPlace& place, ComponentInfo* record) {
    qln::UniqueKey key;
    std::wstring text;
    const std::wstring server = L"CLSID\\" + record->guid + L"\\InprocServer32";
    if (RegOpenKeyExW(place.classesRoot, server.c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS &&
        qln::ReadRegistryString(key.get(), nullptr, kPathValueBytes, &text)) {
        record->installedVersion = FileVersion(text.c_str());
        record->installed = 1;
        return;
    }
    key.reset();
    const std::wstring uninstall = std::wstring(kUninstallKey) + L"\\" + record->guid;
    if (RegOpenKeyExW(place.machineRoot, uninstall.c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS &&
        qln::ReadRegistryString(key.get(), L"Version", kVersionValueBytes, &text)) {
        record->installedVersion = ParseVersion(text.c_str());
        record->installed = 1;
    }
}

std::wstring ComponentQuery(const std::wstring& guid) { return L"component[@id=\"" + guid + L"\"]"; }

void FindInstalledInFile(CXMLProps* installedXml, ComponentInfo* record) {
    if (!installedXml || !installedXml->SelectChild(ComponentQuery(record->guid).c_str(), 0)) return;
    record->installed = 1;
    record->installedVersion = ParseVersion(ReadText(*installedXml, L"version", L"0.0.0.0", kComponentNameLength).c_str());
    installedXml->Pop();
}

int FavoriteValue(const std::wstring& hiddenIni, const std::wstring& guid, int defaultValue) {
    return static_cast<int>(GetPrivateProfileIntW(L"favorites", guid.c_str(), defaultValue, hiddenIni.c_str()));
}

// Walks the items of a catalogue, at most mostItems of them.
template <class Visit>
CatalogueRead ForEachCatalogueItem(const std::wstring& path, size_t mostItems, Visit visit) {
    CXMLProps xml;
    if (xml.Load(path.c_str(), L"qlnupdate") != 1) return CatalogueRead::kUnreadable;
    if (!xml.SelectChild(L"item", 0)) return CatalogueRead::kRead;
    // Counted before any is used: a catalogue past the bound is refused whole.
    size_t items = 0;
    do {
        if (++items > mostItems) return CatalogueRead::kTooLarge;
    } while (xml.NextSibling());
    xml.Pop();
    xml.SelectChild(L"item", 0);
    do {
        visit(xml);
    } while (xml.NextSibling());
    return CatalogueRead::kRead;
}

}  // namespace

void TidyComponents(ComponentArray* components) {
    ComponentArray& list = *components;
    // Members per group identifier among the records still in the list: a group is erased
    // when it has none, in one forward pass, and then no longer counts for its own group.
    std::unordered_map<std::wstring, size_t> members;
    for (const ComponentInfo& record : list)
        if (!record.parentGuid.empty()) ++members[IdentifierKey(record.parentGuid)];
    size_t kept = 0;
    for (size_t index = 0; index < list.size(); ++index) {
        ComponentInfo& record = list[index];
        if (record.isGroup) {
            const auto found = members.find(IdentifierKey(record.guid));
            if (found == members.end() || found->second == 0) {
                if (!record.parentGuid.empty()) --members[IdentifierKey(record.parentGuid)];
                continue;
            }
        }
        if (kept != index) list[kept] = std::move(record);
        ++kept;
    }
    list.resize(kept);
    // Earlier records per identifier, so a member counts its groups before it in one pass.
    std::unordered_map<std::wstring, int> seen;
    for (ComponentInfo& record : list) {
        if (!record.parentGuid.empty()) {
            auto found = seen.find(IdentifierKey(record.parentGuid));
            if (found != seen.end()) record.indent += found->second;
        }
        ++seen[IdentifierKey(record.guid)];
    }
}

CatalogueRead ParseCatalogue(const UpdaterPlace& place, const std::wstring& path, int installBeta,
                             ComponentArray* components, size_t mostItems) {
    components->clear();
    qln::CreateFolderTree(place.UpdatesFolder());
    const std::wstring hiddenIni = place.HiddenFile();
    std::unique_ptr<CXMLProps> installedXml;
    if (place.portable) {
        installedXml.reset(new CXMLProps);
        if (installedXml->Load(place.InstalledFile().c_str(), L"qlncomponents") != 1) installedXml.reset();
    }
    const CatalogueRead read = ForEachCatalogueItem(path, mostItems, [&](CXMLProps& xml) {
        ComponentInfo record;
        if (!ReadCatalogueItem(xml, place.portable, &record)) return;
        if (place.portable)
            FindInstalledInFile(installedXml.get(), &record);
        else
            FindInstalledInRegistry(place, &record);
        if (!(record.availableVersion > record.installedVersion) && !record.isGroup) return;
        if (installBeta == 0 && record.isBeta) return;
        if (!record.isGroup) {
            const int value = FavoriteValue(hiddenIni, record.guid, 2);
            if (value == 0) return;
            if (value == 2 && !record.parentGuid.empty() && FavoriteValue(hiddenIni, record.parentGuid, 1) == 0) return;
            if (record.setup.empty()) return;
        }
        components->push_back(std::move(record));
    });
    TidyComponents(components);
    return read;
}

void BuildHiddenList(const UpdaterPlace& place, ComponentArray* components) {
    components->clear();
    const std::wstring hiddenIni = place.HiddenFile();
    ForEachCatalogueItem(place.CatalogueFile(), kMostCatalogueItems, [&](CXMLProps& xml) {
        ComponentInfo record;
        if (!ReadCatalogueItem(xml, place.portable, &record)) return;
        record.hidden = FavoriteValue(hiddenIni, record.guid, 2);
        const bool keep = record.isGroup || record.hidden == 0 ||
                          (record.hidden == 2 && !record.parentGuid.empty() &&
                           FavoriteValue(hiddenIni, record.parentGuid, 1) == 0);
        if (keep) components->push_back(std::move(record));
    });
    TidyComponents(components);
}

void BuildInstalledList(const UpdaterPlace& place, ComponentArray* components) {
    const size_t first = components->size();
    if (place.portable) {
        CXMLProps xml;
        if (xml.Load(place.InstalledFile().c_str(), L"qlncomponents") == 1 && xml.SelectChild(L"component", 0)) {
            do {
                ComponentInfo record;
                record.guid = ReadText(xml, L"id", L"", kComponentPathLength);
                record.iconPath = ReadText(xml, L"icon", L"", kComponentPathLength);
                record.name = ReadText(xml, L"name", L"", kComponentPathLength);
                record.folder = ReadText(xml, L"folder", L"", kComponentPathLength);
                record.installedVersion = ParseVersion(ReadText(xml, L"version", L"0.0.0.0", kComponentNameLength).c_str());
                record.installed = 1;
                components->push_back(std::move(record));
            } while (xml.NextSibling());
        }
    } else {
        qln::UniqueKey uninstall;
        if (RegOpenKeyExW(place.machineRoot, kUninstallKey, 0, KEY_READ, uninstall.put()) == ERROR_SUCCESS) {
            for (DWORD index = 0;; ++index) {
                wchar_t subkey[kComponentNameLength + 1];
                DWORD length = ARRAYSIZE(subkey);
                if (RegEnumKeyExW(uninstall.get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr) !=
                    ERROR_SUCCESS)
                    break;
                ComponentInfo record;
                record.registryPath = std::wstring(kUninstallKey) + L"\\" + std::wstring(subkey, length);
                qln::UniqueKey key;
                if (RegOpenKeyExW(place.machineRoot, record.registryPath.c_str(), 0, KEY_READ, key.put()) !=
                    ERROR_SUCCESS)
                    continue;
                std::wstring version;
                qln::ReadRegistryString(key.get(), L"DisplayName", kNameValueBytes, &record.name);
                qln::ReadRegistryString(key.get(), L"UninstallGUID", kNameValueBytes, &record.guid);
                qln::ReadRegistryString(key.get(), L"Icon", kNameValueBytes, &record.iconPath);
                qln::ReadRegistryString(key.get(), L"UninstallString", kPathValueBytes, &record.uninstallCommand);
                qln::ReadRegistryString(key.get(), L"Version", kNameValueBytes, &version);
                record.installedVersion = ParseVersion(version.c_str());
                record.installed = 1;
                components->push_back(std::move(record));
            }
        }
    }
    std::stable_sort(components->begin() + first, components->end(), [](const ComponentInfo& a, const ComponentInfo& b) {
        return StrCmpIW(a.name.c_str(), b.name.c_str()) < 0;
    });
}

void MarkHidden(const UpdaterPlace& place, const ComponentArray& records, const TickArray& ticks) {
    const std::wstring hiddenIni = place.HiddenFile();
    for (size_t i = 0; i < records.size() && i < ticks.size(); ++i) {
        // A hidden group heads the list only for its shown members: leaving it unticked must
        // not bring back its hidden ones.
        if (records[i].isGroup && !ticks[i]) continue;
        WritePrivateProfileStringW(L"favorites", records[i].guid.c_str(), ticks[i] ? L"0" : L"1", hiddenIni.c_str());
    }
}

void MarkRestored(const UpdaterPlace& place, const ComponentArray& records, const TickArray& ticks) {
    const std::wstring hiddenIni = place.HiddenFile();
    for (size_t i = 0; i < records.size() && i < ticks.size(); ++i)
        if (ticks[i]) WritePrivateProfileStringW(L"favorites", records[i].guid.c_str(), L"1", hiddenIni.c_str());
}

std::wstring ComponentIconFile(const UpdaterPlace& place, const ComponentInfo& record, bool installedList) {
    if (!installedList) {
        // The catalogue parse keeps only plain file names.
        return record.picture.empty() ? std::wstring() : place.IconsFolder() + record.picture;
    }
    if (!place.portable) return record.iconPath;
    std::wstring folder;
    if (!qln::IsPlainFileName(record.iconPath) || !PortableTargetFolder(place.programFolder, record.folder, &folder))
        return std::wstring();
    return folder + L"\\" + record.iconPath;
}
