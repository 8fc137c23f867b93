#pragma once
// The common base of the editor's timeline tracks: the strip with its sections (section i stands for span i of
// each of the track's recorders), the lock indicator, the highlighter, the dirty flag and the border mode with
// its marker. The kinds (angle, facing, speech) implement the recording, playback and byte forms; they also
// hand their recorders to the playback core's preview through the accessors below.
#include <string>
#include <vector>

#include "customanim/IAnimationTrack.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/ui/EventSystem.h"

namespace game {

class AngleAnimRecorder;
class FlipAnimRecorder;
class SpeechAnimRecorder;

class BaseAnimationTrack : public engine::ui::PointerHandler, public IAnimationTrack {
public:
    // Template values: the lock indicator, the section templates (by template name; empty makes a plain
    // section), the section root and the highlighter.
    engine::Ref<engine::GameObject> lockIndicator;
    std::string sectionTemplate, repeatMarkerTemplate, mirrorMarkerTemplate;
    engine::Color sectionColor{0.35f, 0.55f, 0.85f, 1}, markerColor{0.6f, 0.6f, 0.6f, 0.5f};
    engine::Ref<engine::GameObject> sectionRoot;
    engine::Ref<engine::GameObject> highlighter;

    engine::Event<bool> highlightChangedEvent;

    ECustomAnimBorder border() const override { return m_border; }
    void border(ECustomAnimBorder b) override;
    bool locked() const override { return m_locked; }
    void locked(bool l) override;
    bool allowPlayback() const override { return m_allowPlayback; }
    void allowPlayback(bool a) override { m_allowPlayback = a; }
    bool highlighted() const override { return m_highlighted; }
    void highlighted(bool h) override;
    bool dirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }
    void SelectSectionOnCurrentTime(AnimationSectionUIController* hint) override;
    AnimationSectionUIController* GetCurr(float time) const override;
    AnimationSectionUIController* GetPrev(AnimationSectionUIController* section) const override;
    AnimationSectionUIController* GetNext(AnimationSectionUIController* section) const override;

    // The time the preview plays for t under the border mode (t itself when the track has no length).
    virtual float WrapTime(float t) const;
    // A new section at start (length 0), in start order after sections with an equal start.
    virtual AnimationSectionUIController* AddSection(float start);

    AnimationSectionUIController* FindClosestSection(AnimationSectionUIController* hint, float time,
                                                     bool exactOverlap) const;
    int FindSectionIndex(const AnimationSectionUIController* section) const;
    const std::vector<engine::Ref<AnimationSectionUIController>>& sections() const { return m_sections; }
    AnimationSectionUIController* borderSection() const { return m_borderSection.get(); }
    float totalLength() const { return m_totalLength; }

    // The recorders a kind carries (none by default): an angle track's joints (0 the hinge or upper joint,
    // 1 the lower joint), the facing recorder, the speech recorder.
    virtual AngleAnimRecorder* angleRecorder(int joint) const { return nullptr; }
    virtual FlipAnimRecorder* flipRecorder() const { return nullptr; }
    virtual SpeechAnimRecorder* speechRecorder() const { return nullptr; }

    // A click on the strip selects the section nearest to the clicked time, or the track alone.
    uint32_t pointerEvents() const override { return engine::ui::kPointerClick; }
    void OnPointerClick(engine::ui::PointerEventData& e) override;

protected:
    // Marks the spans changed and moves the border marker's start to the track's end.
    void MarkDirty();
    // Removes a section from the list and destroys its widget.
    void RemoveSection(AnimationSectionUIController* section);
    // Deletes a section of this track with its spans (deleteSpans gets the section's index), ends the border
    // mode when no section remains and marks the track dirty; nothing for a section not on the track.
    template <typename DeleteSpans>
    void DeleteSectionWithSpans(AnimationSectionUIController* section, DeleteSpans deleteSpans) {
        const int i = FindSectionIndex(section);
        if (i < 0) return;
        RemoveSection(section);
        deleteSpans(i);
        if (m_sections.empty()) border(ECustomAnimBorder::Stop);
        MarkDirty();
    }
    void SetOwner(IAnimationTrackOwner* owner);
    // Moves a new section's widget to the mirrored child position (for kinds drawn earlier-over-later).
    static void ReverseDrawOrder(AnimationSectionUIController& section);
    void SelectInOwner(AnimationSectionUIController* section, bool toggle, IAnimationTrack* track) const;
    AnimationSectionUIController* MakeSection(const std::string& templateName, engine::Color color);
    engine::GameObject* root() const;

    float m_totalLength = 10;
    std::vector<engine::Ref<AnimationSectionUIController>> m_sections;
    IAnimationTrackOwner* m_parentUI = nullptr;
    engine::Ref<engine::Component> m_parentComponent;  // the editor's component, when it is one
    bool m_dirty = false;
    bool m_locked = true;
    bool m_highlighted = true;
    bool m_allowPlayback = true;
    ECustomAnimBorder m_border = ECustomAnimBorder::Stop;
    engine::Ref<AnimationSectionUIController> m_borderSection;
};

}  // namespace game
