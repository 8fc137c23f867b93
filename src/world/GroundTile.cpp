/*
 * Builds ground tiles from a small JSON template and offers them to a pool. The pool template's
 * builder calls Build, which takes names and layer from Template and makes a tile node with a
 * renderer child. Awake finds that renderer for the accessor.
 */
#include "world/GroundTile.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "engine/Engine.h"
#include "world/PoolTemplate.h"

namespace game {

namespace {

// The tile template "GroundTilePrefab": a node with a child (named by "renderer") that draws the tile's
// sprite on the given sorting layer.
struct TileTemplate {
    std::string name = "GroundTile";
    std::string renderer = "Tile";
    std::string sortingLayer = "Ground";
};

const TileTemplate& Template() {
    static std::unique_ptr<TileTemplate> s_template;
    static std::string s_root;
    auto& res = engine::Engine::Current().resources();
    // The result is kept until the resource root changes, so a missing file is not looked up on
    // each call. A reload frees the old template, and references returned earlier die with it.
    if (!s_template || s_root != res.root()) {
        s_template = std::make_unique<TileTemplate>();
        s_root = res.root();
        if (res.FindFileQuiet("GroundTilePrefab"))
            if (auto json = res.LoadJson("GroundTilePrefab"); json && json->is_object()) {
                auto& t = *s_template;
                // A missing key keeps the default; a value of the wrong type throws.
                t.name = json->value("name", t.name);
                t.renderer = json->value("renderer", t.renderer);
                t.sortingLayer = json->value("sortingLayer", t.sortingLayer);
            }
    }
    return *s_template;
}

}  // namespace

void GroundTile::Awake() { m_renderer = GetComponentInChildren<engine::SpriteRenderer>(true); }

engine::GameObject* GroundTile::Build(engine::GameObject* parent) {
    const TileTemplate& t = Template();
    auto* tile = engine::GameObject::Create(engine::InternedName(t.name), parent);
    auto* child = engine::GameObject::Create(engine::InternedName(t.renderer), tile);
    auto* sr = child->AddComponent<engine::SpriteRenderer>();
    sr->sortingLayer = t.sortingLayer;
    // Added last, so that the renderer child exists when Awake searches for it.
    tile->AddComponent<GroundTile>();
    return tile;
}

const std::shared_ptr<const PoolTemplate>& GroundTile::poolTemplate() {
    static const std::shared_ptr<const PoolTemplate> s_template =
        std::make_shared<PoolTemplate>("GroundTilePrefab", [](engine::GameObject* parent) { return Build(parent); });
    return s_template;
}

}  // namespace game
