#include "customanim/CustomAnimPlaybackCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "customanim/AngleAnimRecorder.h"
#include "customanim/BaseAnimationTrack.h"
#include "customanim/CustomAnimManager.h"
#include "customanim/FlipAnimRecorder.h"
#include "customanim/SpeechAnimRecorder.h"
#include "customanim/TrackPayloads.h"
#include "engine/Utf8.h"
#include "players/PlayerSpeechesController.h"
#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

void CustomAnimPlaybackCore::TypeTextEventParam::Display(PlayerController& player, PlayerSpeechesController& speeches) {
    speeches.Display(player, text, color, sizeLevel);
}

// ---- segments

namespace {

bool IsPart(const engine::GameObject* obj) { return obj && obj->GetComponent<ObjectPartController>(); }

CustomAnimPlaybackCore::Limb LimbOf(ObjectPartController* endPart) {
    CustomAnimPlaybackCore::Limb limb;
    if (!endPart) return limb;
    engine::GameObject* end = &endPart->gameObject();
    engine::GameObject* parent = end->parent();
    engine::GameObject* grand = parent ? parent->parent() : nullptr;
    limb.end = end;
    if (IsPart(parent) && IsPart(grand)) {
        limb.lower = parent;
        limb.upper = grand;
    } else if (IsPart(parent)) {
        limb.lower = end;
        limb.upper = parent;
    } else {
        limb.upper = end;
    }
    return limb;
}

ObjectPartController* PartOf(engine::GameObject* obj) {
    return obj ? obj->GetComponent<ObjectPartController>() : nullptr;
}

void SetOrderOffset(engine::GameObject* obj, int offset) {
    if (auto* p = PartOf(obj)) p->SetSortingOrderOffset(offset);
}

void SetPosOffset(engine::GameObject* obj, engine::Vec2 offset) {
    if (auto* p = PartOf(obj)) p->SetLocalPosOffset(offset);
}

// The text cut to at most limit UTF-16 units, never inside a character.
std::string CutText(const std::string& text, int limit) {
    std::u16string units = engine::Utf8ToUtf16(text);
    if (static_cast<int>(units.size()) <= limit) return text;
    units.resize(static_cast<size_t>(std::max(limit, 0)));
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    return engine::Utf16ToUtf8(units);
}

}  // namespace

CustomAnimPlaybackCore::Limb CustomAnimPlaybackCore::BackArm(const ObjectController& a) { return LimbOf(a.currentBackHand()); }
CustomAnimPlaybackCore::Limb CustomAnimPlaybackCore::FrontArm(const ObjectController& a) { return LimbOf(a.currentFrontHand()); }
CustomAnimPlaybackCore::Limb CustomAnimPlaybackCore::BackLeg(const ObjectController& a) { return LimbOf(a.currentBackFoot()); }
CustomAnimPlaybackCore::Limb CustomAnimPlaybackCore::FrontLeg(const ObjectController& a) { return LimbOf(a.currentFrontFoot()); }
engine::GameObject* CustomAnimPlaybackCore::Head(const ObjectController& a) {
    auto* p = a.currentHead();
    return p ? &p->gameObject() : nullptr;
}
engine::GameObject* CustomAnimPlaybackCore::Body(const ObjectController& a) {
    auto* p = a.currentBody();
    return p ? &p->gameObject() : nullptr;
}

// ---- recorders and lengths

void CustomAnimPlaybackCore::Awake() { EnsureRecorders(); }

void CustomAnimPlaybackCore::EnsureRecorders() {
    if (m_headAngle) return;
    auto& obj = gameObject();
    for (auto* r : {&m_headAngle, &m_bodyAngle, &m_leftArmUpperAngle, &m_leftArmLowerAngle, &m_leftLegUpperAngle,
                    &m_leftLegLowerAngle, &m_rightArmUpperAngle, &m_rightArmLowerAngle, &m_rightLegUpperAngle,
                    &m_rightLegLowerAngle})
        *r = obj.AddComponent<AngleAnimRecorder>();
    m_ownFlipState = obj.AddComponent<FlipAnimRecorder>();
    m_ownSpeech = obj.AddComponent<SpeechAnimRecorder>();
    m_flipState = m_ownFlipState;
    m_speech = m_ownSpeech;
}

std::vector<AngleAnimRecorder*> CustomAnimPlaybackCore::AngleRecorders() const {
    return {m_headAngle.get(),          m_bodyAngle.get(),          m_leftArmUpperAngle.get(),
            m_leftArmLowerAngle.get(),  m_leftLegUpperAngle.get(),  m_leftLegLowerAngle.get(),
            m_rightArmUpperAngle.get(), m_rightArmLowerAngle.get(), m_rightLegUpperAngle.get(),
            m_rightLegLowerAngle.get()};
}

