#pragma once
// The preview persons of the lineage viewer and the family board: a person object made in a small world of
// their own, lying still (no collisions, no sounds, animation paused), with its sensitive parts hidden as the
// lobby's nudity setting says, and the size and centre of its bounds; and the scale that fits it to a
// rectangle.
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

class ObjectController;
class WorldMap;

class PreviewPerson {
public:
    // None (size and offset zero) when the catalogue has no such object. offset: the bounds' centre minus the
    // object's position.
    static ObjectController* Make(WorldMap* world, int objectId, engine::GameObject* parent, engine::Vec2& size,
                                  engine::Vec2& offset);
    // The smallest of rect / size along both axes and 150 (an axis of size zero does not count).
    static float FitScale(engine::Vec2 rectSize, engine::Vec2 size);
};

}  // namespace game
