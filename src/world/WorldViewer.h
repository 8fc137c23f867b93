#pragma once
// The world camera of a scene that shows a world map: keeps the camera's size in step with the camera-size
// setting and the screen's orientation, follows a target (or lets the user drag the view with inertia), draws
// the ground of every cell in view as pooled ground tiles, and runs the highlight pass that outlines
// highlighted objects and the highlighted cell.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Object.h"

namespace game {

class WorldMap;
class GroundTile;
class BiomeTextureInfo;
class ObjectController;

class WorldViewer : public engine::Component {
public:
    static constexpr const char* kHighlightedLayerName = "Highlighted";

    struct HighlightedObjects {
        int id = 0;
        std::vector<engine::Ref<engine::GameObject>> objs;
    };

    static const int kMapVariation[31 * 31];

    void Awake() override;
    void Start() override;
    void EarlyUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    int executionOrder() const override { return 1000; }  // after the objects it follows

    engine::Camera* camera() const { return m_camera; }
    WorldMap* map() const;
    void SetWorldMap(WorldMap* map);

    bool isScreenLandScape() const;
    bool isFreeMoveEnabled() const { return m_freeMove; }
    engine::Vec2 wdTrackOffset() const { return m_wdTrackOffset.xy(); }
    void SetWdTrackOffset(engine::Vec2 v) { m_wdTrackOffset = engine::Vec3(v.x, v.y, 0); }
    engine::Vec2 wdSize() const;

    void SetTrackTarget(engine::GameObject* target, bool freeMove);
    engine::GameObject* trackTarget() const { return m_target.get(); }
    void AddFreeMovement(engine::Vec2 curr, float deltaTime);
    void FreeMovementDone();
    float glideSpeed() const { return m_fmSpeed; }

    void SetHighlightColor(engine::Color c);
    engine::Color highlightColor() const { return m_highlightColor; }
    // Groups: the id the object ends with (0: not highlighted).
    int SetHighlightedObject(engine::GameObject* obj, int id, bool highlight);
    // Runs the above with the object's scene object and current highlight id, and gives the object the result.
    void SetHighlightedObject(ObjectController* obj, bool highlight);
    void SetHighlightedGrid(engine::Vec2Int cell, bool highlight);
    const std::vector<HighlightedObjects>& highlightGroups() const { return m_highlighted; }
    engine::GameObject* cellBorder() const { return m_cellBorder.get(); }

    static uint64_t ToKey(int x, int y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }

    // Camera size from the settings store's level and the screen's orientation (force: even when neither
    // changed).
    void UpdateCameraSize(bool force);

    // Ground tiles (exposed for tests and tools).
    size_t groundTileCount() const;
    GroundTile* groundTileAt(int gx, int gy) const;
    int frameCount() const { return m_frameCount; }
    // Every ground tile given back, switched off (the ground of a map that was emptied): the next frame with a
    // map lays it again.
    void ReturnGround();
    // Follow and ground, as after a frame of the given length.
    void AfterFrame(float dt);
    // The texture record of a biome (-1 and biomes without a record use 99999), loaded once.
    const BiomeTextureInfo* GetBiomeInfo(int biome);

private:
    engine::Vec2Int ScreenSize() const;
    void Follow(float dt);
    void UpdateGround();
    // A tile placed at `at` under the parent, into the slot: one the viewer gave back before, or one from the
    // pool (none when the pool has none).
    GroundTile* TakeTile(engine::GameObject* parent, engine::Vec3 at, engine::Ref<GroundTile>& slot);
    // The slot's tile, if it still lives, switched off and kept for a later laying; the slot is left empty.
    void GiveTile(engine::Ref<GroundTile>& slot);
    // The slot of world cell (gx, gy) in the laid rectangle, or none (-1) outside it.
    int64_t LaidSlot(int64_t gx, int64_t gy) const;

    engine::Camera* m_camera = nullptr;
    engine::Ref<WorldMap> m_map;
    // The ground laid: the rectangle of world cells the last laying walked, from its first cell to its last, a
    // slot a cell row by row from the first (an empty one where no tile could be taken). Every tile the viewer
    // holds in view is in it: a laying walks a rectangle and gives back whatever it left.
    std::vector<engine::Ref<GroundTile>> m_laid;
    std::vector<engine::Ref<GroundTile>> m_laying;  // the next rectangle's slots while it is laid
    engine::Vec2Int m_laidFirst{0, 0}, m_laidLast{-1, -1};
    int64_t m_laidWidth = 0;
    // The tiles given back (out of view, or the ground of an emptied map), switched off under the group.
    std::vector<engine::Ref<GroundTile>> m_spareTiles;
    int m_frameCount = 0;
    std::unordered_map<int, std::shared_ptr<BiomeTextureInfo>> m_biomeInfos;
    engine::Ref<engine::GameObject> m_cellBorder;
    engine::Ref<engine::GameObject> m_target;
    engine::Ref<engine::GameObject> m_group;
    bool m_scrLandScape = true;
    engine::Vec3 m_wdTrackOffset{};
    int m_cameraSizeLevel = 0;
    bool m_freeMove = false;
    engine::Vec3 m_fmVector{};
    engine::Vec2 m_fmDir{};
    float m_fmSpeed = 0;
    std::vector<HighlightedObjects> m_highlighted;
    int m_nextGroupId = 0;
    engine::Color m_highlightColor = engine::Color::Green();
    engine::OutlinePass* m_highlightPass = nullptr;
    bool m_started = false;
};

}  // namespace game
