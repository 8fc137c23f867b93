/*
 * Keeps a square window of the world as parallel lists of biomes, objects, floors and change logs,
 * and applies updates to it. A chunk update moves the window to the chunk's centre, carries over
 * what still fits and rewrites the cells token by token; a tile update changes one cell, or slides
 * an object between two, and raises the events for it. Lookups expect grid cells, which for a
 * chunk means that the anchor chosen at the first chunk after a Reset is already subtracted. Path
 * search copies the player's surroundings into a small grid and translates the result back.
 */
#include "world/WorldMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/Log.h"
#include "world/GridPathFinder.h"
#include "world/IPlayerLookup.h"
#include "world/WorldMapObjects.h"
#include "world/WorldText.h"

namespace game {

using engine::Vec2Int;

namespace {

constexpr int kAnchorLimit = 16383;
constexpr const char* kTokenCountError = "Tokens in map chunk data does not match number of cells.";

// The sides are bits, 1 north, 2 south, 4 west and 8 east, so 9 is north and east and 14 all but
// north. A set without a name of its own prints as its number, such as 48.
std::string NeighbourName(ENeighbourGrid n) {
    switch (static_cast<int>(n)) {
        case 0: return "None";
        case 1: return "North";
        case 2: return "South";
        case 4: return "West";
        case 8: return "East";
        case 16: return "NorthWest";
        case 32: return "NorthEast";
        case 64: return "SouthWest";
        case 128: return "SouthEast";
        case 15: return "All";
        case 12: return "Side";
        case 3: return "Pole";
        case 9: return "NorthAndEast";
        case 5: return "NorthAndWest";
        case 10: return "SouthAndEast";
        case 6: return "SouthAndWest";
        case 14: return "AllButNorth";
        case 13: return "AllButSouth";
        case 7: return "AllButEast";
        case 11: return "AllButWest";
        default: return std::to_string(static_cast<int>(n));
    }
}

}  // namespace

// ---------------------------------------------------------------- lifecycle and window

void WorldMap::Start() { EnsureLists(); }

void WorldMap::OnDestroy() {
    // The map's objects are its children and go with it; the lists only forget them.
    m_hasLists = false;
}

void WorldMap::EnsureLists() {
    if (!m_hasLists) Reset();
}

// The lists are sized by m_dimension, so a new size is refused while they exist; a rejected value
// leaves the old one in force.
void WorldMap::InitDimension(int dim) {
    if (m_hasLists) {
        engine::LogError("Dimension must be set before Start() is called.");
        return;
    }
    if (dim <= 0) {
        engine::LogError("Dimension must be positive: " + std::to_string(dim));
        return;
    }
    m_dimension = dim;
    WindowChanged();
}

void WorldMap::Reset() {
    m_firstUpdate = true;
    // Only the cells written since the last fill are filled again (none when nothing wrote: the window emptied
    // twice, a game that never got a map); the whole list only when it is new or of another dimension.
    const bool kept = m_hasLists;
    auto refill = [this, kept](auto& list, const auto& value) {
        if (kept && list.dimension() == m_dimension) list.Refill();
        else list.Fill(m_dimension, value);
    };
    // Has to run before the refill of the same list, which wipes the references. Without earlier
    // lists there is nothing to hand back. The bounds of written() are inclusive.
    auto recycle = [this, kept](const TTileDataList<ObjectRef>& list) {
        if (!kept) return;
        const auto& b = list.written();
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) Recycle(list.at(x, y).get());
    };
    refill(m_biomes, -1);
    recycle(m_objects);
    refill(m_objects, ObjectRef());
    recycle(m_floorObjs);
    refill(m_floorObjs, ObjectRef());
    refill(m_changeLogs, std::nullopt);
    m_hasLists = true;
}

bool WorldMap::Contains(int worldX, int worldY) const {
    return IsInRange(ToLocalX(worldX)) && IsInRange(ToLocalY(worldY));
}

ObjectController* WorldMap::GetObject(int worldX, int worldY) const {
    if (!m_hasLists || !Contains(worldX, worldY)) return nullptr;
    return m_objects.at(ToLocalX(worldX), ToLocalY(worldY)).get();
}

