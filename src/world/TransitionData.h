#pragma once
// One crafting rule: what becomes of an actor (a held object, 0 the bare hand, -1 time) and a target (an
// object, 0 no object, -1 bare ground) when the actor is applied to the target.
#include <cstdint>
#include <string_view>

namespace game {

struct TransitionData {
    int32_t oriActor = 0;
    int32_t oriTarget = 0;
    int32_t newActor = 0;
    int32_t newTarget = 0;
    bool lastUseActor = false;
    bool lastUseTarget = false;
    bool isHintable = false;

    // Fills the fields from one table line: at least seven signed decimal integers separated by single blanks
    // (white space around a number tolerated, tokens after the seventh ignored). False on any other line.
    bool LoadFrom(std::string_view line);
};

}  // namespace game
