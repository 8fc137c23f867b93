/*
 * Drives one sprite part from the clocks and animation type of the object above it. Awake stores
 * the pose the part was set up with and registers as a listener; from then on type changes arrive
 * through SwitchType, which selects the active and previous records, and Update hands the object's
 * clocks to Evaluate, which writes the pose. Resets compare the part with a stored mark and redo
 * the work only on a difference. The record pointers point into the vector given to SetData, and
 * the shared spin record is looked up in Awake alone, so the data has to be set before Awake.
 */
#include "world/SpriteAnimController.h"

#include <cmath>
#include <limits>

#include "world/ObjectController.h"
#include "world/ObjectPartController.h"

namespace game {

namespace {
constexpr float kTwoPi = 2.f * engine::kPi;
// The smallest positive float, so a comparison against it is practically a test for being above
// zero.
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
}  // namespace

void SpriteAnimController::Awake() {
    // Without a valid mark the ResetInstance at the end of Awake runs in full and applies the pose
    // gathered here.
    m_reset.valid = false;
    m_mainObj = engine::Ref<ObjectController>(GetComponentInParent<ObjectController>());
    m_sprite = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    const ObjectPartController* part = GetComponent<ObjectPartController>();
    m_partOfArm = part && part->isPartOfArm;
    if (auto* obj = m_mainObj.get()) {
        obj->AddClockReader();
        m_hearsArms = m_partOfArm;
        m_listening = true;
        obj->AddAnimListener(this);
    }
    m_rotAnimData = LastOfType(EAnimType::moving);
    // Only a positive speed makes the moving record the source of the shared spin; zero, negative
    // and NaN all fail the test.
    if (m_rotAnimData && !(m_rotAnimData->rotPerSec > 0)) m_rotAnimData = nullptr;
    // Read before the first reset, which writes the transform: Evaluate adds its result to these
    // values, so reading them later would count the animation twice.
    const engine::Vec3 lp = gameObject().localPosition();
    m_initOffset = {lp.x, lp.y};
    m_initRotation = gameObject().localRotation() * engine::kDeg2Rad;
    if (auto* r = m_sprite.get()) {
        m_watchesRenderer = true;
        m_rendererVisible = r->isVisible();
    }
    ResetInstance();
}

void SpriteAnimController::OnDestroy() {
    if (auto* obj = m_mainObj.get(); obj && m_listening) obj->RemoveAnimListener(this);
    m_listening = false;
    m_watchesRenderer = false;
}

// Freezing forces the moving type, thawing returns to the object's current one. The object must
// already report its arms as unfrozen when it announces the thaw, because SwitchType turns any
// type into moving while FrozenArm holds.
void SpriteAnimController::HearArmsFrozen(bool frozen) {
    if (!m_hearsArms) return;
    auto* o = m_mainObj.get();
    SwitchType(frozen ? EAnimType::moving : (o ? o->currentAnimType() : EAnimType::ground));
}

void SpriteAnimController::OnBecameVisible() { RendererVisibilityChanged(); }
void SpriteAnimController::OnBecameInvisible() { RendererVisibilityChanged(); }

void SpriteAnimController::RendererVisibilityChanged() {
    // Another renderer of this object tells the same hooks: only a change of its own renderer counts.
    auto* r = m_sprite.get();
    if (!m_watchesRenderer || !r || r->isVisible() == m_rendererVisible) return;
    m_rendererVisible = r->isVisible();
    m_visible = m_rendererVisible;
    RefreshUpdateHook();
}

// With several records of one type the last one wins. Null means no record, which the Eval
// functions answer with their defaults.
const SpriteAnimData* SpriteAnimController::LastOfType(EAnimType type) const {
    const SpriteAnimData* found = nullptr;
    for (auto& d : data())
        if (d.type == type) found = &d;
    return found;
}

bool SpriteAnimController::FrozenArm() const { return FrozenArmOf(m_mainObj.get()); }

bool SpriteAnimController::FrozenArmOf(const ObjectController* obj) const {
    if (!obj || !obj->armsFrozen()) return false;
    return m_partOfArm;
}

void SpriteAnimController::ResetInstance() {
    auto* obj = m_mainObj.get();
    auto* r = m_sprite.get();
    if (!StandsAsReset(obj, r)) FullReset(obj, r);
    // A part without a renderer, or whose renderer has no sprite, counts as seen, so its transform
    // keeps being animated.
    m_visible = !r || r->isVisible() || !r->sprite;
    RefreshUpdateHook();
}

bool SpriteAnimController::StandsAsReset(const ObjectController* obj, const engine::SpriteRenderer* r) const {
    const ResetMark& m = m_reset;
    if (!m.valid || m.hadObj != (obj != nullptr) || m.active != static_cast<int32_t>(m_activeAnimType) ||
        m.prev != static_cast<int32_t>(m_prevAnimType) ||
        m.activeData != IndexOf(m_activeAnimData) || m.prevData != IndexOf(m_prevAnimData))
        return false;
    // Compared as the engine compares a new pose with the old one (equal values are not written again).
    if (!(gameObject().localPosition() == m.position) || !(gameObject().localRotation() == m.rotation)) return false;
    // Alpha matters only with an object, since a reset without one never reaches Evaluate and
    // leaves the colour alone. The negated equality makes a NaN count as a difference.
    if (obj && r && !(r->color().a == m.alpha)) return false;
    return m.frozen == FrozenArmOf(obj);
}

// Sets the active type to endAnimType first, so that SwitchType(ground) is not dropped as a
// repeat. With an object the previous type therefore ends as endAnimType with no record; ground
// stays there only when there is no object. The zero blend keeps Evaluate from reading the
// previous record at all.
void SpriteAnimController::FullReset(ObjectController* obj, const engine::SpriteRenderer* r) {
    m_activeAnimType = EAnimType::endAnimType;
    m_prevAnimType = EAnimType::ground;
    m_activeAnimData = m_prevAnimData = nullptr;
    gameObject().SetLocalPosition({m_initOffset.x, m_initOffset.y, gameObject().localPosition().z});
    gameObject().SetLocalRotation(m_initRotation * engine::kRad2Deg);
    if (obj) {
        SwitchType(EAnimType::ground);
        Evaluate(0, 0, 0, 0);
    }
    ResetMark& m = m_reset;
    // Read back from the transform after all writes, so that StandsAsReset later compares like
    // with like.
    m.position = gameObject().localPosition();
    m.rotation = gameObject().localRotation();
    m.alpha = r ? r->color().a : 1;
    m.active = static_cast<int8_t>(m_activeAnimType);
    m.prev = static_cast<int8_t>(m_prevAnimType);
    m.activeData = IndexOf(m_activeAnimData);
    m.prevData = IndexOf(m_prevAnimData);
    m.hadObj = obj != nullptr;
    m.frozen = FrozenArmOf(obj);
    m.valid = true;
    RefreshUpdateHook();
}

// The repeat test sees the requested type, before a frozen arm changes it to moving. A frozen arm
// in moving that is asked for ground thus gets moving as both active and previous type, and a
// blend runs between two equal poses.
void SpriteAnimController::SwitchType(EAnimType type) {
    if (type == m_activeAnimType) return;
    m_prevAnimData = m_activeAnimData;
    m_prevAnimType = m_activeAnimType;
    if (FrozenArm()) type = EAnimType::moving;
    m_activeAnimType = type;
    m_activeAnimData = LastOfType(type);
    RefreshUpdateHook();
}

float SpriteAnimController::EvalRecordTime(const SpriteAnimData* d, float clock) {
    if (!d || clock < d->startPauseSec) return 0;
    const float t = clock - d->startPauseSec;
    // Without a pause the duration plays no part, and a record with neither never reaches the
    // division by the cycle length.
    if (d->pauseSec < 0.0001f) return t;
    const float cycle = d->durationSec + d->pauseSec;
    const float n = std::floor(t / cycle);
    return n * d->durationSec + std::min(t - n * cycle, d->durationSec);
}

float SpriteAnimController::EvalTime(const SpriteAnimData* d, float clock) const {
    if (FrozenArm()) return 0;
    return EvalRecordTime(d, clock);
}

engine::Vec2 SpriteAnimController::EvalPos(const SpriteAnimData* d, float t) {
    if (!d) return {};
    return {d->offset.x + d->xAmp * std::sin(kTwoPi * (d->xOscPerSec * t + d->xPhase)),
            d->offset.y + d->yAmp * std::sin(kTwoPi * (d->yOscPerSec * t + d->yPhase))};
}

// The minus sign turns clockwise turns into the engine's angle: 0.5 turns per second for one
// second gives -pi.
float SpriteAnimController::EvalRot(const SpriteAnimData* d, float t) {
    if (!d) return 0;
    return -kTwoPi * (d->rotPerSec * t + d->rotPhase);
}

float SpriteAnimController::EvalRocking(const SpriteAnimData* d, float t) {
    if (!d) return 0;
    return -kTwoPi * d->rockAmp * std::sin(kTwoPi * (d->rockOscPerSec * t + d->rockPhase));
}

engine::Vec2 SpriteAnimController::GetRotCenter(const SpriteAnimData* d) { return d ? d->rotationCenterOffset : engine::Vec2{}; }

// Tells whether a record brings a rotation of its own; where it does not, Evaluate gives it the
// shared spin.
bool SpriteAnimController::IsAnimatingRot(const SpriteAnimData* d) {
    if (!d) return false;
    return d->rotPerSec > kTiny || std::fabs(d->rotPhase) > kTiny || d->rockOscPerSec > kTiny ||
           std::fabs(d->rockPhase) > kTiny;
}

// Hardness flattens the cosine towards its extremes: at 0.5 the exponent is 1/6, so 0.5 becomes
// about 0.89, and above 0.999 it is a plain switch between alphaMax and alphaMin.
float SpriteAnimController::EvalAlpha(const SpriteAnimData* d, float t) {
    if (!d) return 1;
    float c = std::cos(kTwoPi * (d->alphaOscPerSec * t + d->alphaPhase));
    const float s = c > 0 ? 1.f : -1.f;
    if (d->alphaHardness > 0.999f) c = s;
    else if (d->alphaHardness > 0.001f) c = s * std::pow(std::fabs(c), 1.f / (10.f * d->alphaHardness + 1.f));
    const float mid = (d->alphaMax + d->alphaMin) / 2;
    return mid + c * (d->alphaMax - mid);
}

// A hard alpha on either side is switched at the half-way point rather than averaged, which would
// show an in-between value that neither record has.
float SpriteAnimController::EvalAlphaBlend(const SpriteAnimData* d1, float a1, const SpriteAnimData* d2, float a2, float blend) {
    if ((d1 && d1->alphaHardness > 0.999f) || (d2 && d2->alphaHardness > 0.999f)) return blend < 0.5f ? a1 : a2;
    return a2 * blend + (1 - blend) * a1;
}

// The shift that keeps point c in place under a turn about the origin, c minus c rotated. For c =
// (1, 0) and a quarter turn the point lands on (0, 1), and the result (1, -1) brings it back.
engine::Vec2 SpriteAnimController::EvalRotTranslation(engine::Vec2 c, float angle) {
    return {c.x * (1 - std::cos(angle)) + c.y * std::sin(angle), c.y * (1 - std::cos(angle)) - c.x * std::sin(angle)};
}

// blend is the weight of the previous pose: 1 shows it alone, 0 the active one alone.
void SpriteAnimController::Evaluate(float currClock, float prevClock, float rotClock, float blend) {
    // EvalTime for this frame: a frozen arm stands at the start of every record.
    const bool frozen = FrozenArm();
    auto timeOf = [frozen](const SpriteAnimData* d, float clock) { return frozen ? 0.f : EvalRecordTime(d, clock); };
    const SpriteAnimData* act = m_activeAnimData;
    const float t = timeOf(act, currClock);
    engine::Vec2 pos = EvalPos(act, t);
    float alpha = EvalAlpha(act, t);
    float rock = EvalRocking(act, t);
    float spin = EvalRot(act, t);
    engine::Vec2 center = GetRotCenter(act);

    float r = 0;
    if (m_rotAnimData) {
        // The shared spin runs on its own clock, so it goes on evenly when the type changes. When
        // both poses use it, blending them leaves it as it is.
        r = EvalRot(m_rotAnimData, timeOf(m_rotAnimData, rotClock));
        if (m_activeAnimType == EAnimType::moving || !IsAnimatingRot(act)) spin = r;
    }
    if (blend > 0.001f) {
        const SpriteAnimData* prev = m_prevAnimData;
        const float pt = timeOf(prev, prevClock);
        const engine::Vec2 ppos = EvalPos(prev, pt);
        const float palpha = EvalAlpha(prev, pt);
        const float prock = EvalRocking(prev, pt);
        float pspin = EvalRot(prev, pt);
        if (m_rotAnimData && (m_prevAnimType == EAnimType::moving || !IsAnimatingRot(prev))) pspin = r;
        const engine::Vec2 pcenter = GetRotCenter(prev);
        pos = pos + (ppos - pos) * blend;
        center = center + (pcenter - center) * blend;
        spin = (1 - blend) * spin + blend * pspin;
        rock = (1 - blend) * rock + blend * prock;
        alpha = EvalAlphaBlend(act, alpha, prev, palpha, blend);
    }
    // The centre shift needs the whole animated turn, spin and rock together; the initial rotation
    // is added only to the final angle.
    const engine::Vec2 shift = EvalRotTranslation(center, spin + rock);
    gameObject().SetLocalPositionAndRotation({pos.x + shift.x + m_initOffset.x, pos.y + shift.y + m_initOffset.y, 0},
                                             (spin + rock + m_initRotation) * engine::kRad2Deg);
    if (auto* sr = m_sprite.get(); sr && !(sr->color().a == alpha)) sr->SetColor(sr->color().WithAlpha(alpha));
}

void SpriteAnimController::Update() {
    if (!m_visible || m_activeAnimType == EAnimType::free) return;
    auto* obj = m_mainObj.get();
    if (!obj) return;
    Evaluate(obj->currAnimTime(), obj->prevAnimTime(), obj->rotAnimTime(), obj->animBlend());
}

}  // namespace game
