#include "HostWindow.h"

#include "SkinCatalog.h"

using namespace qlnhost;

namespace {

// The skin state of the toolbar from its stored reference, or null when it has none or
// the skin cannot give one.
std::unique_ptr<HostSkin> LoadState(const HostContext& context, const ToolbarSettings& settings, SkinKind kind) {
    if (settings.skin.empty()) return nullptr;
    const std::wstring path =
        ResolveSkinReference(settings.skin.c_str(), SkinFoldersOf(context.programFolder, context.profileFolder));
    if (path.empty()) return nullptr;
    auto skin = std::make_unique<HostSkin>();
    if (!skin->Load(path.c_str(), settings.dockState, settings.fullRow != 0, settings.locked != 0, kind)) return nullptr;
    return skin;
}

}  // namespace

void CQlnHostWindow::ReloadSkin() {
    m_skin = LoadState(*m_context, m_settings, kSkinBackground);
    if (m_window) LoadShadowSkin();
}

void CQlnHostWindow::LoadShadowSkin() {
    m_shadow.reset();  // the old shadow window goes first
    auto skin = LoadState(*m_context, m_settings, kSkinShadow);
    if (!skin || !m_window) return;
    m_shadow = std::make_unique<ShadowWindow>();
    m_shadow->Create(m_window, std::move(skin));
}
