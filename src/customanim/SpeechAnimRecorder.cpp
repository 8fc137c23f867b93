/*
 * Stores speech lines as spans counted in ticks of 1/60 second and looks them up again by time.
 * Colours are kept as bytes and turned back into floats on playback.
 */
#include "customanim/SpeechAnimRecorder.h"

#include <algorithm>
#include <cmath>

#include "customanim/ClipTime.h"

namespace game {

Color32 SpeechAnimRecorder::ToBytes(engine::Color c) {
    // NaN is caught first because clamp would let it through to lround. Other values are clamped
    // and rounded: 0.5 gives 127.5, stored as 128.
    auto byte = [](float v) {
        if (std::isnan(v)) return uint8_t{0};
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

engine::Color SpeechAnimRecorder::ToFloats(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

float SpeechAnimRecorder::TakeSnapshot(float fTime, float duration, const std::string& text, engine::Color color,
                                       int sizeLevel) {
    SpeechAnimData span;
    span.SetTimeDivident(60);
    span.o = SecondsToTicks(60, fTime);
    // The length is the difference of two converted times, so the end falls on the tick of fTime +
    // duration. Start tick 60 and end tick 66 give length 6 and a returned time of 67/60.
    span.l = ClampToInt16(SecondsToTicks(60, fTime + duration) - span.o);
    span.t = text;
    span.c = ToBytes(color);
    span.s = static_cast<uint8_t>(std::clamp(sizeLevel, 0, 255));
    // Taken before the span is moved into Insert.
    const int end = span.o + span.l;
    Insert(std::move(span));
    return (end + 1) * (1.0f / 60);
}

std::string SpeechAnimRecorder::PlaybackText(float fTime, const std::string& defaultText, engine::Color& color,
                                             int& sizeLevel, bool& hitSpan) const {
    hitSpan = true;
    const SpeechAnimData* s = FindCurrent(fTime);
    if (!s) {
        // In a gap the previous line stays up, but hitSpan is false so the caller can tell it from
        // a covering span.
        hitSpan = false;
        s = FindPrevious(fTime);
    }
    if (!s) {
        color = {0, 0, 0, 1};
        sizeLevel = 0;
        return defaultText;
    }
    color = ToFloats(s->c);
    sizeLevel = s->s;
    return s->text();
}

}  // namespace game
