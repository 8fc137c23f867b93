/*
 * Shows the world map through the camera on its own object: sizes the view, follows a target or
 * lets the player drag the view away from it, lays ground tiles over the visible cells, and keeps
 * the groups of highlighted objects. Each frame EarlyUpdate refreshes the camera size and the
 * highlight groups, then LateUpdate moves the camera and lays the ground around its new position.
 * Tiles travel between the current laying, the next one and a spare list, and the pool is asked
 * only when no spare is left. Ground is laid only after Start and once the map has received data.
 */
#include "world/WorldViewer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/GlobalSettingsManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/BiomeTextureInfo.h"
#include "world/GroundTile.h"
#include "world/ObjectController.h"
#include "world/PoolManager.h"
#include "world/WorldMap.h"

namespace game {

using engine::Vec2;
using engine::Vec2Int;
using engine::Vec3;

namespace {

// The % operator keeps the sign of a, so -1 % 4 is -1; adding n gives 3, and a repeating pattern
// runs on unbroken across zero.
int PositiveMod(int a, int n) {
    const int m = a % n;
    return m < 0 ? m + n : m;
}

// Rounds half to even, as the grid conversions do.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// A grid of 31 by 31 digits, one string a row, turned into integers by subtracting '0'.
// UpdateGround reads it by row from the cell's y and by column from its x; a 1 selects the second
// sprite set.
const int WorldViewer::kMapVariation[31 * 31] = {
#define ROW(s)                                                                                                  \
    s[0] - '0', s[1] - '0', s[2] - '0', s[3] - '0', s[4] - '0', s[5] - '0', s[6] - '0', s[7] - '0', s[8] - '0', \
        s[9] - '0', s[10] - '0', s[11] - '0', s[12] - '0', s[13] - '0', s[14] - '0', s[15] - '0', s[16] - '0',  \
        s[17] - '0', s[18] - '0', s[19] - '0', s[20] - '0', s[21] - '0', s[22] - '0', s[23] - '0', s[24] - '0', \
        s[25] - '0', s[26] - '0', s[27] - '0', s[28] - '0', s[29] - '0', s[30] - '0'
    ROW("1100000100000001100010011000000"), ROW("0001110001100011110100111100000"),
    ROW("0011110001100011110000100100111"), ROW("0011010100000001100000111000110"),
    ROW("0000000110011000000001000000000"), ROW("0100000000111100001100011100010"),
    ROW("0110011000111100001100011000010"), ROW("0000011000011000001000000000000"),
    ROW("1110000000000000100000000011001"), ROW("1111000011000000110000110010011"),
    ROW("1110110001100000110110100000011"), ROW("0100110000001100000010001000000"),
    ROW("0000100000001000010000001000000"), ROW("0000000111000001110000000010000"),
    ROW("1100000011001011110010000110000"), ROW("0110000100011011000011000000000"),
    ROW("0000000000010001100001000000000"), ROW("0000110011000000001000001100011"),
    ROW("0001110001011001101110001001111"), ROW("1001111000011001001110000001111"),
    ROW("1000110000100000000100000011110"), ROW("0000001110000000000000010000000"),
    ROW("0000001011001101100000110000000"), ROW("0000001111001001110000000000110"),
    ROW("0110000010000000100000001100111"), ROW("0010000000010011000110000110000"),
    ROW("0000001000111010001100000000000"), ROW("1100111000110000100000110000000"),
    ROW("1100110001100001111000110000110"), ROW("0001100000001001110000100000110"),
    ROW("0100000110011000000000000000000"),
#undef ROW
};

// ---------------------------------------------------------------- lifecycle

void WorldViewer::Awake() {
    // The camera must sit on the same object; without it the view is not sized and no ground is
    // laid.
    m_camera = GetComponent<engine::Camera>();
}

void WorldViewer::Start() {
    m_group = engine::GameObject::Create("Biomes");
    auto* border = engine::GameObject::Create("CellBorder_0");
    border->SetLayer(engine::Layers::NameToLayer(kHighlightedLayerName));
    auto* sr = border->AddComponent<engine::SpriteRenderer>();
    sr->sprite = engine::Engine::Current().resources().LoadSprite("Others/cellBorder", {0.5f, 0.5f}, 64);
    sr->sortingLayer = "Floor";
    sr->sortingOrder = 1 << 30;  // above every floor, below the objects
    border->SetActive(false);
    m_cellBorder = border->ref();
    // The highlight pass: the renderers on the highlight layer are outlined over the frame in the highlight
    // colour, in frames with at least one highlight group.
    m_highlightPass = gameObject().AddComponent<engine::OutlinePass>();
    m_highlightPass->layer = engine::Layers::NameToLayer(kHighlightedLayerName);
    m_highlightPass->color = m_highlightColor;
    m_highlightPass->SetEnabled(false);
    m_highlighted.clear();
    // UpdateGround waits for this flag, because the tiles need the group created above as their
    // parent.
    m_started = true;
    // Forced, since there is no earlier orientation or level to compare with yet.
    UpdateCameraSize(true);
}

void WorldViewer::OnDestroy() {
    m_laid.clear();
    m_laying.clear();
    m_spareTiles.clear();  // they go with the group
    if (auto* g = m_group.get()) engine::GameObject::Destroy(g);
    // The border is not a child of the tile group, so it has to be destroyed on its own.
    if (auto* b = m_cellBorder.get()) engine::GameObject::Destroy(b);
}

void WorldViewer::EarlyUpdate() {
    UpdateCameraSize(false);
    // Members destroyed without leaving their group (their scene went) leave it now, so that an empty group
    // does not keep the pass running.
    for (auto& g : m_highlighted)
        g.objs.erase(std::remove_if(g.objs.begin(), g.objs.end(), [](auto& r) { return !r.get(); }), g.objs.end());
    m_highlighted.erase(std::remove_if(m_highlighted.begin(), m_highlighted.end(),
                                       [](const HighlightedObjects& g) { return g.objs.empty(); }),
                        m_highlighted.end());
    if (m_highlightPass) {
        m_highlightPass->color = m_highlightColor;
        m_highlightPass->SetEnabled(!m_highlighted.empty());
    }
}

void WorldViewer::LateUpdate() { AfterFrame(engine::GetTime().deltaTime()); }

void WorldViewer::AfterFrame(float dt) {
    // The camera moves first because the ground is laid around its position; the other way round
    // the tiles would trail the view by a frame.
    Follow(dt);
    UpdateGround();
}

WorldMap* WorldViewer::map() const { return m_map.get(); }
void WorldViewer::SetWorldMap(WorldMap* map) { m_map = engine::Ref<WorldMap>(map); }

// ---------------------------------------------------------------- camera size

engine::Vec2Int WorldViewer::ScreenSize() const {
    // The renderer's real output size counts; the configured size stands in while there is no
    // renderer.
    auto& eng = engine::Engine::Current();
    if (auto* r = eng.renderer()) return r->outputSize();
    return {eng.config().width, eng.config().height};
}

bool WorldViewer::isScreenLandScape() const {
    const Vec2Int s = ScreenSize();
    return s.x >= s.y;
}

void WorldViewer::UpdateCameraSize(bool force) {
    if (!m_camera) return;
    auto& settings = GlobalSettingsManager::instance();
    const int level = settings.cameraSizeLevel();
    const bool land = isScreenLandScape();
    // Unless forced, the size is worked out again only when the orientation or the size level has
    // changed.
    if (!force && land == m_scrLandScape && level == m_cameraSizeLevel) return;
    m_cameraSizeLevel = level;
    // The setting is half the world length along the longer screen side, while orthographicSize is
    // half the height. In portrait they are the same. In landscape the value is scaled by height
    // over width: 10 on a 1600 by 900 screen gives 5.625, which makes the half width 10 again. The
    // test for a width of zero prevents a division by zero.
    const float h = settings.halfWdSizeAlongLongestAxis();
    const Vec2Int s = ScreenSize();
    m_scrLandScape = land;
    if (!land || s.x <= 0)
        m_camera->orthographicSize = h;
    else
        m_camera->orthographicSize = h / static_cast<float>(s.x) * static_cast<float>(s.y);
}

// The full visible width and height in world units, twice the half sizes: an orthographicSize of
// 5.625 on a 1600 by 900 screen gives 20 by 11.25.
engine::Vec2 WorldViewer::wdSize() const {
    if (!m_camera) return {};
    const Vec2Int s = ScreenSize();
    const float aspect = s.y > 0 ? static_cast<float>(s.x) / static_cast<float>(s.y) : 1.f;
    return {2 * m_camera->orthographicSize * aspect, 2 * m_camera->orthographicSize};
}

// ---------------------------------------------------------------- following and free movement

void WorldViewer::SetTrackTarget(engine::GameObject* target, bool freeMove) {
    // A new target starts without any leftover drag or glide from the previous one.
    m_target = target ? target->ref() : engine::Ref<engine::GameObject>();
    m_freeMove = freeMove;
    m_fmVector = {};
    m_fmDir = {};
    m_fmSpeed = 0;
}

void WorldViewer::AddFreeMovement(engine::Vec2 curr, float deltaTime) {
    // Drags add up here until Follow applies and clears them, so several within one frame are not
    // lost.
    m_fmVector += Vec3(curr.x, curr.y, 0);
    if (deltaTime > 0) {
        // During the drag this holds a velocity, not a unit direction; zeroing the speed stops a
        // glide that is still running. A call without elapsed time keeps the last velocity.
        m_fmDir = curr / deltaTime;
        m_fmSpeed = 0;
    }
}

void WorldViewer::FreeMovementDone() {
    // Splits the last drag velocity into speed and unit direction, which starts the glide: a drag
    // of (0.3, 0.4) in 0.1 seconds left (3, 4), so the speed becomes 5 and the direction (0.6,
    // 0.8). A zero velocity is not normalized and gives no glide.
    m_fmSpeed = m_fmDir.Length();
    if (m_fmSpeed > 0) m_fmDir = m_fmDir.Normalized();
}

void WorldViewer::Follow(float dt) {
    auto* target = m_target.get();
    if (!target) return;
    engine::GameObject& cam = gameObject();
    const Vec3 tp = target->position();
    Vec3 pos = cam.position();
    // Without free movement the camera is fixed half a unit above the target's position plus the
    // track offset; that offset is not used in free movement.
    if (!m_freeMove) {
        cam.SetPosition(Vec3(tp.x, tp.y + 0.5f, pos.z) + m_wdTrackOffset);
        return;
    }
    if (m_fmSpeed > 0) {
        m_fmVector += Vec3(m_fmDir.x, m_fmDir.y, 0) * (m_fmSpeed * dt);
        // The glide loses five times its speed per second, but at least 5, so that it ends instead
        // of fading forever. With dt 0.02 a speed of 10 drops by 1 to 9, while a speed of 0.1
        // loses its whole rest and is cut to zero below.
        m_fmSpeed -= std::max(m_fmSpeed * 5.f, 5.f) * dt;
        if (m_fmSpeed < 0) m_fmSpeed = 0;
    }
    if (m_fmVector.x != 0 || m_fmVector.y != 0) {
        // The camera moves against the drag, so the world appears to move with it. Clearing the
        // vector keeps the same drag from being applied again next frame.
        pos = pos - Vec3(m_fmVector.x, m_fmVector.y, 0);
        m_fmVector = {};
    }
    const Vec2 follow(tp.x, tp.y + 0.5f);
    const Vec2 offset = follow - pos.xy();
    // The target may leave the centre by a quarter of the view on each axis, so it stays in the
    // middle half of the screen. In a view 20 wide the limit is 5: a target 7 to the right pulls
    // the camera until it is 5 away, and one 3 away does not move it.
    const Vec2 quarter = wdSize() * 0.25f;
    const Vec2 clamped(std::clamp(offset.x, -quarter.x, quarter.x), std::clamp(offset.y, -quarter.y, quarter.y));
    constexpr float kEps = 1e-5f;
    if (std::fabs(clamped.x - offset.x) > kEps || std::fabs(clamped.y - offset.y) > kEps)
        pos = Vec3(follow.x - clamped.x, follow.y - clamped.y, pos.z);
    cam.SetPosition(pos);
}

// ---------------------------------------------------------------- ground tiles

GroundTile* WorldViewer::TakeTile(engine::GameObject* parent, Vec3 at, engine::Ref<GroundTile>& slot) {
    // A tile given back before waits under the group, switched off: placed while off, then switched on.
    while (!m_spareTiles.empty()) {
        GroundTile* tile = m_spareTiles.back().get();
        // Spares that were destroyed, or that hang under another parent, are dropped from the list
        // and the search goes on with the next.
        if (!tile || tile->destroyed() || tile->gameObject().parent() != parent) {
            m_spareTiles.pop_back();
            continue;
        }
        slot = std::move(m_spareTiles.back());
        m_spareTiles.pop_back();
        tile->gameObject().SetLocalPosition(at);
        tile->gameObject().SetActive(true);
        return tile;
    }
    // No usable spare is left, so the pool supplies a tile; if it has none, the slot stays empty.
    engine::GameObject* obj = PoolManager::instance().GetInstanceUnder(GroundTile::poolTemplate(), parent);
    if (!obj) return nullptr;
    obj->SetLocalPosition(at);
    auto* tile = obj->GetComponent<GroundTile>();
    slot = engine::Ref<GroundTile>(tile);
    return tile;
}

// A tile out of view stays the viewer's, switched off under the group, for the next tile laid: no trip through
// the pool and its hidden root for each tile a moved view or a new map lays.
void WorldViewer::GiveTile(engine::Ref<GroundTile>& slot) {
    // An empty slot gives nothing back, so a whole list can be passed through here whether or not
    // its slots still hold tiles.
    if (GroundTile* tile = slot.get()) {
        tile->gameObject().SetActive(false);
        m_spareTiles.push_back(std::move(slot));
    }
    slot.reset();
}

void WorldViewer::ReturnGround() {
    // In the reverse of the order the last laying walked its cells, so that a laying over the same cells takes
    // each tile back to the cell it left: not moved, its place in the render index stands.
    for (size_t i = m_laid.size(); i-- > 0;) GiveTile(m_laid[i]);
    m_laid.clear();
    // With the last cell before the first, LaidSlot finds every cell outside the rectangle and
    // returns -1.
    m_laidFirst = {0, 0};
    m_laidLast = {-1, -1};
    m_laidWidth = 0;
}

int64_t WorldViewer::LaidSlot(int64_t gx, int64_t gy) const {
    // Slots run row by row from the first cell, in the order UpdateGround fills them. With first
    // cell (10, 20) and width 5, cell (12, 21) is in slot 1 * 5 + 2 = 7. Outside the rectangle the
    // result is -1, which callers must check before indexing.
    if (gx < m_laidFirst.x || gx > m_laidLast.x || gy < m_laidFirst.y || gy > m_laidLast.y) return -1;
    return (gy - m_laidFirst.y) * m_laidWidth + (gx - m_laidFirst.x);
}

const BiomeTextureInfo* WorldViewer::GetBiomeInfo(int biome) {
    // -1, the biome of a cell that is not known, shares the record kept under 99999.
    const int key = biome == -1 ? 99999 : biome;
    auto it = m_biomeInfos.find(key);
    if (it != m_biomeInfos.end()) return it->second.get();
    auto info = BiomeTextureInfo::Load(engine::Engine::Current().resources(), key);
    if (!info && key != 99999) {
        // A biome without a record is drawn as an unknown one.
        engine::LogWarning("No ground textures for biome " + std::to_string(key) + "; drawn as unknown ground");
        const BiomeTextureInfo* unknown = GetBiomeInfo(99999);
        // The substitute is stored under the missing biome's key, even when it is null, so loading
        // and the warning happen once per biome. The nested call cannot recurse further, because
        // the key 99999 skips this branch.
        m_biomeInfos[key] = unknown ? m_biomeInfos[99999] : nullptr;
        return unknown;
    }
    m_biomeInfos[key] = info;
    return info.get();
}

size_t WorldViewer::groundTileCount() const {
    return static_cast<size_t>(
        std::count_if(m_laid.begin(), m_laid.end(), [](const engine::Ref<GroundTile>& t) { return t.get() != nullptr; }));
}

GroundTile* WorldViewer::groundTileAt(int gx, int gy) const {
    const int64_t slot = LaidSlot(gx, gy);
    return slot < 0 ? nullptr : m_laid[static_cast<size_t>(slot)].get();
}

void WorldViewer::UpdateGround() {
    WorldMap* map = m_map.get();
    if (!map || !map->gotAnyUpdate() || !m_camera || !m_started) return;
    ++m_frameCount;
    const int d = map->dimension();
    const Vec2Int screen = ScreenSize();
    const float aspect = screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.f;
    // Half the view's height (a) and width (b) in whole cells, rounded up so that a partly visible
    // cell is covered.
    const int a = static_cast<int>(std::ceil(m_camera->orthographicSize));
    const int b = static_cast<int>(std::ceil(aspect * m_camera->orthographicSize));
    const Vec3 cp = gameObject().position();
    const int cx = map->ToLocalX(RoundHalfEven(cp.x)), cy = map->ToLocalY(RoundHalfEven(cp.y));
    // Two spare cells are added left, right and below, none above, and everything is clamped to
    // the window. With a = 6, b = 9 and the camera at window cell (32, 32), x runs 21 to 43 and y
    // 24 to 38, which is 345 tiles. A camera beyond the window still gets the nearest edge cells,
    // so the rectangle is never empty.
    const int x0 = std::clamp(cx - b - 2, 0, d - 1), x1 = std::clamp(cx + b + 2, 0, d - 1);
    const int y0 = std::clamp(cy - a - 2, 0, d - 1), y1 = std::clamp(cy + a, 0, d - 1);
    const auto& biomes = map->biomes();
    engine::GameObject* group = m_group.get();
    // The cells walked form a rectangle of world cells (a map's world cells follow its window's in step).
    const Vec2Int first{map->ToWorldX(x0), map->ToWorldY(y0)}, last{map->ToWorldX(x1), map->ToWorldY(y1)};
    const int64_t width = int64_t{x1} - x0 + 1;
    m_laying.clear();
    // One empty slot for each cell of the walk, in the layout that LaidSlot expects next time.
    m_laying.resize(static_cast<size_t>(width * (int64_t{y1} - y0 + 1)));
    size_t at = 0;
    // The biome whose record was looked up last in this laying, and the record.
    std::optional<int> lastBiome;
    const BiomeTextureInfo* lastInfo = nullptr;
    for (int my = y0; my <= y1; ++my) {
        for (int mx = x0; mx <= x1; ++mx, ++at) {
            const int gx = map->ToWorldX(mx), gy = map->ToWorldY(my);
            const int biome = biomes.at(mx, my);
            engine::Ref<GroundTile>& slot = m_laying[at];
            GroundTile* tile = nullptr;
            // The tile laid at this cell before stays.
            if (const int64_t was = LaidSlot(gx, gy); was >= 0)
                if ((tile = m_laid[static_cast<size_t>(was)].get())) slot = std::move(m_laid[static_cast<size_t>(was)]);
            if (!tile) {
                tile = TakeTile(group, Vec3(static_cast<float>(gx), static_cast<float>(gy), 0), slot);
                // The slot stays empty and the walk goes on; the next laying tries this cell
                // again.
                if (!tile) continue;
                // A spare tile still carries the biome of its old cell. The sprite also depends on
                // the coordinates, so the marker forces a new choice even when the biome is the
                // same.
                tile->biomeId = INT_MAX;
            }
            // A tile that stayed on its cell with the same biome keeps its sprite, as cell and
            // biome alone decide it.
            if (tile->biomeId != biome) {
                if (auto* r = tile->biomeRenderer()) {
                    // Neighbouring cells mostly share a biome: its record is looked up once for a run of them.
                    if (biome != lastBiome) {
                        lastInfo = GetBiomeInfo(biome);
                        lastBiome = biome;
                    }
                    const BiomeTextureInfo* info = lastInfo;
                    if (info && info->numTilesX > 0 && info->numTilesY > 0) {
                        // The biome's texture is cut into a block of tiles that repeats over the
                        // world. With 4 tiles across, x = 5 uses column 1 and x = -1 column 3.
                        const int tx = PositiveMod(gx, info->numTilesX), ty = PositiveMod(gy, info->numTilesY);
                        const size_t index = static_cast<size_t>(tx + ty * info->numTilesX);
                        // Only biomes with an id below 100 vary. The pattern repeats every 31
                        // cells and is mirrored about zero, because absolute coordinates index it.
                        const bool variation =
                            info->biomeId < 100 && kMapVariation[(std::abs(gy) % 31) * 31 + (std::abs(gx) % 31)] == 1;
                        const auto& set = variation ? info->tileSprites_B : info->tileSprites_A;
                        // A cell whose varied set is too short falls back to the first set; if
                        // that is too short as well, the sprite stays as it was.
                        if (index < set.size()) r->sprite = set[index];
                        else if (index < info->tileSprites_A.size()) r->sprite = info->tileSprites_A[index];
                    } else {
                        // Without a usable record the sprite is removed, so a reused tile does not
                        // show its former ground.
                        r->sprite.reset();
                    }
                }
                tile->biomeId = biome;
            }
            // Set for kept tiles too, because window indices shift when the map re-centres. Lower
            // rows draw over higher ones: with d = 64, cell (10, 5) gets 10 + 64 * 59 = 3786 and
            // cell (10, 6) gets 3722. As mx stays below d, the numbers of two rows never overlap.
            if (auto* r = tile->biomeRenderer()) r->sortingOrder = mx + d * (d - my);
        }
    }
    // What the last laying held out of this one goes back, in the reverse of its walk (as ReturnGround does).
    for (size_t i = m_laid.size(); i-- > 0;) GiveTile(m_laid[i]);
    // Swapping lets both lists keep their memory for the next laying. The rectangle stored below
    // must always describe m_laid, or LaidSlot would point at the wrong tiles.
    std::swap(m_laid, m_laying);
    m_laying.clear();
    m_laidFirst = first;
    m_laidLast = last;
    m_laidWidth = width;
}

// ---------------------------------------------------------------- highlight groups

void WorldViewer::SetHighlightColor(engine::Color c) {
    m_highlightColor = c;
    if (m_highlightPass) m_highlightPass->color = c;
}

void WorldViewer::SetHighlightedObject(ObjectController* obj, bool highlight) {
    if (!obj) return;
    // The object carries its own group id: it is passed in here, and the result, 0 after switching
    // off, is stored back on it.
    const int id = SetHighlightedObject(obj->gameObjectPtr(), obj->highlightId(), highlight);
    obj->SetHighlighted(id);
}

int WorldViewer::SetHighlightedObject(engine::GameObject* obj, int id, bool highlight) {
    auto group = m_highlighted.end();
    // An id of 0 means the object is in no group, so nothing is looked up.
    if (id > 0)
        group = std::find_if(m_highlighted.begin(), m_highlighted.end(), [&](auto& g) { return g.id == id; });
    if (!highlight) {
        if (group != m_highlighted.end()) {
            // Members that no longer exist leave together with this one, and a group left empty is
            // removed.
            auto& objs = group->objs;
            objs.erase(std::remove_if(objs.begin(), objs.end(),
                                      [&](auto& r) { return !r.get() || r.get() == obj; }),
                       objs.end());
            if (objs.empty()) m_highlighted.erase(group);
        }
        return 0;
    }
    // Switching on twice is harmless: a live group's id comes back and no second group is made. An
    // id whose group has since been dropped falls through to a new group.
    if (group != m_highlighted.end()) return group->id;
    // Ids are never reused while the viewer lives, so that a new group never shares an id with a live one.
    HighlightedObjects g;
    g.id = ++m_nextGroupId;
    if (obj) g.objs.push_back(obj->ref());
    m_highlighted.push_back(std::move(g));
    return m_highlighted.back().id;
}

void WorldViewer::SetHighlightedGrid(engine::Vec2Int cell, bool highlight) {
    engine::GameObject* border = m_cellBorder.get();
    if (!border) return;
    // The border's name stores its group id after the underscore: "CellBorder_7" is in group 7,
    // and the initial "CellBorder_0" in none. Renaming the object to another form would lose the
    // id.
    const std::string& name = border->name();
    const auto us = name.rfind('_');
    const int current = us == std::string::npos ? 0 : std::atoi(name.c_str() + us + 1);
    const int id = SetHighlightedObject(border, current, highlight);
    // The id changes only when the highlight goes on or off. Moving a lit border to another cell
    // keeps the id, so only the position below changes.
    if (id != current) {
        border->SetName("CellBorder_" + std::to_string(id));
        if (highlight) {
            border->SetActive(true);
            if (auto* sr = border->GetComponent<engine::SpriteRenderer>())
                sr->editProperties().SetFloat("_HighlightId", static_cast<float>(id));
        } else {
            border->SetActive(false);
        }
    }
    border->SetPosition(Vec3(static_cast<float>(cell.x), static_cast<float>(cell.y), 0));
}

}  // namespace game
