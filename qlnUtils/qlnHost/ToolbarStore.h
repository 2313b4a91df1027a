// The toolbar store "standalone.xml": one "toolbar" element per toolbar with its
// settings, its band's class and persisted state, and one "side" record per
// (side, monitor) it has been docked to. Every call opens the file anew, changes it and
// saves it; nothing stays open.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <memory>
#include <string>
#include <vector>

#include "ToolbarSettings.h"

class CXMLProps;

namespace qlnhost {

constexpr wchar_t kStoreFileName[] = L"standalone.xml";
constexpr wchar_t kLegacySettingsKey[] = L"Software\\Halvorn\\qlnHost";

// A stored toolbar as read back: its settings, the band class and the band's text.
struct ToolbarRecord {
    ToolbarSettings settings;
    CLSID bandClass = {};
    std::wstring bandData;
};

class ToolbarStore {
public:
    // legacyRoot/legacyKey: where older versions kept the settings (read once, when the
    // file does not exist yet).
    explicit ToolbarStore(std::wstring path, HKEY legacyRoot = HKEY_CURRENT_USER,
                          std::wstring legacyKey = kLegacySettingsKey);

    const std::wstring& Path() const { return m_path; }

    // The store positioned on its root "qlnhost", or null. A missing file is created and
    // filled from the old registry settings; a file that exists but does not load is left
    // alone and gives null, so one bad read never overwrites the toolbars.
    std::unique_ptr<CXMLProps> Open() const;

    int ReadNextId() const;  // 1 when absent
    bool SaveNextId(int nextId) const;

    // Ids of the stored toolbars in document order; 0 ids are skipped.
    std::vector<int> ToolbarIds() const;

    // False when the toolbar, its "guid" (or a valid class in it) or its "data" is missing.
    bool ReadToolbar(int id, ToolbarRecord* record) const;

    // Writes every attribute from settings (settings.rect is the current window
    // rectangle) and the side record of the current side and monitor. The band's class and
    // state are written when the band is dirty or the record holds none yet, and only
    // when both GetClassID and Save succeed.
    bool WriteToolbar(const ToolbarSettings& settings, IPersistStream* band) const;

    bool RemoveToolbar(int id) const;

    // Replaces *rect by toolbar id's stored rectangle of (dockState, monitor), each value
    // defaulting to the proposal. False when there is no such record.
    bool ReadSide(int id, UINT dockState, const wchar_t* monitor, RECT* rect) const;

private:
    std::wstring m_path;
    HKEY m_legacyRoot;
    std::wstring m_legacyKey;
};

// Reads the settings attributes of the current "toolbar" element.
void ReadToolbarAttributes(CXMLProps& doc, ToolbarSettings* settings);
// Writes every settings attribute to the current "toolbar" element.
void WriteToolbarAttributes(CXMLProps& doc, const ToolbarSettings& settings);

// Pushes the "side" record of (dockState, monitor) under the current toolbar element;
// with create set, appends one when none matches.
bool SelectSideRecord(CXMLProps& doc, UINT dockState, const wchar_t* monitor, bool create);

// Fills the old registry settings into a new document positioned on its root.
void MigrateLegacySettings(CXMLProps& doc, HKEY root, const wchar_t* keyPath);

}  // namespace qlnhost
