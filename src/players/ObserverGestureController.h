#pragma once
// The gesture handler of an observer, who watches another player's life and commands nothing: a tap still
// finds what lies under the finger (so the interaction manager highlights it and the interface hears the
// click: names, information, the banishment vote), but every gesture does nothing, and drags find nothing.
#include "engine/Object.h"
#include "players/IGestureHandler.h"

namespace game {

class ObserverGestureController : public engine::Component, public IGestureHandler {
public:
    // As in play, except that a companion creature's picture never wins: the tap falls through to the
    // objects by draw order and cell.
    ObjectController* FilterTapOnCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects) override;
    ObjectController* FilterDragToCandidates(engine::Vec2, const std::vector<ObjectController*>&, bool) override {
        return nullptr;
    }
    ObjectController* FilterDragUpCandidates(engine::Vec2, const std::vector<ObjectController*>&) override {
        return nullptr;
    }
    void TapSelf(ICommandHandler&, engine::Vec2) override {}
    void TapOn(PlayerController*, ICommandHandler&) override {}
    void TapOn(ObjectController*, ICommandHandler&) override {}
    void TapOn(engine::Vec2Int, ICommandHandler&) override {}
    void DragSelf(ICommandHandler&) override {}
    void DragTo(PlayerController*, ICommandHandler&) override {}
    void DragTo(ObjectController*, ICommandHandler&) override {}
    void DragTo(engine::Vec2Int, ICommandHandler&) override {}
    void DragTo(ObjectController*, ControlledObjectController*, ICommandHandler&) override {}
    void DragUp(ObjectController*, ICommandHandler&) override {}
    void DragDown(engine::Vec2Int, ICommandHandler&) override {}
};

}  // namespace game
