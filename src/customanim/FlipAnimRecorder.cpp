/*
 * Stores facing spans in ticks of 1/60 second and looks them up by time.
 */
#include "customanim/FlipAnimRecorder.h"

#include "customanim/ClipTime.h"

namespace game {

float FlipAnimRecorder::TakeSnapshot(float fTime, float duration, bool flipped) {
    FlipAnimData span;
    span.SetTimeDivident(60);
    span.o = SecondsToTicks(60, fTime);
    // Length is the difference of two tick positions: 1.5 s lasting 1 s gives 150 - 90 = 60.
    span.l = ClampToInt16(SecondsToTicks(60, fTime + duration) - span.o);
    span.f = flipped;
    // Read before the span is moved away.
    const int start = span.o;
    Insert(std::move(span));
    return (start + 1) * (1.0f / 60);
}

bool FlipAnimRecorder::PlaybackFlip(float fTime, bool defaultFlip, bool& hitSpan) const {
    hitSpan = true;
    if (const auto* s = FindCurrent(fTime)) return s->f;
    hitSpan = false;
    if (const auto* s = FindPrevious(fTime)) return s->f;
    return defaultFlip;
}

}  // namespace game
