#include "customanim/FlipAnimationTrackController.h"

#include "customanim/AnimationSectionUIController.h"
#include "customanim/ClipTime.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/RagdollUIController.h"
#include "customanim/TrackJson.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"

namespace game {

void FlipAnimationTrackController::Initialize(ECustomAnimatable, float totalLength, engine::Component* target,
                                              float currentTime, IAnimationTrackOwner* parentUI) {
    m_totalLength = totalLength;
    m_ragdoll = dynamic_cast<RagdollUIController*>(target);
    m_currentTime = currentTime;
    SetOwner(parentUI);
    border(ECustomAnimBorder::Stop);
    locked(false);
    highlighted(false);
}

void FlipAnimationTrackController::currentTime(float t) {
    m_currentTime = t;
    auto* ragdoll = m_ragdoll.get();
    auto* recorder = flipAnim.get();
    if (!m_allowPlayback || !ragdoll || !recorder) return;
    const float w = WrapTime(t);
    bool hit = false;
    ragdoll->SetFlipped(recorder->PlaybackFlip(w, false, hit));
    ragdoll->SetFlipInteractable(!m_locked && ApproximatelyEqual(w, t) &&
                                 !recorder->OverlapAnyAnimation(t, t + kSectionLength));
}

float FlipAnimationTrackController::endTime() const { return flipAnim ? flipAnim->globalEndTime() : 0; }

bool FlipAnimationTrackController::consistentWithTargetStates() const {
    if (!m_ragdoll || !flipAnim) return true;
    bool hit = false;
    return flipAnim->PlaybackFlip(m_currentTime, false, hit) == m_ragdoll->flipped();
}

bool FlipAnimationTrackController::TryStartRecording() { return TakeSnapshot(-1, m_nextStart); }

bool FlipAnimationTrackController::TakeSnapshot(float, float& passEndTime) {
    passEndTime = 0;
    const float t = m_currentTime;
    auto* recorder = flipAnim.get();
    if (m_locked || !recorder || !m_ragdoll || recorder->OverlapAnyAnimation(t, t + kSectionLength)) return false;
    passEndTime = recorder->TakeSnapshot(t, kSectionLength, m_ragdoll->flipped());
    AddSection(t);
    MarkDirty();
    return true;
}

void FlipAnimationTrackController::DeleteAnimSection(AnimationSectionUIController* section) {
    DeleteSectionWithSpans(section, [this](int i) {
        if (auto* recorder = flipAnim.get()) recorder->DeleteDataChunkAt(i);
    });
}

float FlipAnimationTrackController::MoveTimeBeforeStart(float time) const {
    return flipAnim ? flipAnim->MoveTimeBeforeStart(time) : time;
}

float FlipAnimationTrackController::MoveTimeAfterEnd(float time) const {
    return flipAnim ? flipAnim->MoveTimeAfterEnd(time) : time;
}

AnimationSectionUIController* FlipAnimationTrackController::AddSection(float start) {
    auto* section = BaseAnimationTrack::AddSection(start);
    section->SetLength(kSectionLength);
    ReverseDrawOrder(*section);
    return section;
}

void FlipAnimationTrackController::TakeSpans(std::vector<FlipAnimData> spans) {
    flipAnim->ResetData(std::move(spans));
    for (const auto& span : flipAnim->recordings()) AddSection(span.fTimeOffset())->SetLength(span.fLength());
}

std::string FlipAnimationTrackController::SerializeToBytes() {
    return flipAnim ? TrackPayloads::EncodeFlip(flipAnim->recordings()) : std::string();
}

bool FlipAnimationTrackController::DeserializeFromBytes(const std::string& bytes) {
    std::vector<FlipAnimData> spans;
    if (!flipAnim || !TrackPayloads::DecodeFlip(bytes, spans)) return false;
    TakeSpans(std::move(spans));
    return true;
}

std::string FlipAnimationTrackController::SerializeToJsonString() {
    return flipAnim ? TrackJson::WriteFlips(flipAnim->recordings()) : std::string();
}

bool FlipAnimationTrackController::DeserializeFromJsonString(const std::string& json) {
    std::vector<FlipAnimData> spans;
    if (!flipAnim || !TrackJson::ReadFlips(json, spans)) {
        engine::LogError("Deserialize json string for FlipAnimationTrack caught exception.");
        return false;
    }
    TakeSpans(std::move(spans));
    return true;
}

}  // namespace game
