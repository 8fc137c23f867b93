#pragma once
// One loaded clip as twelve recorders (head, body, the upper and lower segments of the four limbs, facing,
// speech) that poses a person avatar at a clip time: segment angles, mirroring and speech lines, then the
// age limits and the draw orders that keep raised limbs visible. Also the static pose operations of the jump
// (the body lift, feet kept on the ground) and of the editor's puppet.
//
// Segments of an avatar: a limb ends in its hand or foot part. When that part hangs two parts below the
// shoulder or hip, its parent is the lower segment and its grandparent the upper one; our person templates hang
// the forearm sprite (the "hand" part) one level below the upper arm and the feet straight on the body's root,
// so there the end part itself is the lower segment and its parent (when that is a part) the upper one.
#include <memory>
#include <string>
#include <vector>

#include "customanim/CustomAnimData.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "players/PlayerController.h"

namespace game {

class AngleAnimRecorder;
class FlipAnimRecorder;
class SpeechAnimRecorder;
class IAnimationTrack;
class ObjectController;
class ObjectPartController;

class CustomAnimPlaybackCore : public engine::Component {
public:
    // A speech line raised on a player while a clip plays.
    class TypeTextEventParam : public ITypeTextEventParam {
    public:
        TypeTextEventParam(std::string t, engine::Color c, int s) : text(std::move(t)), color(c), sizeLevel(s) {}
        void Display(PlayerController& player, PlayerSpeechesController& speeches) override;
        std::string text;
        engine::Color color;
        int sizeLevel = 0;
    };

    // The two segments of a limb (none where the avatar has no such part).
    struct Limb {
        engine::GameObject* upper = nullptr;
        engine::GameObject* lower = nullptr;
        engine::GameObject* end = nullptr;  // the hand or foot part
    };
    static Limb BackArm(const ObjectController& avatar);
    static Limb FrontArm(const ObjectController& avatar);
    static Limb BackLeg(const ObjectController& avatar);
    static Limb FrontLeg(const ObjectController& avatar);
    static engine::GameObject* Head(const ObjectController& avatar);
    static engine::GameObject* Body(const ObjectController& avatar);

    void Awake() override;

    float moveLength() const { return m_moveLength; }
    float fullLength() const { return m_fullLength; }
    // Stops the clip: both lengths 0.
    void Clear();
    ECustomAnimKind customKind() const { return m_customKind; }
    // The smallest start of all recorders (+infinity when all are empty).
    float startTime() const;

    bool LoadTracksFromAnimDataPack(const AnimDataPack& pack);
    bool LoadAnimationFromGuid(const std::string& guid);
    // The editor's preview: shares the tracks' spans (copies for a Jump clip) and uses their facing and speech
    // recorders themselves.
    void LoadAnimationFromTracks(const std::vector<IAnimationTrack*>& tracks, ECustomAnimKind kind);
    bool SetAnimationForHead(const std::string& bytes);
    bool SetAnimationForBody(const std::string& bytes);
    bool SetAnimationForLimb(const std::string& bytes, AngleAnimRecorder& upper, AngleAnimRecorder& lower);
    bool SetAnimationForFlip(const std::string& bytes);
    bool SetAnimationForSpeech(const std::string& bytes);

    // Poses the avatar at clip time t; a player (or none) receives the speech lines.
    void PlaybackRecordings(float t, ObjectController& avatar, PlayerController* player, std::string& lastSpeech);
    void CreateSmoothInFromCurrent(float duration, ObjectController& avatar);
    void CreateSmoothOutToCurrent(float t, float duration, ObjectController& avatar);

    // ---- static pose operations
    static void SetAngle(engine::GameObject* segment, float degrees);
    static float GetAngle(const engine::GameObject* segment);
    // Into [-180, 180): 180 becomes -180.
    static float WrapAngle(float degrees);
    static void ApplyExtraLimit(engine::GameObject* segment, float minimum, float maximum);
    static void ApplyAgeBasedContraints(ObjectController& avatar);
    static void OffsetLimbSortingOrders(ObjectController& avatar);
    static void ClearSortingOrderOffsets(ObjectController& avatar);
    static void MoveCentroidToJumpInAir(ObjectController& avatar, float height, float duration, float time,
                                        bool reverse);
    // The lift of MoveCentroidToJumpInAir (the full height when the duration is not positive).
    static float JumpLift(float height, float duration, float time, bool reverse);
    static void MoveCentroidToKeepFeetOnGround(ObjectController& avatar);
    static void ClearCentroidOffsets(ObjectController& avatar);
    static float CalculateUpperArmVisibleAngle(float age) { return age < 50 ? 70.0f : 54.0f; }
    static float CalculateUpperLegVisibleAngle(float) { return 60.0f; }
    static float CalculateAngleDiff(const engine::GameObject* upper, const engine::GameObject* lower) {
        return GetAngle(lower) - GetAngle(upper);
    }

    // The recorders (Left limbs are the back limbs).
    AngleAnimRecorder* headAngle() const { return m_headAngle.get(); }
    AngleAnimRecorder* bodyAngle() const { return m_bodyAngle.get(); }
    AngleAnimRecorder* leftArmUpperAngle() const { return m_leftArmUpperAngle.get(); }
    AngleAnimRecorder* leftArmLowerAngle() const { return m_leftArmLowerAngle.get(); }
    AngleAnimRecorder* leftLegUpperAngle() const { return m_leftLegUpperAngle.get(); }
    AngleAnimRecorder* leftLegLowerAngle() const { return m_leftLegLowerAngle.get(); }
    AngleAnimRecorder* rightArmUpperAngle() const { return m_rightArmUpperAngle.get(); }
    AngleAnimRecorder* rightArmLowerAngle() const { return m_rightArmLowerAngle.get(); }
    AngleAnimRecorder* rightLegUpperAngle() const { return m_rightLegUpperAngle.get(); }
    AngleAnimRecorder* rightLegLowerAngle() const { return m_rightLegLowerAngle.get(); }
    FlipAnimRecorder* flipState() const { return m_flipState.get(); }
    SpeechAnimRecorder* speech() const { return m_speech.get(); }

private:
    void EnsureRecorders();
    std::vector<AngleAnimRecorder*> AngleRecorders() const;
    // The recorders in smooth-in order with the avatar's segment each one drives.
    std::vector<std::pair<AngleAnimRecorder*, engine::GameObject*>> SmoothingOrder(const ObjectController& avatar) const;
    void UpdateMoveLength(std::initializer_list<AngleAnimRecorder*> recorders);

    engine::Ref<AngleAnimRecorder> m_headAngle, m_bodyAngle;
    engine::Ref<AngleAnimRecorder> m_leftArmUpperAngle, m_leftArmLowerAngle, m_leftLegUpperAngle, m_leftLegLowerAngle;
    engine::Ref<AngleAnimRecorder> m_rightArmUpperAngle, m_rightArmLowerAngle, m_rightLegUpperAngle,
        m_rightLegLowerAngle;
    // The facing and speech recorders in use: the core's own, or an editor track's during a preview.
    engine::Ref<FlipAnimRecorder> m_flipState, m_ownFlipState;
    engine::Ref<SpeechAnimRecorder> m_speech, m_ownSpeech;
    float m_moveLength = 0;
    float m_fullLength = 0;
    ECustomAnimKind m_customKind = ECustomAnimKind::Normal;
};

}  // namespace game
