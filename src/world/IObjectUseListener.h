#pragma once
// Told of the moments of one use of an object instance (from its hand-out by the catalogue until it is reset
// for reuse): created, used, eaten, about to decay, each at a cell. ObjectController::AddUseListener.
#include "engine/Math.h"

namespace game {

class ObjectController;

class IObjectUseListener {
public:
    virtual ~IObjectUseListener() = default;
    virtual void OnJustCreated(ObjectController* object, engine::Vec2Int cell) = 0;
    virtual void OnJustUsed(ObjectController* object, engine::Vec2Int cell) = 0;
    virtual void OnJustAte(ObjectController* object, engine::Vec2Int cell) = 0;
    virtual void OnAboutToDecay(ObjectController* object, engine::Vec2Int cell) = 0;
};

}  // namespace game
