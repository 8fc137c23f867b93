/*
 * Reads the id-space record from JSON and checks each entry's shape, giving back either a whole
 * record or none, with the reason in the error text.
 */
#include "world/ObjectFactoryInfo.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {

// An absent key counts as an empty list and succeeds. On failure the pairs read so far stay in the
// output, which does no harm as FromJson then drops the whole record.
bool ReadPairs(const nlohmann::json& j, const char* key, int minY, std::vector<engine::Vec2Int>& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_array()) return error = std::string(key) + " is not a list", false;
    for (auto& e : *it) {
        if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer() || !e[1].is_number_integer())
            return error = std::string(key) + " holds an entry that is not a pair of integers", false;
        const int x = e[0].get<int>(), y = e[1].get<int>();
        if (y < minY) return error = std::string(key) + " holds a count below " + std::to_string(minY), false;
        out.emplace_back(x, y);
    }
    return true;
}

}  // namespace

std::optional<ObjectFactoryInfo> ObjectFactoryInfo::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) return error = "the id-space record is not a record", std::nullopt;
    ObjectFactoryInfo info;
    // Both numbers are required and must be JSON integers, so 12.0 is refused. The first one that
    // fails stops the reading and is the one named in the error.
    auto num = [&](const char* key, int32_t& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) {
            error = std::string("missing or bad '") + key + "'";
            return false;
        }
        out = it->get<int32_t>();
        return true;
    };
    if (!num("originalMaxId", info.originalMaxId) || !num("nextObjectId", info.nextObjectId)) return std::nullopt;
    // The minimum is 2 because a used block takes one id fewer than its count, so a count of 1
    // would take none. A variant block takes as many ids as its count, so 1 is enough.
    if (!ReadPairs(j, "useableObjIds", 2, info.useableObjIds, error)) return std::nullopt;
    if (!ReadPairs(j, "variableObjIds", 1, info.variableObjIds, error)) return std::nullopt;
    if (auto it = j.find("naturalObjIds"); it != j.end()) {
        if (!it->is_array()) return error = "naturalObjIds is not a list", std::nullopt;
        for (auto& e : *it) {
            if (!e.is_number_integer()) return error = "naturalObjIds holds a value that is not an integer", std::nullopt;
            info.naturalObjIds.push_back(e.get<int32_t>());
        }
    }
    return info;
}

}  // namespace game
