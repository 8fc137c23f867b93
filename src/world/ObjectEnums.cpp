/*
 * Translates enum names to values and animation values back to names, with one fixed table per
 * enum and a single lookup that the three Parse functions share.
 */
#include "world/ObjectEnums.h"

#include <array>
#include <utility>

namespace game {

namespace {

// Matches the whole name with case, so "Hat" is found and "hat" is not. The scan runs in table
// order and stops at the first hit.
template <typename E, size_t N>
std::optional<E> Find(const std::array<std::pair<const char*, E>, N>& table, const std::string& name) {
    for (auto& [n, v] : table)
        if (name == n) return v;
    return std::nullopt;
}

// The array size must equal the number of rows: an extra row does not compile, and a missing one
// leaves a null name that Find would compare with a string.
constexpr std::array<std::pair<const char*, EAnimType>, 11> kAnimTypes{{
    {"ground", EAnimType::ground},
    {"held", EAnimType::held},
    {"moving", EAnimType::moving},
    {"ground2", EAnimType::ground2},
    {"eating", EAnimType::eating},
    {"doing", EAnimType::doing},
    {"endAnimType", EAnimType::endAnimType},
    {"extra", EAnimType::extra},
    {"extraB", EAnimType::extraB},
    {"babyWiggle", EAnimType::babyWiggle},
    {"free", EAnimType::free},
}};

constexpr std::array<std::pair<const char*, EClothing>, 7> kClothing{{
    {"NotWearable", EClothing::NotWearable},
    {"Shoe", EClothing::Shoe},
    {"Tunic", EClothing::Tunic},
    {"Hat", EClothing::Hat},
    {"Bottom", EClothing::Bottom},
    {"Backpack", EClothing::Backpack},
    {"Belt", EClothing::Belt},
}};

constexpr std::array<std::pair<const char*, EExpansionType>, 7> kExpansion{{
    {"None", EExpansionType::None},
    {"Ditch", EExpansionType::Ditch},
    {"Bridge", EExpansionType::Bridge},
    {"BridgeEndNorth", EExpansionType::BridgeEndNorth},
    {"BridgeEndEast", EExpansionType::BridgeEndEast},
    {"BridgeEndSouth", EExpansionType::BridgeEndSouth},
    {"BridgeEndWest", EExpansionType::BridgeEndWest},
}};

}  // namespace

std::optional<EAnimType> ParseAnimType(const std::string& name) { return Find(kAnimTypes, name); }
std::optional<EClothing> ParseClothing(const std::string& name) { return Find(kClothing, name); }
std::optional<EExpansionType> ParseExpansionType(const std::string& name) { return Find(kExpansion, name); }

// The result points at a string literal from the table, so the caller never frees it.
const char* ToString(EAnimType t) {
    for (auto& [n, v] : kAnimTypes)
        if (v == t) return n;
    // Reached by a value cast from a number that has no row, such as 11.
    return "unknown";
}

}  // namespace game
