/*
 * Reads a biome's tile pattern from a JSON record and loads its sprites. A record is returned only
 * when complete: both sprite lists then hold exactly one sprite per tile of the pattern. A missing
 * file gives null quietly, while a bad one gives null and a logged error.
 */
#include "world/BiomeTextureInfo.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace game {

namespace {

bool LoadSprites(engine::Resources& res, const nlohmann::json& list, const std::string& dir,
                 std::vector<engine::SharedSprite>& out) {
    // A missing list arrives here as JSON null and fails too, which makes tileSprites_A mandatory.
    if (!list.is_array()) return false;
    for (const auto& entry : list) {
        if (!entry.is_string()) return false;
        std::string path = entry.get<std::string>();
        // Only bare names get the directory: with "tiles", "grass" becomes "tiles/grass", while
        // "other/grass" stays as it is.
        if (!dir.empty() && path.find('/') == std::string::npos) path = dir + "/" + path;
        auto sprite = res.LoadSprite(path, {0.5f, 0.5f}, 100);
        if (!sprite) return false;
        // One tile covers one cell: the sprite's width is one world unit, and a hair more, so that
        // neighbouring tiles overlap instead of leaving a seam where pixels round apart.
        sprite->pixelsPerUnit = sprite->rect.width > 0 ? sprite->rect.width * 0.96f : 1;
        out.emplace_back(std::move(*sprite));
    }
    return true;
}

}  // namespace

std::shared_ptr<BiomeTextureInfo> BiomeTextureInfo::Load(engine::Resources& res, int biome) {
    const std::string path = ResourcePath(biome);
    if (!res.FindFileQuiet(path)) return nullptr;
    auto json = res.LoadJson(path);
    auto fail = [&](const std::string& why) {
        engine::LogError("Bad biome texture record " + path + ": " + why);
        return std::shared_ptr<BiomeTextureInfo>();
    };
    if (!json || !json->is_object()) return fail("not a record");
    auto info = std::make_shared<BiomeTextureInfo>();
    try {
        // The defaults cover absent keys only; a value of the wrong type throws and ends in the
        // catch below.
        info->textureDir = json->value("textureDir", std::string());
        info->biomeId = json->value("biomeId", biome);
        info->numTilesX = json->value("numTilesX", 0);
        info->numTilesY = json->value("numTilesY", 0);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (info->numTilesX <= 0 || info->numTilesY <= 0) return fail("no tile pattern");
    // Widened before multiplying, so large counts do not overflow int. A pattern of 3 by 2 needs 6
    // sprites.
    const size_t n = static_cast<size_t>(info->numTilesX) * static_cast<size_t>(info->numTilesY);
    if (!LoadSprites(res, json->value("tileSprites_A", nlohmann::json()), info->textureDir, info->tileSprites_A) ||
        info->tileSprites_A.size() != n)
        return fail("tileSprites_A must list numTilesX * numTilesY sprites");
    if (json->contains("tileSprites_B") &&
        (!LoadSprites(res, (*json)["tileSprites_B"], info->textureDir, info->tileSprites_B) ||
         info->tileSprites_B.size() != n))
        return fail("tileSprites_B must list numTilesX * numTilesY sprites");
    // Empty only when the record has no B list, since a listed one must have n sprites; the A
    // sprites then serve for both.
    if (info->tileSprites_B.empty()) info->tileSprites_B = info->tileSprites_A;
    return info;
}

}  // namespace game
