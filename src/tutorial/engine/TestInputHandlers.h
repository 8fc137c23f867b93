#pragma once
// Two developer handlers that act on the client's own world directly, without a game server or a lesson:
// installed on the interaction manager (SetGestureHandler / SetCommandHandler) in place of the tutorial's
// relays, a tap picks things up or puts them into a container, a swipe onto oneself wears the held garment, a
// swipe up takes things out of containers or clothes off, a swipe down drops, and a tap on a cell walks there.
// Nothing in the game installs them. They keep no state: the self player, the world map and the world viewer
// are looked up in the current scene at each call.
#include <vector>

#include "players/IGestureHandler.h"
#include "tutorial/engine/IgnoredCommands.h"

namespace game {

// Only walking is carried out: the self player walks the world map's path to the cell.
class TestCommandHandler : public IgnoredCommands {
public:
    void PlayerMove(engine::Vec2Int destGrid, ENeighbourGrid neighbor) override;
};

class TestGestureHandler : public IGestureHandler {
public:
    ObjectController* FilterTapOnCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects) override;
    ObjectController* FilterDragToCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects,
                                             bool dragDown) override;
    // The closest of the listed garments that the self player wears, while its hands are empty.
    ObjectController* FilterDragUpCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects) override;
    void TapSelf(ICommandHandler& cmdHandler, engine::Vec2 wdPos) override;
    void TapOn(PlayerController* other, ICommandHandler& cmdHandler) override {}
    void TapOn(ObjectController* thing, ICommandHandler& cmdHandler) override;
    void TapOn(engine::Vec2Int grid, ICommandHandler& cmdHandler) override;
    void DragSelf(ICommandHandler& cmdHandler) override;
    void DragTo(PlayerController* other, ICommandHandler& cmdHandler) override {}
    void DragTo(ObjectController* thing, ICommandHandler& cmdHandler) override {}
    void DragTo(engine::Vec2Int grid, ICommandHandler& cmdHandler) override {}
    void DragTo(ObjectController* other, ControlledObjectController* petController,
                ICommandHandler& cmdHandler) override {}
    void DragUp(ObjectController* thing, ICommandHandler& cmdHandler) override;
    void DragDown(engine::Vec2Int grid, ICommandHandler& cmdHandler) override;

    // The object nearest to wdPos (squared distance in the plane; the earlier one on a tie), or none.
    static ObjectController* FindClosest(const std::vector<ObjectController*>& objs, engine::Vec2 wdPos);
    // The clothing slot a garment of this kind goes into; a shoe takes the back-shoe slot when the front one is
    // filled.
    static int ClothingSlotFor(EClothing kind, bool frontShoeWorn);
};

}  // namespace game
