/*
 * Initialize hides the button and, when playing outside the tutorial, wires it to the picker: a
 * click toggles the picker, and a played clip disables the button for a moment. The button appears
 * only after OnSelfBorn, once the avatar is old enough.
 */
#include "players/hud/HudClipButton.h"

#include "players/PlayerController.h"
#include "players/hud/GameUIController.h"
#include "players/hud/HudWidgets.h"

namespace game {

void HudClipButton::Initialize() {
    Show(showAnimationListButton, false);
    if (!m_hud.mode().observer && !m_hud.mode().tutorial) WireClipPicker();
}

void HudClipButton::Start() {
    if (auto* picker = customAnimPicker.get()) picker->SetOpen(false);
}

void HudClipButton::Reset() {
    m_subs.Clear();
    // The reference to a kept picker stays, so the next Initialize can wire it again; the
    // subscriptions were cleared above, so nothing is heard twice.
    if (pickerKept()) {
        customAnimPicker->Reset();
        return;
    }
    m_pickerKept = false;
    customAnimPicker.reset();
}

void HudClipButton::WireClipPicker() {
    auto* picker = customAnimPicker.get();
    if (!picker) return;
    picker->Initialize();
    if (auto* b = showAnimationListButton.get())
        m_subs += b->onClick().Subscribe([this] {
            if (auto* p = customAnimPicker.get()) p->SetOpen(!p->open());
        });
    m_subs += picker->animPlayedEvent.Subscribe([this] { m_hud.StartRoutine(ClipButtonCooldown()); });
}

engine::Routine HudClipButton::ClipButtonCooldown() {
    if (auto* b = showAnimationListButton.get()) b->interactable = false;
    co_await engine::Seconds(kClipButtonCooldown);
    if (auto* b = showAnimationListButton.get()) b->interactable = true;
}

void HudClipButton::OnSelfBorn(PlayerController* self) {
    if (!m_hud.mode().tutorial && customAnimPicker)
        m_hud.StartRoutine(ShowClipButtonFromAge(engine::Ref<PlayerController>(self)));
}

engine::Routine HudClipButton::ShowClipButtonFromAge(engine::Ref<PlayerController> self) {
    // The wait also ends when the avatar is gone, so its age is not read through an empty
    // reference; the test below tells the two endings apart.
    co_await engine::Until([&self] { return !self || self->age() >= kClipMinAge; });
    if (self) Show(showAnimationListButton, true);
}

}  // namespace game
