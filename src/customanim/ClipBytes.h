#pragma once
// The MessagePack forms of every clip record: maps keyed by field name in declaration order (base fields first),
// integers in their smallest signed form, bin8 only up to 254 bytes, nil for an absent text or list. The readers
// take bytes from anywhere (other players' clips): they check every length against the input, read every
// integer form but refuse values outside a field's range, refuse spans whose tick divisor is not positive, read a
// nil list as empty and skip unknown keys. They answer false on any fault and never throw.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "customanim/AnimIndex.h"
#include "customanim/AnimSpans.h"
#include "customanim/CustomAnimData.h"

namespace game::ClipBytes {

// Single spans (a span's byte form also serves its deep copy).
std::string EncodeSpan(const AngleAnimData& span);
std::string EncodeSpan(const FlipAnimData& span);
std::string EncodeSpan(const SpeechAnimData& span);
bool DecodeSpan(std::string_view bytes, AngleAnimData& out);
bool DecodeSpan(std::string_view bytes, FlipAnimData& out);
bool DecodeSpan(std::string_view bytes, SpeechAnimData& out);

// Packs: "v2" is the map {tracks, kind}; "v1" a bare array of tracks.
std::string EncodePack(const AnimDataPack& pack);
bool DecodePackV2(std::string_view bytes, AnimDataPack& out);
bool DecodePackV1(std::string_view bytes, std::vector<TrackData>& out);

// The record inside a clip file (before compression).
std::string EncodeContents(const AnimContents& contents);
bool DecodeContents(std::string_view bytes, AnimContents& out);

}  // namespace game::ClipBytes
