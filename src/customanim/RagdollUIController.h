#pragma once
// The editor's puppet: head and body hinges, four two-segment limbs, a facing and a speech line, built from
// interface elements. After every frame it copies its pose and facing onto the editor's sample character (while
// `reflect`; a clip started on the character through the puppet turns that off until the clip ends), with the
// age limits and limb draw orders of clip playback, and lifts the character for a Jump clip.
#include <utility>
#include <vector>

#include "customanim/CustomAnimData.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class InputField;
}

namespace game {

class CustomAnimPlaybackWrapper;
class IAnimationTrack;
class ObjectController;
class RagdollHingeController;
class RagdollLimbController;
class RagdollSpeechController;

class RagdollUIController : public engine::Component {
public:
    // ---- authored
    RagdollHingeController* head = nullptr;
    RagdollHingeController* body = nullptr;
    RagdollLimbController* leftArm = nullptr;   // the character's back arm
    RagdollLimbController* rightArm = nullptr;  // its front arm
    RagdollLimbController* leftLeg = nullptr;
    RagdollLimbController* rightLeg = nullptr;
    RagdollSpeechController* speechCtrl = nullptr;
    engine::GameObject* visualRoot = nullptr;  // mirrored for the facing
    engine::GameObject* scaler = nullptr;      // scaled by `scale`
    engine::ui::Button* faceLeftButton = nullptr;
    engine::ui::Button* faceRightButton = nullptr;

    // The new facing (true: left) and whether the facing buttons changed it.
    engine::Event<bool, bool> flipChangeEvent;
    bool reflect = true;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    bool flipped() const { return m_flipped; }
    void SetFlipped(bool value) { SetFlipState(value, false); }
    void SetFlipFromUI(bool value) { SetFlipState(value, true); }
    bool flipInteractable() const { return m_flipInteractable; }
    void SetFlipInteractable(bool value);
    float scale() const;
    void SetScale(float value);
    ECustomAnimKind animationKind() const { return m_animationKind; }
    void SetAnimationKind(ECustomAnimKind kind);

    void SetCharacterObject(ObjectController* character);
    ObjectController* character() const { return m_object.get(); }
    void SetUserInputField(engine::ui::InputField* field);
    void PlayAnimationForCharacter(const std::vector<IAnimationTrack*>& tracks, ECustomAnimKind kind);
    void StopAnimationForCharacter();
    static void SetAngle(engine::GameObject* element, float degrees);

    // The lift of a Jump pose at an age: 0.2 world units at 3 or younger, up to 0.4 at 20 or older.
    static float JumpPoseHeight(float age);

private:
    void SetFlipState(bool value, bool fromButtons);
    void UpdateButtons();
    void ReflectOntoCharacter(ObjectController& character);

    bool m_flipped = false;
    bool m_flipInteractable = true;
    engine::Ref<ObjectController> m_object;
    engine::Ref<CustomAnimPlaybackWrapper> m_animPlayback;
    engine::Subscription m_clearSub;
    ECustomAnimKind m_animationKind = ECustomAnimKind::Normal;
    std::pair<float, float> m_origBodyLimits{-180, 180};
    std::vector<engine::Subscription> m_buttonSubs;
};

}  // namespace game
