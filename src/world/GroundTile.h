#pragma once
// One pooled ground tile: a sprite renderer showing one cell's biome tile.
#include <climits>
#include <memory>

#include "engine/Graphics.h"
#include "engine/Object.h"

namespace game {

class PoolTemplate;

class GroundTile : public engine::Component {
public:
    void Awake() override;

    int biomeId = INT_MAX;   // the biome whose sprite it shows (none yet)
    engine::SpriteRenderer* biomeRenderer() const { return m_renderer; }

    // A new tile made from the template "GroundTilePrefab" (without one: a tile on the sorting layer
    // "Ground").
    static engine::GameObject* Build(engine::GameObject* parent);
    // The pool template of ground tiles (one pool for every viewer).
    static const std::shared_ptr<const PoolTemplate>& poolTemplate();

private:
    engine::SpriteRenderer* m_renderer = nullptr;
};

}  // namespace game
