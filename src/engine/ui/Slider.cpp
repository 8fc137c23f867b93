/*
 * Keeps one number between two limits and shows it by moving the anchors of the fill and the
 * handle. A press or a drag becomes a share of the track in FromPointer and goes on through
 * SetNormalizedValue to SetValue, where clamping, rounding, redrawing and the event happen.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace engine::ui {

void Slider::SetValue(float v, bool notify) {
    // The limits may come in either order, but std::clamp needs the lower one first, so they are
    // sorted here.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // An equal value raises no event, yet the visuals are refreshed, since the limits or the
    // direction may have changed.
    if (v == m_value) {
        UpdateVisuals();
        return;
    }
    m_value = v;
    UpdateVisuals();
    if (notify) m_onValueChanged.Raise(v);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0 : Clamp01((m_value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n, bool notify) { SetValue(minValue + (maxValue - minValue) * Clamp01(n), notify); }

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (auto* f = fillRect.get()) {
        Vec2 mn{0, 0}, mx{1, 1};
        // Only the anchors along the slider's axis move: at n = 0.3 the fill spans 0..0.3, or
        // 0.7..1 when reversed.
        float& lo = vertical ? mn.y : mn.x;
        float& hi = vertical ? mx.y : mx.x;
        if (reverse) lo = 1 - n;
        else hi = n;
        f->anchorMin = mn;
        f->anchorMax = mx;
    }
    if (auto* h = handleRect.get()) {
        Vec2 mn{0, 0}, mx{1, 1};
        const float at = reverse ? 1 - n : n;
        (vertical ? mn.y : mn.x) = at;
        (vertical ? mx.y : mx.x) = at;
        h->anchorMin = mn;
        h->anchorMax = mx;
    }
}

void Slider::FromPointer(Vec2 screen) {
    // The track: the handle's parent, else the fill's, else the slider itself.
    RectTransform* track = nullptr;
    if (auto* h = handleRect.get()) track = h->parentRect();
    if (!track)
        if (auto* f = fillRect.get()) track = f->parentRect();
    if (!track) track = gameObject().GetComponent<RectTransform>();
    if (!track) return;
    const Rect r = track->rect();
    const Vec2 p = ScreenToLocal(*track, screen);
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // 30 units into a track of 120 give 0.25, or 0.75 reversed; positions past the ends are
    // clamped later.
    float n = vertical ? (r.height > 0 ? (p.y - r.y) / r.height : 0) : (r.width > 0 ? (p.x - r.x) / r.width : 0);
    if (reverse) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) FromPointer(e.position);
}

}  // namespace engine::ui
