#pragma once
// The animated hand that shows the player what a waiting lesson step expects: it taps on the thing to tap, or
// presses and swipes along the expected drag, in a loop until it is hidden (its object deactivated) or given a
// new indication. Positions are world units; one unit is one grid cell.
#include <optional>
#include <random>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class ObjectController;
class PlayerController;

class TouchIndicator : public engine::Component {
public:
    enum class States : int32_t { Tap = 0, SwipeToDrop = 1, SwipeToOrigin = 2, SwipeUpFromOrigin = 3 };

    static constexpr float kTapLoop = 1.0f;
    static constexpr float kSwipeLoop = 2.0f;
    static constexpr float kTallLift = 0.4f;

    // ---- set in the template
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::optional<engine::Sprite> noPressSprite;
    std::optional<engine::Sprite> pressSprite;
    engine::Vec2 newPictureOffset{};
    engine::Vec2 pressOffset{};
    engine::Vec2 gridOffset{0.15f, 0.2f};
    engine::Vec2 dropSwipeOffset{};
    engine::Vec2 eatSwipeOffset{};

    engine::Vec3 groundObjectOffset{0.1f, -0.3f, 0};
    engine::Vec3 playerTargetOffset{0, 0.5f, 0};
    engine::Vec2 midPosition{};
    engine::Vec2 startDirection{1, 1};
    float lerptime = 0;

    void IndicateTap(ObjectController* objectCtl);
    void IndicateTap(PlayerController* playercontroller);
    void IndicateTap(engine::Vec2 position);
    void IndicateSwipeDown(engine::Vec2 position);
    void IndicateSwipeToThing(PlayerController* playerController);
    void IndicateSwipeToThing(ObjectController* objectController);
    void IndicateSwipeUpFromThing(ObjectController* objectController);
    void IndicateSwipeUpFromThing(PlayerController* playerController);
    void SetState(States state);

    void Start() override;
    void Update() override;

    States state() const { return m_state; }
    engine::Vec2 dropSwipeOrigin() const { return midPosition + dropSwipeOffset; }
    engine::Vec2 eatSwipeOrigin() const { return midPosition + eatSwipeOffset; }
    // The hand's child object.
    engine::GameObject* hand() const;
    bool handPressed() const;

    // The indicator as the tutorial scene makes it: a hand sprite on a child object, drawn above the world.
    static TouchIndicator* Create(engine::GameObject* parent = nullptr);
    // The lift of a tap on a player of that age.
    static float PlayerTapLift(float age);

private:
    void Animate(float t);
    void AnimateTap(float t);
    void AnimateSwipe(float t);
    void FirstFrameOfLoop();
    void SetHandLocal(engine::Vec2 p);
    void ShowPicture(bool pressed);
    engine::Vec2 DrawStartDirection();
    engine::Vec3 ObjectTouchPoint(const ObjectController& o) const;

    States m_state = States::Tap;
    bool m_onChangeDone = false;
    bool m_isContainer = false;
    bool m_pressed = false;
    engine::Vec2 m_gridOffset{};
    std::mt19937 m_rng{std::random_device{}()};
};

}  // namespace game
