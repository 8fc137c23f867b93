#pragma once
// A scroll view: its content moves inside the viewport when dragged (horizontally, vertically or both),
// springs back (elastic) or stops (clamped) at the edges, and glides on after a release (inertia) slowing
// by decelerationRate per second. onValueChanged reports the normalized position (0..1, (0, 0) the bottom
// left of the content in view) whenever the content moved.
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class ScrollRect : public PointerHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content, viewport;  // viewport: this object when none
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 20;
    Vec2 velocity{};  // canvas units per second

    Event<Vec2>& onValueChanged() { return m_onValueChanged; }
    bool dragging() const { return m_dragging; }

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }
    void StopMovement() { velocity = {}; }

    void Awake() override;
    void LateUpdate() override;
    uint32_t pointerEvents() const override { return kInitializePotentialDrag | kBeginDrag | kDrag | kEndDrag | kScroll; }
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    RectTransform* view() const;
    // The content's bounds in the viewport's units (stretched to the view where the content is smaller).
    Rect ContentBounds(Vec2 delta = {}) const;
    // How far the content (moved by delta) has to go back to fill the view.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 p);
    bool m_dragging = false;
    Vec2 m_pointerStart, m_contentStart, m_prevPosition;
    bool m_havePrev = false;
    Event<Vec2> m_onValueChanged;
};

// A critically damped approach of current to target (velocity is kept between calls).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace engine::ui
