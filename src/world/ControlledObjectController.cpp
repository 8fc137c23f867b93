/*
 * Applies server records to a companion creature and moves its holder along grid paths between
 * them. Move records are converted to cells, matched against the path being walked and stored in
 * _path, _currentPathIndex and _movedInSegment; Update then advances those three through March.
 * The display object is a pooled child of the holder and can be swapped without touching the walk.
 * The manager creates holders, finds them by id and takes them apart in an order that returns the
 * display object to the pool once.
 */
#include "world/ControlledObjectController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/ObjectRawData.h"
#include "world/GridCells.h"
#include "world/PathLoops.h"
#include "world/WorldMap.h"

namespace game {

namespace {

// In the default rounding mode ties go to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

engine::Vec2 ToPoint(engine::Vec2Int cell) { return {float(cell.x), float(cell.y)}; }

ObjectController* MakeDisplayObject(int displayId, WorldMap* map) {
    auto* objects = ObjectManager::singleton();
    if (!objects) {
        engine::LogError("ControlledObjectController: no object catalogue to make display object " +
                         std::to_string(displayId));
        return nullptr;
    }
    return objects->CreateNewObject(displayId, map, true);
}

}  // namespace

// ---- state

void ControlledObjectController::SetAbilites(std::optional<std::vector<int>> abilities) {
    if (abilities == _abilities) return;
    _abilities = std::move(abilities);
    abilitiesChanged.Raise(_abilities);
}

bool ControlledObjectController::CanApply(const ObjectController* usedObject) const {
    return Hungry && usedObject && usedObject->rawData().foodValue > 0;
}

bool ControlledObjectController::IsLocalMoving() const {
    return _currentPathIndex < static_cast<int>(_path.size()) && m_moveSpeed > 0;
}

engine::Vec2 ControlledObjectController::Position() const { return gameObject().position().xy(); }

void ControlledObjectController::SetPosition(engine::Vec2 position) { gameObject().SetPosition({position, 0}); }

engine::Vec2Int ControlledObjectController::GetGridPos(bool forceOnPath) const {
    const engine::Vec2 p = Position();
    const engine::Vec2Int cell{RoundHalfEven(p.x), RoundHalfEven(p.y)};
    if (!forceOnPath || _currentPathIndex >= static_cast<int>(_path.size())) return cell;
    return NearestPathCell(_path, cell);
}

ObjectController* ControlledObjectController::Object() const { return _object.get(); }

void ControlledObjectController::SetObject(ObjectController* value) {
    if (auto* old = _object.get()) {
        if (value) value->SetMoveSpeed(old->moveSpeed());
        // The children are copied to a list first, because detaching them below changes the
        // collection being walked. The new value is left out, so setting an object that is already
        // a child does not recycle it.
        std::vector<engine::GameObject*> children;
        for (const auto& child : gameObject().children())
            if (!value || child.get() != &value->gameObject()) children.push_back(child.get());
        // The earlier display object goes back to its pool (destroyed, it would stay counted by the pool).
        auto* objects = ObjectManager::singleton();
        for (auto* child : children) {
            child->SetParent(nullptr, true);
            if (auto* shown = child->GetComponent<ObjectController>(); shown && objects)
                objects->RecycleObject(shown);
            else
                engine::GameObject::Destroy(child);
        }
    }
    _object = engine::Ref<ObjectController>(value);
    if (!value) return;
    auto& go = value->gameObject();
    go.SetParent(gameObjectPtr(), false);
    go.SetLocalPosition({0, 0, 0});
    go.SetLocalRotation(0);
    value->ClearRootScale();
}

void ControlledObjectController::SetWorldMap(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }
WorldMap* ControlledObjectController::worldMap() const { return m_map.get(); }

// The speed is kept here for March and mirrored to the display object; SetObject carries it over
// to a replacement.
void ControlledObjectController::SetMoveSpeed(float speed) {
    m_moveSpeed = speed;
    if (auto* obj = _object.get()) obj->SetMoveSpeed(speed);
}

// ---- conversion

engine::Vec2Int ControlledObjectController::ToGrid(std::pair<int, int> position) const {
    engine::Vec2Int anchor{}, origin{};
    if (auto* map = m_map.get()) {
        anchor = map->anchor();
        origin = {map->origin().first, map->origin().second};
    }
    // With anchor (100, 30) and origin (2, 1), position (105, 40) becomes (3, 9). Without a map
    // both are zero and the position is only range-checked.
    return GridCell(position.first, position.second, anchor, origin);
}

std::vector<engine::Vec2Int> ControlledObjectController::ConvertPath(const CellPath& path) const {
    std::vector<engine::Vec2Int> out;
    if (path.empty()) return out;
    out.reserve(path.size());
    const engine::Vec2Int s = ToGrid(path.front());
    out.push_back(s);
    // Offsets count from the first cell, not from the previous one: (10, 10), (1, 0), (2, 0) with
    // no map gives (10, 10), (11, 10), (12, 10).
    for (size_t i = 1; i < path.size(); ++i) out.push_back(GridStep(s, path[i].first, path[i].second));
    return out;
}

int ControlledObjectController::ServerIndex(float elapsed, float total, size_t pathLength) {
    if (!(total > 0) || pathLength < 2) return 0;
    // A path of n cells has n - 1 segments: 1.5 of 4 seconds over 5 cells is floor(0.375 * 4) = 1.
    const double share = std::floor(double(elapsed) / double(total) * double(pathLength - 1));
    // Written as a negated comparison so that a NaN share also ends at 0, as does a negative one.
    if (!(share > 0)) return 0;
    // The bound is tested before the cast, since converting a double too large for int is
    // undefined. The result can equal pathLength, one past the last cell, so callers must cap it
    // before indexing.
    return share >= double(pathLength) ? static_cast<int>(pathLength) : static_cast<int>(share);
}

void ControlledObjectController::Walk(std::vector<engine::Vec2Int> path, int index) {
    if (path.size() < 2) {
        // Nothing to walk: the creature stands where it is.
        _path.clear();
        _currentPathIndex = 0;
        _movedInSegment = 0;
        SetMoveSpeed(0);
        return;
    }
    _path = std::move(path);
    // The index names the cell where a segment starts, so the highest usable one is size - 2: with
    // 4 cells, 3 and 4 both become 2. The size check above keeps the clamp's upper bound from
    // going below 0.
    _currentPathIndex = std::clamp(index, 0, static_cast<int>(_path.size()) - 2);
}

// ---- records

void ControlledObjectController::Execute(ObjectSpawned& change) {
    Name = change.Name;
    // The position must be set before JustCreated, because GetGridPos derives the cell from it.
    SetPosition(ToPoint(ToGrid(change.Position)));
    gameObject().SetActive(true);
    if (auto* obj = _object.get()) obj->JustCreated(GetGridPos(false));
}

void ControlledObjectController::Execute(ControlledObjectUpdate& change) {
    Name = change.Name;
    nameChanged.Raise(Name);
    SetPosition(ToPoint(ToGrid(change.Position)));
    // An absent or empty path leaves the current path and speed as they are.
    if (change.Path && !change.Path->empty()) {
        auto path = ConvertPath(*change.Path);
        RemoveDoubleBacks(path, Position());
        // The index is computed from the path as RemoveDoubleBacks leaves it, so that it counts
        // the cells that will be walked.
        const int e = ServerIndex(change.ElapsedTime, change.TotalTime, path.size());
        SetMoveSpeed(change.Speed);
        _movedInSegment = 0;
        Walk(std::move(path), e);
    }
    SetAbilites(change.Abilities);
    ActiveAbility = change.ActiveAbility;
    FoodCapacity = change.MaxFood;
    Satiety = change.Food;
    satietyChanged.Raise(change.Food, change.MaxFood);
}

void ControlledObjectController::Execute(ObjectMoveBegin& change) {
    // Set before IsLocalMoving is asked below: a record with speed 0 makes that test fail, and the
    // new path then replaces the old one instead of being merged.
    SetMoveSpeed(change.Speed);
    auto path = ConvertPath(change.Path);
    if (path.empty()) return;  // a move without cells only changes the speed
    RemoveDoubleBacks(path, Position());
    const int a = ServerIndex(change.ElapsedTime, change.TotalTime, path.size());
    // ServerIndex may answer path.size() when the elapsed time exceeds the total, hence the cap at
    // the last cell.
    const engine::Vec2 now = ToPoint(path[std::min<size_t>(size_t(a), path.size() - 1)]);
    if (engine::Vec2::Distance(Position(), now) > kJumpDistance) SetPosition(now);

    if (IsLocalMoving()) {
        const engine::Vec2Int c = _path[size_t(_currentPathIndex)];
        // The last cell is left out of the search because a match there would leave no segment to
        // walk.
        const auto beforeLast = path.end() - 1;
        // The new path contains the cell the current segment started from, so the walk carries on
        // from there. _movedInSegment is kept on purpose; resetting it would pull the creature
        // back to that cell. With c = (3, 0) and a new path (2, 0), (3, 0), (4, 0), the index
        // becomes 1.
        if (auto it = std::find(path.begin(), beforeLast, c); it != beforeLast) {
            const int at = static_cast<int>(it - path.begin());
            _path = std::move(path);
            _currentPathIndex = at;
            return;
        }
        // Otherwise, if the new path begins somewhere on the old one, the old cells leading there
        // are put in front of it.
        if (auto it = std::find(_path.begin(), _path.end(), path.front()); it != _path.end()) {
            const int k = static_cast<int>(it - _path.begin());
            std::vector<engine::Vec2Int> joined;
            const int step = k >= _currentPathIndex ? 1 : -1;
            // Cell k is left out because the new path starts with it. From index 1 to k = 3 this
            // adds old cells 1 and 2; from index 3 back to k = 1 it adds 3 and 2.
            for (int i = _currentPathIndex; i != k; i += step) joined.push_back(_path[size_t(i)]);
            joined.insert(joined.end(), path.begin(), path.end());
            RemoveDoubleBacks(joined, Position());
            Walk(std::move(joined), 0);
            return;
        }
    }
    // With no shared cell, or when standing still, progress starts afresh at the server's index.
    _movedInSegment = 0;
    Walk(std::move(path), a);
}

void ControlledObjectController::Execute(ObjectMoveEnd& change) {
    // The record only gets logged; the walk ends in March once the last cell is passed.
    engine::LogInfo("[" + std::to_string(change.InstanceId) + "] ObjectMoveEnd");
}

void ControlledObjectController::Execute(ObjectTransition& change) {
    engine::LogInfo("[" + std::to_string(change.InstanceId) + "] ObjectTransition to " +
                    std::to_string(change.DisplayId));
    // If no object could be made, SetObject gets null and the creature is left without a display
    // object.
    SetObject(MakeDisplayObject(change.DisplayId, m_map.get()));
}

void ControlledObjectController::Execute(ObjectNamed& change) {
    Name = change.Name;
    nameChanged.Raise(Name);
}

void ControlledObjectController::Execute(ObjectAbilities& change) {
    SetAbilites(change.Abilities);
    ActiveAbility = change.ActiveAbility;
}

void ControlledObjectController::Execute(ObjectSatiety& change) {
    // Compared before the fields are overwritten. The capacity test keeps the first values a
    // creature receives from counting as a meal; later, a rise from 3 to 5 does count.
    const bool ate = FoodCapacity > 0 && Satiety < change.Value;
    FoodCapacity = change.Capacity;
    Satiety = change.Value;
    // Satiety 4 of 10 is hungry, 10 of 10 is not, and a capacity of 0 rules hunger out. CanApply
    // depends on this flag.
    Hungry = change.Value < change.Capacity && change.Capacity > 0;
    satietyChanged.Raise(change.Value, change.Capacity);
    if (ate)
        if (auto* obj = _object.get()) obj->JustAte(GetGridPos(false));
}

// ---- walking

void ControlledObjectController::Update() { March(engine::Engine::Current().time().deltaTime()); }

void ControlledObjectController::March(float dt) {
    if (_path.size() < 2) return;
    _movedInSegment += m_moveSpeed * dt;
    const int last = static_cast<int>(_path.size()) - 1;
    int i = std::clamp(_currentPathIndex, 0, last);
    float length = 0;
    // One frame may cross several cells. On (0, 0), (1, 0), (1, 1) with 0.8 already moved, speed 4
    // and dt 0.1 give 1.2; the first segment uses up 1, and the remaining 0.2 leads to (1, 0.2).
    while (i < last) {
        length = engine::Vec2::Distance(ToPoint(_path[size_t(i)]), ToPoint(_path[size_t(i + 1)]));
        // Landing exactly on a cell still counts as the old segment with t = 1; the next positive
        // step moves on from it.
        if (_movedInSegment <= length) break;
        ++i;
        if (i == last) break;
        _movedInSegment -= length;
    }
    engine::Vec2 target;
    if (i >= last) {
        target = ToPoint(_path[size_t(last)]);
        _path.clear();
        _movedInSegment = 0;
        _currentPathIndex = 0;
        // Stops the display object's speed as well, and makes IsLocalMoving false.
        SetMoveSpeed(0);
    } else {
        _currentPathIndex = i;
        // Two equal neighbouring cells have length 0; taking t as 1 avoids the division.
        const float t = length > 0 ? std::clamp(_movedInSegment / length, 0.f, 1.f) : 1.f;
        target = engine::Vec2::Lerp(ToPoint(_path[size_t(i)]), ToPoint(_path[size_t(i + 1)]), t);
    }
    // Must come before SetPosition, since it compares the target with the position still held. A
    // purely vertical step gives equal x values and so clears the flip.
    if (auto* obj = _object.get()) obj->SetVisualFlipped(target.x < Position().x);
    SetPosition(target);
}

// ---- registry

ControlledObjectController* ControlledObjectManager::CreateControlledObject(int instanceId, int displayId,
                                                                           const std::string& name, WorldMap* map) {
    // A second spawn for a registered id replaces the creature; the earlier holder does not linger.
    DestroyControlledObject(instanceId);
    auto* holder = engine::GameObject::Create(std::to_string(instanceId), gameObjectPtr());
    auto* creature = holder->AddComponent<ControlledObjectController>();
    creature->Id = instanceId;
    creature->Name = name;
    creature->SetWorldMap(map);
    _controlled[instanceId] = engine::Ref<ControlledObjectController>(creature);
    // A failed display object is only logged: the creature stays registered and is still returned,
    // with Object() null.
    if (auto* display = MakeDisplayObject(displayId, map))
        creature->SetObject(display);
    else
        engine::LogWarning("Companion creature " + std::to_string(instanceId) + ": display object " +
                           std::to_string(displayId) + " has no template");
    return creature;
}

void ControlledObjectManager::DestroyControlledObject(int instanceId) {
    auto it = _controlled.find(instanceId);
    if (it == _controlled.end()) return;
    auto* creature = it->second.get();
    // Erased before the null check, so that an entry whose holder is already gone is cleared too.
    _controlled.erase(it);
    if (!creature) return;
    // The display object goes back to the pool; the holder, left without it, goes too so that it drives
    // nothing that the pool hands out again.
    if (auto* display = creature->Object()) {
        // Detached before SetObject(nullptr), which recycles the display objects it finds among
        // the children; otherwise this one would go to the pool there and again below.
        display->gameObject().SetParent(nullptr, true);
        creature->SetObject(nullptr);
        if (auto* objects = ObjectManager::singleton()) objects->RecycleObject(display);
    }
    engine::GameObject::Destroy(&creature->gameObject());
}

ControlledObjectController* ControlledObjectManager::FindByInstanceId(int instanceId) {
    auto it = _controlled.find(instanceId);
    return it == _controlled.end() ? nullptr : it->second.get();
}

}  // namespace game
