/*
 * Ties the puppet's parts, facing buttons and speech line to a character in the world. In
 * LateUpdate the puppet's pose is copied onto the character while reflect is set; starting a
 * playback clears that flag, and the playback's clear event sets it again, so the two do not both
 * drive the limbs. Facing changes pass through SetFlipState, which updates the visuals, the parts
 * and the buttons together. SetAnimationKind derives the body's limit from the values saved in
 * Awake.
 */
#include "customanim/RagdollUIController.h"

#include <algorithm>
#include <cmath>

#include "customanim/CustomAnimPlaybackCore.h"
#include "customanim/CustomAnimPlaybackWrapper.h"
#include "customanim/JointConstraints.h"
#include "customanim/RagdollHingeController.h"
#include "customanim/RagdollLimbController.h"
#include "customanim/RagdollSpeechController.h"
#include "engine/ui/Selectable.h"
#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

void RagdollUIController::Awake() {
    // Saved before SetAnimationKind narrows the limits, because it works from these values and not
    // from the current ones.
    if (body && body->hingeConstraints)
        m_origBodyLimits = {body->hingeConstraints->minRotationDegrees, body->hingeConstraints->maxRotationDegrees};
    if (faceLeftButton)
        m_buttonSubs.push_back(faceLeftButton->onClick().Subscribe([this] { SetFlipFromUI(true); }));
    if (faceRightButton)
        m_buttonSubs.push_back(faceRightButton->onClick().Subscribe([this] { SetFlipFromUI(false); }));
}

void RagdollUIController::Start() { UpdateButtons(); }

void RagdollUIController::SetFlipInteractable(bool value) {
    m_flipInteractable = value;
    UpdateButtons();
}

void RagdollUIController::UpdateButtons() {
    // The button for the present facing is disabled, so a click can only ask for a change; flipped
    // means facing left.
    if (faceLeftButton) faceLeftButton->interactable = m_flipInteractable && !m_flipped;
    if (faceRightButton) faceRightButton->interactable = m_flipInteractable && m_flipped;
}

void RagdollUIController::SetFlipState(bool value, bool fromButtons) {
    // An unchanged state raises no event.
    if (value == m_flipped) return;
    m_flipped = value;
    if (visualRoot) {
        engine::Vec3 s = visualRoot->localScale();
        // Sets the sign outright and keeps the size: 0.8 becomes -0.8 when flipped, whatever its
        // sign was before.
        s.x = value ? -std::fabs(s.x) : std::fabs(s.x);
        visualRoot->SetLocalScale(s);
    }
    for (RagdollPart* part : std::initializer_list<RagdollPart*>{head, body, leftArm, rightArm, leftLeg, rightLeg})
        if (part) part->flipped = value;
    flipChangeEvent.Raise(value, fromButtons);
    UpdateButtons();
}

float RagdollUIController::scale() const { return scaler ? scaler->localScale().x : 1.0f; }

void RagdollUIController::SetScale(float v) {
    if (scaler) scaler->SetLocalScale({v, v, 1});
}

void RagdollUIController::SetAnimationKind(ECustomAnimKind kind) {
    m_animationKind = kind;
    if (!body || !body->hingeConstraints) return;
    const float m = m_origBodyLimits.first;
    // Jump lets the body turn no further than -60: a saved minimum of -90 becomes -60, while -30
    // stays. Other kinds get the saved value back, and the maximum is left alone. The joint's own
    // LateUpdate then pulls a pose outside the new range back in.
    body->hingeConstraints->minRotationDegrees = kind == ECustomAnimKind::Jump ? std::max(m, -60.0f) : m;
}

void RagdollUIController::SetCharacterObject(ObjectController* character) {
    m_object = engine::Ref<ObjectController>(character);
    // The former character's subscription and player are dropped before the null check, so passing
    // null detaches the puppet completely.
    m_clearSub = {};
    m_animPlayback = {};
    if (!character) return;
    auto* player = character->GetComponent<CustomAnimPlaybackWrapper>();
    if (!player) player = character->gameObject().AddComponent<CustomAnimPlaybackWrapper>();
    m_animPlayback = engine::Ref<CustomAnimPlaybackWrapper>(player);
    // Once the playback is cleared, the character follows the puppet again.
    m_clearSub = player->animClearEvent.Subscribe([this] { reflect = true; });
}

