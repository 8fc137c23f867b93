#include "customanim/SpeechAnimationTrackController.h"

#include <algorithm>

#include "customanim/AnimationSectionUIController.h"
#include "customanim/ClipTime.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/SpeechAnimRecorder.h"
#include "customanim/TrackJson.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"

namespace game {

void SpeechAnimationTrackController::Initialize(ECustomAnimatable, float totalLength, engine::Component* target,
                                                float currentTime, IAnimationTrackOwner* parentUI) {
    m_totalLength = totalLength;
    m_speechCtrl = dynamic_cast<RagdollSpeechController*>(target);
    m_currentTime = currentTime;
    SetOwner(parentUI);
    border(ECustomAnimBorder::Stop);
    locked(false);
    highlighted(false);
}

void SpeechAnimationTrackController::currentTime(float t) {
    m_currentTime = t;
    auto* line = m_speechCtrl.get();
    auto* recorder = speechAnim.get();
    if (!m_allowPlayback || !line || !recorder) return;
    const float w = WrapTime(t);
    engine::Color color;
    int size = 0;
    bool hit = false;
    const std::string text = recorder->PlaybackText(w, "", color, size, hit);
    line->SetText(text);
    line->SetColor(color);
    // Played lines show at the plain size, whatever was recorded.
    line->SetSizeLevel(1);
    line->EnableInteraction(!m_locked && ApproximatelyEqual(w, t) && !recorder->FindCurrent(t));
}

float SpeechAnimationTrackController::endTime() const { return speechAnim ? speechAnim->globalEndTime() : 0; }

bool SpeechAnimationTrackController::consistentWithTargetStates() const {
    auto* line = m_speechCtrl.get();
    if (!line || !speechAnim) return true;
    engine::Color color;
    int size = 0;
    bool hit = false;
    const std::string text = speechAnim->PlaybackText(m_currentTime, "", color, size, hit);
    return text == line->text() && size == line->sizeLevel() && color == line->color();
}

bool SpeechAnimationTrackController::TakeSnapshot(float, float& passEndTime) {
    passEndTime = 0;
    auto* line = m_speechCtrl.get();
    auto* recorder = speechAnim.get();
    if (m_locked || !line || !recorder) return false;
    const float t = m_currentTime;
    const float d = std::max(kMinSectionLength, line->textLastDuration());
    if (recorder->OverlapAnyAnimation(t, t + d)) return false;
    passEndTime = recorder->TakeSnapshot(t, d, line->text(), line->color(), line->sizeLevel());
    AddSection(t)->SetLength(d);
    MarkDirty();
    return true;
}

void SpeechAnimationTrackController::DeleteAnimSection(AnimationSectionUIController* section) {
    DeleteSectionWithSpans(section, [this](int i) {
        if (auto* recorder = speechAnim.get()) recorder->DeleteDataChunkAt(i);
    });
}

float SpeechAnimationTrackController::MoveTimeBeforeStart(float time) const {
    return speechAnim ? speechAnim->MoveTimeBeforeStart(time) : time;
}

float SpeechAnimationTrackController::MoveTimeAfterEnd(float time) const {
    return speechAnim ? speechAnim->MoveTimeAfterEnd(time) : time;
}

AnimationSectionUIController* SpeechAnimationTrackController::AddSection(float start) {
    auto* section = BaseAnimationTrack::AddSection(start);
    section->SetLength(0);
    ReverseDrawOrder(*section);
    return section;
}

void SpeechAnimationTrackController::TakeSpans(std::vector<SpeechAnimData> spans) {
    speechAnim->ResetData(std::move(spans));
    for (const auto& span : speechAnim->recordings()) AddSection(span.fTimeOffset())->SetLength(span.fLength());
}

std::string SpeechAnimationTrackController::SerializeToBytes() {
    return speechAnim ? TrackPayloads::EncodeSpeech(speechAnim->recordings()) : std::string();
}

bool SpeechAnimationTrackController::DeserializeFromBytes(const std::string& bytes) {
    std::vector<SpeechAnimData> spans;
    if (!speechAnim || !TrackPayloads::DecodeSpeech(bytes, spans)) return false;
    TakeSpans(std::move(spans));
    return true;
}

std::string SpeechAnimationTrackController::SerializeToJsonString() {
    return speechAnim ? TrackJson::WriteSpeeches(speechAnim->recordings()) : std::string();
}

bool SpeechAnimationTrackController::DeserializeFromJsonString(const std::string& json) {
    std::vector<SpeechAnimData> spans;
    if (!speechAnim || !TrackJson::ReadSpeeches(json, spans)) {
        engine::LogError("Deserialize json string for SpeechAnimationTrack caught exception.");
        return false;
    }
    TakeSpans(std::move(spans));
    return true;
}

}  // namespace game
