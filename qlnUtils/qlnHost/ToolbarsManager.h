// The process's live toolbars in the order they finished creation. Messages broadcast to
// every top-level window reach every toolbar; only the first one acts on them, so each
// is handled once per process. The toolbars live on the thread that made them, and the
// manager holds the full-screen watch they follow.
#pragma once

#include <cstddef>
#include <vector>

#include "FullScreen.h"

class CQlnHostWindow;

class CToolbarsManager {
public:
    CToolbarsManager() = default;
    // Ends the watch; the thread that made the toolbars destroys the manager (or ends the
    // watch) before it ends.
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

    // The one full-screen check of these toolbars.
    qlnhost::FullScreenWatch& FullScreen() { return m_fullScreenWatch; }

private:
    std::vector<CQlnHostWindow*> m_toolbars;
    qlnhost::FullScreenWatch m_fullScreenWatch;
};

// The one list of the process.
CToolbarsManager& Toolbars();
