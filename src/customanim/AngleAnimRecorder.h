#pragma once
// The angle spans of one joint: recorded from samples into a working curve and reduced to few keys when the
// recording stops, played back through a one-curve cache, cut at the head or tail, and eased in and out for the
// jump. The working curve is the recording while one is open and the playback cache (keyed by m_startTime)
// otherwise.
#include <cstdint>
#include <optional>

#include "customanim/AnimSpans.h"
#include "customanim/AnimationCurve.h"
#include "customanim/BaseAnimRecorder.h"

namespace game {

class AngleAnimRecorder : public BaseAnimRecorder<AngleAnimData> {
public:
    static constexpr int kTimeDiv = 60;
    static constexpr float kMaxDelta = 1.0f;
    static constexpr int kCheckSteps = 8;

    bool isRecording() const { return m_recordIndex != -1; }

    void StartRecording(float fTime);
    void RecordAngleDegree(float fTime, float degree);
    // Closes the open span; the time of the tick after the stop.
    float StopRecording(float fTime);
    float PlaybackAngleDegree(float fTime, float defaultDegree, bool& hitSpan);
    float PlaybackAngleDegree(float fTime, float defaultDegree) {
        bool hit = false;
        return PlaybackAngleDegree(fTime, defaultDegree, hit);
    }
    void TrimHead(int index, float fTime, bool immediate);
    void TrimTail(int index, float fTime, bool immediate);
    void TrimPendings();
    void AddSmoothIn(float fDuration, float degree);
    void AddSmoothOut(float fTime, float fDuration, float degree);
    void ShareData(const AngleAnimRecorder& other, bool copy);

    using BaseAnimRecorder::ResetData;
    void ResetData(std::shared_ptr<SpanList> list) override;

    // The playback cache (for tests and tools).
    const AnimationCurve* workingCurve() const { return m_workingCurve ? &*m_workingCurve : nullptr; }

private:
    void ClearWorkingState();
    // Whether a trim of the span at index is allowed at tick; logs when the tick lies outside the span.
    bool CheckTrim(int index, int tick) const;
    void DropCacheOf(const AngleAnimData& span);

    std::optional<AnimationCurve> m_workingCurve;
    int16_t m_startTime = 0;
    int32_t m_recordIndex = -1;
};

}  // namespace game
