/*
 * Turns angle samples into spans on a timeline of 60 ticks a second and evaluates them again.
 * StartRecording inserts an empty span and keeps its index, RecordAngleDegree fills the working
 * curve, and StopRecording thins that curve and writes it into the span. The curve stays behind
 * under the span's start tick, so playback of the same span can use it without rebuilding.
 */
#include "customanim/AngleAnimRecorder.h"

#include <cmath>
#include <string>

#include "customanim/AnimCurveUtil.h"
#include "customanim/ClipTime.h"
#include "engine/Log.h"

namespace game {

namespace {
constexpr float kTick = 1.0f / AngleAnimRecorder::kTimeDiv;
}

void AngleAnimRecorder::StartRecording(float fTime) {
    m_workingCurve = AnimationCurve();
    AngleAnimData span;
    span.SetTimeDivident(kTimeDiv);
    span.o = SecondsToTicks(kTimeDiv, fTime);
    m_startTime = span.o;
    m_recordIndex = Insert(std::move(span));
}

void AngleAnimRecorder::RecordAngleDegree(float fTime, float degree) {
    if (!isRecording() || !m_workingCurve) return;
    // Key times count from the span's start, not from the timeline's: with a start at tick 60, a
    // sample at 1.5 s is stored at 0.5 s.
    m_workingCurve->AddKey(fTime - m_startTime * kTick, degree);
}

float AngleAnimRecorder::StopRecording(float fTime) {
    const int16_t stop = SecondsToTicks(kTimeDiv, fTime);
    // The list may have shrunk since the recording began, so the index is checked again; the
    // recording then closes without writing a span.
    if (!isRecording() || m_recordIndex >= static_cast<int>(recordings().size())) {
        m_recordIndex = -1;
        return (stop + 1) * kTick;
    }
    m_workingCurve = AnimCurveUtil::Compress(m_workingCurve ? *m_workingCurve : AnimationCurve(), kMaxDelta,
                                             kCheckSteps);
    AngleAnimData& span = recordings()[static_cast<size_t>(m_recordIndex)];
    span.l = ClampToInt16(stop - m_startTime);
    span.FromCurve(&*m_workingCurve);
    m_recordIndex = -1;
    return (stop + 1) * kTick;
}

float AngleAnimRecorder::PlaybackAngleDegree(float fTime, float defaultDegree, bool& hitSpan) {
    hitSpan = true;
    AngleAnimData* span = FindCurrent(fTime);
    // Between spans the previous one still supplies the angle, though hitSpan turns false; the
    // default is returned when no earlier span exists either.
    if (!span) {
        hitSpan = false;
        span = FindPrevious(fTime);
        if (!span) return defaultDegree;
    }
    // The working curve holds the unfinished recording here, so the span is evaluated through a
    // temporary curve and the cache is left alone.
    if (isRecording()) return span->ToCurve().Evaluate(fTime - span->fTimeOffset());
    if (span->o == m_startTime && m_workingCurve) return m_workingCurve->Evaluate(fTime - span->fTimeOffset());
    span->TrimData();
    m_startTime = span->o;
    m_workingCurve = span->ToCurve();
    return m_workingCurve->Evaluate(fTime - span->fTimeOffset());
}

bool AngleAnimRecorder::CheckTrim(int index, int tick) const {
    const AngleAnimData& span = recordings()[static_cast<size_t>(index)];
    if (tick < span.o || tick > span.o + span.l) {
        engine::LogError("Trimming invalid because time point is not in the time range of index: " +
                         std::to_string(index));
        return false;
    }
    return true;
}

void AngleAnimRecorder::DropCacheOf(const AngleAnimData& span) {
    if (span.o == m_startTime) m_workingCurve.reset();
}

void AngleAnimRecorder::TrimHead(int index, float fTime, bool immediate) {
    if (index < 0 || index >= static_cast<int>(recordings().size())) return;
    AngleAnimData& span = recordings()[static_cast<size_t>(index)];
    const int tick = span.ToIntTime(fTime);
    if (!CheckTrim(index, tick)) return;
    // Must come before the start moves, since the cache is matched by the span's old start tick.
    DropCacheOf(span);
    // The end stays put while the head moves: a span at 60 of length 30 cut at tick 70 gets start
    // 70, length 20 and 10 more ticks in trimStart.
    const int cut = tick - span.o;
    span.trimStart = ClampToInt16(span.trimStart + cut);
    span.o = static_cast<int16_t>(tick);
    span.l = ClampToInt16(span.l - cut);
    if (immediate) span.TrimData();
}

void AngleAnimRecorder::TrimTail(int index, float fTime, bool immediate) {
    if (index < 0 || index >= static_cast<int>(recordings().size())) return;
    AngleAnimData& span = recordings()[static_cast<size_t>(index)];
    const int tick = span.ToIntTime(fTime);
    if (!CheckTrim(index, tick)) return;
    DropCacheOf(span);
    span.l = ClampToInt16(tick - span.o);
    if (immediate) span.TrimData();
}

void AngleAnimRecorder::TrimPendings() {
    for (auto& span : recordings()) span.TrimData();
}

void AngleAnimRecorder::AddSmoothIn(float fDuration, float degree) {
    auto& list = recordings();
    if (list.empty()) return;
    float s = list.front().fTimeOffset() - fDuration;
    // Without enough room before the first span, the whole list moves later by the shortfall,
    // keeping the gaps between spans. A first span at tick 15 with a 0.5 s ease moves to 30, then
    // is stretched back to 0 with its keys 30 ticks later.
    if (s < 0) {
        const int shift = SecondsToTicks(kTimeDiv, -s);
        for (auto& span : list) span.o = ClampToInt16(span.o + shift);
        s = 0;
    }
    AngleAnimData& first = list.front();
    const int n = first.o - SecondsToTicks(kTimeDiv, s);
    first.o = ClampToInt16(first.o - n);
    first.l = ClampToInt16(first.l + n);
    for (auto& key : first.k) key.t = ClampToInt16(key.t + n);
    first.k.insert(first.k.begin(), KeyData{0, SaturateToInt16(std::floor(degree))});
}

void AngleAnimRecorder::AddSmoothOut(float fTime, float fDuration, float degree) {
    auto& list = recordings();
    if (list.empty()) return;
    const int16_t tick = SecondsToTicks(kTimeDiv, fTime);
    // When the last span ended before this tick, a zero-length span repeating its final key value
    // is appended, so that the ease starts here and not at the earlier end.
    if (list.back().o + list.back().l < tick) {
        AngleAnimData held;
        held.SetTimeDivident(kTimeDiv);
        held.o = tick;
        held.l = 0;
        if (!list.back().k.empty()) held.k.push_back({0, list.back().k.back().v});
        list.push_back(std::move(held));
    }
    AngleAnimData& last = list.back();
    last.l = ClampToInt16(last.l + SecondsToTicks(kTimeDiv, fDuration));
    last.k.push_back({last.l, SaturateToInt16(std::floor(degree))});
    DropCacheOf(last);
}

// A start tick alone cannot tell one list's span from another's, so a cache kept across a change
// of list could answer for the wrong span.
void AngleAnimRecorder::ClearWorkingState() {
    m_workingCurve.reset();
    m_recordIndex = -1;
    m_startTime = 0;
}

void AngleAnimRecorder::ShareData(const AngleAnimRecorder& other, bool copy) {
    if (copy)
        CopyRecordings(other);
    else
        m_recordings = other.recordingList();
    ClearWorkingState();
}

void AngleAnimRecorder::ResetData(std::shared_ptr<SpanList> list) {
    BaseAnimRecorder::ResetData(std::move(list));
    ClearWorkingState();
}

}  // namespace game
