#include "customanim/CustomAnimPlaybackWrapper.h"

#include <algorithm>
#include <cmath>

#include "customanim/CustomAnimManager.h"
#include "customanim/CustomAnimPlaybackCore.h"
#include "players/PlayerController.h"
#include "world/ClothingController.h"
#include "world/ObjectController.h"

namespace game {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : std::clamp((v - a) / (b - a), 0.0f, 1.0f); }

// A built-in jump clip that can be posed from (a clip without spans has no start to pose at).
CustomAnimPlaybackCore* Usable(CustomAnimPlaybackCore* core) {
    return core && std::isfinite(core->startTime()) ? core : nullptr;
}

}  // namespace

void CustomAnimPlaybackWrapper::Awake() {
    m_object = gameObject().GetComponent<ObjectController>();
    m_player = gameObject().GetComponent<PlayerController>();
    auto* child = engine::GameObject::Create("AnimRecorders", &gameObject());
    m_core = child->AddComponent<CustomAnimPlaybackCore>();
    if (auto* obj = m_object.get()) {
        m_animType = obj->currentAnimType();
        m_animSub = obj->animEvent().Subscribe([this](EAnimType t) { OnAnimTypeChanged(t); });
    }
}

void CustomAnimPlaybackWrapper::OnDestroy() {
    m_animSub.Reset();
    m_clipSub.Reset();
}

CustomAnimPlaybackWrapper* CustomAnimPlaybackWrapper::AttachTo(PlayerController& player) {
    auto* wrapper = player.gameObject().GetComponent<CustomAnimPlaybackWrapper>();
    if (!wrapper) wrapper = player.gameObject().AddComponent<CustomAnimPlaybackWrapper>();
    const engine::Ref<CustomAnimPlaybackWrapper> ref(wrapper);
    wrapper->m_clipSub = player.customAnimationEvent().Subscribe([ref](PlayerController*, const std::string& guid) {
        if (auto* w = ref.get()) w->PlayCustomAnimation(guid);
    });
    return wrapper;
}

bool CustomAnimPlaybackWrapper::playing() const {
    auto* core = m_core.get();
    return core && core->fullLength() > 0;
}

float CustomAnimPlaybackWrapper::ClipTime() const {
    auto* obj = m_object.get();
    return obj ? obj->currAnimTime() - m_timeOffset : 0.0f;
}

// ---- starting and ending

void CustomAnimPlaybackWrapper::KeepRestPose() {
    auto* obj = m_object.get();
    if (!obj || playing()) return;
    m_restPose.clear();
    auto keep = [this](engine::GameObject* seg) {
        if (seg) m_restPose.emplace_back(engine::Ref<engine::GameObject>(seg), seg->localRotation());
    };
    keep(CustomAnimPlaybackCore::Head(*obj));
    keep(CustomAnimPlaybackCore::Body(*obj));
    for (const auto& limb : {CustomAnimPlaybackCore::BackArm(*obj), CustomAnimPlaybackCore::FrontArm(*obj),
                             CustomAnimPlaybackCore::BackLeg(*obj), CustomAnimPlaybackCore::FrontLeg(*obj)}) {
        keep(limb.upper);
        if (limb.lower != limb.upper) keep(limb.lower);
    }
}

void CustomAnimPlaybackWrapper::RestorePose() {
    for (auto& [seg, degrees] : m_restPose)
        if (auto* s = seg.get()) s->SetLocalRotation(degrees);
    m_restPose.clear();
}

void CustomAnimPlaybackWrapper::PlayCustomAnimation(const std::string& guid) {
    auto* obj = m_object.get();
    auto* core = m_core.get();
    if (!obj || !core) return;
    const EAnimType type = obj->currentAnimType();
    if (type != EAnimType::ground && type != EAnimType::free) return;
    if (obj->currentAge() < kMinAge) return;
    KeepRestPose();
    ClearAnimStates();
    if (!core->LoadAnimationFromGuid(guid)) {
        core->Clear();
        RestorePose();
        obj->SetAnimationType(EAnimType::ground);
        return;
    }
    obj->SetAnimationType(EAnimType::free);
    m_timeOffset = obj->currAnimTime();
    m_jumpStage = EJumpStage::Takeoff;
}

void CustomAnimPlaybackWrapper::PlayAnimationTracks(const std::vector<IAnimationTrack*>& tracks,
                                                    ECustomAnimKind kind) {
    auto* obj = m_object.get();
    auto* core = m_core.get();
    if (!obj || !core) return;
    KeepRestPose();
    ClearAnimStates();
    core->LoadAnimationFromTracks(tracks, kind);
    obj->SetAnimationType(EAnimType::free);
    m_timeOffset = obj->currAnimTime();
    m_jumpStage = EJumpStage::Takeoff;
}

void CustomAnimPlaybackWrapper::ClearAnimStates() {
    if (auto* core = m_core.get()) core->Clear();
    m_lastSpeech.clear();
    animClearEvent.Raise();
}