void CustomAnimPlaybackCore::Clear() {
    m_fullLength = 0;
    m_moveLength = 0;
}

float CustomAnimPlaybackCore::startTime() const {
    float start = std::numeric_limits<float>::infinity();
    for (auto* r : AngleRecorders())
        if (r) start = std::min(start, r->globalStartTime());
    if (auto* f = m_flipState.get()) start = std::min(start, f->globalStartTime());
    if (auto* s = m_speech.get()) start = std::min(start, s->globalStartTime());
    return start;
}

void CustomAnimPlaybackCore::UpdateMoveLength(std::initializer_list<AngleAnimRecorder*> recorders) {
    for (auto* r : recorders)
        if (r) m_moveLength = std::max(m_moveLength, r->globalEndTime());
    m_fullLength = std::max(m_fullLength, m_moveLength);
}

// ---- loading

bool CustomAnimPlaybackCore::SetAnimationForHead(const std::string& bytes) {
    std::vector<AngleAnimData> spans;
    if (!TrackPayloads::DecodeHinge(bytes, spans)) return false;
    m_headAngle->ResetData(std::move(spans));
    UpdateMoveLength({m_headAngle.get()});
    return true;
}

bool CustomAnimPlaybackCore::SetAnimationForBody(const std::string& bytes) {
    std::vector<AngleAnimData> spans;
    if (!TrackPayloads::DecodeHinge(bytes, spans)) return false;
    m_bodyAngle->ResetData(std::move(spans));
    UpdateMoveLength({m_bodyAngle.get()});
    return true;
}

bool CustomAnimPlaybackCore::SetAnimationForLimb(const std::string& bytes, AngleAnimRecorder& upper,
                                                 AngleAnimRecorder& lower) {
    std::vector<AngleAnimData> u, l;
    if (!TrackPayloads::DecodeLimb(bytes, u, l)) return false;
    upper.ResetData(std::move(u));
    lower.ResetData(std::move(l));
    UpdateMoveLength({&upper, &lower});
    return true;
}

bool CustomAnimPlaybackCore::SetAnimationForFlip(const std::string& bytes) {
    std::vector<FlipAnimData> spans;
    if (!TrackPayloads::DecodeFlip(bytes, spans)) return false;
    m_flipState->ResetData(std::move(spans));
    m_fullLength = std::max(m_fullLength, m_flipState->globalEndTime());
    return true;
}

bool CustomAnimPlaybackCore::SetAnimationForSpeech(const std::string& bytes) {
    std::vector<SpeechAnimData> spans;
    if (!TrackPayloads::DecodeSpeech(bytes, spans)) return false;
    m_speech->ResetData(std::move(spans));
    m_fullLength = std::max(m_fullLength, m_speech->globalEndTime());
    return true;
}

bool CustomAnimPlaybackCore::LoadTracksFromAnimDataPack(const AnimDataPack& pack) {
    EnsureRecorders();
    // A pack is decoded into the core's own recorders, never into an editor track's.
    m_flipState = m_ownFlipState;
    m_speech = m_ownSpeech;
    m_fullLength = 0;
    m_moveLength = 0;
    bool all = true;
    for (const auto& track : pack.tracks) {
        bool ok = true;
        switch (track.t) {
            case ECustomAnimatable::Head: ok = SetAnimationForHead(track.d); break;
            case ECustomAnimatable::Body: ok = SetAnimationForBody(track.d); break;
            case ECustomAnimatable::LeftArm: ok = SetAnimationForLimb(track.d, *m_leftArmUpperAngle, *m_leftArmLowerAngle); break;
            case ECustomAnimatable::RightArm: ok = SetAnimationForLimb(track.d, *m_rightArmUpperAngle, *m_rightArmLowerAngle); break;
            case ECustomAnimatable::LeftLeg: ok = SetAnimationForLimb(track.d, *m_leftLegUpperAngle, *m_leftLegLowerAngle); break;
            case ECustomAnimatable::RightLeg: ok = SetAnimationForLimb(track.d, *m_rightLegUpperAngle, *m_rightLegLowerAngle); break;
            case ECustomAnimatable::Flip: ok = SetAnimationForFlip(track.d); break;
            case ECustomAnimatable::Speech: ok = SetAnimationForSpeech(track.d); break;
            default: break;
        }
        all = all && ok;
    }
    return all && m_fullLength > 0;
}

