#pragma once
// The HUD's clip button: it shows from the age at which an avatar plays clips, opens the in-game clip picker and
// rests a moment after a pick.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Selectable.h"
#include "players/hud/CustomAnimPickerBase.h"

namespace game {

class GameUIController;
class PlayerController;

class HudClipButton {
public:
    explicit HudClipButton(GameUIController& hud) : m_hud(hud) {}

    // ---- set in the template
    engine::Ref<engine::ui::Button> showAnimationListButton;
    // The in-game clip picker that the animation-list button opens (given by the game session; none elsewhere).
    engine::Ref<CustomAnimPickerBase> customAnimPicker;

    // ---- the HUD's hooks
    void Initialize();
    void Start();
    void OnDestroy() { m_subs.Clear(); }
    // Forgets the game: a picker kept across games is reset, any other forgotten (removed with what was made
    // on demand).
    void Reset();
    // A HUD kept across games keeps its picker: the next game uses it again rather than making another.
    void KeepPicker() { m_pickerKept = static_cast<bool>(customAnimPicker); }
    bool pickerKept() const { return m_pickerKept && customAnimPicker; }
    void OnSelfBorn(PlayerController* self);

private:
    static constexpr float kClipButtonCooldown = 1;  // seconds the animation-list button rests after a pick
    static constexpr float kClipMinAge = 3;           // the age from which an avatar plays clips
    void WireClipPicker();
    engine::Routine ClipButtonCooldown();
    engine::Routine ShowClipButtonFromAge(engine::Ref<PlayerController> self);

    GameUIController& m_hud;
    engine::SubscriptionSet m_subs;
    bool m_pickerKept = false;
};

}  // namespace game