ObjectController* WorldMap::GetFloor(int worldX, int worldY) const {
    if (!m_hasLists || !Contains(worldX, worldY)) return nullptr;
    return m_floorObjs.at(ToLocalX(worldX), ToLocalY(worldY)).get();
}

const TileChangeLog* WorldMap::GetTileChange(int worldX, int worldY) const {
    if (!m_hasLists || !Contains(worldX, worldY)) return nullptr;
    const auto& log = m_changeLogs.at(ToLocalX(worldX), ToLocalY(worldY));
    return log ? &*log : nullptr;
}

int WorldMap::GetBiome(int worldX, int worldY) const {
    if (!m_hasLists || !Contains(worldX, worldY)) return -1;
    return m_biomes.at(ToLocalX(worldX), ToLocalY(worldY));
}

void WorldMap::IterateGridsAround(int wdPosX, int wdPosY, int radius,
                                  const std::function<void(int, int, ObjectController*)>& action) const {
    // Radius 1 visits up to 9 cells, row by row from the lowest y; cells outside the window are
    // left out, while empty ones reach the action with a null object.
    for (int y = wdPosY - radius; y <= wdPosY + radius; ++y)
        for (int x = wdPosX - radius; x <= wdPosX + radius; ++x)
            if (Contains(x, y)) action(x, y, GetObject(x, y));
}

// Takes the object out of the map without recycling it, so what becomes of it is up to the caller.
// False when obj is null or lies in no cell; floors are not searched.
bool WorldMap::RmvObject(ObjectController* obj) {
    if (!obj || !m_hasLists) return false;
    // Every slot outside the written cells is empty.
    const auto& b = m_objects.written();
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x)
            if (std::as_const(m_objects).at(x, y).get() == obj) {
                m_objects.at(x, y).reset();
                MapObjects::Detach(*obj);
                return true;
            }
    return false;
}

bool WorldMap::OwnObject(const ObjectController* obj) const {
    return obj && MapObjects::ParentOf(*obj) == gameObjectPtr();
}

ObjectController* WorldMap::CreateNewObject(int objectId) { return MapObjects::Create(objectId, this); }

ObjectController* WorldMap::Place(ObjectController* obj, Vec2Int cell) {
    if (!obj) return nullptr;
    MapObjects::AttachTo(*obj, gameObject());
    MapObjects::SetGridPosition(*obj, cell);
    return obj;
}

void WorldMap::Recycle(ObjectController* obj) {
    if (obj) MapObjects::Recycle(*obj);
}

std::string WorldMap::ObjectName(int id) {
    if (id <= 0) return {};
    return MapObjects::TranslatedName(id, this);
}

// ---------------------------------------------------------------- cell setters

void WorldMap::SetTileChangeLog(int mapX, int mapY, int playerId, int actionType, int target, int newTarget) {
    // A change without a player or an action keeps the cell's earlier log. ObjectName turns ids of
    // 0 and below into an empty name.
    if (playerId == -1 || actionType == TileChangeLog::NOTHING) return;
    m_changeLogs.at(mapX, mapY) =
        TileChangeLog(playerId, actionType, ObjectName(target), ObjectName(newTarget), ToWorldX(mapX), ToWorldY(mapY));
}

// Returns an object only when a new floor was made, which is how the tile update knows to raise
// the created event. From 5 to 5 nothing happens, from 5 to 0 the floor is recycled, and both give
// null; from 0 to 7 a floor is made and returned.
ObjectController* WorldMap::SetFloor(int mapX, int mapY, int floorId) {
    ObjectRef& slot = m_floorObjs.at(mapX, mapY);
    ObjectController* old = slot.get();
    if (old && MapObjects::Id(*old) == floorId) return nullptr;
    if (!old && floorId == 0) return nullptr;
    slot.reset();
    Recycle(old);
    ObjectController* made = floorId != 0 ? CreateNewObject(floorId) : nullptr;
    if (!made) return nullptr;
    Place(made, {ToWorldX(mapX), ToWorldY(mapY)});
    slot = ObjectRef(made);
    return made;
}

bool WorldMap::ContentsDiffer(ObjectController* obj, const std::vector<std::string>& items) {
    return obj && MapObjects::IsContainer(*obj) && !MapObjects::ContentsEqual(*obj, items);
}