bool CustomAnimPlaybackCore::LoadAnimationFromGuid(const std::string& guid) {
    auto* store = CustomAnimManager::singleton();
    std::string raw, version, name;
    if (!store || !store->LoadAnimation(guid, raw, version, name)) return false;
    AnimDataPack pack;
    if (!pack.DeserializeFromBytes(raw, version)) return false;
    m_customKind = pack.kind;
    // A clip plays its own parts only: the spans an earlier clip left in the recorders go first.
    EnsureRecorders();
    for (auto* r : AngleRecorders()) r->ResetData(std::make_shared<AngleAnimRecorder::SpanList>());
    m_ownFlipState->ResetData(std::make_shared<FlipAnimRecorder::SpanList>());
    m_ownSpeech->ResetData(std::make_shared<SpeechAnimRecorder::SpanList>());
    return LoadTracksFromAnimDataPack(pack);
}

void CustomAnimPlaybackCore::LoadAnimationFromTracks(const std::vector<IAnimationTrack*>& tracks,
                                                     ECustomAnimKind kind) {
    EnsureRecorders();
    m_fullLength = 0;
    m_moveLength = 0;
    const bool copy = kind == ECustomAnimKind::Jump;
    for (auto* t : tracks) {
        auto* track = dynamic_cast<BaseAnimationTrack*>(t);
        if (!track) continue;
        auto share = [&](AngleAnimRecorder* mine, int joint) {
            if (auto* theirs = track->angleRecorder(joint)) mine->ShareData(*theirs, copy);
        };
        switch (track->type()) {
            case ECustomAnimatable::Head: share(m_headAngle.get(), 0); UpdateMoveLength({m_headAngle.get()}); break;
            case ECustomAnimatable::Body: share(m_bodyAngle.get(), 0); UpdateMoveLength({m_bodyAngle.get()}); break;
            case ECustomAnimatable::LeftArm:
                share(m_leftArmUpperAngle.get(), 0);
                share(m_leftArmLowerAngle.get(), 1);
                UpdateMoveLength({m_leftArmUpperAngle.get(), m_leftArmLowerAngle.get()});
                break;
            case ECustomAnimatable::RightArm:
                share(m_rightArmUpperAngle.get(), 0);
                share(m_rightArmLowerAngle.get(), 1);
                UpdateMoveLength({m_rightArmUpperAngle.get(), m_rightArmLowerAngle.get()});
                break;
            case ECustomAnimatable::LeftLeg:
                share(m_leftLegUpperAngle.get(), 0);
                share(m_leftLegLowerAngle.get(), 1);
                UpdateMoveLength({m_leftLegUpperAngle.get(), m_leftLegLowerAngle.get()});
                break;
            case ECustomAnimatable::RightLeg:
                share(m_rightLegUpperAngle.get(), 0);
                share(m_rightLegLowerAngle.get(), 1);
                UpdateMoveLength({m_rightLegUpperAngle.get(), m_rightLegLowerAngle.get()});
                break;
            case ECustomAnimatable::Flip:
                if (auto* f = track->flipRecorder()) {
                    m_flipState = f;
                    m_fullLength = std::max(m_fullLength, f->globalEndTime());
                }
                break;
            case ECustomAnimatable::Speech:
                if (auto* s = track->speechRecorder()) {
                    m_speech = s;
                    m_fullLength = std::max(m_fullLength, s->globalEndTime());
                }
                break;
            default: break;
        }
    }
    m_fullLength = std::max(m_fullLength, m_moveLength);
    m_customKind = kind;
}

// ---- posing

void CustomAnimPlaybackCore::PlaybackRecordings(float t, ObjectController& avatar, PlayerController* player,
                                                std::string& lastSpeech) {
    EnsureRecorders();
    const auto play = [t](AngleAnimRecorder* r, engine::GameObject* segment) {
        if (segment && r) SetAngle(segment, r->PlaybackAngleDegree(t, 0));
    };
    play(m_headAngle.get(), Head(avatar));
    const Limb backArm = BackArm(avatar), frontArm = FrontArm(avatar);
    const Limb backLeg = BackLeg(avatar), frontLeg = FrontLeg(avatar);
    if (!avatar.hideLegs()) {
        play(m_bodyAngle.get(), Body(avatar));
        play(m_leftLegLowerAngle.get(), backLeg.lower);
        play(m_leftLegUpperAngle.get(), backLeg.upper);
        play(m_rightLegLowerAngle.get(), frontLeg.lower);
        play(m_rightLegUpperAngle.get(), frontLeg.upper);
    }
    if (avatar.hideLegs() || !avatar.armsFrozen()) {
        play(m_leftArmLowerAngle.get(), backArm.lower);
        play(m_leftArmUpperAngle.get(), backArm.upper);
        play(m_rightArmLowerAngle.get(), frontArm.lower);
        play(m_rightArmUpperAngle.get(), frontArm.upper);
    }
    if (auto* flip = m_flipState.get()) {
        bool hit = false;
        const bool flipped = flip->PlaybackFlip(t, false, hit);
        if (hit) avatar.SetVisualFlipped(flipped);
    }
    if (auto* speech = m_speech.get()) {
        bool hit = false;
        engine::Color color;
        int size = 0;
        const std::string text = speech->PlaybackText(t, "", color, size, hit);
        if (hit && player && text != lastSpeech) {
            lastSpeech = text;
            const std::string cut = CutText(text, PlayerController::GetSpeechTextLengthLimit(player->age()));
            player->typeTextEvent().Raise(player, std::make_shared<TypeTextEventParam>(cut, color, size));
        }
    }
    ApplyAgeBasedContraints(avatar);
    OffsetLimbSortingOrders(avatar);
}

