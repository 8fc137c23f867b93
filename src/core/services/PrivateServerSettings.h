#pragma once
// The game options of a private server: six integers, 0 meaning "as the server has it" (JSON keys h, m, d, p,
// s, e, written in that order without spaces). The same form is a server status's settingsJson, the start
// request's settingsJson value and the stored live and pending options of an own server.
#include <cstdint>
#include <optional>
#include <string>

namespace game {

struct PrivateServerSettings {
    enum class EHungerRate { NoChange = 0, Normal = 1, Slow = 2, VerySlow = 3 };
    enum class EMapCleanTime { NoChange = 0, Long = 1, Medium = 2, Short = 3 };
    enum class EDecayTime { NoChange = 0, Normal = 1, Long_1 = 2, Long_2 = 3, Long_3 = 4 };
    enum class EPlayMode {
        NoChange = 0,
        Normal = 1,
        BeastInLabyrinth = 2,
        AllTheWayToEast_OneTeam = 3,
        AllTheWayToEast_TwoTeams = 4
    };
    enum class ESpawnAsEve { NoChange = 0, Normal = 1, ForceTrue = 2 };
    enum class EDecayExclusion { NoChange = 0, Nothing = 1, Architecture = 2, Containers = 3, ArchitectureAndContainers = 4 };

    int32_t h = 0, m = 0, d = 0, p = 0, s = 0, e = 0;

    // The fields read as their enumerations: a value the enumeration does not define reads as NoChange.
    EHungerRate hungerRate() const { return CastToEnum<EHungerRate>(h, 3); }
    EMapCleanTime mapCleanTime() const { return CastToEnum<EMapCleanTime>(m, 3); }
    EDecayTime decayTime() const { return CastToEnum<EDecayTime>(d, 4); }
    EPlayMode playMode() const { return CastToEnum<EPlayMode>(p, 4); }
    ESpawnAsEve spawnAsEve() const { return CastToEnum<ESpawnAsEve>(s, 2); }
    EDecayExclusion decayExclusion() const { return CastToEnum<EDecayExclusion>(e, 4); }
    void set_hungerRate(EHungerRate v) { h = int32_t(v); }
    void set_mapCleanTime(EMapCleanTime v) { m = int32_t(v); }
    void set_decayTime(EDecayTime v) { d = int32_t(v); }
    void set_playMode(EPlayMode v) { p = int32_t(v); }
    void set_spawnAsEve(ESpawnAsEve v) { s = int32_t(v); }
    void set_decayExclusion(EDecayExclusion v) { e = int32_t(v); }

    // Parses the JSON object text; none when it is not a JSON object. Absent or mistyped keys stay 0.
    static std::optional<PrivateServerSettings> Parse(const std::string& json);
    // {"h":..,"m":..,"d":..,"p":..,"s":..,"e":..}
    std::string ToJson() const;
    bool operator==(const PrivateServerSettings&) const = default;
    bool isAllZero() const { return *this == PrivateServerSettings{}; }

    // Equal records; none equals nothing.
    static bool Equals(const std::optional<PrivateServerSettings>& a, const std::optional<PrivateServerSettings>& b) {
        return a && b && *a == *b;
    }
    // Each field: the override's value when it is not 0, else the basic one (0 without basics).
    static PrivateServerSettings CreateByAdd(const std::optional<PrivateServerSettings>& basics,
                                             const std::optional<PrivateServerSettings>& overrides);
    // Each field: the result's value where it differs from the basic one, else 0 (none counts as zeros).
    static PrivateServerSettings CreateBySub(const std::optional<PrivateServerSettings>& result,
                                             const std::optional<PrivateServerSettings>& basics);

private:
    template <typename E>
    static E CastToEnum(int32_t v, int32_t last) {
        return v >= 0 && v <= last ? E(v) : E(0);
    }
};

}  // namespace game
