/*
 * Turns a JSON record into an object definition. LoadFrom goes through a fixed list of keys with a
 * Reader, which skips absent keys, converts present ones and remembers the first failure. A bad
 * field does not stop the walk, so on false the definition may hold a mix of new and earlier
 * values. The pair and sound readers can also be used alone and leave their output untouched on
 * failure.
 */
#include "world/ObjectRawData.h"

#include <nlohmann/json.hpp>

namespace game {

bool ReadVec2(const nlohmann::json& j, engine::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool ReadSoundUsageData(const nlohmann::json& j, SoundUsageData& out) {
    if (!j.is_object()) return false;
    // Filled as a local so that a bad entry halfway through leaves out unchanged.
    SoundUsageData read;
    if (auto clips = j.find("audioClips"); clips != j.end()) {
        if (!clips->is_array()) return false;
        for (auto& c : *clips) {
            if (!c.is_string()) return false;
            read.audioClips.push_back(c.get<std::string>());
        }
    }
    if (auto vols = j.find("volumeSettings"); vols != j.end()) {
        if (!vols->is_array()) return false;
        for (auto& v : *vols) {
            if (!v.is_number()) return false;
            read.volumeSettings.push_back(v.get<float>());
        }
    }
    // Every clip has a volume: missing ones are full.
    while (read.volumeSettings.size() < read.audioClips.size()) read.volumeSettings.push_back(1.f);
    // Three clips with the single volume 0.5 end as 0.5, 1, 1. Volumes beyond the clip count are
    // kept as read.
    out = std::move(read);
    return true;
}

namespace {

// Holds references to the record and the error text, so it must not outlive either of them.
struct Reader {
    const nlohmann::json& j;
    std::string& error;
    bool ok = true;

    // Any JSON number is taken and converted to the field's type, so 2.7 read into an integer
    // field becomes 2. A boolean or a quoted number fails.
    template <typename T>
    void Num(const char* key, T& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number()) return Fail(key);
        out = it->get<T>();
    }
    // Flags may also be written as whole numbers: 0 is false, another value such as 1 is true. The
    // form 1.0 is not an integer in JSON terms here and fails.
    void Bool(const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_boolean()) out = it->get<bool>();
        else if (it->is_number_integer()) out = it->get<int>() != 0;
        else Fail(key);
    }
    void Str(const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_string()) return Fail(key);
        out = it->get<std::string>();
    }
    void Pair(const char* key, engine::Vec2& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!ReadVec2(*it, out)) Fail(key);
    }
    void Sound(const char* key, SoundUsageData& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!ReadSoundUsageData(*it, out)) Fail(key);
    }
    // The first bad key names the error; later ones leave the message alone, and ok does not rise
    // again.
    void Fail(const char* key) {
        if (ok) error = std::string("bad field '") + key + "'";
        ok = false;
    }
};

}  // namespace

bool ObjectRawData::LoadFrom(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "the definition is not a record";
        return false;
    }
    Reader r{j, error};
    r.Num("id", id);
    r.Str("description", description);
    r.Bool("containable", containable);
    r.Num("containSize", containSize);
    r.Num("vertContainRotOffset", vertContainRotOffset);
    r.Bool("permanent", permanent);
    r.Bool("noFlip", noFlip);
    r.Bool("sideAccess", sideAccess);
    r.Num("minPickupAge", minPickupAge);
    r.Bool("heldInHand", heldInHand);
    r.Bool("rideable", rideable);
    r.Bool("blocksWalking", blocksWalking);
    r.Bool("wide", wide);
    r.Num("leftBlockingRadius", leftBlockingRadius);
    r.Num("rightBlockingRadius", rightBlockingRadius);
    r.Bool("behindPlayer", behindPlayer);
    r.Num("mapChance", mapChance);
    r.Num("heatValue", heatValue);
    r.Bool("person", person);
    r.Bool("male", male);
    r.Num("race", race);
    r.Bool("homeMarker", homeMarker);
    r.Bool("floor", floor);
    r.Bool("floorHugging", floorHugging);
    r.Num("foodValue", foodValue);
    r.Num("speedFactor", speedFactor);
    r.Pair("heldOffset", heldOffset);
    // The kind comes as a name or as a whole number from 0 to 6; 7, -1 or an unknown name fails
    // and leaves the field as it was.
    if (auto it = j.find("clothing"); it != j.end()) {
        if (it->is_string()) {
            if (auto c = ParseClothing(it->get<std::string>())) clothing = *c;
            else r.Fail("clothing");
        } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 6) {
            clothing = static_cast<EClothing>(it->get<int>());
        } else {
            r.Fail("clothing");
        }
    }
    r.Pair("clothingOffset", clothingOffset);
    r.Num("deadlyDistance", deadlyDistance);
    r.Num("useDistance", useDistance);
    r.Sound("creationSound", creationSound);
    r.Sound("usingSound", usingSound);
    r.Sound("eatingSound", eatingSound);
    r.Sound("decaySound", decaySound);
    r.Bool("creationSoundInitialOnly", creationSoundInitialOnly);
    r.Bool("creationSoundForce", creationSoundForce);
    r.Num("numSlots", numSlots);
    r.Num("slotSize", slotSize);
    r.Num("slotTimeStretch", slotTimeStretch);
    r.Num("numUses", numUses);
    r.Pair("centerOffset", centerOffset);
    r.Bool("mayHaveMetaData", mayHaveMetaData);
    r.Bool("written", written);
    r.Bool("writable", writable);
    // The error text is written only on failure, so callers go by this result and not by the text.
    return r.ok;
}

}  // namespace game
