/*
 * Records a target's joint angles over time and plays them back, keeping the strip's sections in
 * step with the spans in the joints' recorders. Moving the cursor is the main drive: while
 * recording it extends the section and samples the target, otherwise it poses the target from the
 * recorders. Snapshots are built from the same start, record and stop calls, and edits change the
 * section and each joint's span under one index. The lower half spreads each operation over the
 * joints and skips a joint without a recorder.
 */
#include "customanim/ContinousAnimationTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/AnimationSectionUIController.h"
#include "customanim/ClipTime.h"

namespace game {

// Brings an angle into -180 to 180, both ends included: 190 becomes -170, 540 becomes 180. A
// non-finite angle gives 0.
float ContinousAnimationTrack::WrapAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Leaves less than one turn, so each loop below runs at most once. Without it a huge float
    // would not change when 360 is taken off, and the loop would never end.
    degrees = std::fmod(degrees, 360.0f);
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

void ContinousAnimationTrack::Initialize(ECustomAnimatable type, float totalLength, engine::Component* target,
                                         float currentTime, IAnimationTrackOwner* parentUI) {
    m_type = type;
    m_totalLength = totalLength;
    BindTarget(target);
    m_currentTime = currentTime;
    SetOwner(parentUI);
    border(ECustomAnimBorder::Stop);
    locked(false);
    const engine::Ref<ContinousAnimationTrack> self(this);
    // Subscribed before highlighted(false) below, so that a change raised by that call can reach
    // the target.
    m_highlightSub = highlightChangedEvent.Subscribe([self](bool on) {
        if (auto* t = self.get()) t->HighlightTarget(on);
    });
    highlighted(false);
}

// ---- the cursor

void ContinousAnimationTrack::currentTime(float t) {
    // While recording, the target is only read, as playback would overwrite the pose being
    // recorded. Otherwise both the wrapped and the real time are passed on, so that PlaybackData
    // can tell a repeated stretch from the original one.
    m_currentTime = t;
    if (recording())
        FollowRecording(t);
    else if (m_allowPlayback)
        PlaybackData(WrapTime(t), t);
}

void ContinousAnimationTrack::FollowRecording(float t) {
    // The length is held at 0 when the cursor moves back before the recording's start.
    if (auto* section = m_recordingSection.get()) section->SetLength(std::max(0.0f, t - m_recordStartTime));
    if (t - m_recordLastCheck >= kSampleIntervalTime) Sample(t);
    // The sections the recording runs over: gone once passed, cut at the head while the cursor is inside.
    const int recordingIndex = FindSectionIndex(m_recordingSection.get());
    if (recordingIndex < 0) return;
    // i does not advance after a deletion, because the next section slides into its place. With a
    // recording from 2 and the cursor at 5, a section from 3 to 4 is deleted and one from 4.5 to 7
    // is cut to start at 5; then the loop ends, as later sections start later still.
    for (size_t i = static_cast<size_t>(recordingIndex) + 1; i < m_sections.size();) {
        AnimationSectionUIController* s = m_sections[i].get();
        if (s->end() <= t) {
            DeleteAnimSection(s);
            continue;
        }
        if (s->start() < t) {
            s->ResetStart(t);
            TrimHeadDataChunkAt(static_cast<int>(i), t, false);
        }
        break;
    }
}

void ContinousAnimationTrack::Sample(float time) {
    m_recordLastCheck = time;
    RecordData(time);
    MarkDirty();
}

// ---- recording and snapshots

bool ContinousAnimationTrack::TryStartRecording() {
    const float t = m_currentTime;
    // An interval of no length asks whether the cursor itself lies on a recorded span.
    if (recording() || m_locked || OverlapAnyAnimation(t, t)) return false;
    m_recordStartTime = t;
    StartRecording(t);
    // Takes the first key at the start itself and sets the time from which the next sample
    // interval is counted.
    Sample(t);
    m_recordingSection = AddSection(t);
    return true;
}

// Ends the recording but leaves its section on the strip. Answers the latest stop time among the
// joints, or the cursor's time when nothing was being recorded.
float ContinousAnimationTrack::StopRecording() {
    if (!recording()) return m_currentTime;
    m_recordStartTime = -1;
    m_recordingSection.reset();
    return StopRecording(m_currentTime);
}

// Records the present pose as a short span. With a transition time of 0 or more, one span blends
// from the older pose into the present one; with a negative one, the pose is held and any gap
// before it gets a filler section. A refusal leaves passEndTime at 0.
bool ContinousAnimationTrack::TakeSnapshot(float transitionTime, float& passEndTime) {
    passEndTime = 0;
    if (recording()) return false;
    const float t = m_currentTime;
    const float t1 = std::clamp(t + kSnapshotLength, 0.0f, m_totalLength);
    if (transitionTime >= 0) {
        // Near the start the transition gets shorter: with the cursor at 0.5 and a transition of
        // 2, t0 is 0 and not -1.5.
        const float t0 = std::clamp(t - transitionTime, 0.0f, m_totalLength);
        if (m_locked || OverlapAnyAnimation(t0, t1)) return false;
        StartRecording(t0);
        // The present pose must be recorded first, because the playback below puts the older pose
        // on the target.
        RecordData(t1);
        // From the pose the track holds before t0 into the present one.
        PlaybackData(t0, t0);
        RecordData(t0);
        passEndTime = StopRecording(t1);
        AddSection(t0)->SetLength(t1 - t0);
        MarkDirty();
        return true;
    }
    if (m_locked || OverlapAnyAnimation(t, t1)) return false;
    StartRecording(t);
    RecordData(t);
    RecordData(t1);
    AnimationSectionUIController* added = AddSection(t);
    added->SetLength(kSnapshotLength);
    passEndTime = StopRecording(t1);
    // A filler from the end of the section before into the snapshot's pose.
    const int index = FindSectionIndex(added);
    const float p = index > 0 ? m_sections[static_cast<size_t>(index - 1)]->end() : 0.0f;
    // If the section before ends at 2 and the snapshot starts at 5, the filler covers 2 to 5; with
    // no section before, it starts at 0. Sections that touch need none.
    if (p < t) {
        StartRecording(p);
        // RecordData reads the target, so the pose to be stored has to be played onto it first.
        PlaybackData(p, p);
        RecordData(p);
        const float justAfter = t + std::numeric_limits<float>::denorm_min();
        PlaybackData(justAfter, justAfter);
        RecordData(t);
        AddSection(p)->SetLength(t - p);
        // The answer is dropped on purpose: passEndTime stays the end of the snapshot, not of the
        // filler.
        StopRecording(t);
    }
    MarkDirty();
    return true;
}

// ---- edits

void ContinousAnimationTrack::DeleteAnimSection(AnimationSectionUIController* section) {
    DeleteSectionWithSpans(section, [this](int i) { DeleteDataChunkAt(i); });
}

void ContinousAnimationTrack::TrimHeadBasedOnCurrentTime(AnimationSectionUIController* section) {
    const int i = FindSectionIndex(section);
    const float t = m_currentTime;
    // The index is tested first, so a section that is not on the track is never dereferenced. The
    // cursor must lie strictly inside, or one side of the cut would be empty.
    if (i < 0 || !(section->start() < t && t < section->end())) return;
    section->ResetStart(t);
    TrimHeadDataChunkAt(i, t, true);
    MarkDirty();
}

void ContinousAnimationTrack::TrimTailBasedOnCurrentTime(AnimationSectionUIController* section) {
    const int i = FindSectionIndex(section);
    const float t = m_currentTime;
    if (i < 0 || !(section->start() < t && t < section->end())) return;
    // For a section from 2 to 6 with the cursor at 4, the new length is 2. The spans are cut at
    // the same time below.
    section->SetLength(t - section->start());
    TrimTailDataChunkAt(i, t, true);
    MarkDirty();
}

// ---- over the joints' recorders

float ContinousAnimationTrack::endTime() const {
    float end = 0;
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) end = std::max(end, r->globalEndTime());
    return end;
}

