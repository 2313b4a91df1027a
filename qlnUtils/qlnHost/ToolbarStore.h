// The toolbar store "standalone.xml": one "toolbar" element per toolbar with its
// settings, its band's class and persisted state, and one "side" record per
// (side, monitor) it has been docked to. The file is read once; every read goes through
// that document and every change is saved at once (written beside, then replaced).
#pragma once

#include <windows.h>
#include <objidl.h>
#include <msxml2.h>
#include <wrl/client.h>

#include <functional>
#include <map>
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
    enum class State {
        kUnread,      // not read yet: the first use reads it
        kReady,       // read (or made new): reads and changes work
        kUnreadable,  // exists but does not load (locked, damaged): never written
        kNone,        // no path, or no document could be made: nothing to read or write
    };

    // legacyRoot/legacyKey: where older versions kept the settings (read once, when the
    // file does not exist yet).
    explicit ToolbarStore(std::wstring path, HKEY legacyRoot = HKEY_CURRENT_USER,
                          std::wstring legacyKey = kLegacySettingsKey);
    ~ToolbarStore();
    ToolbarStore(const ToolbarStore&) = delete;
    ToolbarStore& operator=(const ToolbarStore&) = delete;

    const std::wstring& Path() const { return m_path; }

    // Called each time the file could not be written. The document keeps the change,
    // so the next change that is saved writes it too. Changes refused because the file
    // is unreadable are not writes and call nothing.
    void SetSaveFailedHandler(std::function<void()> handler) { m_saveFailed = std::move(handler); }

    // Reads the file on first use. A missing file is created and filled from the old
    // registry settings; without old settings it is written only with the run's first
    // change, so a run that changes nothing leaves no file. A file that exists but does
    // not load (locked, damaged) is left alone for the whole run, so one bad read never
    // overwrites the toolbars: the store then reads as empty and refuses every change.
    State Load();

    int ReadNextId();  // 1 when absent
    bool SaveNextId(int nextId);
    // The properties dialog's last open tab, an attribute of the root element: -1 when
    // absent, and -1 is never written.
    int ReadLastTab();
    bool SaveLastTab(int tab);

    // Ids of the stored toolbars in document order. An id counts once, for its first
    // record; ids that are no positive 32-bit number are skipped. Skipped records stay
    // in the file as they are.
    std::vector<int> ToolbarIds();

    // False when the toolbar, its "guid" (or a valid class in it) or its "data" is missing.
    bool ReadToolbar(int id, ToolbarRecord* record);

    // Writes every attribute from settings (settings.rect is the current window
    // rectangle) and the side record of the current side and monitor. The band's class and
    // state are written when the band is dirty or the record holds none yet, and only
    // when both GetClassID and Save succeed.
    bool WriteToolbar(const ToolbarSettings& settings, IPersistStream* band);

    bool RemoveToolbar(int id);

    // Replaces *rect by toolbar id's stored rectangle of (dockState, monitor), each value
    // defaulting to the proposal. False when there is no such record.
    bool ReadSide(int id, UINT dockState, const wchar_t* monitor, RECT* rect);

private:
    // The document positioned on its root, or null when the store cannot be used.
    CXMLProps* Document();
    // Pushes the record of id (its first record); false when there is none.
    bool SelectToolbar(int id);
    void IndexToolbars();
    bool Save();

    std::wstring m_path;
    HKEY m_legacyRoot;
    std::wstring m_legacyKey;
    State m_state = State::kUnread;
    std::unique_ptr<CXMLProps> m_document;
    std::function<void()> m_saveFailed;
    // The first record of each id, and the ids in document order.
    std::map<int, Microsoft::WRL::ComPtr<IXMLDOMNode>> m_records;
    std::vector<int> m_order;
};

// Reads the settings attributes of the current "toolbar" element.
void ReadToolbarAttributes(CXMLProps& doc, ToolbarSettings* settings);
// Writes every settings attribute to the current "toolbar" element.
void WriteToolbarAttributes(CXMLProps& doc, const ToolbarSettings& settings);

// A toolbar keeps one "side" record per side and monitor it was docked to: four on each
// monitor. Only its first 64 records are read and matched; any further ones (a damaged or
// hand-made file) stay in the file unread, and a toolbar holding 64 takes no new one.
constexpr int kMaxSideRecords = 64;

// Pushes the "side" record of (dockState, monitor) under the current toolbar element;
// with create set, appends one when none matches and the toolbar holds fewer than
// kMaxSideRecords.
bool SelectSideRecord(CXMLProps& doc, UINT dockState, const wchar_t* monitor, bool create);

// Fills the old registry settings into a new document positioned on its root. False when
// there are none (no old settings key): the document then holds only "nextID" 1.
bool MigrateLegacySettings(CXMLProps& doc, HKEY root, const wchar_t* keyPath);

}  // namespace qlnhost
