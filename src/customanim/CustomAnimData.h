#pragma once
// A whole clip: its tracks (one part's spans as bytes each) and its kind. The pack's own byte form is "v2"
// (a map of tracks and kind); the older "v1" form (a bare array of tracks) is read as a Normal clip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class ECustomAnimatable : int32_t {
    Head = 0,
    LeftArm = 1,
    RightArm = 2,
    LeftLeg = 3,
    RightLeg = 4,
    Flip = 5,
    Body = 6,
    Speech = 7,
};

enum class ECustomAnimKind : int32_t { Normal = 0, Jump = 1 };

struct TrackData {
    ECustomAnimatable t = ECustomAnimatable::Head;
    std::string d;  // the part's spans as bytes (TrackPayloads)

    ECustomAnimatable type() const { return t; }
    const std::string& data() const { return d; }
    bool operator==(const TrackData&) const = default;
};

class AnimDataPack {
public:
    std::vector<TrackData> tracks;
    ECustomAnimKind kind = ECustomAnimKind::Normal;

    static constexpr const char* version() { return "v2"; }

    std::string SerializeToBytes() const;
    // "v1" or "v2"; any other version gives false. On false the pack keeps what it had.
    bool DeserializeFromBytes(std::string_view bytes, std::string_view version);
    bool DeserializeFromBytes_v1(std::string_view bytes);
    bool DeserializeFromBytes_v2(std::string_view bytes);
};

}  // namespace game
