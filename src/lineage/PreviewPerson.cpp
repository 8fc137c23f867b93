/*
 * Makes a world object for an id, puts it under a parent at the origin with unit scale, and
 * measures it before it is stilled. Make reports the size and centre offset of the merged collider
 * bounds, and FitScale turns such a size into a scale for a rectangle.
 */
#include "lineage/PreviewPerson.h"

#include <algorithm>

#include "core/GlobalSettingsManager.h"
#include "engine/Physics2D.h"
#include "world/AnimSoundController.h"
#include "world/NudityController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"

namespace game {

ObjectController* PreviewPerson::Make(WorldMap* world, int objectId, engine::GameObject* parent, engine::Vec2& size,
                                      engine::Vec2& offset) {
    size = offset = {};
    auto* objects = ObjectManager::singleton();
    if (!world || !objects || objectId <= 0 || !objects->GetPrototypeRawData(objectId)) return nullptr;
    ObjectController* obj = world->CreateNewObject(objectId);
    if (!obj) return nullptr;
    engine::GameObject& go = obj->gameObject();
    auto* nudity = go.GetComponent<NudityController>();
    if (!nudity) nudity = go.AddComponent<NudityController>();
    nudity->SetNudity(GlobalSettingsManager::instance().nudityInLobby());
    go.SetParent(parent, false);
    go.SetLocalPosition({0, 0, 0});
    go.SetLocalScale({1, 1, 1});
    // The bounds of every part, those of each age set too.
    obj->MakeWaitingParts();
    // The bounds come from colliders, so these must exist and be enabled before MergedBounds runs.
    // Collisions are switched off only after measuring.
    engine::Physics2D::MakeLateColliders(go, true);
    for (auto* c : go.GetComponentsInChildren<engine::Collider2D>(true)) c->SetEnabled(true);
    if (auto bounds = engine::Physics2D::MergedBounds(go, true)) {
        size = {bounds->width, bounds->height};
        // With a bounds centre at (3, 5) and the object at (3, 4), the offset is (0, 1).
        offset = bounds->center() - go.position().xy();
    }
    for (auto* s : go.GetComponentsInChildren<AnimSoundController>(true)) s->gameObject().SetActive(false);
    obj->SetCollidable(false);
    obj->SetAnimPaused(true);
    return obj;
}

// A 300 by 200 rectangle and a 2 by 4 size give min(150, 150, 50) = 50.
float PreviewPerson::FitScale(engine::Vec2 rectSize, engine::Vec2 size) {
    float s = 150;
    if (size.x > 0) s = std::min(s, rectSize.x / size.x);
    if (size.y > 0) s = std::min(s, rectSize.y / size.y);
    return s;
}

}  // namespace game
