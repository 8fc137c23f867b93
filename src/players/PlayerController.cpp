/*
 * Applies the server's records to one player and plays out between them what a record only starts:
 * aging, walking, the action swing and the glide of a held thing into place. A status record
 * stores age, heat and server destination before it works through position, action, clothing and
 * holding, which build on them. The path and its index are shared: move records replace them, and
 * the frame update walks along them until the index reaches the path's end. Held things hang on a
 * body part or hand, and a held player takes precedence over a held object. Listeners hear of
 * changes through m_events, which may be null.
 */
#include "players/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "core/CultureManager.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Utf8.h"
#include "players/PlayerManager.h"
#include "players/PlayerMoveUtils.h"
#include "players/PlayerPlaceholder.h"
#include "world/ClothingController.h"
#include "world/ContainerController.h"
#include "world/ControlledObjectController.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/ObjectPartController.h"
#include "world/GridCells.h"
#include "world/PathLoops.h"
#include "world/SortingOrderController.h"
#include "world/SoundDelegationManager.h"
#include "world/WorldMap.h"

namespace game {

using engine::Vec2;
using engine::Vec2Int;
using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kHeldOrder = 3000;
constexpr int kSplatOrder = 1500;

// The tolerance is a millionth of the larger magnitude, but at least about 9.5e-7, so that values
// near zero can still match. 100 and 100.00005 count as equal, since the tolerance there is
// 0.0001.
bool Approximately(float a, float b) {
    return std::fabs(a - b) <= std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}

// Null is accepted, so callers can pass whatever was held before. When the object manager is gone
// the object's node is destroyed directly.
void Recycle(ObjectController* obj) {
    if (!obj) return;
    if (auto* objects = ObjectManager::singleton()) objects->RecycleObject(obj);
    else engine::GameObject::Destroy(&obj->gameObject());
}

// Zero (empty hands) and negative ids pass through unchanged, as does every id while there is no
// object manager.
int OriginalId(int id) {
    if (id <= 0) return id;
    auto* objects = ObjectManager::singleton();
    return objects ? objects->GetOriginalObjectId(id) : id;
}

// Text length in UTF-16 units, as the speech limits count it.
size_t Utf16Length(const std::string& text) { return engine::Utf8ToUtf16(text).size(); }

// The length counts UTF-16 units, not characters: a lone emoji takes two units, so cutting it to
// one unit leaves an empty string.
std::string CutToUtf16(const std::string& text, size_t units) {
    std::u16string u = engine::Utf8ToUtf16(text);
    if (u.size() <= units) return text;
    u.resize(units);
    // Never end inside a surrogate pair.
    if (!u.empty() && u.back() >= 0xD800 && u.back() <= 0xDBFF) u.pop_back();
    return engine::Utf16ToUtf8(u);
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void PlayerController::Awake() {
    m_object = engine::Ref<ObjectController>(GetComponent<ObjectController>());
}

// May run again for the same player: id, map and clothing are set anew, while the flag keeps a
// second floor routine from starting beside the first. The premium look is handed over here
// because it may have been set before the clothing controller was found.
void PlayerController::Init(int playerId, WorldMap* map) {
    m_id = playerId;
    if (auto* o = m_object.get()) o->SetWorldMap(map);
    m_clothingController = engine::Ref<ClothingController>(GetComponent<ClothingController>());
    if (auto* c = m_clothingController.get()) c->SetPremiumLook(m_showPremiumLook);
    if (!m_floorRoutineStarted) {
        m_floorRoutineStarted = true;
        StartRoutine(CheckStepOnFloor());
    }
}

// CheckStepOnFloor loops without end, so it has to be stopped here before the player it uses goes
// away.
void PlayerController::OnDestroy() { StopAllRoutines(); }

void PlayerController::Update() {
    const float dt = engine::GetTime().deltaTime();
    Age(dt);
    MarchAlongPath(dt);
    UpdateActionMotion(dt);
}

// The glide has its own late step because its goal is read from the body and hand, which walking
// and the action swing move in Update.
void PlayerController::LateUpdate() { UpdateHeldPosition(engine::GetTime().deltaTime()); }

// The rate is in years per second. The age grows each frame but goes to the looks once it is more
// than 0.05 years ahead of the object's: at 1/60 year per second, about every 3 seconds. A rate of
// zero or less stops aging.
void PlayerController::Age(float dt) {
    if (m_ageRate <= 0) return;
    m_currAge += m_ageRate * dt;
    auto* o = m_object.get();
    if (o && m_currAge > o->currentAge() + 0.05f) PushAge();
}

void PlayerController::PushAge() {
    if (auto* o = m_object.get()) o->SetCurrentAge(m_currAge);
    if (auto* c = m_clothingController.get()) c->SetCurrentAge(m_currAge);
}

// The names block is made only when the placeholder has a name to store. One that exists already
// is overwritten even with empty names, so that an outdated name does not stay.
void PlayerController::SyncFrom(const PlayerPlaceholder& p) {
    m_dying = p.m_dying;
    m_dyingReason = p.m_dyingReason;
    if (m_names || (p.m_displayName && !p.m_displayName->empty()) || !p.m_givenName.empty() || !p.m_familyName.empty()) {
        Names& n = names();
        n.display = p.m_displayName.value_or("");
        n.given = p.m_givenName;
        n.family = p.m_familyName;
    }
    m_curseLevel = p.m_curseLevel;
    m_ancestorIds = p.m_ancestorIds;
}

// ---------------------------------------------------------------- derived state

ObjectController* PlayerController::ownObject() const { return m_object.get(); }
ObjectController* PlayerController::heldObject() const { return m_heldObject.get(); }
PlayerController* PlayerController::heldPlayer() const { return m_heldPlayer.get(); }
ControlledObjectController* PlayerController::companion() const { return m_companion.get(); }
ClothingController* PlayerController::clothing() const { return m_clothingController.get(); }

// Null when there is no own object or its map is not a WorldMap. Callers that need just the anchor
// then use (0, 0).
WorldMap* PlayerController::worldMap() const {
    auto* o = m_object.get();
    return o ? dynamic_cast<WorldMap*>(o->worldMap()) : nullptr;
}

void PlayerController::SetHeat(float heat) {
    const float old = m_heat;
    m_heat = heat;
    // The new heat is stored in any case; listeners hear of it only when it differs beyond
    // rounding.
    if (!Approximately(old, heat) && m_events) m_events->heatChangeEvent.Raise(this, heat);
}

void PlayerController::SetHeldObjectField(ObjectController* obj) {
    if (obj == m_heldObject.get()) return;
    // Riding is derived from the held object, so it must be read before the field changes. Leaving
    // the mount undoes the riding pose here; taking one on sets the pose in FinishHeldPosition,
    // once the mount is in place.
    const bool wasRiding = isRiding();
    m_heldObject = engine::Ref<ObjectController>(obj);
    if (m_events) m_events->heldObjectChangeEvent.Raise(this, obj);
    if (wasRiding && !isRiding()) SetRidingState(false);
}

void PlayerController::SetCompanion(ControlledObjectController* companion) {
    if (companion == m_companion.get()) return;
    m_companion = engine::Ref<ControlledObjectController>(companion);
    if (m_events) m_events->companionEvent.Raise(companion);
}

void PlayerController::SetShowPremiumLook(bool on) {
    m_showPremiumLook = on;
    if (auto* c = m_clothingController.get()) c->SetPremiumLook(on);
}

bool PlayerController::isRiding() const {
    auto* h = m_heldObject.get();
    return h && h->rawData().rideable;
}

bool PlayerController::isHeldByOther() const {
    auto* mgr = PlayerManager::singleton();
    return mgr && !mgr->IsPlayerOnGround(*this);
}

PlayerController* PlayerController::holdingParent() const {
    auto* mgr = PlayerManager::singleton();
    return mgr ? mgr->FindHoldingParent(*this) : nullptr;
}

bool PlayerController::isSelfPlayer() const {
    auto* mgr = PlayerManager::singleton();
    return mgr && mgr->selfPlayer() == this;
}

bool PlayerController::isObserver() const {
    auto* mgr = PlayerManager::singleton();
    return mgr && mgr->isObserver();
}

float PlayerController::speedModifierFromHeldObject() const {
    auto* h = m_heldObject.get();
    return h ? h->rawData().speedFactor : 1.0f;
}

bool PlayerController::isHoldingMoveFrozenObj() const { return std::fabs(speedModifierFromHeldObject()) < 1e-6f; }

// The held player comes first, so code that holds or glides "the held thing" works on the baby
// even if an object reference is still set.
ObjectController* PlayerController::generalHeld() const {
    if (auto* p = m_heldPlayer.get()) return p->ownObject();
    return m_heldObject.get();
}

// One number tells the cases apart: player 57 in the arms gives -57, an object gives its own id
// and empty hands give 0. ApplyHolding reads the server's holding number by the same signs.
int PlayerController::holdingId() const {
    if (auto* p = m_heldPlayer.get()) return -p->playerId();
    if (auto* h = m_heldObject.get()) return h->id();
    return 0;
}

bool PlayerController::isEve() const {
    // Until a lineage is known the age decides, with 13.9 as the border; after that an empty
    // ancestor list does.
    if (!m_ancestorIds) return m_currAge > 13.9f;
    return m_ancestorIds->empty();
}

const std::optional<ContainedInfo>& PlayerController::lastDroppedInfo() const {
    // The result is a reference, so a static empty value stands in while nothing has been dropped.
    static const std::optional<ContainedInfo> none;
    return m_drop ? m_drop->info : none;
}

// A player without a name gets what the converter makes of an empty server name, in the self
// player's family language, or "en" without a manager.
std::string PlayerController::displayName() const {
    if (hasName()) return m_names->display;
    auto* mgr = PlayerManager::singleton();
    return CultureManager::ConvertNameFromServer(std::string(), mgr ? mgr->selfFamilyLanguage() : std::string("en"));
}

bool PlayerController::isMaleCharacter() const {
    auto* o = m_object.get();
    return o && o->rawData().male;
}

int PlayerController::objectId() const {
    auto* o = m_object.get();
    return o ? o->rawData().id : 0;
}

// A relation is kept once found. An empty one is not stored, so the next call tries again, for
// instance after the lineage has arrived.
std::string PlayerController::relationToSelf() {
    if (m_names && !m_names->relationToSelf.empty()) return m_names->relationToSelf;
    std::string relation = GetRelationToSelf(*this);
    if (!relation.empty()) names().relationToSelf = relation;
    return relation;
}

// The player's own id comes first, then the ancestors from the direct parent on: player 5 with
// ancestors 3 and 1 gives 5, 3, 1. Unknown ancestors leave just the own id; a null player gives no
// list.
std::optional<std::vector<int>> PlayerController::GetFullLineage(const IPlayerObject* p) {
    if (!p) return std::nullopt;
    std::vector<int> out{p->playerId()};
    if (const auto* a = p->ancestorIds()) out.insert(out.end(), a->begin(), a->end());
    return out;
}

std::string PlayerController::GetRelationToSelf(const IPlayerObject& p) {
    auto* mgr = PlayerManager::singleton();
    const bool observing = mgr && mgr->isObserver();
    PlayerController* self = mgr ? mgr->selfPlayer() : nullptr;
    const auto selfLineage = GetFullLineage(self);
    const auto otherLineage = GetFullLineage(&p);
    return CultureManager::GetRelationName(observing ? ELineageRole::Other : ELineageRole::Self,
                                           selfLineage ? &*selfLineage : nullptr, self ? self->age() : 0.0f,
                                           otherLineage ? &*otherLineage : nullptr, p.age(), p.isMaleCharacter());
}

// Two units per full year plus one, within 1 to 60: age 4.7 gives 9, and from age 30 on the limit
// stays at 60. The sum is clamped as a double, so that a huge age does not overflow the int.
int PlayerController::GetSpeechTextLengthLimit(float age) {
    const double limit = 2.0 * std::floor(age) + 1.0;
    return static_cast<int>(std::clamp(limit, 1.0, 60.0));
}

bool PlayerController::IsDirectParentOf(const PlayerController* other) const {
    if (!other) return false;
    const auto* a = other->ancestorIds();
    return a && !a->empty() && a->front() == m_id;
}

// Equal ids are enough for an object that is not a container; a container's contents must match
// too. One without its container controller counts as the same.
bool PlayerController::IsObjectSame(const ObjectController* obj, const ContainedInfo& info) {
    if (!obj || obj->id() != info.objectId) return false;
    if (!obj->isContainer()) return true;
    auto* c = obj->container();
    return !c || c->IsSame(info);
}

// ---------------------------------------------------------------- actions

void PlayerController::SnapToGridPosition(float x, float y) {
    // Standing still at the present place first drops the path and the speed, so that
    // MarchAlongPath does not pull against the snap.
    const Vec2 p = position();
    SetStillPosition(p.x, p.y);
    if (auto* o = m_object.get()) o->SnapToGridPosition(x, y);
}

// A running action is not restarted. The swing's length does not depend on the target's distance:
// it is 0.225, or half of that when the target lies more than 0.9 below. The time left also runs
// for eating, though only the doing animation moves the player.
void PlayerController::StartActionAnim(Vec2Int target, EAnimType type) {
    if (m_actionTime > 0) return;
    Vec2 d = ToFloat(target) - position();
    float length = 0.225f;
    if (d.y < -0.9f) length = 0.1125f;
    // A target on the player's own cell gives no usable direction, so the swing becomes a short
    // dip downwards.
    if (std::fabs(d.x) < 0.1f && std::fabs(d.y) < 0.1f) {
        d = {0, -1};
        length = 0.05625f;
    }
    m_actionMotion = d.Normalized() * length;
    m_actionTime = type == EAnimType::eating ? 0.3f : 0.67f;
    if (auto* o = m_object.get()) o->SetAnimationType(type);
}

void PlayerController::UpdateActionMotion(float dt) {
    if (m_actionTime <= 0) return;
    const float oldTime = m_actionTime;
    float newTime = oldTime - dt;
    if (newTime < 0) newTime = 0;
    auto* o = m_object.get();
    if (o && o->currentAnimType() == EAnimType::doing) {
        // Each frame adds the difference of two cosines, so the steps sum to cos(3 pi 0.67) -
        // cos(0), about -0.0005: the player returns to the start. Halfway, at 1/3 second left, the
        // offset peaks near twice m_actionMotion, 0.45 for a normal swing. Clamping the time at 0
        // is what makes the sum close, whatever the frame length.
        const float k = std::cos(3 * kPi * oldTime) - std::cos(3 * kPi * newTime);
        gameObject().Translate(Vec3(m_actionMotion * k, 0));
    }
    m_actionTime = newTime;
    // The action has replaced the walking or standing animation, so the end picks one anew from
    // the present speed.
    if (newTime <= 0 && o) o->SetAnimationType(o->moveSpeed() < 0.001f ? EAnimType::ground : EAnimType::moving);
}

void PlayerController::TryToJumpOutOfArms() {
    auto* o = m_object.get();
    // While a baby glides into the arms its animation is moving, not held, so the wiggle waits
    // until FinishHeldPosition has put it in place.
    if (!o || !isHeldByOther() || o->currentAnimType() != EAnimType::held) return;
    o->StackAnimation(EAnimType::babyWiggle, 1.0f);
}

// ---------------------------------------------------------------- holding

void PlayerController::SetHeldObject(ObjectController* obj, bool snapMotion) {
    // The object held before is not recycled here: callers keep a pointer to it and recycle it
    // after the new one is in hand. The new object is taken off the map before it is hung on the
    // player.
    if (!obj || obj == m_heldObject.get()) return;
    SetHeldObjectField(obj);
    if (auto* map = worldMap()) map->RmvObject(obj);
    GeneralHold(snapMotion);
}

void PlayerController::SetHeldPlayer(PlayerController* player, bool snapMotion) {
    // Holding oneself is refused, as it would hang the player's node below itself. Listeners are
    // told last, when the baby is already attached.
    if (!player || player == m_heldPlayer.get() || player == this) return;
    m_heldPlayer = engine::Ref<PlayerController>(player);
    GeneralHold(snapMotion);
    if (auto* o = m_object.get()) o->JustUsed();
    if (m_events) m_events->heldPlayerChangeEvent.Raise(this, player);
}

void PlayerController::GeneralHold(bool snapMotion) {
    ObjectController* held = generalHeld();
    auto* o = m_object.get();
    if (!held || !o) return;
    if (auto* sort = held->sortController()) sort->SetOrderOverride(true, kHeldOrder);
    held->SetMoveSpeed(0);
    // Things not made for the hand, and every mount, hang on the body and freeze the arms; the
    // rest hang on the back hand. Without that part the player's own node serves as the parent.
    const bool onBody = !held->rawData().heldInHand || isRiding();
    ObjectPartController* part = onBody ? o->currentBody() : o->currentBackHand();
    o->SetArmsFrozen(onBody);
    held->gameObject().SetParent(part ? &part->gameObject() : &gameObject(), true);
    held->gameObject().SetLocalScale({1, 1, 1});
    held->SetVisualFlipped(false);
    // With snapMotion the thing glides from where it is now, and UpdateHeldPosition finishes the
    // work; without it the thing is put in place at once.
    if (!snapMotion) {
        FinishHeldPosition();
        return;
    }
    m_currHeldPos = held->gameObject().position().xy();
    m_snapToHeldPos = true;
    m_snapToHeldTime = 0;
    held->SetAnimationType(EAnimType::moving);
}

// The goal is a world position, so the offset's x has to be mirrored by hand when the player faces
// the other way. It is asked for anew each frame, because the carrier may be walking.
Vec2 PlayerController::HeldGoal(ObjectController& held) const {
    auto* o = m_object.get();
    if (held.rawData().heldInHand && !isRiding()) {
        if (auto* hand = o ? o->currentBackHand() : nullptr) return hand->gameObject().position().xy();
    }
    Vec2 offset = held.heldOffset();
    if (o && o->visualFlipped()) offset.x = -offset.x;
    auto* body = o ? o->currentBody() : nullptr;
    const Vec2 base = body ? body->gameObject().position().xy() : position();
    return base + offset;
}

void PlayerController::UpdateHeldPosition(float dt) {
    ObjectController* held = generalHeld();
    if (!held || !m_snapToHeldPos) return;
    held->gameObject().SetLocalRotation(0);
    m_snapToHeldTime += dt;
    float step = 3.75f * dt;
    // The glide runs at 3.75 units per second for half a second, then grows with the square of the
    // time: the factor is 1 at 0.5 seconds, so there is no jump, and 4 at 1 second, or 15 units
    // per second. This lets it catch up with a carrier who walks away.
    if (m_snapToHeldTime > 0.5f) step *= 4 * m_snapToHeldTime * m_snapToHeldTime;
    const Vec2 goal = HeldGoal(*held);
    const Vec2 toGoal = goal - m_currHeldPos;
    // The last piece is shorter than a step; finishing here avoids an overshoot and the direction
    // of a zero vector.
    if (toGoal.Length() <= step) {
        FinishHeldPosition();
        return;
    }
    m_currHeldPos += toGoal.Normalized() * step;
    const float z = held->gameObject().position().z;
    held->gameObject().SetPosition({m_currHeldPos.x, m_currHeldPos.y, z});
}

void PlayerController::FinishHeldPosition() {
    ObjectController* held = generalHeld();
    if (!held) return;
    auto& node = held->gameObject();
    const float z = node.localPosition().z;
    // A held player may be what generalHeld returned, so the mount's placing applies just to the
    // held object itself.
    if (isRiding() && held == m_heldObject.get()) {
        SetRidingState(true);
        // The local positions between mount and player are summed and negated, which puts the
        // mount at the player's origin: parents at (0.1, 0.5) and (-0.1, 0.2) give (0, -0.7).
        // SetRidingState must run before this, since it moves the visual root that may be one of
        // those parents.
        Vec3 sum{};
        for (auto* p = node.parent(); p && p != &gameObject(); p = p->parent()) sum += p->localPosition();
        node.SetLocalPosition({-sum.x, -sum.y, z});
    } else {
        const Vec2 off = held->heldOffset();
        node.SetLocalPosition({off.x, off.y, z});
    }
    node.SetLocalRotation(0);
    m_snapToHeldPos = false;
    auto* o = m_object.get();
    held->SetAnimationType(o && o->moveSpeed() > 0 ? EAnimType::moving : EAnimType::held);
}

// The rider is what moves: the visual root shifts back by the position of the body's parent and by
// the mount's offset, and the legs are hidden. Switching off returns the root to zero, so no
// earlier position has to be remembered.
void PlayerController::SetRidingState(bool on) {
    auto* o = m_object.get();
    if (!o) return;
    engine::GameObject* root = o->visualRoot();
    if (on) {
        Vec3 parentPos{};
        if (auto* body = o->currentBody())
            if (auto* parent = body->gameObject().parent()) parentPos = parent->localPosition();
        Vec2 mountOffset{};
        if (auto* mount = m_heldObject.get()) mountOffset = mount->heldOffset();
        if (root) root->SetLocalPosition({-parentPos.x - mountOffset.x, -parentPos.y - mountOffset.y, 0});
        o->SetHideLegs(true);
    } else {
        if (root) root->SetLocalPosition({0, 0, 0});
        o->SetHideLegs(false);
    }
}

void PlayerController::StopGlide() { m_snapToHeldPos = false; }

// Nothing is put on the map here. The id, contents, place and facing are copied to m_drop, and
// just then is the object recycled; the local pointer is needed because clearing the field comes
// earlier, which also ends riding.
void PlayerController::DropHeldObject() {
    ObjectController* held = m_heldObject.get();
    if (!held) return;
    StopGlide();
    if (!held->rawData().heldInHand)
        if (auto* o = m_object.get()) o->SetArmsFrozen(false);
    SetHeldObjectField(nullptr);
    ContainedInfo info;
    info.objectId = held->id();
    if (held->isContainer())
        if (auto* c = held->container()) c->ExtractTo(info);
    if (!m_drop) m_drop = std::make_unique<Drop>();
    m_drop->info = std::move(info);
    m_drop->pos = held->gameObject().position().xy();
    auto* o = m_object.get();
    m_drop->flip = o && o->visualFlipped();
    Recycle(held);
}

// Does nothing with no player in the arms, so ApplyHolding can call it without asking. The manager
// places the baby first, then the field is cleared, and the event comes last so that its listeners
// see empty arms.
void PlayerController::DropHeldPlayer(int x, int y) {
    PlayerController* baby = m_heldPlayer.get();
    if (!baby) return;
    StopGlide();
    if (auto* o = m_object.get()) o->SetArmsFrozen(false);
    if (auto* mgr = PlayerManager::singleton()) mgr->DropPlayer(*baby, x, y);
    baby->gameObject().SetLocalRotation(0);
    if (auto* bo = baby->ownObject()) {
        if (auto* sort = bo->sortController()) sort->SetOrderOverride(false, 0);
        bo->JustUsed();
    }
    m_heldPlayer.reset();
    if (m_events) m_events->heldPlayerChangeEvent.Raise(this, nullptr);
}

void PlayerController::PutHeldToContainer(ContainerController* container, bool swap) {
    ObjectController* held = m_heldObject.get();
    if (!held || !container) return;
    // The front item is taken out before the held one goes in at the back, so the held object
    // cannot come straight back from an empty container. Holding C over a container of A and B, a
    // swap leaves B and C inside and A in hand.
    ObjectController* popped = swap ? container->PopFront() : nullptr;
    container->PushBack(held);
    if (auto* sort = held->sortController()) sort->SetOrderOverride(false, 0);
    SetHeldObjectField(popped);
    if (popped) {
        GeneralHold(true);
    } else {
        StopGlide();
        if (auto* o = m_object.get()) o->SetArmsFrozen(false);
    }
}

// ---------------------------------------------------------------- dying looks

void PlayerController::SetDying(bool dying, DyingReason reason) {
    // The event is raised on each call, even when nothing changed, but the look is redone only for
    // a new reason. A player who is no longer dying has the reason None whatever was passed, and
    // that is what takes the old look off.
    const DyingReason oldReason = m_dyingReason;
    m_dying = dying;
    m_dyingReason = dying ? reason : DyingReason::None;
    if (m_events) m_events->dyingEvent.Raise(this, m_dying, m_dyingReason);
    if (!m_dying)
        if (auto* held = m_heldObject.get()) held->AboutToDecay();
    if (m_dyingReason == oldReason) return;
    ApplyDyingLook(oldReason);
}

void PlayerController::ApplyDyingLook(DyingReason) {
    auto* o = m_object.get();
    if (!o) return;
    ObjectPartController* head = o->currentHead();
    ObjectPartController* body = o->currentBody();
    // The yellow sprites and the splat are handled one after the other from the new reason alone,
    // so going from sickness to snowball both restores the normal sprites and adds the splat.
    if (m_dyingReason == DyingReason::Sickness) {
        auto& res = engine::Engine::Current().resources();
        // A sprite is loaded once per player and slot. It takes the pivot and scale of the sprite
        // now shown, so that the swap does not shift or resize the part; a part showing no sprite
        // leaves the slot empty for a later try.
        auto load = [&](std::optional<engine::Sprite>& slot, const char* path, ObjectPartController* part) {
            if (slot || !part || !part->renderer() || !part->renderer()->sprite) return;
            const auto& shown = *part->renderer()->sprite;
            slot = res.LoadSprite(path, shown.pivot, shown.pixelsPerUnit);
            if (!slot) engine::LogError(std::string("Missing sprite ") + path);
        };
        if (!m_sick) m_sick = std::make_unique<SickLook>();
        SickLook& sick = *m_sick;
        load(sick.yellowHead, kYellowHeadSprite, head);
        load(sick.yellowBody, kYellowBodySprite, body);
        auto swapIn = [](ObjectPartController* part, std::optional<engine::Sprite>& yellow,
                         std::optional<engine::Sprite>& normal, engine::Ref<engine::SpriteRenderer>& where) {
            if (!part || !part->renderer() || !yellow) return;
            // Remember the normal look once, so that a second sickness does not remember the yellow one.
            if (!where) {
                normal = part->renderer()->sprite;
                where = engine::Ref<engine::SpriteRenderer>(part->renderer());
            }
            part->renderer()->sprite = yellow;
        };
        swapIn(head, sick.yellowHead, sick.normalHead, sick.headRenderer);
        swapIn(body, sick.yellowBody, sick.normalBody, sick.bodyRenderer);
    } else if (m_sick) {
        // The normal sprites go back on the parts that showed the sickness (the age may have changed the
        // current parts meanwhile).
        SickLook& sick = *m_sick;
        if (auto* r = sick.headRenderer.get()) r->sprite = sick.normalHead;
        if (auto* r = sick.bodyRenderer.get()) r->sprite = sick.normalBody;
        // An empty reference makes swapIn record the normal sprite afresh at the next sickness,
        // which matters when age has changed the parts.
        sick.headRenderer.reset();
        sick.bodyRenderer.reset();
    }
    engine::GameObject* headNode = head ? &head->gameObject() : nullptr;
    // The splat is found again by its name among the head's children, so no field has to track it
    // and a second one is not added while it is there.
    engine::GameObject* splat = headNode ? headNode->FindChild(kSnowballSplatName) : nullptr;
    if (m_dyingReason == DyingReason::Snowball && !splat && headNode) {
        auto* objects = ObjectManager::singleton();
        ObjectController* made = objects ? objects->CreateNewObject(kSnowballSplatId, o->worldMap(), true) : nullptr;
        if (!made) return;
        // The splat is created with the map but belongs on the head, so it is taken off the map
        // before it is hung there.
        if (auto* map = worldMap()) map->RmvObject(made);
        made->gameObject().SetName(kSnowballSplatName);
        if (auto* sort = made->sortController()) sort->SetOrderOverride(true, kSplatOrder);
        made->gameObject().SetParent(headNode, false);
        made->gameObject().SetLocalPosition({0, 0, 0});
        made->SetAnimationType(EAnimType::held);
    } else if (m_dyingReason != DyingReason::Snowball && splat) {
        if (auto* s = splat->GetComponent<ObjectController>()) Recycle(s);
        else engine::GameObject::Destroy(splat);
    }
}

// ---------------------------------------------------------------- walking

Vec2 PlayerController::position() const { return gameObject().position().xy(); }

void PlayerController::SetPosition(Vec2 p) {
    const float z = gameObject().position().z;
    gameObject().SetPosition({p.x, p.y, z});
}

// With forceOnPath a player between cells is given the nearest cell of the path, as the rounded
// position can lie beside it where a corner is cut. Once the path has been walked to its end the
// rounded cell is used.
Vec2Int PlayerController::GetGridPos(bool forceOnPath) const {
    const Vec2Int cell = PlayerMoveUtils::RoundToCell(position());
    if (!forceOnPath || m_currPathI >= static_cast<int>(m_path2Dest.size())) return cell;
    return NearestPathCell(m_path2Dest, cell);
}

float PlayerController::speed() const {
    auto* o = m_object.get();
    return o ? o->moveSpeed() : m_bareSpeed;
}

void PlayerController::SetSpeed(float s) {
    auto* o = m_object.get();
    m_bareSpeed = s;
    if (!o) return;
    o->SetMoveSpeed(s);
    if (ObjectController* held = generalHeld()) {
        // A carried player keeps the held animation even while the carrier walks; a carried object
        // moves along with the steps.
        const bool still = o->currentAnimType() != EAnimType::moving || isHoldingPlayer();
        held->SetAnimationType(still ? EAnimType::held : EAnimType::moving);
    }
}

bool PlayerController::isLocalMoving() const {
    // Both conditions count: arrival sets the index to the path's size, and a speed of zero halts
    // a player whose path still has cells left.
    return m_currPathI < static_cast<int>(m_path2Dest.size()) && speed() > 0;
}

bool PlayerController::servReachedDest() const { return m_path2Dest.empty() || m_path2Dest.back() == m_servDest; }

void PlayerController::SetStillPosition(float x, float y) {
    // Position, path, index and speed change together; a path left behind would make the player
    // walk off again as soon as a speed is set.
    SetPosition({x, y});
    m_path2Dest.clear();
    m_currPathI = 0;
    SetSpeed(0);
}

void PlayerController::SetPathToDest(Path path) {
    m_path2Dest = std::move(path);
    m_currPathI = 0;
    // The server's speed times the floor's factor gives a walking time, and UpdateMoveSpeed turns
    // it back into a speed with the corners counted in. A path of length 6 at speed 3 takes 2
    // seconds before the time for turns is added.
    const float base = m_lastSpeed * GetPathSpeedFactor();
    const float length = PlayerMoveUtils::EstimatePathLength(m_path2Dest, 0, -1);
    if (base <= 0) {
        // A player whom the server gives no speed does not walk.
        SetSpeed(0);
        return;
    }
    UpdateMoveSpeed(length / base);
}

// A floor's factor counts only if each cell of the path has a floor of the same id; one gap or
// another floor gives 1. In the loop the map cannot be null, since the first floor was found
// through it.
float PlayerController::GetPathSpeedFactor() const {
    if (m_path2Dest.empty()) return 1;
    WorldMap* map = worldMap();
    ObjectController* first = map ? map->GetFloor(m_path2Dest[0].x, m_path2Dest[0].y) : nullptr;
    if (!first) return 1;
    const float f = first->rawData().speedFactor;
    if (Approximately(f, 1)) return 1;
    const int id = first->id();
    for (size_t i = 1; i < m_path2Dest.size(); ++i) {
        ObjectController* floor = map->GetFloor(m_path2Dest[i].x, m_path2Dest[i].y);
        if (!floor || floor->id() != id) return 1;
    }
    return f;
}

// A turn is a step that differs from the one before: (0,0), (1,0), (2,0), (2,1) has one. Each adds
// kTurnTime to the time left, and the rest of the path is spread over the sum. The sum is at least
// 0.1 seconds, so a length of 3 with no time left gives speed 30 rather than a division by zero.
void PlayerController::UpdateMoveSpeed(float timeLeft) {
    const int n = static_cast<int>(m_path2Dest.size());
    const float length = PlayerMoveUtils::EstimatePathLength(m_path2Dest, m_currPathI, -1);
    int turns = 0;
    Vec2Int prevStep{};
    bool havePrev = false;
    for (int i = std::max(0, m_currPathI); i + 1 < n; ++i) {
        const Vec2Int step = m_path2Dest[i + 1] - m_path2Dest[i];
        if (havePrev && !(step == prevStep)) ++turns;
        prevStep = step;
        havePrev = true;
    }
    if (!std::isfinite(timeLeft)) timeLeft = 0;
    SetSpeed(length / std::max(turns * kTurnTime + timeLeft, 0.1f));
}

void PlayerController::TryTruncatePathToServerDest(int serverDestX, int serverDestY) {
    WorldMap* map = worldMap();
    const Vec2Int anchor = map ? map->anchor() : Vec2Int{};
    const Vec2Int d = GridCell(serverDestX, serverDestY, anchor);
    if (m_path2Dest.empty() || m_path2Dest.back() == d) return;
    // The search starts at the end, so a path that crosses the destination twice keeps its longer
    // part. For A, B, C, D with destination C the path becomes A, B, C and the index 1, so that C
    // is the next target. A destination off the path changes nothing.
    for (int i = static_cast<int>(m_path2Dest.size()) - 1; i >= 0; --i) {
        if (!(m_path2Dest[i] == d)) continue;
        m_path2Dest.erase(m_path2Dest.begin() + i + 1, m_path2Dest.end());
        m_currPathI = std::max(0, i - 1);
        return;
    }
}

void PlayerController::MarchAlongPath(float dt) {
    if (!isLocalMoving()) return;
    const int n = static_cast<int>(m_path2Dest.size());
    const float spd = speed();
    const float s = spd * dt;
    Vec2 pos = position();
    const Vec2 a = ToFloat(m_path2Dest[m_currPathI]);
    // A one-cell path has no next cell, so the clamp makes its single cell the target.
    int next = std::min(m_currPathI + 1, n - 1);
    // At high speed or in a long frame several cells can lie within one step; they are passed at
    // once, except the last, which must be reached exactly.
    while (next != n - 1 && Vec2::Distance(ToFloat(m_path2Dest[next]), pos) <= s) {
        ++m_currPathI;
        next = m_currPathI + 1;
    }
    const Vec2 target = ToFloat(m_path2Dest[next]);
    const bool last = next == n - 1;
    const Vec2 d = (target - pos).Normalized();
    // The heading bends towards the target a little each frame, which rounds the corners. Above
    // speed 4 the blend grows with the speed, 0.35 becoming 0.7 at speed 8, so that a fast walker
    // does not swing wide. A target behind is faced at once, because blending opposite directions
    // could cancel out; above speed 12 there is no smoothing.
    float blend = last ? 0.5f : 0.35f;
    if (spd > 4) blend *= spd * 0.25f;
    if (Vec2::Dot(d, m_moveDir) >= 0) m_moveDir = (m_moveDir + d * blend).Normalized();
    else m_moveDir = d;
    if (spd > 12) m_moveDir = d;
    // The facing changes only while walking is mostly sideways, so going straight up or down keeps
    // the last one.
    if (std::fabs(m_moveDir.x) > 0.5f)
        if (auto* o = m_object.get()) o->SetVisualFlipped(m_moveDir.x < 0);
    if (!last) {
        pos += m_moveDir * s;
        SetPosition(pos);
        // The next cell becomes current when what remains is less than a fifth of the way covered,
        // for a straight step of 1 about 0.17 before the cell. The turn thus starts early and cuts
        // the corner.
        if (Vec2::Distance(pos, target) < 0.2f * Vec2::Distance(pos, a)) ++m_currPathI;
        return;
    }
    if (Vec2::Distance(pos, target) < s) {
        // The end is set exactly on the cell, since the smoothed heading need not pass through it.
        // An index equal to the size marks the path as walked.
        SetPosition(target);
        m_currPathI = n;
        SetSpeed(0);
        return;
    }
    SetPosition(pos + m_moveDir * s);
}

engine::Routine PlayerController::CheckStepOnFloor() {
    for (;;) {
        co_await engine::Seconds(kFloorStepInterval);
        if (!isLocalMoving()) continue;
        auto* o = m_object.get();
        WorldMap* map = worldMap();
        if (!o) continue;
        // The cell under the player's real position is used, not the nearest one on the path.
        // Without a map or a floor there, null is passed on as the floor.
        const Vec2Int c = GetGridPos(false);
        o->StepOnFloor(map ? map->GetFloor(c.x, c.y) : nullptr);
    }
}

// ---------------------------------------------------------------- move records

void PlayerController::Execute(PlayerMoveUpdate& update) {
    // The self player's walk is already under way locally, so it has its own handling; demo
    // records, and records while not a normal player, are played like those of others.
    if (isSelfPlayer() && isNormalPlayer() && !update.demo) ApplyMoveOfSelfPlayer(update);
    else ApplyMoveOfOtherPlayer(update);
}

void PlayerController::ApplyMoveOfSelfPlayer(const PlayerMoveUpdate& update) {
    // The server's copy of an own walk matters only when it was cut short. If the cell now being
    // left is also on the shorter path, the walk goes on along that path; otherwise the player is
    // put at its end.
    if (!update.truncated) return;
    WorldMap* map = worldMap();
    Path p = PlayerMoveUtils::ConvertToClient(update.pathToDest, map ? map->anchor() : Vec2Int{});
    if (p.empty()) return;
    const int n = static_cast<int>(p.size());
    if (isLocalMoving()) {
        const int i = PlayerMoveUtils::FindIndex(p, n - 1, m_path2Dest[m_currPathI]);
        if (i >= 0) {
            m_path2Dest = std::move(p);
            m_currPathI = i;
            return;
        }
    }
    SetStillPosition(float(p.back().x), float(p.back().y));
}

void PlayerController::ApplyMoveOfOtherPlayer(const PlayerMoveUpdate& update) {
    WorldMap* map = worldMap();
    const float total = update.moveTotalTime;
    // A record without a duration has been done by the server already.
    float done = total > 0 ? (total - update.moveTimeLeft) / total : 1.0f;
    if (!std::isfinite(done)) done = 1;
    done = std::clamp(done, 0.0f, 1.0f);
    float timeLeft = std::isfinite(update.moveTimeLeft) ? std::max(0.0f, update.moveTimeLeft) : 0.0f;

    Path p = PlayerMoveUtils::ConvertToClient(update.pathToDest, map ? map->anchor() : Vec2Int{});
    const Vec2 pos = position();
    PlayerMoveUtils::RemoveDoubleBacks(p, pos.x, pos.y);
    const int n = static_cast<int>(p.size());
    if (n == 0) return;
    if (n == 1) {
        // A one-point path: the player goes straight to it (or jumps when it is far off).
        const Vec2 only = ToFloat(p[0]);
        const float dist = Vec2::Distance(pos, only);
        // A distance near zero would give no direction and almost no speed, so it is treated like
        // a jump and the player simply stands there.
        if (dist > kJumpDistance || dist < 1e-3f) {
            SetStillPosition(only.x, only.y);
            return;
        }
        m_path2Dest = std::move(p);
        m_currPathI = 0;
        SetSpeed(timeLeft > 0.1f ? dist / timeLeft : std::max(m_lastSpeed, kInitialSpeed));
        return;
    }
    // The server's progress as a cell: 0.75 of a path with 9 cells gives cell 6. The shown player
    // is moved there only when further off than kJumpDistance; a smaller lag is made up by
    // walking.
    const int k = static_cast<int>(std::floor(done * float(n - 1)));
    const Vec2 progress = ToFloat(p[std::min(k, n - 1)]);
    if (Vec2::Distance(pos, progress) > kJumpDistance) SetPosition(progress);

    if (isLocalMoving()) {
        const Vec2Int current = m_path2Dest[m_currPathI];
        const int i = PlayerMoveUtils::FindIndex(p, n - 1, current);
        if (i >= 0) {
            const float whole = PlayerMoveUtils::EstimatePathLength(p, 0, -1);
            // The shown player may be ahead of the server or behind. The difference in path share,
            // times the total, corrects the time: 0.1 ahead on a 4 second walk adds 0.4 seconds
            // and slows the player, being behind shortens the time and speeds the player up.
            if (whole > 0) timeLeft += (PlayerMoveUtils::EstimatePathLength(p, 0, i + 1) / whole - done) * total;
            m_path2Dest = std::move(p);
            m_currPathI = i;
        } else {
            // The current cell is not on the new path, so the old path is searched for the new
            // start. If it is not there either, the new path is taken up at the server's progress,
            // with at least one step left to walk.
            const int j = PlayerMoveUtils::FindIndex(m_path2Dest, static_cast<int>(m_path2Dest.size()), p[0]);
            if (j < 0) {
                m_path2Dest = std::move(p);
                m_currPathI = std::min(k, n - 2);
            } else {
                // The player first follows the old path to the new start, forwards or backwards:
                // from index 2 to j = 4 the cells 2 and 3 are taken, from 4 to 2 the cells 4 and
                // 3. Cell j is left out because it is the new path's first cell.
                Path spliced;
                if (j >= m_currPathI)
                    for (int q = m_currPathI; q < j; ++q) spliced.push_back(m_path2Dest[q]);
                else
                    for (int q = m_currPathI; q > j; --q) spliced.push_back(m_path2Dest[q]);
                spliced.insert(spliced.end(), p.begin(), p.end());
                const Vec2 now = position();
                // The joined pieces can run back over each other, which would show as a needless
                // detour.
                PlayerMoveUtils::RemoveDoubleBacks(spliced, now.x, now.y);
                m_path2Dest = std::move(spliced);
                m_currPathI = 0;
            }
        }
    } else {
        m_path2Dest = std::move(p);
        m_currPathI = std::min(k, n - 2);
    }
    UpdateMoveSpeed(timeLeft);
}

// ---------------------------------------------------------------- status records

void PlayerController::Execute(PlayerStatusUpdate& update) {
    WorldMap* map = worldMap();
    const Vec2Int anchor = map ? map->anchor() : Vec2Int{};
    // The cells first, so that a status with a cell beyond the map's range changes nothing.
    const Vec2Int dest = GridCell(update.destX, update.destY, anchor);
    const Vec2Int actionTarget = GridCell(update.actionTargetX, update.actionTargetY, anchor);
    // The record holds seconds per year, so 60 becomes 1/60 year per second. Zero or a value that
    // is not finite stops aging.
    if (update.invAgeRate != 0 && std::isfinite(update.invAgeRate)) m_ageRate = 1.0f / update.invAgeRate;
    else m_ageRate = 0;
    // The local age may have run ahead of the server's, so a lower one is ignored and the player
    // does not grow younger.
    if (std::isfinite(update.age) && update.age > m_currAge) m_currAge = update.age;
    PushAge();
    SetHeat(update.heat);
    m_servDest = dest;
    m_lastSpeed = update.lastSpeed;
    m_heldYum = update.heldYum;
    SetShowPremiumLook(update.showPremiumLook);
    m_banishmentSeverity = update.banishmentSeverity;
    // Position comes before the action, since the swing's direction is measured from where the
    // player stands, and the action target must be set before action and holding read it.
    ApplyPosition(update);
    m_actTarGrid = actionTarget;
    ApplyActionAndFacing(update);
    ApplyClothing(update);
    ApplyHolding(update);
}

void PlayerController::ApplyPosition(const PlayerStatusUpdate& update) {
    const float dx = float(m_servDest.x), dy = float(m_servDest.y);
    auto* mgr = PlayerManager::singleton();
    const bool onGround = !mgr || mgr->IsPlayerOnGround(*this);
    auto* o = m_object.get();
    if (onGround) {
        if (o && o->forceSnapping()) {
            // While snapping is forced, the player snaps again only when the new place is more
            // than about 0.32 away (0.1 squared).
            const Vec2 g = o->gridWdPos();
            const float sq = (g.x - dx) * (g.x - dx) + (g.y - dy) * (g.y - dy);
            if (sq > 0.1f) o->SnapToGridPosition(dx, dy);
        } else if (!isMoving() || (update.doneMoving && update.forced)) {
            SetStillPosition(dx, dy);
        }
    } else if (update.doneMoving) {
        if (PlayerController* carrier = holdingParent()) carrier->DropHeldPlayer(m_servDest.x, m_servDest.y);
    }
}

void PlayerController::ApplyActionAndFacing(const PlayerStatusUpdate& update) {
    if (update.justAte) {
        StartActionAnim(m_actTarGrid, EAnimType::eating);
        return;
    }
    if (update.actionAttempt) StartActionAnim(m_actTarGrid, EAnimType::doing);
    auto* o = m_object.get();
    if (!o) return;
    if (update.heldOriginValid) {
        WorldMap* map = worldMap();
        const int anchorX = map ? map->anchor().x : 0;
        // The player faces the place the object came from: standing at 4 with the origin at 5
        // leaves the picture unflipped, at 5 or beyond it is flipped. The anchor turns the
        // server's x into a map x, in 64 bits so that the subtraction cannot overflow.
        o->SetVisualFlipped(!(position().x < float(int64_t{update.heldOriginX} - anchorX)));
    } else if (update.facingOverride == -1) {
        o->SetVisualFlipped(true);
    } else if (update.facingOverride == 1) {
        o->SetVisualFlipped(false);
    }
}

void PlayerController::ApplyClothing(const PlayerStatusUpdate& update) {
    auto* c = m_clothingController.get();
    if (!c) return;
    bool changed = false;
    for (int i = 0; i < ClothingController::maxNumPieces; ++i) {
        // Every slot is visited, and slots beyond the record's list are passed as null, so a
        // shorter list also reaches the pieces worn in them. However many change, JustUsed is
        // called once.
        const ContainedInfo* piece = i < static_cast<int>(update.clothings.size()) ? &update.clothings[i] : nullptr;
        if (c->ChangeClothing(i, piece) != ClothingController::kUnchanged) changed = true;
    }
    if (changed)
        if (auto* o = m_object.get()) o->JustUsed();
}

void PlayerController::ApplyHolding(const PlayerStatusUpdate& update) {
    // The dropped info describes this status alone, so the last one's is cleared before anything
    // is put down.
    if (m_drop) m_drop->info.reset();
    const int holding = update.holdingID;
    // The holding number chooses the case: -1 leaves the hands as they are, 0 empties them, a
    // lower number names a player in the arms and a positive one an object.
    if (holding == -1) return;
    if (holding == 0) {
        if (m_heldObject) DropHeldObject();
        else DropHeldPlayer(m_actTarGrid.x, m_actTarGrid.y);
        return;
    }
    auto* mgr = PlayerManager::singleton();
    if (holding < -1) {
        PlayerController* baby = mgr ? mgr->GetRealPlayer(holding) : nullptr;
        if (!baby || baby == this) return;
        // A living baby puts down what it holds before it is picked up; a dying one keeps it.
        if (baby->heldObject() && !baby->isDying()) baby->DropHeldObject();
        SetHeldPlayer(baby, update.actionAttempt);
        return;
    }
    // Object and baby exclude each other, and a baby left in the arms would be taken for the held
    // thing by generalHeld.
    DropHeldPlayer(m_actTarGrid.x, m_actTarGrid.y);
    WorldMap* map = worldMap();
    auto* o = m_object.get();
    const Vec2Int cell = GetGridPos(false);
    if (update.heldOriginValid) {
        // If the map shows the same object with the same contents at the action target, that very
        // object is lifted and glides to the hand. Otherwise one is made to match the record.
        ObjectController* onMap = map ? map->GetObject(m_actTarGrid.x, m_actTarGrid.y) : nullptr;
        if (!onMap || !IsObjectSame(onMap, update.cInfo)) {
            ForceSyncHoldingObject(update);
        } else {
            ObjectController* before = m_heldObject.get();
            SetHeldObject(onMap, true);
            if (before && before != onMap) Recycle(before);
        }
        if (o) o->JustUsed();
        return;
    }
    ObjectController* now = m_heldObject.get();
    // Original ids are compared, so a change between variants of one object does not count as a
    // new object. With empty hands the transition's source takes the place of the former id:
    // source 30 and holding 30 are equal, and nothing is announced as created.
    int a = now ? OriginalId(now->id()) : 0;
    const int b = OriginalId(holding);
    if (a > 0 && a != b && update.heldTransitionSourceID == -1) now->AboutToDecay(cell);
    else if (a == 0 && update.heldTransitionSourceID > 0) a = OriginalId(update.heldTransitionSourceID);
    ForceSyncHoldingObject(update);
    ObjectController* after = m_heldObject.get();
    if (after && b != a) {
        after->JustCreated(cell);
        const auto& clips = after->rawData().creationSound.audioClips;
        // The player's own use reaction stands in for a creation sound, so it is left out when the
        // new object has one, and also while dying.
        const bool hasSound = !clips.empty() && !clips[0].empty();
        if (!hasSound && !m_dying && o) o->JustUsed();
    }
}

void PlayerController::ForceSyncHoldingObject(const PlayerStatusUpdate& update) {
    WorldMap* map = worldMap();
    ObjectController* held = m_heldObject.get();
    // An object with the right id is kept and only its contents are compared. If no new one can be
    // made, the old one stays in hand; it is recycled just after its successor is held.
    if (!held || held->id() != update.holdingID) {
        ObjectController* made = map ? map->CreateNewObject(update.holdingID) : nullptr;
        if (made) {
            SetHeldObject(made, false);
            if (held) Recycle(held);
            held = made;
        }
    }
    if (held && held->isContainer())
        if (auto* c = held->container(); c && !c->IsSame(update.cInfo)) {
            c->Clear();
            c->CreateFrom(update.cInfo, map);
        }
}

// ---------------------------------------------------------------- the other records

void PlayerController::Execute(PlayerFoodUpdate& update) {
    // A capacity of 0 means that no food record has come yet, so the first one reports no change:
    // a store of 10 gives 0, and 13 after it gives 3.
    const int change = m_foodCapacity != 0 ? update.foodStore - m_foodStore : 0;
    m_foodStore = update.foodStore;
    m_foodCapacity = update.foodCapacity;
    m_yumBonusStore = update.yumBonus;
    // A negative speed leaves the known one in place.
    if (update.lastSpeed >= 0) m_lastSpeed = update.lastSpeed;
    foodChangeEvent.Raise(this, change, update.lastAteId, update.responsibleId);
    if (m_foodSounds)
        if (auto* sounds = SoundDelegationManager::singleton())
            sounds->OnPlayerFoodChanged(gameObject().position(), change, update.lastAteId);
}

void PlayerController::Execute(PlayerSpeechUpdate& update) {
    std::string text = update.text;
    EPlayerTextType type = EPlayerTextType::NormalSay;
    if (update.isCurse) {
        type = EPlayerTextType::Cursing;
    } else if (!text.empty() && text[0] == ':') {
        type = EPlayerTextType::WrittenText;
        text.erase(0, 1);
    }
    // Text that is not Base64, or does not decode to valid UTF-8, is shown as it came.
    if (auto decoded = engine::Base64Decode(text); decoded && engine::IsValidUtf8(*decoded)) text = *decoded;
    // Written text of a player under 10 is cut to the speech limit of that age: at 4.7, 9 units
    // and then three dots.
    if (type == EPlayerTextType::WrittenText && m_currAge < 10) {
        const size_t limit = static_cast<size_t>(GetSpeechTextLengthLimit(m_currAge));
        if (Utf16Length(text) > limit) text = CutToUtf16(text, limit) + "...";
    }
    if (m_events) m_events->typeTextEvent.Raise(this, std::make_shared<TypeTextEventParam>(text, type));
}

void PlayerController::Execute(PlayerNameUpdate& update) {
    auto* mgr = PlayerManager::singleton();
    const std::string lang = mgr ? mgr->selfFamilyLanguage() : std::string("en");
    Names& n = names();
    n.display = CultureManager::ConvertNameFromServer(update.name, lang, n.family, n.given);
    if (m_events) m_events->nameChangeEvent.Raise(this, n.display);
}

void PlayerController::Execute(PlayerLineageUpdate& update) { m_ancestorIds = update.ancestorIds; }
void PlayerController::Execute(PlayerCurseLevelUpdate& update) { m_curseLevel = update.curseLevel; }
void PlayerController::Execute(PlayerHeatUpdate& update) { SetHeat(update.heat); }

void PlayerController::Execute(PlayerDyingUpdate& update) {
    // A record that ends the dying passes Wound here too; SetDying turns it into None.
    SetDying(update.dying, update.sick ? DyingReason::Sickness : DyingReason::Wound);
}

void PlayerController::Execute(PlayerDeathUpdate& update) {
    // Listeners are told first, while the player is still there to be asked; the manager's removal
    // comes last.
    if (m_events) m_events->deathEvent.Raise(this, update.ageOverride, update.reason, update.weaponId);
    if (auto* mgr = PlayerManager::singleton()) mgr->KillIPlayer(this);
}

void PlayerController::Execute(PlayerEmotionUpdate& update) {
    // Emotion 8 puts the snowball look on a player who is already dying; for anyone else it
    // changes nothing.
    if (update.emotIndex == 8 && m_dying) SetDying(true, DyingReason::Snowball);
}

void PlayerController::Execute(PlayerAnimationUpdate& update) {
    if (m_events) m_events->customAnimationEvent.Raise(this, update.animGuid);
}

void PlayerController::Execute(PlayerOutOfRangeUpdate&) {
    if (auto* mgr = PlayerManager::singleton()) mgr->ReplaceWithPlaceholder(*this);
}

void PlayerController::Execute(GraveCreationUpdate& update) {
    auto* mgr = PlayerManager::singleton();
    if (!mgr) return;
    WorldMap* map = worldMap();
    const Vec2Int anchor = map ? map->anchor() : Vec2Int{};
    // The server's position becomes a map cell, since the manager records the grave, together with
    // this player, by the map's own cells.
    const Vec2Int grave = GridCell(update.posX, update.posY, anchor);
    mgr->CreateGraveInfo(grave.x, grave.y, this);
}

}  // namespace game
