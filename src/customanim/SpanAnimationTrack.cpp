/*
 * Holds the shared body of the span tracks, compiled once for facings and once for speech lines.
 * Saving hands the recorder's spans to the codec that SpanForms picks. Loading decodes into a
 * local list and passes it to TakeSpans only on success, so a failed load leaves both recorder and
 * strip untouched. The recorder comes from the subclass through a virtual call and may be null, in
 * which case the queries here give neutral answers.
 */
#include "customanim/SpanAnimationTrack.h"

#include <vector>

#include "customanim/AnimationSectionUIController.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/RagdollSpeechController.h"
#include "customanim/RagdollUIController.h"
#include "customanim/SpeechAnimRecorder.h"
#include "customanim/TrackJson.h"
#include "customanim/TrackPayloads.h"
#include "engine/Log.h"

namespace game {

namespace {

// The byte and JSON forms of a kind's spans, and the kind's name in the log.
template <typename Recorder>
struct SpanForms;

// The codec is chosen at compile time by recorder type. The primary template is only declared, so
// a recorder without a specialisation fails to compile.
template <>
struct SpanForms<FlipAnimRecorder> {
    static constexpr const char* kName = "FlipAnimationTrack";
    static std::string Encode(const std::vector<FlipAnimData>& s) { return TrackPayloads::EncodeFlip(s); }
    static bool Decode(const std::string& b, std::vector<FlipAnimData>& s) { return TrackPayloads::DecodeFlip(b, s); }
    static std::string Write(const std::vector<FlipAnimData>& s) { return TrackJson::WriteFlips(s); }
    static bool Read(const std::string& j, std::vector<FlipAnimData>& s) { return TrackJson::ReadFlips(j, s); }
};

template <>
struct SpanForms<SpeechAnimRecorder> {
    static constexpr const char* kName = "SpeechAnimationTrack";
    static std::string Encode(const std::vector<SpeechAnimData>& s) { return TrackPayloads::EncodeSpeech(s); }
    static bool Decode(const std::string& b, std::vector<SpeechAnimData>& s) { return TrackPayloads::DecodeSpeech(b, s); }
    static std::string Write(const std::vector<SpeechAnimData>& s) { return TrackJson::WriteSpeeches(s); }
    static bool Read(const std::string& j, std::vector<SpeechAnimData>& s) { return TrackJson::ReadSpeeches(j, s); }
};

}  // namespace

// A target of another component type, or a null one, becomes null through the cast.
template <typename Recorder, typename Target>
void SpanAnimationTrack<Recorder, Target>::Initialize(ECustomAnimatable, float totalLength, engine::Component* target,
                                                      float currentTime, IAnimationTrackOwner* parentUI) {
    m_totalLength = totalLength;
    m_target = dynamic_cast<Target*>(target);
    // Stored directly in the field, not through the currentTime setter, so initialising does not
    // yet play anything onto the target.
    m_currentTime = currentTime;
    SetOwner(parentUI);
    border(ECustomAnimBorder::Stop);
    locked(false);
    highlighted(false);
}

template <typename Recorder, typename Target>
float SpanAnimationTrack<Recorder, Target>::endTime() const {
    auto* r = recorder();
    return r ? r->globalEndTime() : 0;
}

template <typename Recorder, typename Target>
void SpanAnimationTrack<Recorder, Target>::DeleteAnimSection(AnimationSectionUIController* section) {
    // The index passed to the callback picks the recorder's span to drop, so spans and sections
    // have to stay in the same order.
    DeleteSectionWithSpans(section, [this](int i) {
        if (auto* r = recorder()) r->DeleteDataChunkAt(i);
    });
}

// Without a recorder there are no spans to step around, so the time comes back unchanged;
// MoveTimeAfterEnd does the same.
template <typename Recorder, typename Target>
float SpanAnimationTrack<Recorder, Target>::MoveTimeBeforeStart(float time) const {
    auto* r = recorder();
    return r ? r->MoveTimeBeforeStart(time) : time;
}

template <typename Recorder, typename Target>
float SpanAnimationTrack<Recorder, Target>::MoveTimeAfterEnd(float time) const {
    auto* r = recorder();
    return r ? r->MoveTimeAfterEnd(time) : time;
}

// Callers must have checked that recorder() is not null, because it is used here unguarded.
template <typename Recorder, typename Target>
template <typename Spans>
void SpanAnimationTrack<Recorder, Target>::TakeSpans(Spans spans) {
    auto* r = recorder();
    r->ResetData(std::move(spans));
    // Walks the recorder's own list, since the argument has been moved from. The length is set
    // after AddSection because a kind may create its sections empty, as speech does.
    for (const auto& span : r->recordings()) AddSection(span.fTimeOffset())->SetLength(span.fLength());
}

template <typename Recorder, typename Target>
std::string SpanAnimationTrack<Recorder, Target>::SerializeToBytes() {
    auto* r = recorder();
    return r ? SpanForms<Recorder>::Encode(r->recordings()) : std::string();
}

template <typename Recorder, typename Target>
bool SpanAnimationTrack<Recorder, Target>::DeserializeFromBytes(const std::string& bytes) {
    typename Recorder::SpanList spans;
    // The recorder is tested first, so nothing is decoded when there is nowhere to put the spans.
    if (!recorder() || !SpanForms<Recorder>::Decode(bytes, spans)) return false;
    TakeSpans(std::move(spans));
    return true;
}

template <typename Recorder, typename Target>
std::string SpanAnimationTrack<Recorder, Target>::SerializeToJsonString() {
    auto* r = recorder();
    return r ? SpanForms<Recorder>::Write(r->recordings()) : std::string();
}

template <typename Recorder, typename Target>
bool SpanAnimationTrack<Recorder, Target>::DeserializeFromJsonString(const std::string& json) {
    typename Recorder::SpanList spans;
    // A missing recorder and unreadable text end in the same log line; the byte form fails
    // silently.
    if (!recorder() || !SpanForms<Recorder>::Read(json, spans)) {
        engine::LogError(std::string("Deserialize json string for ") + SpanForms<Recorder>::kName +
                         " caught exception.");
        return false;
    }
    TakeSpans(std::move(spans));
    return true;
}

// The member bodies live in this source file and the header declares these instantiations extern,
// so a new kind needs a line here, one in the header and its own SpanForms.
template class SpanAnimationTrack<FlipAnimRecorder, RagdollUIController>;
template class SpanAnimationTrack<SpeechAnimRecorder, RagdollSpeechController>;

}  // namespace game