void CustomAnimPlaybackWrapper::OnAnimTypeChanged(EAnimType type) {
    if (type != EAnimType::free && m_animType == EAnimType::free) {
        ClearAnimStates();
        if (auto* obj = m_object.get()) {
            CustomAnimPlaybackCore::ClearSortingOrderOffsets(*obj);
            CustomAnimPlaybackCore::ClearCentroidOffsets(*obj);
        }
        RestorePose();
    }
    m_animType = type;
}

// ---- every frame

void CustomAnimPlaybackWrapper::Pose(CustomAnimPlaybackCore& core, float t) {
    core.PlaybackRecordings(t, *m_object, m_player.get(), m_lastSpeech);
}

void CustomAnimPlaybackWrapper::LateUpdate() {
    auto* obj = m_object.get();
    auto* core = m_core.get();
    if (!obj || !core || core->fullLength() <= 0) return;
    CustomAnimPlaybackCore::ClearCentroidOffsets(*obj);
    if (core->customKind() != ECustomAnimKind::Jump) {
        const float t = ClipTime();
        if (t > core->fullLength())
            obj->SetAnimationType(EAnimType::ground);
        else
            Pose(*core, t);
        return;
    }
    // Several stages may pass in one frame; a stage that answers itself ends the frame. The bound only guards
    // against a clip whose times never advance.
    for (int guard = 0; guard < 16; ++guard) {
        const EJumpStage stage = m_jumpStage;
        m_jumpStage = RunStage(stage, ClipTime());
        if (m_jumpStage == stage || !playing()) break;
    }
}

void CustomAnimPlaybackWrapper::JumpAllowance(const ObjectController& avatar, float& flyTime, float& extraHeight) {
    flyTime = 0.4f;
    extraHeight = 0;
    auto* clothing = avatar.gameObject().GetComponent<ClothingController>();
    if (!clothing) return;
    int worn = 0;
    for (bool back : {false, true}) {
        auto* shoe = clothing->GetWearable(EClothing::Shoe, back);
        if (!shoe || shoe->id() != kJumpShoeId) continue;
        ++worn;
        flyTime += worn == 1 ? 0.1f : 0.3f;
        extraHeight += worn == 1 ? 0.7f : 1.4f;
    }
}

float CustomAnimPlaybackWrapper::TakeoffHeight(float age, float extraHeight) {
    return extraHeight + Lerp(0.4f, 0.8f, InverseLerp(3, 20, std::clamp(age, 3.0f, 20.0f)));
}

EJumpStage CustomAnimPlaybackWrapper::RunStage(EJumpStage stage, float t) {
    auto& obj = *m_object;
    auto& core = *m_core;
    auto* store = CustomAnimManager::singleton();
    CustomAnimPlaybackCore* takeoff = Usable(store ? store->takeoffAnim() : nullptr);
    CustomAnimPlaybackCore* landing = Usable(store ? store->landingAnim() : nullptr);
    float flyTime = 0.4f, extra = 0;
    JumpAllowance(obj, flyTime, extra);
    const bool legs = !obj.hideLegs();
    switch (stage) {
        case EJumpStage::Takeoff:
            m_jumpHeight = TakeoffHeight(obj.currentAge(), extra);
            if (!takeoff || t > takeoff->fullLength()) {
                m_timeOffset = obj.currAnimTime();
                core.CreateSmoothInFromCurrent(flyTime, obj);
                return EJumpStage::FlyUp;
            }
            Pose(*takeoff, t);
            if (legs) CustomAnimPlaybackCore::MoveCentroidToKeepFeetOnGround(obj);
            return EJumpStage::Takeoff;
        case EJumpStage::FlyUp:
            if (t > core.moveLength()) return EJumpStage::StayInAir;
            Pose(core, t);
            if (legs) CustomAnimPlaybackCore::MoveCentroidToJumpInAir(obj, m_jumpHeight, core.moveLength(), t, false);
            return EJumpStage::FlyUp;
        case EJumpStage::StayInAir:
            if (t > core.moveLength() + 0.2f) {
                if (landing) Pose(*landing, landing->startTime() + 0.05f);
                core.CreateSmoothOutToCurrent(t, flyTime, obj);
                Pose(core, t);
                return EJumpStage::FlyDown;
            }
            Pose(core, t);
            if (legs) CustomAnimPlaybackCore::MoveCentroidToJumpInAir(obj, m_jumpHeight, 1, 1, false);
            return EJumpStage::StayInAir;
        case EJumpStage::FlyDown:
            if (t > core.moveLength()) {
                const float landAt = landing ? landing->startTime() + 0.05f : 0.0f;
                m_timeOffset = obj.currAnimTime() - landAt;
                return EJumpStage::Landing;
            }
            Pose(core, t);
            if (legs)
                CustomAnimPlaybackCore::MoveCentroidToJumpInAir(obj, m_jumpHeight, flyTime,
                                                                flyTime + t - core.moveLength(), true);
            return EJumpStage::FlyDown;
        case EJumpStage::Landing:
            if (!landing || t > landing->fullLength() + 0.5f) {
                obj.SetAnimationType(EAnimType::ground);
                return EJumpStage::Landing;
            }
            Pose(*landing, t);
            if (legs) CustomAnimPlaybackCore::MoveCentroidToKeepFeetOnGround(obj);
            return EJumpStage::Landing;
    }
    return stage;
}

}  // namespace game
