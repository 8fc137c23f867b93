#pragma once
// The ground texture set of one biome: a numTilesX by numTilesY pattern of tile sprites, a base set (A) and a
// variation set (B), indexed x + y * numTilesX. Authored as the record "Index/BiomeTextureInfo_<biome id>".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Renderer.h"

namespace engine {
class Resources;
}

namespace game {

class BiomeTextureInfo {
public:
    std::string textureDir;
    int biomeId = 0;
    int numTilesX = 0, numTilesY = 0;
    // Shared by every ground tile that draws them.
    std::vector<engine::SharedSprite> tileSprites_A;
    std::vector<engine::SharedSprite> tileSprites_B;

    // The record of a biome, with its sprites; nothing (and a log line) when it is missing or malformed.
    static std::shared_ptr<BiomeTextureInfo> Load(engine::Resources& res, int biome);
    static std::string ResourcePath(int biome) { return "Index/BiomeTextureInfo_" + std::to_string(biome); }
};

}  // namespace game
