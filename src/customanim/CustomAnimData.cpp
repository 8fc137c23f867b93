/*
 * Turns a clip into bytes and back through ClipBytes. The version string picks the decoder, and
 * each decoder fills a local first, so a failed read leaves the pack untouched.
 */
#include "customanim/CustomAnimData.h"

#include "customanim/ClipBytes.h"

namespace game {

std::string AnimDataPack::SerializeToBytes() const { return ClipBytes::EncodePack(*this); }

bool AnimDataPack::DeserializeFromBytes(std::string_view bytes, std::string_view version) {
    if (version == "v1") return DeserializeFromBytes_v1(bytes);
    if (version == "v2") return DeserializeFromBytes_v2(bytes);
    return false;
}

bool AnimDataPack::DeserializeFromBytes_v1(std::string_view bytes) {
    std::vector<TrackData> read;
    if (!ClipBytes::DecodePackV1(bytes, read)) return false;
    tracks = std::move(read);
    // The v1 bytes carry no kind, so a reused pack must drop its old one.
    kind = ECustomAnimKind::Normal;
    return true;
}

bool AnimDataPack::DeserializeFromBytes_v2(std::string_view bytes) {
    AnimDataPack read;
    if (!ClipBytes::DecodePackV2(bytes, read)) return false;
    tracks = std::move(read.tracks);
    kind = read.kind;
    return true;
}

}  // namespace game
