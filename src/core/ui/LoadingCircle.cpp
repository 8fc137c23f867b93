/*
 * Turns the object in each Update by rotateSpeed times the frame's duration, so the speed does not
 * depend on the frame rate.
 */
#include "core/ui/LoadingCircle.h"

#include "engine/Engine.h"

namespace game {

void LoadingCircle::Start() { rectComponent = engine::ui::RectOf(&gameObject()); }

void LoadingCircle::Update() {
    if (!rectComponent) return;
    engine::GameObject& o = rectComponent->gameObject();
    o.SetLocalRotation(o.localRotation() + rotateSpeed * engine::GetTime().deltaTime());
}

}  // namespace game