void WorldMap::RefreshContainer(ObjectController* obj, const std::vector<std::string>& items) {
    if (ContentsDiffer(obj, items)) MapObjects::RefillContainer(*obj, items, this);
}

// ---------------------------------------------------------------- map chunk

void WorldMap::Execute(MapChunkUpdate& update) {
    EnsureLists();
    const int x = update.wdPosX, y = update.wdPosY, w = update.chunkWidth, h = update.chunkHeight;
    std::string_view text(update.chunkData);
    text = text.substr(0, text.find(';'));
    // The cells' tokens, one a space apart, read in order where they lie.
    const int64_t tokenCount = static_cast<int64_t>(std::count(text.begin(), text.end(), ' ')) + 1;
    // A chunk of 32 by 30 needs 960 tokens, so 959 blanks. The product is taken in 64 bits so that
    // large sides cannot overflow, and the sides are also checked singly, since two negative ones
    // would give a positive product.
    const int64_t cells = static_cast<int64_t>(w) * static_cast<int64_t>(h);
    if (w <= 0 || h <= 0 || tokenCount != cells) throw MapFormatError(kTokenCountError);

    int anchorX = m_anchorX, anchorY = m_anchorY;
    if (m_firstUpdate) {
        // If either coordinate is beyond the limit, both are anchored: a first chunk at 20000, 5
        // takes that as the anchor and its corner becomes grid cell 0, 0. One at 100, -200 keeps
        // the anchor 0, 0.
        const bool far = x < -kAnchorLimit || x > kAnchorLimit || y < -kAnchorLimit || y > kAnchorLimit;
        anchorX = far ? x : 0;
        anchorY = far ? y : 0;
    }
    // The chunk's corner as a grid cell, kept within the range the window arithmetic can hold.
    const int64_t gx0 = static_cast<int64_t>(x) - anchorX, gy0 = static_cast<int64_t>(y) - anchorY;
    if (gx0 < -kGridCellLimit || gx0 > kGridCellLimit || gy0 < -kGridCellLimit || gy0 > kGridCellLimit)
        throw MapFormatError("Map chunk lies too far from the anchor.");
    // Stored after the checks above, so that a refused first chunk leaves the choice of the anchor
    // to the next one.
    if (m_firstUpdate) {
        m_firstUpdate = false;
        m_anchorX = anchorX;
        m_anchorY = anchorY;
    }

    // The window's centre moves to the chunk's. For a chunk 32 wide from grid x 100 that is 116;
    // with the old centre at 100, dx is -16, so local column 20 moves to 4 and column 10 falls out
    // at -6.
    const int newCx = static_cast<int>(gx0 + w / 2), newCy = static_cast<int>(gy0 + h / 2);
    const int dx = m_offsetX - newCx, dy = m_offsetY - newCy;
    const int d = m_dimension;

    // Re-centre: every cell keeps its content at the same grid cell; what leaves the window is recycled.
    std::vector<ObjectController*> recycle;
    if (dx != 0 || dy != 0) {
        // Objects lie only in a list's written cells.
        auto leaving = [&](const TTileDataList<ObjectRef>& list) {
            const auto& b = list.written();
            for (int my = b.y0; my <= b.y1; ++my)
                for (int mx = b.x0; mx <= b.x1; ++mx) {
                    const int nx = mx + dx, ny = my + dy;
                    if (nx >= 0 && ny >= 0 && nx < d && ny < d) continue;
                    if (auto* o = list.at(mx, my).get()) recycle.push_back(o);
                }
        };
        // Gathered before the lists shift, since afterwards the objects that fell out could not be
        // found there.
        leaving(m_objects);
        leaving(m_floorObjs);
        m_biomes.Shift(dx, dy);
        m_objects.Shift(dx, dy);
        m_floorObjs.Shift(dx, dy);
        m_changeLogs.Shift(dx, dy);
    }
    if (m_offsetX != newCx || m_offsetY != newCy) {
        m_offsetX = newCx;
        m_offsetY = newCy;
        WindowChanged();
    }

    // Whatever was set aside is recycled even when a token fails part-way, so that no object is left drawn
    // without a cell.
    auto recycleAll = [&] {
        for (auto* o : recycle) Recycle(o);
        recycle.clear();
    };
    try {
        size_t next = 0;
        // Cells come row by row: with w 32, k 35 is column 3 of row 1. The token count was checked
        // above, so next stays within the text for each of them.
        for (int64_t k = 0; k < cells; ++k) {
            const size_t end = std::min(text.find(' ', next), text.size());
            const std::string_view token = text.substr(next, end - next);
            next = end + 1;
            const int gx = static_cast<int>(gx0 + k % w), gy = static_cast<int>(gy0 + k / w);
            const int mx = ToLocalX(gx), my = ToLocalY(gy);
            if (!IsInRange(mx) || !IsInRange(my)) continue;
            // Parsed before the cell is touched, so a token that throws leaves its own cell as it
            // was; cells already done keep their new content. Cells outside the window are skipped
            // without parsing.
            const MapCellToken t = MapCellToken::Parse(token);
            m_biomes.at(mx, my) = t.biome;
            SetTileChangeLog(mx, my, t.playerId, t.actionType, t.targetId, t.newTargetId);
            SetFloor(mx, my, t.floorId);
            ObjectRef& slot = m_objects.at(mx, my);
            ObjectController* cur = slot.get();
            const int curId = cur ? MapObjects::Id(*cur) : -1;
            // An object with the same id stays and has just its contents refreshed. An empty cell
            // counts as -1, so it enters this branch even for id 0, where nothing is made.
            if (curId != t.objectId) {
                if (cur) recycle.push_back(cur);
                slot.reset();
                ObjectController* made = t.objectId != 0 ? CreateNewObject(t.objectId) : nullptr;
                if (made) slot = ObjectRef(Place(made, {gx, gy}));
            }
            RefreshContainer(slot.get(), t.items);
        }
    } catch (...) {
        recycleAll();
        throw;
    }
    recycleAll();
}

