#pragma once
// What a gesture on the world means: the interaction manager recognises taps and drags and asks a handler
// which of the objects under the pointer they mean and what to do with them. The play handler is
// GestureController; an observer and the local tutorial have their own. Points are 2D world positions; cells
// are grid cells; the object lists are in the order the box cast found them.
#include <vector>

#include "engine/Math.h"

namespace game {

class ControlledObjectController;
class ICommandHandler;
class ObjectController;
class PlayerController;

class IGestureHandler {
public:
    virtual ~IGestureHandler() = default;

    virtual ObjectController* FilterTapOnCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects) = 0;
    virtual ObjectController* FilterDragToCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects,
                                                     bool dragDown) = 0;
    virtual ObjectController* FilterDragUpCandidates(engine::Vec2 wdPos,
                                                     const std::vector<ObjectController*>& objects) = 0;
    virtual void TapSelf(ICommandHandler& cmdHandler, engine::Vec2 wdPos) = 0;
    virtual void TapOn(PlayerController* other, ICommandHandler& cmdHandler) = 0;
    virtual void TapOn(ObjectController* thing, ICommandHandler& cmdHandler) = 0;
    virtual void TapOn(engine::Vec2Int grid, ICommandHandler& cmdHandler) = 0;
    virtual void DragSelf(ICommandHandler& cmdHandler) = 0;
    virtual void DragTo(PlayerController* other, ICommandHandler& cmdHandler) = 0;
    virtual void DragTo(ObjectController* thing, ICommandHandler& cmdHandler) = 0;
    virtual void DragTo(engine::Vec2Int grid, ICommandHandler& cmdHandler) = 0;
    virtual void DragTo(ObjectController* other, ControlledObjectController* petController,
                        ICommandHandler& cmdHandler) = 0;
    virtual void DragUp(ObjectController* thing, ICommandHandler& cmdHandler) = 0;
    virtual void DragDown(engine::Vec2Int grid, ICommandHandler& cmdHandler) = 0;
};

}  // namespace game
