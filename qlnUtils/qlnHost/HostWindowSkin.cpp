#include "HostWindow.h"

#include "SkinCatalog.h"

using namespace qlnhost;

namespace {

// A state of the skin, or null when the definition has none.
std::unique_ptr<HostSkin> LoadState(const SkinDefinition& definition, const ToolbarSettings& settings, SkinKind kind) {
    auto skin = std::make_unique<HostSkin>();
    if (!skin->Load(definition, settings.dockState, settings.fullRow != 0, settings.locked != 0, kind)) return nullptr;
    return skin;
}

}  // namespace

void CQlnHostWindow::ReloadSkin() {
    m_skin.reset();
    m_shadowSkin.reset();
    SkinDefinition definition;
    if (!m_settings.skin.empty()) {
        const SkinFolders folders = SkinFoldersOf(m_context->programFolder, m_context->profileFolder);
        const std::wstring path = ResolveSkinReference(m_settings.skin.c_str(), folders);
        if (!path.empty()) definition.Open(path.c_str());
    }
    if (definition.Document()) {
        MonitorRecord monitor = m_monitor;
        if (m_context->monitors)
            qlnhost::FindMonitor(m_context->monitors->Monitors(), m_settings.monitorDevice, &monitor);
        const RECT& screen = monitor.info.rcMonitor;
        // Without any monitor there is no screen to fit.
        auto fits = [&](const HostSkin& skin) { return IsRectEmpty(&screen) || SkinFitsMonitor(skin, screen); };
        // Both states come from one read of the definition. A skin too large for the
        // monitor is refused whole: the toolbar takes its plain look and casts no shadow.
        m_skin = LoadState(definition, m_settings, kSkinBackground);
        if (m_skin && !fits(*m_skin)) {
            m_skin.reset();
        } else {
            m_shadowSkin = LoadState(definition, m_settings, kSkinShadow);
            if (m_shadowSkin && !fits(*m_shadowSkin)) m_shadowSkin.reset();
        }
    }
    if (m_window) LoadShadowSkin();
}

void CQlnHostWindow::LoadShadowSkin() {
    m_shadow.reset();  // the old shadow window goes first
    if (!m_shadowSkin || !m_window) return;
    m_shadow = std::make_unique<ShadowWindow>();
    m_shadow->Create(m_window, std::move(m_shadowSkin));
}
