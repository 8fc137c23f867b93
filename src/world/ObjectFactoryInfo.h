#pragma once
// The authored id-space record "Index/ObjectFactoryInfo": which object kinds have used and variant ids, and
// which kinds are natural (the roots of the crafting depth).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace game {

struct ObjectFactoryInfo {
    int32_t originalMaxId = 0;
    int32_t nextObjectId = 1;
    std::vector<engine::Vec2Int> useableObjIds;  // x: kind, y: numUses (2 or more); the order of the used-id blocks
    std::vector<engine::Vec2Int> variableObjIds;  // x: kind, y: variants (1 or more); the order of the variant-id blocks
    std::vector<int32_t> naturalObjIds;

    // The last id before the first dummy id.
    int32_t dummyIdBeforeStart() const { return originalMaxId > nextObjectId - 1 ? originalMaxId : nextObjectId - 1; }

    // Nothing (and the reason) for a record that is not well formed: missing numbers, a used kind with fewer
    // than 2 uses or a variant kind with fewer than 1 variant.
    static std::optional<ObjectFactoryInfo> FromJson(const nlohmann::json& j, std::string& error);
};

}  // namespace game
