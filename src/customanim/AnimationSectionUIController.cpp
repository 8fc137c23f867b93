/*
 * Turns a section's start and length into the x and width of its rectangle, as shares of the
 * parent's width. Initialize comes first, because it sets the total length both are divided by.
 * The placement is computed at each call, so a parent that changes width later needs SetStart and
 * SetLength again.
 */
#include "customanim/AnimationSectionUIController.h"

#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {

// The strip's layout settles in the frame after a section is made: place it once more then.
engine::Routine PlaceAfterLayout(AnimationSectionUIController* self, float start) {
    co_await engine::NextFrame();
    self->SetStart(start);
    // The length is read after the wait, so one set right after Initialize is the one placed.
    self->SetLength(self->length());
}

}  // namespace

void AnimationSectionUIController::Awake() {
    m_rect = engine::ui::RectOf(&gameObject());
    if (!image) image = gameObject().GetComponent<engine::ui::Image>();
    // Taken before any highlight, as this is the colour Highlight(false) goes back to.
    m_normalColor = image ? image->color : engine::Color::White();
    Highlight(false);
}

AnimationSectionUIController* AnimationSectionUIController::MakePlain(engine::GameObject* parent,
                                                                      engine::Color color,
                                                                      const std::string& name) {
    auto* obj = engine::GameObject::Create(name, parent);
    auto* rt = engine::ui::RectOf(obj);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0, 1};
    // With the pivot on the left edge, a change of width moves only the right edge.
    rt->pivot = {0, 0.5f};
    rt->sizeDelta = {0, 0};
    auto* img = obj->AddComponent<engine::ui::Image>();
    img->color = color;
    // Added after the image, so that Awake finds the image and its colour.
    return obj->AddComponent<AnimationSectionUIController>();
}

float AnimationSectionUIController::ParentWidth() const {
    return m_rect ? m_rect->ParentRect().width : 0;
}

void AnimationSectionUIController::Initialize(float start, float totalLength, IAnimationTrack* track) {
    m_totalLength = totalLength;
    m_track = track;
    SetStart(start);
    if (gameObject().activeInHierarchy()) StartRoutine(PlaceAfterLayout(this, start));
}

void AnimationSectionUIController::SetStart(float start) {
    m_start = start;
    // A start of 2 in a total of 10 on a strip 500 wide gives x = 100.
    if (m_rect && m_totalLength > 0) m_rect->anchoredPosition.x = start / m_totalLength * ParentWidth();
}

void AnimationSectionUIController::SetLength(float length) {
    m_length = length;
    if (m_rect && m_totalLength > 0) m_rect->SetSizeWithCurrentAnchors(true, length / m_totalLength * ParentWidth());
}

void AnimationSectionUIController::ResetStart(float start) {
    // Read before SetStart, since end() is derived from the start. Moving a section of start 2 and
    // length 3 to start 4 leaves length 1.
    const float e = end();
    SetStart(start);
    SetLength(e - start);
}

void AnimationSectionUIController::Highlight(bool on) {
    if (auto* img = image.get()) img->color = on ? highlightColor : m_normalColor;
}

}  // namespace game
