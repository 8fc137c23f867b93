#pragma once
// A slider: a value between limits set by pressing or dragging along its track; the fill and the handle
// show it.
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect, handleRect;
    Event<float>& onValueChanged() { return m_onValueChanged; }

    float value() const { return m_value; }
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;
    void SetNormalizedValue(float n, bool notify = true);

    void Start() override { UpdateVisuals(); }
    uint32_t pointerEvents() const override {
        return Selectable::pointerEvents() | kInitializePotentialDrag | kBeginDrag | kDrag | kEndDrag;
    }
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDrag(PointerEventData& e) override;

private:
    void UpdateVisuals();
    void FromPointer(Vec2 screen);
    float m_value = 0;
    Event<float> m_onValueChanged;
};

}  // namespace engine::ui
