#pragma once
// The JSON forms of a track's spans: an object whose members ("d" for one list; "u" and "l" for a limb's two
// joints) hold the spans, each an object of its record's fields. Angle spans apply their pending trims before
// they are written. Readers answer false on any fault and leave the lists as they were.
#include <string>
#include <utility>
#include <vector>

#include "customanim/AnimSpans.h"

namespace game::TrackJson {

using AngleMembers = std::vector<std::pair<std::string, std::vector<AngleAnimData>*>>;

std::string WriteAngles(const AngleMembers& members);
bool ReadAngles(const std::string& json, const AngleMembers& members);

std::string WriteFlips(const std::vector<FlipAnimData>& spans);
bool ReadFlips(const std::string& json, std::vector<FlipAnimData>& out);

std::string WriteSpeeches(const std::vector<SpeechAnimData>& spans);
bool ReadSpeeches(const std::string& json, std::vector<SpeechAnimData>& out);

}  // namespace game::TrackJson
