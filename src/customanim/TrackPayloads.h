#pragma once
// The bytes of one part's spans inside a clip (TrackData.d): head and body an array of angle spans, a limb the map
// {u: upper spans, l: lower spans}, the facing an array of facing spans, the speech an array of speech spans.
// Angle spans apply their pending trims before they are written. Decoders answer false on any fault.
#include <string>
#include <string_view>
#include <vector>

#include "customanim/AnimSpans.h"

namespace game::TrackPayloads {

std::string EncodeHinge(std::vector<AngleAnimData>& spans);
bool DecodeHinge(std::string_view bytes, std::vector<AngleAnimData>& out);

std::string EncodeLimb(std::vector<AngleAnimData>& upper, std::vector<AngleAnimData>& lower);
bool DecodeLimb(std::string_view bytes, std::vector<AngleAnimData>& upper, std::vector<AngleAnimData>& lower);

std::string EncodeFlip(const std::vector<FlipAnimData>& spans);
bool DecodeFlip(std::string_view bytes, std::vector<FlipAnimData>& out);

std::string EncodeSpeech(const std::vector<SpeechAnimData>& spans);
bool DecodeSpeech(std::string_view bytes, std::vector<SpeechAnimData>& out);

}  // namespace game::TrackPayloads
