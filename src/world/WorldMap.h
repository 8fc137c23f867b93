#pragma once
// The square window of the world that the client knows around the player: per cell its biome, floor object,
// object (with a container's contents) and last recorded change. It is the change stream of the three map
// records: a map chunk re-centres the window and fills a rectangle of cells, a map tile change replaces one
// cell (with the effects that make a change visible: slides, drops, decay, use and creation), and a map
// origin update stores the origin of companion-creature coordinates.
//
// Cells: an absolute cell is the server's; a grid cell is absolute minus `anchor` (one world unit per cell);
// a window index (mapX, mapY) runs 0..dimension-1 with mapX = gridX + dimension/2 - centreX, and the slot
// of a cell in the per-cell lists is mapX + dimension * mapY.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ChangeStream.h"
#include "world/MapRecords.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "world/GridCells.h"
#include "world/MapCellToken.h"
#include "world/IObjectMap.h"
#include "world/ObjectController.h"
#include "world/ObjectEnums.h"
#include "world/TTileDataList.h"
#include "world/TileChangeLog.h"

namespace game {

class ObjectController;
class IMapPlayer;

class WorldMap : public ChangeStream<WorldMap>, public IObjectMap {
public:
    using ChangeStream<WorldMap>::Execute;
    using ObjectRef = engine::Ref<ObjectController>;

    static constexpr int defaultDim = 64;
    static constexpr int defaultHalfDim = 32;
    // The side of the search grid of CalculatePath, and the player's place in it.
    static constexpr int kPathGrid = 32;
    static constexpr int kPathHalf = 16;

    void Start() override;
    void OnDestroy() override;

    // ---- window
    engine::Vec2Int anchor() const { return {m_anchorX, m_anchorY}; }
    engine::Vec2Int center() const { return {m_offsetX, m_offsetY}; }
    std::pair<int, int> origin() const { return m_origin; }
    int dimension() const override { return m_dimension; }
    int halfDim() const { return m_dimension / 2; }
    bool gotAnyUpdate() const { return m_hasLists && !m_firstUpdate; }
    const TTileDataList<int>& biomes() const { return m_biomes; }
    const TTileDataList<ObjectRef>& objects() const { return m_objects; }
    const TTileDataList<ObjectRef>& floorObjs() const { return m_floorObjs; }
    const TTileDataList<std::optional<TileChangeLog>>& changeLog() const { return m_changeLogs; }

    void InitDimension(int dim);
    void Reset();

    bool IsInRange(int local) const { return local >= 0 && local < m_dimension; }
    int ToWorldX(int local) const { return local + m_offsetX - m_dimension / 2; }
    int ToWorldY(int local) const { return local + m_offsetY - m_dimension / 2; }
    int ToLocalX(int grid) const override { return LocalCoordinate(int64_t{grid} + m_dimension / 2 - m_offsetX); }
    int ToLocalY(int grid) const override { return LocalCoordinate(int64_t{grid} + m_dimension / 2 - m_offsetY); }
    bool Contains(int worldX, int worldY) const;
    // Absolute (server) cell to grid cell and back.
    engine::Vec2Int ToGrid(int absX, int absY) const { return GridCell(absX, absY, anchor()); }  // CellRangeError
    engine::Vec2Int ToAbsolute(engine::Vec2Int grid) const { return {grid.x + m_anchorX, grid.y + m_anchorY}; }

    // ---- cell queries (grid cells; none outside the window)
    ObjectController* GetObject(int worldX, int worldY) const override;
    ObjectController* GetFloor(int worldX, int worldY) const override;
    const TileChangeLog* GetTileChange(int worldX, int worldY) const;
    int GetBiome(int worldX, int worldY) const;
    void IterateGridsAround(int wdPosX, int wdPosY, int radius,
                            const std::function<void(int, int, ObjectController*)>& action) const;

    // Takes the object out of the first slot that holds it and detaches it from the map (keeping its world
    // position); false when no slot holds it.
    bool RmvObject(ObjectController* obj);
    bool OwnObject(const ObjectController* obj) const;
    // A pooled instance of the id bound to this map, not yet placed; none for an id without a template.
    ObjectController* CreateNewObject(int objectId) override;
    // Objects lying on the map are children of the map's own scene object.
    engine::GameObject* mapNode() const override { return gameObjectPtr(); }

    // ---- paths
    // The walking path of a player (grid cells, first the player's cell) to the destination, or to a side of
    // it given by the flags; none when there is no way.
    std::optional<std::vector<engine::Vec2Int>> CalculatePath(const IMapPlayer& player, engine::Vec2Int dest,
                                                              ENeighbourGrid neighbor);
    // The same from the player's cell on its path (p) and its object's cell (for the log).
    std::optional<std::vector<engine::Vec2Int>> CalculatePath(engine::Vec2Int p, engine::Vec2Int objPos,
                                                              engine::Vec2Int dest, ENeighbourGrid neighbor);

    // ---- records
    void Execute(MapChunkUpdate& update);
    void Execute(MapTileUpdate& update);
    void Execute(MapOriginUpdate& update);

private:
    void EnsureLists();
    int Slot(int mapX, int mapY) const { return mapX + m_dimension * mapY; }
    void SetTileChangeLog(int mapX, int mapY, int playerId, int actionType, int target, int newTarget);
    ObjectController* SetFloor(int mapX, int mapY, int floorId);
    std::string ObjectName(int id);
    ObjectController* Place(ObjectController* obj, engine::Vec2Int cell);
    void Recycle(ObjectController* obj);
    void RefreshContainer(ObjectController* obj, const std::vector<std::string>& items);
    bool ContentsDiffer(ObjectController* obj, const std::vector<std::string>& items);

    bool m_firstUpdate = true;
    int m_anchorX = 0, m_anchorY = 0;
    int m_offsetX = 0, m_offsetY = 0;
    std::pair<int, int> m_origin{0, 0};
    TTileDataList<int> m_biomes;
    int m_dimension = defaultDim;
    TTileDataList<ObjectRef> m_objects;
    TTileDataList<ObjectRef> m_floorObjs;
    TTileDataList<std::optional<TileChangeLog>> m_changeLogs;
    bool m_hasLists = false;
};

}  // namespace game