// ---------------------------------------------------------------- map tile change

void WorldMap::Execute(MapTileUpdate& update) {
    EnsureLists();
    const Vec2Int g = ToGrid(update.wdPosX, update.wdPosY);
    if (!Contains(g.x, g.y)) return;
    // A slide's source cell too, so that a change from beyond the map's range changes nothing.
    const Vec2Int from = update.speed > 0 ? ToGrid(update.oldPosX, update.oldPosY) : g;
    // The content is read before anything changes, so that a malformed change leaves the cell as it was.
    const MapTileContent content = MapTileContent::Parse(update.content);
    const int newId = content.objectId;
    const int mx = ToLocalX(g.x), my = ToLocalY(g.y);

    SetTileChangeLog(mx, my, update.responsibleId, update.actionType, update.target, update.newTarget);
    // Set before the object is handled, so that StepOnFloor below gets the new floor.
    ObjectController* madeFloor = SetFloor(mx, my, update.floorId);

    ObjectRef& slot = m_objects.at(mx, my);
    ObjectController* old = slot.get();
    // Read now, because old may be recycled before its id is needed for the created event at the
    // end.
    const int oldId = old ? MapObjects::Id(*old) : 0;
    const bool same = (old && oldId == newId) || (!old && newId == 0);
    // Raised while the old object is still in its cell, for a change with no responsible player
    // (-1).
    if (old && update.responsibleId == -1 && oldId > 0 && oldId != newId) MapObjects::RaiseAboutToDecay(*old, g);

    if (update.speed > 0) {
        const bool fromInside = Contains(from.x, from.y);
        ObjectRef* fromSlot = fromInside ? &m_objects.at(ToLocalX(from.x), ToLocalY(from.y)) : nullptr;
        ObjectController* src = fromSlot ? fromSlot->get() : nullptr;
        // A slide within one cell: the cell's object is its own source and is not recycled first.
        const bool inPlace = src && src == old;
        if (!inPlace) {
            slot.reset();
            Recycle(old);
        }
        const bool hadSrc = src != nullptr;
        // The source arrives as another object: the new one copies its state first, while the
        // source is still in place, and then stands in for it as src.
        if (src && MapObjects::Id(*src) != newId) {
            ObjectController* made = CreateNewObject(newId);
            if (made) {
                MapObjects::AttachTo(*made, gameObject());
                MapObjects::SyncStateFrom(*made, *src);
            }
            fromSlot->reset();
            Recycle(src);
            src = made;
        }
        // src is now the moved object or its replacement, and the source slot is cleared unless it
        // is the destination itself. With an empty source cell, or one outside the window, a new
        // object is made so that it can still slide in.
        if (hadSrc) {
            if (fromSlot != &slot) fromSlot->reset();
            slot = ObjectRef(src);
        } else {
            ObjectController* made = CreateNewObject(newId);
            if (made) MapObjects::AttachTo(*made, gameObject());
            slot = ObjectRef(made);
        }
        if (auto* o = slot.get()) {
            MapObjects::SlideFrom(*o, from, g, update.speed);
            MapObjects::StepOnFloor(*o, GetFloor(g.x, g.y));
        }
    } else {
        IMapPlayer* p = nullptr;
        if (auto* players = IPlayerLookup::current()) p = players->FindMapPlayer(update.responsibleId);
        // Treated as a drop when the cell was empty and the new object matches, by id and
        // contents, what the player last dropped. It is then placed through PlaceDropped instead
        // of straight onto the grid.
        IMapPlayer* dropper =
            (p && newId > 0 && !old && MapObjects::LastDroppedEquals(*p, content.items, newId)) ? p : nullptr;
        if (old && oldId == newId) {
            // Has to be compared before RefreshContainer below brings the contents in line. A
            // change of contents by an empty-handed player counts as use.
            if (ContentsDiffer(old, content.items) && p && !MapObjects::HoldsSomething(*p)) {
                MapObjects::RaiseJustUsed(*old, g);
                MapObjects::RaisePersonJustUsed(*p, g);
            }
        } else {
            // Read before the old object is recycled, so that its replacement faces the same way.
            const bool flip = old ? MapObjects::Flip(*old) : false;
            slot.reset();
            Recycle(old);
            ObjectController* made = CreateNewObject(newId);
            if (made) {
                MapObjects::AttachTo(*made, gameObject());
                if (dropper) {
                    MapObjects::PlaceDropped(*made, *dropper, g);
                    MapObjects::RaisePersonJustUsed(*dropper, std::nullopt);
                } else {
                    MapObjects::SetGridPosition(*made, g);
                    MapObjects::SetFlip(*made, flip);
                }
            }
            slot = ObjectRef(made);
        }
    }

    ObjectController* now = slot.get();
    RefreshContainer(now, content.items);

    if (!same && now) {
        // The id the new object came from, 0 for an empty cell. For an empty cell and a
        // responsible id below -1 it becomes the actor that ActorOfProduct gives for the held
        // object and the new one, if there is one.
        int sourceId = old ? oldId : 0;
        if (update.responsibleId < -1 && !old) {
            sourceId = 0;
            auto* players = IPlayerLookup::current();
            IMapPlayer* holder = players ? players->FindMapPlayer(update.responsibleId) : nullptr;
            const int heldId = holder ? MapObjects::HeldObjectId(*holder) : 0;
            if (heldId >= 1) {
                const int ori = MapObjects::ActorOfProduct(heldId, newId);
                if (ori > 0) sourceId = ori;
            }
        }
        // Ids with the same original count as one object, so a change between them raises no
        // created event.
        if (MapObjects::OriginalId(sourceId) != MapObjects::OriginalId(newId)) MapObjects::RaiseJustCreated(*now, g);
    }
    if (madeFloor) MapObjects::RaiseJustCreated(*madeFloor, g);
}

