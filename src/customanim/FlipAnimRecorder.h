#pragma once
// The facing spans of a clip: each a one-step snapshot of whether the figure is mirrored.
#include "customanim/AnimSpans.h"
#include "customanim/BaseAnimRecorder.h"

namespace game {

class FlipAnimRecorder : public BaseAnimRecorder<FlipAnimData> {
public:
    // A span from fTime lasting duration; the time of the tick after its start.
    float TakeSnapshot(float fTime, float duration, bool flipped);
    // The covering span's flag, else the previous span's, else defaultFlip.
    bool PlaybackFlip(float fTime, bool defaultFlip, bool& hitSpan) const;
};

}  // namespace game
