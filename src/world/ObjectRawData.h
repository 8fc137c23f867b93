#pragma once
// The authored definition of one object kind, carried by its template; read-only at run time.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "world/ObjectEnums.h"

namespace game {

// The clips of one sound of an object kind, with a volume per clip.
struct SoundUsageData {
    std::vector<std::string> audioClips;  // sound resource paths
    std::vector<float> volumeSettings;
    bool empty() const { return audioClips.empty(); }
};

struct ObjectRawData {
    int32_t id = 0;
    std::string description;
    bool containable = false;
    float containSize = 1;
    float vertContainRotOffset = 0;
    bool permanent = false;
    bool noFlip = false;
    bool sideAccess = false;
    int32_t minPickupAge = 0;
    bool heldInHand = false;
    bool rideable = false;
    bool blocksWalking = false;
    bool wide = false;
    int32_t leftBlockingRadius = 0;
    int32_t rightBlockingRadius = 0;
    bool behindPlayer = false;
    float mapChance = 0;
    int32_t heatValue = 0;
    bool person = false;
    bool male = false;
    int32_t race = 0;
    bool homeMarker = false;
    bool floor = false;
    bool floorHugging = false;
    int32_t foodValue = 0;
    float speedFactor = 1;
    engine::Vec2 heldOffset{};
    EClothing clothing = EClothing::NotWearable;
    engine::Vec2 clothingOffset{};
    int32_t deadlyDistance = 0;
    int32_t useDistance = 1;
    SoundUsageData creationSound;
    SoundUsageData usingSound;
    SoundUsageData eatingSound;
    SoundUsageData decaySound;
    bool creationSoundInitialOnly = false;
    bool creationSoundForce = false;
    int32_t numSlots = 0;
    float slotSize = 1;
    float slotTimeStretch = 1;
    int32_t numUses = 1;
    engine::Vec2 centerOffset{};
    bool mayHaveMetaData = false;
    bool written = false;
    bool writable = false;

    // Fills the fields named in the record (missing ones keep their defaults). False and a message on a field of
    // the wrong type or an unknown clothing kind.
    bool LoadFrom(const nlohmann::json& j, std::string& error);
};

// Reads a sound record {"audioClips": [...], "volumeSettings": [...]}; a clip without a volume gets 1.
bool ReadSoundUsageData(const nlohmann::json& j, SoundUsageData& out);
// Reads a float pair written as [x, y].
bool ReadVec2(const nlohmann::json& j, engine::Vec2& out);

}  // namespace game
