/*
 * Clears the children of a scene object or puts its local transform back to neutral; a null object
 * is ignored.
 */
#include "core/ui/TransformExtensions.h"

namespace game {

void TransformExtensions::DestroyChildren(engine::GameObject* transform) {
    if (!transform) return;
    // Counting down keeps the indices still to be visited valid while each detach shortens the
    // child list.
    for (size_t i = transform->childCount(); i-- > 0;) {
        engine::GameObject* child = transform->GetChild(i);
        child->SetParent(nullptr);
        engine::GameObject::Destroy(child);
    }
}

void TransformExtensions::Reset(engine::GameObject* transform) {
    if (!transform) return;
    transform->SetLocalPosition({0, 0, 0});
    transform->SetLocalRotation(0);
    transform->SetLocalScale({1, 1, 1});
}

}  // namespace game
