#pragma once
// The warning slip over the food boxes: it slides in when food runs low (hungry, starving, with a looping
// sound while starving) or, for two seconds, when the store has just been filled; a change of the wanted state
// slides it out first, and the newest wanted state slides in once the slide-out has ended.
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

namespace game {

class HungerSlipController : public engine::Component {
public:
    enum class EState { Full = 0, Normal = 1, Hungery = 2, Starving = 3 };

    engine::Ref<engine::ui::Image> slipImage;
    std::optional<engine::Sprite> fullSprite, hungerySprite, starveSprite;
    engine::Ref<engine::AudioSource> hungerSound;

    void Awake() override;
    void Update() override;

    void Display(int foodStore, int foodCapacity, int delta);
    // Back to its state as made: no slip, no sound.
    void Reset();
    // The end of the slide-out.
    void OnSlideUpAnimDone() { m_isPlaying = false; }

    EState currState() const { return m_currState; }
    EState nextState() const { return m_nextState; }
    bool isPlaying() const { return m_isPlaying; }

private:
    void SetNextState(EState s);
    void SetCurrState(EState s);

    engine::Animator* m_animator = nullptr;
    EState m_currState = EState::Normal;
    double m_startTime = 0;
    EState m_nextState = EState::Normal;
    bool m_isPlaying = false;
    engine::SubscriptionSet m_subs;
};

}  // namespace game