std::vector<std::pair<AngleAnimRecorder*, engine::GameObject*>> CustomAnimPlaybackCore::SmoothingOrder(
    const ObjectController& avatar) const {
    const Limb backArm = BackArm(avatar), frontArm = FrontArm(avatar);
    const Limb backLeg = BackLeg(avatar), frontLeg = FrontLeg(avatar);
    return {{m_headAngle.get(), Head(avatar)},
            {m_bodyAngle.get(), Body(avatar)},
            {m_leftLegLowerAngle.get(), backLeg.lower},
            {m_leftLegUpperAngle.get(), backLeg.upper},
            {m_rightLegLowerAngle.get(), frontLeg.lower},
            {m_rightLegUpperAngle.get(), frontLeg.upper},
            {m_leftArmLowerAngle.get(), backArm.lower},
            {m_leftArmUpperAngle.get(), backArm.upper},
            {m_rightArmLowerAngle.get(), frontArm.lower},
            {m_rightArmUpperAngle.get(), frontArm.upper}};
}

void CustomAnimPlaybackCore::CreateSmoothInFromCurrent(float duration, ObjectController& avatar) {
    EnsureRecorders();
    for (auto [r, segment] : SmoothingOrder(avatar))
        if (r) r->AddSmoothIn(duration, GetAngle(segment));
    for (auto* r : AngleRecorders()) UpdateMoveLength({r});
}

void CustomAnimPlaybackCore::CreateSmoothOutToCurrent(float t, float duration, ObjectController& avatar) {
    EnsureRecorders();
    for (auto [r, segment] : SmoothingOrder(avatar))
        if (r) r->AddSmoothOut(t, duration, GetAngle(segment));
    for (auto* r : AngleRecorders()) UpdateMoveLength({r});
}

// ---- static pose operations

float CustomAnimPlaybackCore::WrapAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    while (degrees < -180) degrees += 360;
    return std::fmod(degrees + 180, 360.0f) - 180;
}

void CustomAnimPlaybackCore::SetAngle(engine::GameObject* segment, float degrees) {
    if (segment && std::isfinite(degrees)) segment->SetLocalRotation(degrees);
}

float CustomAnimPlaybackCore::GetAngle(const engine::GameObject* segment) {
    return segment ? WrapAngle(segment->localRotation()) : 0.0f;
}

void CustomAnimPlaybackCore::ApplyExtraLimit(engine::GameObject* segment, float minimum, float maximum) {
    if (!segment) return;
    SetAngle(segment, std::clamp(GetAngle(segment), minimum, maximum));
}

void CustomAnimPlaybackCore::ApplyAgeBasedContraints(ObjectController& avatar) {
    struct Limits {
        float below;  // the row holds for ages below this
        float head[2], body[2], arms[2], legs[2];
        bool hasHead, hasBody, hasArms, hasLegs;
    };
    static const Limits table[] = {
        {6, {-30, 20}, {-90, 180}, {-180, 30}, {-180, 59}, true, true, true, true},
        {10, {-50, 20}, {-90, 180}, {-180, 60}, {}, true, true, true, false},
        {14, {-50, 20}, {-90, 180}, {-180, 69}, {}, true, true, true, false},
        {18, {-180, 20}, {}, {}, {}, true, false, false, false},
        {40, {}, {}, {}, {}, false, false, false, false},
        {45, {-180, 30}, {}, {}, {}, true, false, false, false},
        {50, {-180, 20}, {}, {}, {}, true, false, false, false},
        {std::numeric_limits<float>::infinity(), {-180, 0}, {}, {}, {}, true, false, false, false},
    };
    const float age = avatar.currentAge();
    const Limits* row = &table[std::size(table) - 1];
    for (const auto& r : table)
        if (age < r.below) {
            row = &r;
            break;
        }
    if (row->hasHead) ApplyExtraLimit(Head(avatar), row->head[0], row->head[1]);
    if (row->hasBody) ApplyExtraLimit(Body(avatar), row->body[0], row->body[1]);
    if (row->hasArms) {
        ApplyExtraLimit(BackArm(avatar).upper, row->arms[0], row->arms[1]);
        ApplyExtraLimit(FrontArm(avatar).upper, row->arms[0], row->arms[1]);
    }
    if (row->hasLegs) {
        ApplyExtraLimit(BackLeg(avatar).upper, row->legs[0], row->legs[1]);
        ApplyExtraLimit(FrontLeg(avatar).upper, row->legs[0], row->legs[1]);
    }
}

