#include "ComponentLists.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <memory>

#include "FileNames.h"
#include "Handles.h"
#include "ProfileFile.h"
#include "ProgramPaths.h"
#include "RegistryString.h"
#include "UpdaterSettings.h"
#include "XMLProps.h"

namespace {

constexpr size_t kLongestHomepage = 2048;
// The one section of hidden.ini.
constexpr wchar_t kFavoritesSection[] = L"favorites";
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

// Subkeys of the uninstall records by identifier key, read once: most entries of a
// catalogue have none, and each look-up in the registry costs a call.
std::unordered_set<std::wstring> UninstallRecords(const UpdaterPlace& place) {
    std::unordered_set<std::wstring> records;
    qln::UniqueKey uninstall;
    if (RegOpenKeyExW(place.machineRoot, kUninstallKey, 0, KEY_ENUMERATE_SUB_KEYS, uninstall.put()) != ERROR_SUCCESS)
        return records;
    for (DWORD index = 0;; ++index) {
        wchar_t subkey[kComponentNameLength + 1];  // key names have at most 255 characters
        DWORD length = ARRAYSIZE(subkey);
        const LSTATUS status =
            RegEnumKeyExW(uninstall.get(), index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_SUCCESS) records.insert(IdentifierKey(std::wstring(subkey, length)));
        else if (status != ERROR_MORE_DATA) break;
    }
    return records;
}

// The installed version of a record in normal mode: the file version of its registered
// server, else the version of its uninstall record.
void FindInstalledInRegistry(const UpdaterPlace& place, const std::unordered_set<std::wstring>& uninstallRecords,
                             ComponentInfo* record) {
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
    if (!uninstallRecords.count(IdentifierKey(record->guid))) return;
    const std::wstring uninstall = std::wstring(kUninstallKey) + L"\\" + record->guid;
    if (RegOpenKeyExW(place.machineRoot, uninstall.c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS &&
        qln::ReadRegistryString(key.get(), L"Version", kVersionValueBytes, &text)) {
        record->installedVersion = ParseVersion(text.c_str());
        record->installed = 1;
    }
}

// Portable mode: the versions of the components in "common\installed.xml" by their "id",
// compared exactly; the first element of an id is the one that counts. Read once, not
// searched per catalogue entry.
std::unordered_map<std::wstring, VersionNumber> InstalledInFile(const UpdaterPlace& place) {
    std::unordered_map<std::wstring, VersionNumber> versions;
    CXMLProps xml;
    if (xml.Load(place.InstalledFile().c_str(), L"qlncomponents") != 1 || !xml.SelectChild(L"component", 0))
        return versions;
    do {
        BSTR name = nullptr;
        IXMLDOMNode* node = xml.CurrentNode();
        const bool component = node && node->get_nodeName(&name) == S_OK && name && wcscmp(name, L"component") == 0;
        SysFreeString(name);
        if (!component) continue;
        std::unique_ptr<wchar_t, FreeText> id(xml.GetStringAttr(L"id", nullptr));
        if (!id) continue;
        versions.emplace(id.get(),
                         ParseVersion(ReadText(xml, L"version", L"0.0.0.0", kComponentNameLength).c_str()));
    } while (xml.NextSibling());
    return versions;
}

// The "favorites" section of hidden.ini, read once for a whole catalogue: asking the
// profile functions per record costs a look at the file each time.
class FavoriteMarks {
public:
    explicit FavoriteMarks(const std::wstring& hiddenIni) : m_file(hiddenIni) {
        // The section comes whole only when it fits with room to spare; a section too large
        // to read at once is asked about key by key instead.
        constexpr DWORD kLargestSection = 16 * 1024 * 1024;
        for (DWORD size = 64 * 1024; size <= kLargestSection; size *= 2) {
            std::vector<wchar_t> buffer(size);
            const DWORD length = GetPrivateProfileSectionW(kFavoritesSection, buffer.data(), size, m_file.c_str());
            if (length + 2 >= size) continue;
            for (const wchar_t* entry = buffer.data(); *entry; entry += wcslen(entry) + 1) {
                const wchar_t* equals = wcschr(entry, L'=');
                const std::wstring key = Trimmed(equals ? std::wstring(entry, equals) : std::wstring(entry));
                // The first of two equal keys is the one the profile functions find.
                m_values.emplace(IdentifierKey(key), equals ? Trimmed(equals + 1) : std::wstring());
            }
            m_whole = true;
            return;
        }
    }

    // What GetPrivateProfileIntW gives for the identifier: the default when the key is
    // missing or its value empty, else the value's leading decimal number (0 when none).
    int Value(const std::wstring& guid, int defaultValue) const {
        if (!m_whole)
            return static_cast<int>(GetPrivateProfileIntW(kFavoritesSection, guid.c_str(), defaultValue, m_file.c_str()));
        const auto found = m_values.find(IdentifierKey(guid));
        if (found == m_values.end()) return defaultValue;
        std::wstring value = found->second;
        // The profile functions drop the quotes around a value.
        if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        if (value.empty()) return defaultValue;
        return static_cast<int>(wcstol(value.c_str(), nullptr, 10));
    }

private:
    static std::wstring Trimmed(const std::wstring& text) {
        const size_t first = text.find_first_not_of(L" \t");
        if (first == std::wstring::npos) return std::wstring();
        return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
    }

    std::wstring m_file;
    std::unordered_map<std::wstring, std::wstring> m_values;  // by identifier key
    bool m_whole = false;
};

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

void TidyComponents(ComponentArray* components, IdentifierKeyFunction key) {
    ComponentArray& list = *components;
    // Members per group identifier among the records still in the list: a group is erased
    // when it has none, in one forward pass, and then no longer counts for its own group.
    std::unordered_map<std::wstring, size_t> members;
    for (const ComponentInfo& record : list)
        if (!record.parentGuid.empty()) ++members[key(record.parentGuid)];
    size_t kept = 0;
    for (size_t index = 0; index < list.size(); ++index) {
        ComponentInfo& record = list[index];
        if (record.isGroup) {
            const auto found = members.find(key(record.guid));
            if (found == members.end() || found->second == 0) {
                if (!record.parentGuid.empty()) --members[key(record.parentGuid)];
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
            auto found = seen.find(key(record.parentGuid));
            if (found != seen.end()) record.indent += found->second;
        }
        ++seen[key(record.guid)];
    }
}

CatalogueRead ParseCatalogue(const UpdaterPlace& place, const std::wstring& path, int installBeta,
                             ComponentArray* components, size_t mostItems) {
    components->clear();
    qln::CreateFolderTree(place.UpdatesFolder());
    const FavoriteMarks favorites(place.HiddenFile());
    std::unordered_map<std::wstring, VersionNumber> installedInFile;
    std::unordered_set<std::wstring> uninstallRecords;
    if (place.portable)
        installedInFile = InstalledInFile(place);
    else
        uninstallRecords = UninstallRecords(place);
    const CatalogueRead read = ForEachCatalogueItem(path, mostItems, [&](CXMLProps& xml) {
        ComponentInfo record;
        if (!ReadCatalogueItem(xml, place.portable, &record)) return;
        if (place.portable) {
            const auto found = installedInFile.find(record.guid);
            if (found != installedInFile.end()) {
                record.installed = 1;
                record.installedVersion = found->second;
            }
        } else {
            FindInstalledInRegistry(place, uninstallRecords, &record);
        }
        if (!(record.availableVersion > record.installedVersion) && !record.isGroup) return;
        if (installBeta == 0 && record.isBeta) return;
        if (!record.isGroup) {
            const int value = favorites.Value(record.guid, 2);
            if (value == 0) return;
            if (value == 2 && !record.parentGuid.empty() && favorites.Value(record.parentGuid, 1) == 0) return;
            if (record.setup.empty()) return;
        }
        components->push_back(std::move(record));
    });
    TidyComponents(components);
    return read;
}

void BuildHiddenList(const UpdaterPlace& place, ComponentArray* components) {
    components->clear();
    const FavoriteMarks favorites(place.HiddenFile());
    ForEachCatalogueItem(place.CatalogueFile(), kMostCatalogueItems, [&](CXMLProps& xml) {
        ComponentInfo record;
        if (!ReadCatalogueItem(xml, place.portable, &record)) return;
        record.hidden = favorites.Value(record.guid, 2);
        const bool keep = record.isGroup || record.hidden == 0 ||
                          (record.hidden == 2 && !record.parentGuid.empty() &&
                           favorites.Value(record.parentGuid, 1) == 0);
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

bool MarkHidden(const UpdaterPlace& place, const ComponentArray& records, const TickArray& ticks) {
    std::vector<ProfileValue> marks;
    for (size_t i = 0; i < records.size() && i < ticks.size(); ++i) {
        // A hidden group heads the list only for its shown members: leaving it unticked must
        // not bring back its hidden ones.
        if (records[i].isGroup && !ticks[i]) continue;
        marks.push_back({kFavoritesSection, records[i].guid, ticks[i] ? L"0" : L"1"});
    }
    return WriteProfileValues(place.HiddenFile(), marks);
}

bool MarkRestored(const UpdaterPlace& place, const ComponentArray& records, const TickArray& ticks) {
    std::vector<ProfileValue> marks;
    for (size_t i = 0; i < records.size() && i < ticks.size(); ++i)
        if (ticks[i]) marks.push_back({kFavoritesSection, records[i].guid, L"1"});
    return WriteProfileValues(place.HiddenFile(), marks);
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
