#pragma once
// The rule book of play: turns each gesture on the world (a tap on the self player, another player, an
// object or a cell; a drag onto oneself, a player, an object, a companion creature or a cell; a drag up from
// an object or down onto a cell) into player commands, and picks which of the objects under a pointer a
// gesture means. It keeps nothing between gestures: every decision reads the self player, the objects, the
// creatures, the world map and the transition rules as they are.
//
// An action on something far away (or while the self player walks) first walks next to it; the command
// sender keeps the action pending until the walk is over.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "players/IGestureHandler.h"

namespace game {

class WorldMap;

class GestureController : public engine::Component, public IGestureHandler {
public:
    void SetWorldMap(WorldMap* map);
    WorldMap* map() const;

    // ---- IGestureHandler
    ObjectController* FilterTapOnCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects) final;
    ObjectController* FilterDragToCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects,
                                             bool dragDown) final;
    ObjectController* FilterDragUpCandidates(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects) final;
    void TapSelf(ICommandHandler& cmdHandler, engine::Vec2 wdPos) override;
    void TapOn(PlayerController* other, ICommandHandler& cmdHandler) override;
    void TapOn(ObjectController* thing, ICommandHandler& cmdHandler) override;
    void TapOn(engine::Vec2Int grid, ICommandHandler& cmdHandler) override;
    void DragSelf(ICommandHandler& cmdHandler) override;
    void DragTo(PlayerController* other, ICommandHandler& cmdHandler) override;
    void DragTo(ObjectController* thing, ICommandHandler& cmdHandler) override;
    void DragTo(engine::Vec2Int grid, ICommandHandler& cmdHandler) override;
    void DragTo(ObjectController* other, ControlledObjectController* petController, ICommandHandler& cmdHandler) final;
    void DragUp(ObjectController* thing, ICommandHandler& cmdHandler) override;
    void DragDown(engine::Vec2Int grid, ICommandHandler& cmdHandler) override;

    // ---- what the gestures read
    static PlayerController* self();
    static bool isSelfBareHanded();
    // The self player's cell is the cell or one of its four side neighbours (a diagonal is not).
    static bool IsNeighbor(engine::Vec2Int cell);
    // The object lies on the map (not held, contained or worn) in the cell.
    static bool IsInGrid(const ObjectController* obj, engine::Vec2Int cell);
    // The object nearest to the point by its scene position; the earlier one on a tie.
    static ObjectController* FindClosest(const std::vector<ObjectController*>& objs, engine::Vec2 wdPos);
    // Something one can use on a person: food, clothing or a weapon.
    static bool UseOnPersonExist(const ObjectController* obj);
    // The cell of an object (its grid position rounded) and of a world point.
    static engine::Vec2Int CellOf(const ObjectController* obj);
    static engine::Vec2Int CellOf(engine::Vec2 wdPos);
    // The player whose own person object this is, or none.
    static PlayerController* PlayerOf(const ObjectController* obj);
    // The object a tap means. With creatureFirst, a picture of a companion creature wins over the objects by
    // draw order and cell (play); without it (an observer), the creature's picture is never the answer.
    static ObjectController* FilterTap(engine::Vec2 wdPos, const std::vector<ObjectController*>& objects,
                                       bool creatureFirst);

protected:
    // The prelude of a gesture: true when it ends the gesture (holding something that cannot move, or being
    // carried, which jumps out of the arms).
    static bool Prelude(ICommandHandler& cmdHandler);
    // Walks next to the cell first when the self player walks or is not next to it.
    static void Approach(engine::Vec2Int cell, ICommandHandler& cmdHandler);
    // Whether a transition rule with this actor and target exists.
    static bool RuleExists(int actor, int target);

private:
    void DropChoice(engine::Vec2Int grid, ICommandHandler& cmdHandler);

    engine::Ref<WorldMap> m_map;
};

}  // namespace game