void RagdollUIController::SetUserInputField(engine::ui::InputField* field) {
    if (speechCtrl) speechCtrl->SetUserInputField(field);
}

void RagdollUIController::PlayAnimationForCharacter(const std::vector<IAnimationTrack*>& tracks, ECustomAnimKind kind) {
    auto* player = m_animPlayback.get();
    if (!player) return;
    player->PlayAnimationTracks(tracks, kind);
    // Cleared after the call, so a clear event raised while the tracks are being started cannot
    // leave the reflection on.
    reflect = false;
}

void RagdollUIController::StopAnimationForCharacter() {
    // The flag is not touched here; it comes back through animClearEvent.
    if (auto* player = m_animPlayback.get()) player->StopAnimation();
}

void RagdollUIController::SetAngle(engine::GameObject* element, float degrees) {
    if (element) element->SetLocalRotation(degrees);
}

float RagdollUIController::JumpPoseHeight(float age) {
    // Age 3 or less gives 0.2, 11.5 gives 0.3, and 20 or more gives 0.4.
    const float t = (std::clamp(age, 3.0f, 20.0f) - 3.0f) / 17.0f;
    return 0.2f + (0.4f - 0.2f) * t;
}

void RagdollUIController::ReflectOntoCharacter(ObjectController& character) {
    using Core = CustomAnimPlaybackCore;
    if (head) Core::SetAngle(Core::Head(character), head->hingeAngleDegree());
    if (body) Core::SetAngle(Core::Body(character), body->hingeAngleDegree());
    // The puppet's left limbs drive the character's back ones and its right limbs the front ones.
    const std::pair<RagdollLimbController*, Core::Limb> limbs[] = {{leftArm, Core::BackArm(character)},
                                                                   {rightArm, Core::FrontArm(character)},
                                                                   {leftLeg, Core::BackLeg(character)},
                                                                   {rightLeg, Core::FrontLeg(character)}};
    for (const auto& [limb, segments] : limbs) {
        if (!limb) continue;
        Core::SetAngle(segments.lower, limb->lowerAngleDegree());
        Core::SetAngle(segments.upper, limb->upperAngleDegree());
    }
    // Mirroring is applied to the character as a whole, so the angles above are copied without a
    // change of sign.
    character.SetVisualFlipped(m_flipped);
    // The hips turn with the body.
    const float bodyAngle = body ? body->hingeAngleDegree() : 0.0f;
    // The body's angle comes in [0, 360) and is wrapped by the setter: 350 shifts a leg's range of
    // -45 to 45 by -10, giving -55 to 35. The leg is held to the new range when its constraint
    // next clamps.
    for (RagdollLimbController* leg : {leftLeg, rightLeg})
        if (leg && leg->upperConstraints) leg->upperConstraints->SetAngleRangeShift(bodyAngle);
    Core::ApplyAgeBasedContraints(character);
    Core::OffsetLimbSortingOrders(character);
    if (m_animationKind == ECustomAnimKind::Jump)
        Core::MoveCentroidToJumpInAir(character, JumpPoseHeight(character.currentAge()), 1, 1, false);
    else
        Core::ClearCentroidOffsets(character);
}

void RagdollUIController::LateUpdate() {
    ObjectController* character = m_object.get();
    if (!character) return;
    if (reflect) ReflectOntoCharacter(*character);
    // Runs during playback too, so the bubble keeps following the head. It comes after the
    // reflection in order to read the head's position from this frame's pose.
    if (speechCtrl)
        if (engine::GameObject* h = CustomAnimPlaybackCore::Head(*character)) speechCtrl->SetHeadWdPosition(h->position());
}

}  // namespace game