void CustomAnimPlaybackCore::OffsetLimbSortingOrders(ObjectController& avatar) {
    const Limb arm = BackArm(avatar);
    const float a = GetAngle(arm.upper) - GetAngle(Head(avatar));
    SetOrderOffset(arm.upper, a > CalculateUpperArmVisibleAngle(avatar.currentAge()) ? 2000 : 0);
    const int lowerOffset = a > 0 ? 2000 : 0;
    if (arm.lower != arm.upper) SetOrderOffset(arm.lower, lowerOffset);
    if (arm.end != arm.upper) SetOrderOffset(arm.end, lowerOffset);

    const Limb leg = BackLeg(avatar);
    auto* body = avatar.currentBody();
    const float l = GetAngle(leg.upper) - GetAngle(Body(avatar));
    const bool over = body && l > CalculateUpperLegVisibleAngle(avatar.currentAge());
    std::vector<engine::GameObject*> segments;  // upper, lower, foot: +1, +2, +3 over the body
    for (auto* seg : {leg.upper, leg.lower, leg.end})
        if (seg && std::find(segments.begin(), segments.end(), seg) == segments.end()) segments.push_back(seg);
    int k = 1;
    for (auto* seg : segments) {
        if (auto* part = PartOf(seg))
            part->SetSortingOrderOffset(over ? body->originalSortingOrder() - part->originalSortingOrder() + k : 0);
        ++k;
    }
}

void CustomAnimPlaybackCore::ClearSortingOrderOffsets(ObjectController& avatar) {
    const Limb arm = BackArm(avatar), leg = BackLeg(avatar);
    for (auto* seg : {arm.end, arm.lower, arm.upper, leg.end, leg.lower, leg.upper}) SetOrderOffset(seg, 0);
}

float CustomAnimPlaybackCore::JumpLift(float height, float duration, float time, bool reverse) {
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(time)) return std::isfinite(height) ? height : 0;
    if (reverse) time = duration - time;
    return 2 * height / (duration * duration) * (time * duration - time * time / 2);
}

void CustomAnimPlaybackCore::MoveCentroidToJumpInAir(ObjectController& avatar, float height, float duration,
                                                     float time, bool reverse) {
    const engine::Vec2 offset{0, JumpLift(height, duration, time, reverse)};
    SetPosOffset(Body(avatar), offset);
    SetPosOffset(BackLeg(avatar).upper, offset);
    SetPosOffset(FrontLeg(avatar).upper, offset);
}

void CustomAnimPlaybackCore::MoveCentroidToKeepFeetOnGround(ObjectController& avatar) {
    auto* front = avatar.currentFrontFoot();
    auto* back = avatar.currentBackFoot();
    auto* root = avatar.visualRoot();
    if (!front || !back || !root) return;
    const engine::Vec3 f = front->gameObject().position(), b = back->gameObject().position();
    const engine::Vec3 mid{(f.x + b.x) / 2, (f.y + b.y) / 2, (f.z + b.z) / 2};
    const engine::Vec3 r = root->position();
    const engine::Vec3 delta{r.x - mid.x, r.y - mid.y, r.z - mid.z};
    engine::GameObject* moved[] = {Body(avatar), FrontLeg(avatar).upper, BackLeg(avatar).upper};
    for (auto* seg : moved) {
        if (!seg) continue;
        const engine::Vec3 p = seg->position();
        seg->SetPosition({p.x + delta.x, p.y + delta.y, p.z + delta.z});
    }
}

void CustomAnimPlaybackCore::ClearCentroidOffsets(ObjectController& avatar) {
    SetPosOffset(Body(avatar), {0, 0});
    SetPosOffset(BackLeg(avatar).upper, {0, 0});
    SetPosOffset(FrontLeg(avatar).upper, {0, 0});
}

}  // namespace game