// ---------------------------------------------------------------- origin

void WorldMap::Execute(MapOriginUpdate& update) {
    EnsureLists();
    // Both calls come before the assignment, so if either throws, the old origin stays.
    GridCoordinate(update.origin.first);
    GridCoordinate(update.origin.second);
    m_origin = update.origin;
}

// ---------------------------------------------------------------- paths

std::optional<std::vector<Vec2Int>> WorldMap::CalculatePath(const IMapPlayer& player, Vec2Int dest,
                                                            ENeighbourGrid neighbor) {
    // The first position is where the search starts; the second is used just in the error text.
    return CalculatePath(player.GetGridPos(true), player.GetGridPos(false), dest, neighbor);
}

std::optional<std::vector<Vec2Int>> WorldMap::CalculatePath(Vec2Int p, Vec2Int objPos, Vec2Int dest,
                                                            ENeighbourGrid neighbor) {
    // The search grid is a square around p: with p at 10, 10, a destination of 13, 9 becomes
    // kPathHalf + 3, kPathHalf - 1.
    const Vec2Int base{p.x - kPathHalf, p.y - kPathHalf};
    const Vec2Int start{kPathHalf, kPathHalf};
    auto inside = [](Vec2Int c) { return c.x >= 0 && c.y >= 0 && c.x < kPathGrid && c.y < kPathGrid; };
    // Only the four side flags are acted on; a set of diagonal flags alone names no side at all.
    const int flags = static_cast<int>(neighbor) & 15;
    static constexpr struct {
        int flag;
        Vec2Int offset;
    } kSides[4] = {{1, {0, 1}}, {2, {0, -1}}, {4, {-1, 0}}, {8, {1, 0}}};

    const Vec2Int target = dest - base;
    bool outOfGrid = !inside(target);
    // Each requested side must lie in the grid as well, even if another one could be reached.
    if (!outOfGrid && flags != 0)
        for (auto& s : kSides)
            if ((flags & s.flag) && !inside(target + s.offset)) outOfGrid = true;
    if (outOfGrid) {
        engine::LogError(WorldText::Fill(
            "[IndexOutOfRangeException Caught]\n  Player Obj Pos: {0}, {1};\n  Player Path Pos: {2}, {3};\n  Dest "
            "Pos: {4}, {5}\n  isNeighbor: {6}",
            {std::to_string(objPos.x), std::to_string(objPos.y), std::to_string(p.x), std::to_string(p.y),
             std::to_string(dest.x), std::to_string(dest.y), NeighbourName(neighbor)}));
        return std::nullopt;
    }

    // Walkable flags of the search grid.
    GridPathFinder finder(kPathGrid, kPathGrid);
    for (int j = 0; j < kPathGrid; ++j)
        for (int i = 0; i < kPathGrid; ++i) {
            const int gx = base.x + i, gy = base.y + j;
            bool walkable = Contains(gx, gy);
            if (walkable)
                if (auto* o = GetObject(gx, gy)) walkable = !MapObjects::BlocksWalking(*o);
            finder.SetWalkable(i, j, walkable);
        }
    // A second pass, because the first would set cells next to a wide object walkable again. One
    // at i 5 with radii 1 and 2 blocks 4 to 7, cut off at the grid's edges.
    for (int j = 0; j < kPathGrid; ++j)
        for (int i = 0; i < kPathGrid; ++i) {
            auto* o = GetObject(base.x + i, base.y + j);
            int left = 0, right = 0;
            if (!o || !MapObjects::WideRadii(*o, left, right)) continue;
            for (int k = std::max(0, i - left); k <= std::min(kPathGrid - 1, i + right); ++k)
                finder.SetWalkable(k, j, false);
        }

    auto toGrid = [&](std::vector<Vec2Int> cells) {
        for (auto& c : cells) c = c + base;
        return cells;
    };
    const std::vector<Vec2Int> stay{p, p};

    if (neighbor == ENeighbourGrid::None) {
        auto path = finder.FindPath(start, target);
        if (path.empty()) return stay;
        if (path.size() >= 2) return toGrid(std::move(path));
        // A one-cell answer is taken as a substitute goal and searched for once more; a second one
        // is treated as an internal error and throws.
        path = finder.FindPath(start, path[0]);
        if (path.empty()) return stay;
        if (path.size() >= 2) return toGrid(std::move(path));
        engine::LogError("Path count is still 1 in the second loop. This should never happen!");
        throw std::logic_error("Path count is still 1 in the second loop. This should never happen!");
    }

    std::optional<std::vector<Vec2Int>> best;
    // The path with the fewest cells wins, and on a tie the earlier side in the order north,
    // south, west, east. A one-cell answer rules its side out. An empty one has size 0, so it
    // beats longer paths and makes the result stay.
    for (auto& s : kSides) {
        if (!(flags & s.flag)) continue;
        auto path = finder.FindPath(start, target + s.offset);
        if (path.size() == 1) continue;
        if (!best || path.size() < best->size()) best = std::move(path);
    }
    if (!best) return std::nullopt;
    if (best->empty()) return stay;
    return toGrid(std::move(*best));
}

}  // namespace game
