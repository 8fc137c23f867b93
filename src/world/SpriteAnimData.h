#pragma once
// The authored animation records of a sprite part (one per animation type) and of an object's root.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "world/ObjectEnums.h"

namespace game {

// Frequencies in cycles per second, phases in cycles, rotation speeds and rocking amplitudes in turns (positive
// turns clockwise), offsets in the part's local units, times in seconds, alpha from 0 to 1.
struct SpriteAnimData {
    EAnimType type = EAnimType::ground;
    engine::Vec2 offset{};
    float xOscPerSec = 0;
    float xAmp = 0;
    float xPhase = 0;
    float yOscPerSec = 0;
    float yAmp = 0;
    float yPhase = 0;
    engine::Vec2 rotationCenterOffset{};
    float rotPerSec = 0;
    float rotPhase = 0;
    float rockOscPerSec = 0;
    float rockAmp = 0;
    float rockPhase = 0;
    float durationSec = 0;
    float pauseSec = 0;
    float startPauseSec = 0;
    float alphaOscPerSec = 0;
    float alphaHardness = 0;
    float alphaMin = 1;
    float alphaMax = 1;
    float alphaPhase = 0;

    bool LoadFrom(const nlohmann::json& j, std::string& error);
};

// Per-type settings on an object's root.
struct RootAnimData {
    EAnimType type = EAnimType::ground;
    int32_t extraIndex = 0;
    bool randomStartPhase = false;  // a change to this type starts its clock at a random time
    bool forceZeroStart = false;

    bool LoadFrom(const nlohmann::json& j, std::string& error);
};

}  // namespace game
