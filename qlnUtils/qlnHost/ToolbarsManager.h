// The process's live toolbars in the order they finished creation. Messages broadcast to
// every top-level window reach every toolbar; only the first one acts on them, so each
// is handled once per process.
#pragma once

#include <cstddef>
#include <vector>

class CQlnHostWindow;

class CToolbarsManager {
public:
    CToolbarsManager() = default;
    virtual ~CToolbarsManager() = default;
    CToolbarsManager(const CToolbarsManager&) = delete;
    CToolbarsManager& operator=(const CToolbarsManager&) = delete;

    // Called once the toolbar has been created; the list does not own it.
    void Add(CQlnHostWindow* toolbar);
    // Removes the first entry of the toolbar; nothing when absent.
    void Remove(const CQlnHostWindow* toolbar);
    // False for an empty list.
    bool IsFirst(const CQlnHostWindow* toolbar) const;

    size_t Count() const { return m_toolbars.size(); }
    CQlnHostWindow* At(size_t index) const { return index < m_toolbars.size() ? m_toolbars[index] : nullptr; }

private:
    std::vector<CQlnHostWindow*> m_toolbars;
};

// The one list of the process.
CToolbarsManager& Toolbars();
