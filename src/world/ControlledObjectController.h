#pragma once
// One companion creature driven by the server. The holder scene object carries the creature's display object
// (an ordinary object instance of its display id) as its only child, keeps its name, abilities and satiety for
// the interface, and walks the paths the server gives between the server's updates. It is the change stream of
// the creature's records; cells in those records are creature coordinates, which become grid cells by taking
// off the world map's anchor and origin (each position is converted exactly once, here).
//
// ControlledObjectManager is the scene's registry of the creatures by instance id.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ChangeStream.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "world/ObjectChanges.h"

namespace game {

class ObjectController;
class WorldMap;

class ControlledObjectController : public ChangeStream<ControlledObjectController> {
public:
    using ChangeStream<ControlledObjectController>::Execute;

    // A server position more than this far from the creature makes it jump there.
    static constexpr float kJumpDistance = 5.f;

    void Update() override;

    // ---- what the command sender, the gesture handler and the interface read
    int Id = 0;
    std::string Name;
    int FoodCapacity = 0;
    int Satiety = 0;
    bool Hungry = false;
    int ActiveAbility = -1;
    const std::optional<std::vector<int>>& Abilites() const { return _abilities; }
    // Stores the abilities and raises abilitiesChanged, unless they equal the current ones.
    void SetAbilites(std::optional<std::vector<int>> abilities);

    engine::Event<const std::string&> nameChanged;
    engine::Event<const std::optional<std::vector<int>>&> abilitiesChanged;
    engine::Event<int, int> satietyChanged;  // satiety, capacity

    // Hungry, and the used object is food: the creature may be fed with it.
    bool CanApply(const ObjectController* usedObject) const;
    // Walking a path with a speed above 0.
    bool IsLocalMoving() const;
    // The holder's world position (one unit per grid cell).
    engine::Vec2 Position() const;
    void SetPosition(engine::Vec2 position);
    // The position rounded (halves to even); forceOnPath: while walking, the nearest cell of the path when the
    // rounded cell is not on it.
    engine::Vec2Int GetGridPos(bool forceOnPath) const;

    // The display object (the holder's child) or none. Setting it destroys the holder's children; the new
    // object takes the old one's move speed.
    ObjectController* Object() const;
    void SetObject(ObjectController* value);

    // The map whose anchor and origin convert creature coordinates and that display objects are bound to.
    void SetWorldMap(WorldMap* map);
    WorldMap* worldMap() const;

    const std::vector<engine::Vec2Int>& path() const { return _path; }
    int currentPathIndex() const { return _currentPathIndex; }
    float moveSpeed() const { return m_moveSpeed; }

    // A creature coordinate as a grid cell.
    engine::Vec2Int ToGrid(std::pair<int, int> position) const;
    // A path of a record: the first cell a creature coordinate, the later ones offsets from it.
    std::vector<engine::Vec2Int> ConvertPath(const CellPath& path) const;

    // ---- one overload per record type that reaches the creature
    void Execute(ObjectMoveBegin& change);
    void Execute(ObjectMoveEnd& change);
    void Execute(ObjectSpawned& change);
    void Execute(ObjectTransition& change);
    void Execute(ObjectNamed& change);
    void Execute(ObjectAbilities& change);
    void Execute(ObjectSatiety& change);
    void Execute(ControlledObjectUpdate& change);

    // Walks the path by the frame time (the per-frame step; public so that tests can step it).
    void March(float dt);

private:
    void SetMoveSpeed(float speed);
    // The walk index of a server move: the share of the path already walked, 0 without a total time.
    static int ServerIndex(float elapsed, float total, size_t pathLength);
    // Takes the path and the start index; a path of fewer than two cells leaves the creature standing.
    void Walk(std::vector<engine::Vec2Int> path, int index);

    engine::Ref<ObjectController> _object;
    std::vector<engine::Vec2Int> _path;
    int _currentPathIndex = 0;
    float _movedInSegment = 0;
    std::optional<std::vector<int>> _abilities;
    float m_moveSpeed = 0;
    engine::Ref<WorldMap> m_map;
};

// The scene's registry: the first one awake registers, a later one is ignored while it lives.
class ControlledObjectManager : public Singleton<ControlledObjectManager, SingletonRule::FirstAwake> {
public:
    // A holder named the decimal id under the registry's object, registered under the id, with a pooled
    // display object of displayId bound to the map. A creature already registered under the id is removed first.
    ControlledObjectController* CreateControlledObject(int instanceId, int displayId, const std::string& name,
                                                       WorldMap* map);
    // Removes the creature: its display object goes back to the pool and its holder is destroyed. Nothing for
    // an unknown id.
    void DestroyControlledObject(int instanceId);
    // The registered creature, or none (also when its holder went with its scene).
    static ControlledObjectController* FindByInstanceId(int instanceId);

private:
    // Kept across scenes; an entry whose holder was destroyed counts as absent.
    static inline std::map<int, engine::Ref<ControlledObjectController>> _controlled;
};

}  // namespace game
