/*
 * Looks up a layer's canvas object among the persistent scene's roots by its name, and makes it
 * when absent.
 */
#include "engine/ui/Overlay.h"

#include <string>

#include "engine/Engine.h"

namespace engine::ui {

GameObject* OverlayRoot(OverlayLayer layer) {
    const std::string name = "Overlay " + std::to_string(static_cast<int>(layer));
    auto& persistent = Engine::Current().scenes().persistentScene();
    // A root awaiting destruction is passed over, so a fresh canvas takes its place.
    for (auto& r : persistent.roots())
        if (r->name() == name && !r->pendingDestroy()) return r.get();
    auto* obj = GameObject::CreateInScene(name, persistent);
    auto* c = obj->AddComponent<Canvas>();
    c->sortingOrder = static_cast<int>(layer);
    return obj;
}

}  // namespace engine::ui