// Each joint proposes a time and the earliest wins, so proposals of 3 and 2.5 give 2.5.
float ContinousAnimationTrack::MoveTimeBeforeStart(float time) const {
    float answer = time;
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) answer = j == 0 ? r->MoveTimeBeforeStart(time) : std::min(answer, r->MoveTimeBeforeStart(time));
    return answer;
}

// The counterpart of MoveTimeBeforeStart: the latest proposal wins, so 6 and 7 give 7.
float ContinousAnimationTrack::MoveTimeAfterEnd(float time) const {
    float answer = time;
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) answer = j == 0 ? r->MoveTimeAfterEnd(time) : std::max(answer, r->MoveTimeAfterEnd(time));
    return answer;
}

bool ContinousAnimationTrack::OverlapAnyAnimation(float timeBegin, float timeEnd) const {
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j); r && r->OverlapAnyAnimation(timeBegin, timeEnd)) return true;
    return false;
}

void ContinousAnimationTrack::StartRecording(float time) {
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) r->StartRecording(time);
}

// Stops each joint's recorder, then has it trim its pendings, and answers the latest stop time.
float ContinousAnimationTrack::StopRecording(float time) {
    float answer = 0;
    for (int j = 0; j < jointCount(); ++j) {
        auto* r = angleRecorder(j);
        if (!r) continue;
        const float stop = r->StopRecording(time);
        r->TrimPendings();
        answer = j == 0 ? stop : std::max(answer, stop);
    }
    return answer;
}

