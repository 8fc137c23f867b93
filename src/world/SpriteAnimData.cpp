/*
 * Fills the animation records from JSON, writing over the defaults, so a missing key keeps the
 * value already there. The sprite record is strict: the first ill-typed field stops the load with
 * a message, and fields read before it stay changed. The root record is strict about its type
 * only.
 */
#include "world/SpriteAnimData.h"

#include <nlohmann/json.hpp>

#include "world/ObjectRawData.h"

namespace game {

namespace {

// Accepts a name known to ParseAnimType or an integer from 0 to 10; anything else is an error,
// while a missing key leaves out untouched.
bool ReadType(const nlohmann::json& j, EAnimType& out, std::string& error) {
    auto it = j.find("type");
    if (it == j.end()) return true;
    if (it->is_string()) {
        if (auto t = ParseAnimType(it->get<std::string>())) {
            out = *t;
            return true;
        }
    } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 10) {
        out = static_cast<EAnimType>(it->get<int>());
        return true;
    }
    error = "bad animation type";
    return false;
}

// Whole numbers pass as well as fractions. On a wrong type out keeps its value and the error names
// the key.
bool ReadFloat(const nlohmann::json& j, const char* key, float& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) {
        error = std::string("bad field '") + key + "'";
        return false;
    }
    out = it->get<float>();
    return true;
}

}  // namespace

bool SpriteAnimData::LoadFrom(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "an animation record is not a record";
        return false;
    }
    if (!ReadType(j, type, error)) return false;
    // The comma expression stores the message and then returns false.
    if (auto it = j.find("offset"); it != j.end() && !ReadVec2(*it, offset)) return error = "bad field 'offset'", false;
    if (auto it = j.find("rotationCenterOffset"); it != j.end() && !ReadVec2(*it, rotationCenterOffset))
        return error = "bad field 'rotationCenterOffset'", false;
    // Pairs each key with the member it fills in this record; a new float field needs its entry
    // here to be loaded.
    const std::pair<const char*, float*> floats[] = {
        {"xOscPerSec", &xOscPerSec},       {"xAmp", &xAmp},
        {"xPhase", &xPhase},               {"yOscPerSec", &yOscPerSec},
        {"yAmp", &yAmp},                   {"yPhase", &yPhase},
        {"rotPerSec", &rotPerSec},         {"rotPhase", &rotPhase},
        {"rockOscPerSec", &rockOscPerSec}, {"rockAmp", &rockAmp},
        {"rockPhase", &rockPhase},         {"durationSec", &durationSec},
        {"pauseSec", &pauseSec},           {"startPauseSec", &startPauseSec},
        {"alphaOscPerSec", &alphaOscPerSec}, {"alphaHardness", &alphaHardness},
        {"alphaMin", &alphaMin},           {"alphaMax", &alphaMax},
        {"alphaPhase", &alphaPhase},
    };
    for (auto& [key, ptr] : floats)
        if (!ReadFloat(j, key, *ptr, error)) return false;
    return true;
}

bool RootAnimData::LoadFrom(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a root animation record is not a record";
        return false;
    }
    if (!ReadType(j, type, error)) return false;
    // An optional field of another JSON type is passed over as if it were missing, without an
    // error.
    if (auto it = j.find("extraIndex"); it != j.end() && it->is_number_integer()) extraIndex = it->get<int>();
    if (auto it = j.find("randomStartPhase"); it != j.end() && it->is_boolean()) randomStartPhase = it->get<bool>();
    if (auto it = j.find("forceZeroStart"); it != j.end() && it->is_boolean()) forceZeroStart = it->get<bool>();
    return true;
}

}  // namespace game
