/*
 * Picks a warning from the food numbers and swaps the slip's states in two steps. Display() sets
 * the wanted state and starts the slide-out; Update() makes it the current state once m_isPlaying
 * is false, which the end of the animator's "SlideOut" state brings about.
 */
#include "players/hud/HungerSlipController.h"

#include "engine/Engine.h"

namespace game {

void HungerSlipController::Awake() {
    m_animator = GetComponent<engine::Animator>();
    if (m_animator) m_subs += m_animator->OnStateEnd("SlideOut", [this] { OnSlideUpAnimDone(); });
    m_nextState = EState::Normal;
    SetCurrState(EState::Normal);
}

void HungerSlipController::Reset() {
    if (auto* snd = hungerSound.get(); snd && snd->isPlaying()) snd->Stop();
    m_nextState = EState::Normal;
    SetCurrState(EState::Normal);
}

void HungerSlipController::Display(int foodStore, int foodCapacity, int delta) {
    // A store equal to the capacity is set apart first, so 4 food of 4 is not starving. Otherwise
    // up to 4 is starving, 5 to 8 hungry and 9 or more normal. A full store without a gain leaves
    // the wanted state alone.
    if (foodStore != foodCapacity) {
        if (foodStore <= 4) SetNextState(EState::Starving);
        else if (foodStore > 8) SetNextState(EState::Normal);
        else SetNextState(EState::Hungery);
    } else if (delta > 0) {
        SetNextState(EState::Full);
    }
}

void HungerSlipController::SetNextState(EState s) {
    if (s == m_nextState) return;
    // The Normal state switches the object off, so it has to come back on before a slip can slide
    // in.
    gameObject().SetActive(true);
    m_nextState = s;
    // Without an animator there is no slide-out to wait for, so the swap is free to happen at
    // once.
    if (m_animator) m_animator->SetBool("play", false);
    else m_isPlaying = false;
}

void HungerSlipController::SetCurrState(EState s) {
    m_currState = s;
    m_startTime = engine::Engine::Current().time().time();
    auto* img = slipImage.get();
    switch (s) {
        case EState::Full:
            if (m_animator) m_animator->SetBool("stay", true);
            if (img && fullSprite) img->sprite = fullSprite;
            break;
        // Returns early, since the shared end below would mark the hidden slip as playing.
        case EState::Normal:
            gameObject().SetActive(false);
            m_isPlaying = false;
            return;
        case EState::Hungery:
            if (m_animator) m_animator->SetBool("stay", false);
            if (img && hungerySprite) img->sprite = hungerySprite;
            break;
        case EState::Starving:
            if (m_animator) m_animator->SetBool("stay", false);
            if (img && starveSprite) img->sprite = starveSprite;
            break;
    }
    if (m_animator) m_animator->SetBool("play", true);
    m_isPlaying = true;
}

void HungerSlipController::Update() {
    const double now = engine::Engine::Current().time().time();
    if (m_nextState == m_currState) {
        if (m_currState == EState::Full && now - m_startTime > 2) SetNextState(EState::Normal);
    } else if (!m_isPlaying) {
        SetCurrState(m_nextState);
    }
    // Started again whenever it has ended, so it repeats while Starving is the current state,
    // slide-out included.
    if (m_currState == EState::Starving)
        if (auto* snd = hungerSound.get(); snd && !snd->isPlaying()) snd->Play();
}

}  // namespace game
