#pragma once
// One section on a track's strip: a rectangle whose left edge and width stand for a span's start and length on
// the strip's time line (x = start / total length x the strip's width). A click raises clickedEvent.
#include <string>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Image;
class RectTransform;
}  // namespace engine::ui

namespace game {

class IAnimationTrack;

class AnimationSectionUIController : public engine::ui::PointerHandler {
public:
    // Template values.
    engine::Ref<engine::ui::Image> image;
    engine::Color highlightColor{1.0f, 0.85f, 0.2f, 1.0f};

    engine::Event<AnimationSectionUIController*> clickedEvent;

    void Initialize(float start, float totalLength, IAnimationTrack* track);
    void SetStart(float start);
    void SetLength(float length);
    // Moves the start and keeps the end.
    void ResetStart(float start);
    void Highlight(bool on);

    float start() const { return m_start; }
    float length() const { return m_length; }
    float end() const { return m_start + m_length; }
    IAnimationTrack* track() const { return m_track; }

    // Builds a plain section (a rectangle with an image) under the parent.
    static AnimationSectionUIController* MakePlain(engine::GameObject* parent, engine::Color color,
                                                   const std::string& name = "Section");

    void Awake() override;
    uint32_t pointerEvents() const override { return engine::ui::kPointerClick; }
    void OnPointerClick(engine::ui::PointerEventData&) override { clickedEvent.Raise(this); }

private:
    float ParentWidth() const;

    engine::ui::RectTransform* m_rect = nullptr;
    float m_totalLength = 1;
    float m_start = 0;
    float m_length = 0;
    IAnimationTrack* m_track = nullptr;  // the track that owns this section's object
    engine::Color m_normalColor;
};

}  // namespace game