// Removes the same index from each joint, since section i stands for span i in all of them.
void ContinousAnimationTrack::DeleteDataChunkAt(int index) {
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) r->DeleteDataChunkAt(index);
}

void ContinousAnimationTrack::TrimHeadDataChunkAt(int index, float time, bool immediate) {
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) r->TrimHead(index, time, immediate);
}

void ContinousAnimationTrack::TrimTailDataChunkAt(int index, float time, bool immediate) {
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) r->TrimTail(index, time, immediate);
}

void ContinousAnimationTrack::RecordData(float time) {
    if (!hasTarget()) return;
    for (int j = 0; j < jointCount(); ++j)
        if (auto* r = angleRecorder(j)) r->RecordAngleDegree(time, WrapAngle(TargetAngle(j)));
}

void ContinousAnimationTrack::PlaybackData(float playTime, float hitTime) {
    if (!hasTarget()) return;
    bool anyHit = false;
    for (int j = 0; j < jointCount(); ++j) {
        auto* r = angleRecorder(j);
        if (!r) continue;
        bool hit = false;
        SetTargetAngle(j, r->PlaybackAngleDegree(playTime, 0, hit));
        anyHit = anyHit || hit;
    }
    // The target may be handled only where no joint has a recorded span, the time was not wrapped
    // and the track is unlocked. If the cursor at 12 plays time 2, for example, interaction is
    // off.
    EnableTargetInteraction(!anyHit && ApproximatelyEqual(playTime, hitTime) && !m_locked);
}

bool ContinousAnimationTrack::consistentWithTargetStates() const { return ConsistentWithTargetStates(m_currentTime); }

// Compares the target with what playback would give at this time, allowing half a degree per
// joint: a target at 370 wraps to 10 and matches a played 10.3, but not 11. A track without a
// target counts as consistent.
bool ContinousAnimationTrack::ConsistentWithTargetStates(float time) const {
    if (!hasTarget()) return true;
    for (int j = 0; j < jointCount(); ++j) {
        auto* r = angleRecorder(j);
        if (!r) continue;
        const float played = r->PlaybackAngleDegree(time, 0);
        if (std::fabs(WrapAngle(TargetAngle(j)) - played) > 0.5f) return false;
    }
    return true;
}

// Gives each joint the list at its own index; surplus lists are ignored, and joints without a list
// keep their data.
void ContinousAnimationTrack::TakeSpans(std::vector<std::vector<AngleAnimData>> lists) {
    for (int j = 0; j < jointCount() && j < static_cast<int>(lists.size()); ++j)
        if (auto* r = angleRecorder(j)) r->ResetData(std::move(lists[static_cast<size_t>(j)]));
    auto* first = angleRecorder(0);
    if (!first) return;
    // Sections are built from joint 0 alone, so the other joints' lists must match it span for
    // span. They are only added, so the strip must be empty beforehand for the indexes to agree.
    for (const auto& span : first->recordings()) AddSection(span.fTimeOffset())->SetLength(span.fLength());
}

}  // namespace game
