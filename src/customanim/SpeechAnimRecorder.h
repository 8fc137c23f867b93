#pragma once
// The speech spans of a clip: each a one-step snapshot of a text with its colour and size level.
#include <string>

#include "customanim/AnimSpans.h"
#include "customanim/BaseAnimRecorder.h"
#include "engine/Math.h"

namespace game {

class SpeechAnimRecorder : public BaseAnimRecorder<SpeechAnimData> {
public:
    // A span from fTime lasting duration; the time of the tick after its end.
    float TakeSnapshot(float fTime, float duration, const std::string& text, engine::Color color, int sizeLevel);
    // The covering span's text, colour and size, else the previous span's, else (defaultText, opaque black, 0).
    std::string PlaybackText(float fTime, const std::string& defaultText, engine::Color& color, int& sizeLevel,
                             bool& hitSpan) const;

    static Color32 ToBytes(engine::Color c);
    static engine::Color ToFloats(Color32 c);
};

}  // namespace game
