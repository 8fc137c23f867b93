/*
 * Turns two pointer flags, pressed and hovered, and the interactable test into one state, and
 * gives the target graphic the look of that state. The pointer handlers change a flag and repaint
 * at once, while the header's Update repaints too, so that a change of interactable or of a canvas
 * group shows without a pointer event. Button puts a click event on top.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

void Selectable::Awake() {
    RectOf(&gameObject());
    if (!targetGraphic) targetGraphic = Ref<Graphic>(gameObject().GetComponent<Graphic>());
}

void Selectable::OnDisable() {
    m_pressed = m_hovered = false;
    ApplyLook();
}

bool Selectable::IsInteractable() const { return interactable && GroupInteractable(&gameObject()); }

// The first match wins: a disabled element never reports Pressed, and a pressed one under the
// pointer reports Pressed, not Highlighted.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (m_pressed) return State::Pressed;
    if (m_hovered) return State::Highlighted;
    return State::Normal;
}

void Selectable::ApplyLook() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    const State s = currentState();
    if (transition == Transition::ColorTint) {
        g->tint = s == State::Disabled ? colors.disabled
                  : s == State::Pressed ? colors.pressed
                  : s == State::Highlighted ? colors.highlighted
                                            : colors.normal;
    } else if (transition == Transition::SpriteSwap) {
        auto* img = dynamic_cast<Image*>(g);
        if (!img) return;
        // The normal sprite is read once, before the first swap can replace it. A sprite set on
        // the image later is overwritten by the next pass.
        if (!m_haveNormalSprite) {
            m_normalSprite = img->sprite;
            m_haveNormalSprite = true;
        }
        const std::optional<Sprite>* pick = &m_normalSprite;
        if (s == State::Disabled && spriteState.disabled) pick = &spriteState.disabled;
        else if (s == State::Pressed && spriteState.pressed) pick = &spriteState.pressed;
        else if (s == State::Highlighted && spriteState.highlighted) pick = &spriteState.highlighted;
        img->sprite = *pick;
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    m_pressed = true;
    ApplyLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
    m_pressed = false;
    ApplyLook();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    m_onClick.Raise();
}

}  // namespace engine::ui
