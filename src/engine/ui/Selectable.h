#pragma once
// The base of interactive elements: interactable or not (a canvas group above may switch it off too), and a
// look per state (normal, highlighted while hovered, pressed, disabled) given to its target graphic as a
// colour tint or a sprite swap.
#include <optional>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace engine::ui {

class Selectable : public PointerHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    enum class Transition { None, ColorTint, SpriteSwap };
    struct ColorBlock {
        Color normal = Color::White();
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };
    struct SpriteState {
        std::optional<Sprite> highlighted, pressed, disabled;
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Ref<Graphic> targetGraphic;

    void Awake() override;
    void Update() override { ApplyLook(); }
    void OnDisable() override;

    // Interactable and not switched off by a canvas group.
    bool IsInteractable() const;
    State currentState() const;
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    // Gives the target graphic the look of the current state (done every frame).
    void ApplyLook();

    uint32_t pointerEvents() const override { return kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kSelect; }
    void OnPointerEnter(PointerEventData&) override { m_hovered = true; ApplyLook(); }
    void OnPointerExit(PointerEventData&) override { m_hovered = false; ApplyLook(); }
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;

private:
    bool m_pressed = false, m_hovered = false;
    std::optional<Sprite> m_normalSprite;
    bool m_haveNormalSprite = false;
};

class Button : public Selectable {
public:
    Event<>& onClick() { return m_onClick; }
    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(PointerEventData&) override;
    // As a click by the user (nothing while not interactable).
    void Press();

private:
    Event<> m_onClick;
};

}  // namespace engine::ui
