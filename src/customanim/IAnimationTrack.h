#pragma once
// One timeline track of the clip editor: the recorded spans of one animated part, shown as sections on a strip.
// The editor reaches every track through this interface; the playback core loads a preview from a list of them.
#include <string>

#include "customanim/CustomAnimData.h"
#include "customanim/ECustomAnimBorder.h"

namespace engine {
class Component;
}

namespace game {

class AnimationSectionUIController;
class IAnimationTrackOwner;

class IAnimationTrack {
public:
    virtual ~IAnimationTrack() = default;

    virtual ECustomAnimatable type() const = 0;
    virtual float currentTime() const = 0;
    // Plays back at the time or, while recording, records.
    virtual void currentTime(float t) = 0;
    virtual ECustomAnimBorder border() const = 0;
    virtual void border(ECustomAnimBorder b) = 0;
    virtual bool locked() const = 0;
    virtual void locked(bool l) = 0;
    virtual bool allowPlayback() const = 0;
    virtual void allowPlayback(bool a) = 0;
    virtual float endTime() const = 0;
    virtual bool highlighted() const = 0;
    virtual void highlighted(bool h) = 0;
    virtual bool consistentWithTargetStates() const = 0;
    virtual bool dirty() const = 0;
    virtual void ClearDirty() = 0;
    // Binds the track to its part (target: the puppet part it drives) and to the editor.
    virtual void Initialize(ECustomAnimatable type, float totalLength, engine::Component* target, float currentTime,
                            IAnimationTrackOwner* parentUI) = 0;
    virtual bool TryStartRecording() = 0;
    // The time just past the recorded span.
    virtual float StopRecording() = 0;
    virtual bool TakeSnapshot(float transitionTime, float& passEndTime) = 0;
    virtual void SelectSectionOnCurrentTime(AnimationSectionUIController* hint) = 0;
    virtual void DeleteAnimSection(AnimationSectionUIController* section) = 0;
    virtual void TrimHeadBasedOnCurrentTime(AnimationSectionUIController* section) = 0;
    virtual void TrimTailBasedOnCurrentTime(AnimationSectionUIController* section) = 0;
    virtual std::string SerializeToJsonString() = 0;
    virtual bool DeserializeFromJsonString(const std::string& json) = 0;
    // The part's bytes in a clip (TrackData.d).
    virtual std::string SerializeToBytes() = 0;
    virtual bool DeserializeFromBytes(const std::string& bytes) = 0;
    virtual float MoveTimeBeforeStart(float time) const = 0;
    virtual float MoveTimeAfterEnd(float time) const = 0;
    virtual AnimationSectionUIController* GetCurr(float time) const = 0;
    virtual AnimationSectionUIController* GetPrev(AnimationSectionUIController* section) const = 0;
    virtual AnimationSectionUIController* GetNext(AnimationSectionUIController* section) const = 0;
};

// What the tracks call back into: the editor's selection of a section (or of a track alone).
class IAnimationTrackOwner {
public:
    virtual ~IAnimationTrackOwner() = default;
    virtual void SelectAnimation(AnimationSectionUIController* section, bool toggle, IAnimationTrack* track) = 0;
};

}  // namespace game
