/*
 * Keeps the process's one ordered list of live toolbars: Add appends non-null pointers, Remove
 * drops the first match, and IsFirst tells whether a toolbar heads the list.
 */
#include "ToolbarsManager.h"

#include <algorithm>

void CToolbarsManager::Add(CQlnHostWindow* toolbar) {
    if (toolbar) m_toolbars.push_back(toolbar);
}

void CToolbarsManager::Remove(const CQlnHostWindow* toolbar) {
    const auto found = std::find(m_toolbars.begin(), m_toolbars.end(), toolbar);
    if (found != m_toolbars.end()) m_toolbars.erase(found);
}

bool CToolbarsManager::IsFirst(const CQlnHostWindow* toolbar) const {
    return !m_toolbars.empty() && m_toolbars.front() == toolbar;
}

// A function-local static, so the list is built on first call and shared by every caller
// afterwards.
CToolbarsManager& Toolbars() {
    static CToolbarsManager toolbars;
    return toolbars;
}
