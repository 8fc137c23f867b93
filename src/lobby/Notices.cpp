/*
 * Sets up a logo panel once at its start, and switches a notice between two layouts by comparing
 * the output's width and height again on each update.
 */
#include "lobby/Notices.h"

#include "engine/Engine.h"
#include "engine/ui/Templates.h"

namespace game {

void LogoSceneryController::Start() {
    if (engine::Engine::Current().scenes().HasTemplate(kSceneryTemplate))
        engine::ui::InstantiateUnder(kSceneryTemplate, &gameObject());
    if (auto* t = title.get()) t->text = "DEV ARU RADA";
}

bool HealthyGamingDeclarationUIController::isScreenLandScape() {
    auto& eng = engine::Engine::Current();
    // Without a renderer the configured size is used instead, so a layout can still be chosen.
    const engine::Vec2Int s = eng.renderer() ? eng.renderer()->outputSize()
                                             : engine::Vec2Int{eng.config().width, eng.config().height};
    // A square screen counts as landscape: 1000 x 1000 gives true.
    return s.x >= s.y;
}

void HealthyGamingDeclarationUIController::ShowLayout() {
    const bool land = isScreenLandScape();
    if (auto* p = portraitGO.get()) p->SetActive(!land);
    if (auto* l = landscapeGO.get()) l->SetActive(land);
}

}  // namespace game
