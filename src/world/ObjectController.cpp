/*
 * Runs one map object's visual side: its parts by age, its slide between cells, its animation
 * clocks, highlight and use events. Awake collects parts, shadows, lowest part and sorting order
 * from the node tree, Start tells the age, and later changes go out to listeners and, where
 * present, events. Parts a template left waiting are made by MakeAgeParts and brought up to date
 * from the stored state. At rest the frame hook is off and the clocks stand; CatchUpClocks adds
 * the missed time. Code that changes an input of NeedsUpdate must call RefreshUpdateHook
 * afterwards.
 */
#include "world/ObjectController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/ContainerController.h"
#include "world/ControlledObjectController.h"
#include "world/ExpansionSwitches.h"
#include "world/AgeOffsetController.h"
#include "world/IObjectMap.h"
#include "world/NudityController.h"
#include "world/ObjectPartController.h"
#include "world/ObjectPool.h"
#include "world/ObjectTemplate.h"
#include "world/SortingOrderController.h"
#include "world/SpriteAnimController.h"

namespace game {

namespace {

// The smallest positive float, so AdvanceSlide treats a squared offset as zero when it is zero or
// this one value.
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

// Seeded once, at first use; ChangeAnimType draws its random start phases from it.
std::mt19937& Rng() {
    static std::mt19937 rng(std::random_device{}());
    return rng;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
float RoundHalfEven(float v) { return std::nearbyint(v); }

// The switched looks of the active objects from o down, in the order a walk for each kind finds them: one walk
// for both kinds.
void CollectLooks(const engine::GameObject& o, std::vector<ObjectSwitchClothingController*>& clothing,
                  std::vector<PremiumVisualController*>& premium) {
    // An inactive node ends the walk for its whole subtree, so looks below it are not collected.
    if (!o.activeInHierarchy()) return;
    for (auto* c : o.GetComponents<ObjectSwitchClothingController>()) clothing.push_back(c);
    for (auto* p : o.GetComponents<PremiumVisualController>()) premium.push_back(p);
    for (const auto& child : o.children()) CollectLooks(*child, clothing, premium);
}

}  // namespace

// The parts of a template that have no node yet. Parts refer to their description and parent by
// index, so parents is appended to and not shortened: removing an entry would make the later parts
// hang from the wrong node.
struct ObjectController::WaitingParts {
    // A byte each (ObjectTemplate::kMostWaiting): a person has a score of them.
    struct Part {
        uint8_t desc;    // ObjectTemplate::WaitingDesc of from
        uint8_t place;   // among its template siblings
        uint8_t parent;  // in parents
    };
    const PartDesc& Desc(const Part& p) const { return from->WaitingDesc(p.desc); }
    // Set by the first part that waits. The desc numbers of the parts count within this template,
    // so it must stay the same while parts wait.
    std::shared_ptr<const ObjectTemplate> from;  // keeps the descriptions alive
    std::vector<Part> parts;
    // The nodes they hang from (a person's few: its visual root and some part nodes), each once.
    std::vector<engine::Ref<engine::GameObject>> parents;
    // What the parts made at once heard that a part made later is told: the highlight's layer, and the
    // animation type before the current one.
    std::string layerOverride;
    EAnimType prevAnimType = EAnimType::ground;
    bool awake = false;  // the object's Awake ran: parts made later join parts()
    bool told = false;   // an age was told: parts out of its range stand inactive
};

// Defined here because WaitingParts is complete in this file, and the unique_ptr to it needs the
// full type to delete it.
ObjectController::BodyParts::BodyParts() = default;
ObjectController::BodyParts::~BodyParts() = default;

// Records a part to be made later and returns true. False means it was not recorded: there is no
// template, the template has no number for it, or its place or parent slot does not fit in a byte.
bool ObjectController::WaitForAge(std::shared_ptr<const ObjectTemplate> from, const PartDesc& part,
                                  engine::GameObject* parent, size_t place) {
    WaitingParts* w = waitingParts();
    // Once a block has its template, numbers are looked up there, since Desc will resolve them
    // against that one and not against the template passed in.
    const ObjectTemplate* source = w && w->from ? w->from.get() : from.get();
    const int number = source ? source->WaitingNumber(part) : -1;
    if (number < 0 || place > 255) return false;
    auto& block = bodyParts().waiting;
    if (!block) {
        block = std::make_unique<WaitingParts>();
        // As many as its template may leave waiting, at once rather than by doubling.
        block->parts.reserve(static_cast<size_t>(std::max(source->ageParts, 1)));
    }
    if (!block->from) block->from = std::move(from);
    // Finds the parent's slot or the one after the last. Three parts under the visual root and one
    // under another node get the slots 0, 0, 0 and 1, with two entries in parents.
    size_t slot = 0;
    while (slot < block->parents.size() && block->parents[slot].get() != parent) ++slot;
    if (slot > 255) return false;
    if (slot == block->parents.size()) block->parents.emplace_back(parent);
    block->parts.push_back({static_cast<uint8_t>(number), static_cast<uint8_t>(place), static_cast<uint8_t>(slot)});
    return true;
}

// The range includes from and excludes to: for 3 to 14 the answer is yes at 3 and no at 14. Before
// an age was told, or without a waiting block, it is yes.
bool ObjectController::RoleOnWake(float from, float to) const {
    const WaitingParts* w = waitingParts();
    return !w || !w->told || (m_age >= from && m_age < to);
}

bool ObjectController::anyPartWaiting() const {
    const WaitingParts* w = waitingParts();
    return w && !w->parts.empty();
}

// Makes the parts still waiting, whatever their age range. Those out of range are then told the
// current age.
void ObjectController::MakeWaitingParts() {
    if (!waitingParts()) return;
    std::vector<engine::GameObject*> made;
    MakeAgeParts(m_age, Making::All, &made);
    TellMadeTheAge(made);
}

void ObjectController::MakeSensitiveParts() {
    if (!waitingParts()) return;
    std::vector<engine::GameObject*> made;
    MakeAgeParts(m_age, Making::Sensitive, &made);
    TellMadeTheAge(made);
}

// Expects a waiting block, which both callers check. The parts hear the current age as old and new
// at once, since for them no change took place; after that the age-offset nodes among the new ones
// are moved.
void ObjectController::TellMadeTheAge(const std::vector<engine::GameObject*>& made) {
    // Once an age was told, the parts out of its range stand inactive.
    if (waitingParts()->told)
        for (auto* node : made)
            for (auto* p : node->GetComponentsInChildren<ObjectPartController>(true)) p->HearAging(m_age, m_age);
    for (auto* node : made)
        if (auto* o = node->GetComponent<AgeOffsetController>()) o->Calculate();
}

// Works in two passes: first the chosen parts leave the waiting list and get their nodes, then the
// new nodes are told what the older parts heard earlier. A part made once does not wait again; a
// later age outside its range is a matter of telling it so.
void ObjectController::MakeAgeParts(float age, Making which, std::vector<engine::GameObject*>* madeOut) {
    WaitingParts* w = waitingParts();
    if (!w || w->parts.empty()) return;
    std::vector<engine::GameObject*> made;
    auto& waiting = w->parts;
    // The sensitive parts below the parts made by age wait too while their person hides them (asked once a
    // part is made).
    bool hidingKnown = which != Making::InRange;
    ObjectController* hiding = nullptr;
    // The index moves on only when a part is kept, as erasing one brings the next into the same
    // slot.
    for (size_t i = 0; i < waiting.size();) {
        const PartDesc& desc = w->Desc(waiting[i]);
        // A sensitive part has no age range: never made by age.
        const bool make = which == Making::InRange ? age >= desc.madeFrom && age < desc.madeTo
                                                   : which == Making::All || desc.sensitive;
        if (!make) {
            ++i;
            continue;
        }
        if (!hidingKnown) {
            hidingKnown = true;
            if (auto* nudity = GetComponent<NudityController>(); nudity && !nudity->nudity()) hiding = this;
        }
        // Copied because the erase below shifts the vector. desc stays valid, as it refers into
        // the template and not into this list.
        const WaitingParts::Part part = waiting[i];
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        engine::GameObject* parent = w->parents[part.parent].get();
        // The node it should hang from is gone, so the part is dropped without being made.
        if (!parent) continue;
        // In its template place among the parts made: after those before it, less the ones still waiting.
        size_t ahead = 0;
        // The part itself has left the list already. With template place 5 and the siblings of
        // places 1 and 3 still waiting, ahead is 2 and the node goes in at index 3.
        for (auto& other : waiting)
            if (other.parent == part.parent && other.place < part.place) ++ahead;
        engine::GameObject* node =
            ObjectTemplate::MakeAgePart(desc, parent, static_cast<int>(part.place - ahead), hiding);
        made.push_back(node);
    }
    // Runs after the last node is made, so a listener called from here finds the waiting list
    // settled for this run.
    for (engine::GameObject* node : made) {
        for (auto* p : node->GetComponentsInChildren<ObjectPartController>(true)) {
            // Before Awake the part is not added, because Awake collects m_parts from the tree
            // itself and will find it there.
            if (w->awake) m_parts.push_back(p);
            // Only the parts awake (listening) were told meanwhile.
            if (!p->gameObject().activeInHierarchy()) continue;
            // Zero stands for no highlight, the state a new part is in anyway, so nothing is
            // replayed for it.
            if (m_highlightId != 0) p->HearHighlighted(m_highlightId, w->layerOverride);
            if (!m_collidable) p->HearCollidable();
        }
        for (auto* a : node->GetComponentsInChildren<SpriteAnimController>(false)) {
            // Both types are told, the earlier one first, so a late animation goes through the
            // same last change as those that were listening when it happened.
            a->HearAnimType(w->prevAnimType);
            a->HearAnimType(m_currAnimType);
        }
        if (madeOut) madeOut->push_back(node);
        if (auto* nudity = GetComponent<NudityController>()) nudity->PartsMade(*node);
        if (auto* pooled = GetComponent<PooledObject>()) pooled->PartsMade(*node);
    }
}

// Belongs before Awake, which puts an empty definition in place of a missing one. Afterwards the
// data must not be null: SetVisualFlipped, heldOffset and others read m_data without a check.
void ObjectController::SetDefinition(std::shared_ptr<const ObjectRawData> data,
                                     std::shared_ptr<const std::vector<RootAnimData>> rootAnims) {
    m_data = std::move(data);
    m_rootAnimations = std::move(rootAnims);
}

// Collects what later calls rely on, in order: the visual root, then m_parts from it, then the
// shadows and the lowest part from m_parts. It ends with the update hook, which depends on whether
// clock readers were found.
void ObjectController::Awake() {
    if (!m_data) m_data = std::make_shared<ObjectRawData>();
    // Null when the object has no child "Parts"; then m_parts stays empty and the object's own
    // node serves as the lowest part.
    engine::GameObject* visual = m_visualOnRoot ? &gameObject() : gameObject().FindChild("Parts");
    m_visualIsRoot = visual == &gameObject();
    if (!m_visualIsRoot && visual)
        seldom().visualNode = engine::Ref<engine::GameObject>(visual);
    else if (m_seldom)
        m_seldom->visualNode.reset();
    // The authored scale, which SetVisualFlipped takes as the unmirrored one, so it has to be read
    // before a flip.
    if (visual) m_visualScale = visual->localScale();
    auto* sort = gameObject().GetComponentInChildren<SortingOrderController>(true);
    m_sortOnNode = sort && &sort->gameObject() == &gameObject();
    if (sort && !m_sortOnNode)
        seldom().sortController = engine::Ref<SortingOrderController>(sort);
    else if (m_seldom)
        m_seldom->sortController.reset();
    m_parts.clear();
    if (visual) m_parts.assign(visual->GetComponentsInChildren<ObjectPartController>(true));
    WaitingParts* waiting = waitingParts();
    if (waiting) waiting->awake = true;

    // Shadows: direct children of the visual root below every body part that hold no foot.
    m_shadows.clear();
    bool anyBody = false;
    // Starts at the largest float, so the first body sets it. Waiting bodies below add their
    // template height to the same minimum.
    float lowestBody = std::numeric_limits<float>::max();
    for (auto* p : m_parts)
        if (p->isBody) {
            anyBody = true;
            lowestBody = std::min(lowestBody, p->originalPos.y);
        }
    // The bodies still waiting to be made count as well; none of the waiting parts is a shadow, the lowest
    // part or drawn behind players (ObjectTemplate leaves only such parts waiting).
    bool waitingAnims = false;
    if (waiting) {
        // Walks each waiting description and its children depth first. The pointers lead into the
        // template, so popping an entry leaves d valid.
        std::vector<const PartDesc*> stack;  // one walk's list for every waiting part
        for (auto& w : waiting->parts) {
            stack.assign(1, &waiting->Desc(w));
            while (!stack.empty()) {
                const PartDesc* d = stack.back();
                stack.pop_back();
                if (d->isPart && d->isBody) {
                    anyBody = true;
                    lowestBody = std::min(lowestBody, d->pos.y);
                }
                if (d->anims) waitingAnims = true;
                for (auto& c : d->children) stack.push_back(&c);
            }
        }
    }
    // Without a body lowestBody would still be the largest float, and each footless direct child
    // of the visual root would pass for a shadow.
    if (anyBody) {
        for (auto* p : m_parts) {
            if (p->gameObject().parent() != visual || p->originalPos.y >= lowestBody) continue;
            // The parts below it are among the visual root's, which are all in m_parts.
            bool hasFoot = false;
            for (auto* q : m_parts)
                if ((q->isFrontFoot || q->isBackFoot) && q->gameObject().IsChildOf(&p->gameObject())) hasFoot = true;
            if (!hasFoot) m_shadows.push_back(p);
        }
    }

    // The lowest part and the distance from its position down to its sprite's bottom edge.
    m_lowestPart = engine::Ref<engine::GameObject>(visual ? visual : &gameObject());
    m_lowestOffset = 0;
    float lowestY = std::numeric_limits<float>::max();
    for (auto* p : m_parts) {
        const float y = p->gameObject().position().y;
        // Of parts at the same height the later one wins.
        if (y <= lowestY) {
            lowestY = y;
            m_lowestPart = engine::Ref<engine::GameObject>(&p->gameObject());
            auto* r = p->gameObject().GetComponent<engine::SpriteRenderer>();
            // The pivot is a fraction of the sprite's height. With pivot 0.5, a height of 128 and
            // 128 pixels per unit the offset is -0.5, so lowestWdPosY adds it: a part at y 2 ends
            // at 1.5.
            m_lowestOffset = (r && r->sprite) ? -(r->sprite->pivot.y * r->sprite->rect.height) / r->sprite->pixelsPerUnit : 0;
        }
    }

    // Its draw orders read the lowest part's pose: the part tells of its moves (the visual root and the
    // object's own node are watched by the sorting order controller itself).
    m_lowestIsPart = false;
    for (auto* p : m_parts)
        if (&p->gameObject() == m_lowestPart.get()) m_lowestIsPart = true;
    RefreshLowestPartWatch();

    m_anySpriteBehindPlayer = false;
    for (auto* p : m_parts)
        if (p->spriteBehindPlayer) m_anySpriteBehindPlayer = true;

    std::vector<ObjectSwitchClothingController*> clothing;
    std::vector<PremiumVisualController*> premium;
    CollectLooks(gameObject(), clothing, premium);
    // The rarely used block is created when there is a look to hold. An existing one is filled
    // even with empty lists, so looks from before do not linger.
    if (!clothing.empty() || !premium.empty() || m_seldom) {
        seldom().switchClothingControllers.assign(clothing);
        seldom().switchPremiumControllers.assign(premium);
    }
    for (auto* p : premium) p->UpdateVisual(false);
    // Parts animated from the clocks, also those not awake yet (inactive ones wake later).
    if (waitingAnims || gameObject().GetComponentInChildren<SpriteAnimController>(true)) m_clockReaders = true;
    RefreshUpdateHook();
}

// Tells the starting age: the waiting parts in its range are made and the listening parts hear it,
// though the age did not change.
void ObjectController::Start() { SetCurrentAge(m_age); }

// One frame in order: the slide, the stacked animations, the clocks, then the question whether a
// next frame is needed at all.
void ObjectController::Update() {
    const float dt = engine::GetTime().deltaTime();
    // Clocks brought forward during this frame already count its step.
    const bool stepCounted = m_clocksCaughtUp == engine::GetTime().frameCount();
    if (m_moveSpeed <= 0) {
        m_forceSnapOnce = false;  // no slide to advance (AdvanceSlide would say so)
    } else if (ownedByWorld() || m_forceSnapOnce) {
        // The node is placed also on the step that ends the slide, for which AdvanceSlide returns
        // true. An object outside the map's node slides only while a snap is forced.
        if (AdvanceSlide(dt)) PlaceNode();
        else m_forceSnapOnce = false;
    }
    // The bottom entry is the type to return to, the top one is playing. Over ground, an entry of
    // 2 seconds first seen at time 10 starts then; at 12 it is popped, one entry is left, and
    // SetAnimationType goes back to ground and clears the stack.
    if (!animStackEmpty()) {
        auto& stack = m_seldom->animStack;
        TimedAnim& top = *stack.back();
        const double now = engine::GetTime().time();
        // A negative start means not begun: the duration counts from the first update that finds
        // the entry on top, not from when it was stacked.
        if (top.startTime < 0) {
            top.startTime = now;
            ChangeAnimType(top.type);
        } else if (now - top.startTime >= top.duration - 1e-6) {
            // Ends the use of top, which referred to the entry removed here.
            stack.pop_back();
            if (stack.size() == 1) SetAnimationType(stack.back()->type);
        }
    }
    // A paused object keeps its clocks where they are, its blend included.
    if (!m_animPaused && !stepCounted) {
        const float step = dt * m_animScaler;
        m_currAnimTime += step;
        // A blend starts at 1 and loses 3.33 per second at scaler 1, so it is over after about 0.3
        // seconds. The previous animation's clock runs just for that long.
        if (m_animBlend > 0.001f) {
            m_animBlend -= 3.33f * step;
            m_prevAnimTime += step;
        }
        if (m_currAnimType == EAnimType::moving) m_rotAnimTime += step;
    }
    RefreshUpdateHook();
}

// A paused object still needs updates for a slide, a snap or stacked animations; clock readers and
// a running blend count only when not paused.
bool ObjectController::NeedsUpdate() const {
    return m_moveSpeed > 0 || m_forceSnapOnce || !animStackEmpty() ||
           (!m_animPaused && (m_clockReaders || m_animBlend > 0.001f));
}

// Switches between counting frame by frame and standing. A repeated call while at rest keeps the
// first m_clocksSince, so the whole rest is counted. Resting from time 10 to 14 at scaler 1 gives
// 4 seconds to catch up.
void ObjectController::RefreshUpdateHook() {
    const bool needs = NeedsUpdate();
    if (needs) CatchUpClocks();
    else if (!m_clocksStand) {
        m_clocksStand = true;
        m_clocksSince = engine::GetTime().time();
    }
    SkipFrameHook(FrameHook::Update, !needs);
}

// The time the clocks missed since they stood, without changing anything. Zero while they run or
// are paused, and not below zero.
float ObjectController::StandingRun() const {
    if (!m_clocksStand || m_animPaused) return 0;
    const float run = static_cast<float>(engine::GetTime().time() - m_clocksSince) * m_animScaler;
    return run > 0 ? run : 0.f;
}

// Adds the missed time once and marks the frame, so that Update does not add this frame's step
// again. Call it before changing the pause, the scaler or the animation type, because the missed
// time is worked out with their current values.
void ObjectController::CatchUpClocks() {
    if (!m_clocksStand) return;
    // At rest the blend is over, so only the current clock (and the moving one) ran on.
    const float run = StandingRun();
    // Must come after StandingRun, which gives 0 once this flag is off.
    m_clocksStand = false;
    m_clocksCaughtUp = engine::GetTime().frameCount();
    m_currAnimTime += run;
    if (m_currAnimType == EAnimType::moving) m_rotAnimTime += run;
}

// The flag goes on and stays on: with a reader present the clocks have to run each frame while not
// paused.
void ObjectController::AddClockReader() {
    if (m_clockReaders) return;
    m_clockReaders = true;
    RefreshUpdateHook();
}

// When the pause ends, the catch-up runs while m_animPaused is still set and adds 0, so paused
// time is not counted. The refresh then starts a new rest or the updates.
void ObjectController::SetAnimPaused(bool p) {
    if (p == m_animPaused) return;
    CatchUpClocks();
    m_animPaused = p;
    RefreshUpdateHook();
}

// The time missed so far is added at the old speed before the new one applies.
void ObjectController::SetAnimScaler(float s) {
    CatchUpClocks();
    m_animScaler = s;
    RefreshUpdateHook();
}

// Leaves the old map's list before joining the new one, since m_mapIndex holds a place in a single
// list. Null just leaves.
void ObjectController::SetWorldMap(IObjectMap* map) {
    if (m_map.get() == map) return;
    LeaveMap();
    m_map = map ? map->handle() : engine::Ref<IObjectMap>();
    if (IObjectMap* now = m_map.get()) {
        // Taken before the push, so it is the index this object is about to get.
        m_mapIndex = static_cast<uint32_t>(now->m_objectsOfMap.size());
        now->m_objectsOfMap.push_back(this);
    }
    SortInputsChanged();
}

// Removes itself in constant time by moving the last object into its slot. From A, B, C, when A
// leaves, C takes slot 0 and gets index 0, giving C, B: the list keeps no order. A second call
// finds m_map empty and does nothing.
void ObjectController::LeaveMap() {
    IObjectMap* map = m_map.get();
    m_map.reset();
    if (!map) return;
    auto& list = map->m_objectsOfMap;
    if (m_mapIndex < list.size() && list[m_mapIndex] == this) {
        list[m_mapIndex] = list.back();
        list[m_mapIndex]->m_mapIndex = m_mapIndex;
        list.pop_back();
    }
}

namespace {

// On the node of an object's behind-player proxies: places them after the frame's updates.
class BehindPlayerPlacer final : public engine::Component {
public:
    engine::Ref<ObjectController> owner;
    void LateUpdate() override {
        if (auto* o = owner.get(); o && o->isActiveAndEnabled()) o->PlaceBehindPlayerProxies();
    }
};

}  // namespace

// Every map object has one: with its shared count it fits the allocator's 448-byte class.
static_assert(sizeof(ObjectController) <= 424);

ObjectController::~ObjectController() { LeaveMap(); }

// The objects attached below have parts of their own; the mainObj test leaves those bound to their
// objects.
void ObjectController::OnDestroy() {
    // The parts below go with the object (after it): none tells it of anything any more, nor is told.
    for (auto* p : gameObject().GetComponentsInChildren<ObjectPartController>(true))
        if (p->mainObj() == this) p->ForgetObject();
    LeaveMap();
    m_partListeners.Clear();
    m_animListeners.Clear();
}

// The lowest part reports its moves only while a sorting order without an override reads them.
// Call this again when a sorting order is added or an override changes, or the order may miss
// moves.
void ObjectController::RefreshLowestPartWatch() {
    engine::GameObject* lowest = m_lowestIsPart ? m_lowestPart.get() : nullptr;
    auto* part = lowest ? lowest->GetComponent<ObjectPartController>() : nullptr;
    if (!part) return;
    auto* own = sortController();
    auto* proxies = behindPlayerSort();
    const bool read = (own && !own->overriden()) || (proxies && !proxies->overriden());
    part->TellPoseTo(read ? this : nullptr);
}

void ObjectController::SortInputsChanged() {
    if (auto* s = sortController()) s->InputChanged();
    if (auto* s = behindPlayerSort()) s->InputChanged();
}

void ObjectController::PlaceBehindPlayerProxies() {
    engine::GameObject* proxies = behindPlayerProxies();
    if (!proxies) return;
    // Back to zero first: the proxies are set by world position, and the shift further down then
    // moves them as one. With last frame's shift still in place, setting the same shift again
    // would move nothing.
    proxies->SetLocalPosition({0, 0, 0});
    for (auto& [proxyRef, part] : behindPlayer()->proxiesToOriginals) {
        engine::GameObject* proxy = proxyRef.get();
        if (!proxy || !part || part->destroyed()) continue;
        proxy->SetPosition(part->gameObject().position());
        proxy->SetRotation(part->gameObject().rotation());
        proxy->SetLocalScale(part->gameObject().localScale());
    }
    // Takes the slide back out, so the proxies stand at the cell while the object is still on its
    // way. For a cell at x 4 and an offset of -0.5 the parts are at 3.5, and the shift of +0.5
    // puts the proxies at 4.
    if (!m_data->rideable) proxies->SetLocalPosition({-m_posOffset.x, -m_posOffset.y, 0});
    if (auto* sort = behindPlayerSort()) {
        // An object that does not hang from the map's node, such as a held one, gets a fixed order
        // of 0.
        if (!ownedByWorld()) sort->SetOrderOverride(true, 0);
        else sort->SetOrderOverride(false, 0);
    }
}

// Brings the object back to a starting state for another use. The type is set directly, without
// telling the animation listeners, and parts already made stay made.
void ObjectController::ResetInstance() {
    m_age = 0;
    m_gridWdPos = {};
    m_posOffset = {};
    gameObject().SetLocalRotation(0);
    SetVisualFlipped(false);
    m_forceSnapOnce = false;
    m_moveSpeed = 0;
    m_currAnimType = EAnimType::ground;
    if (WaitingParts* w = waitingParts()) {
        w->prevAnimType = EAnimType::ground;
        w->layerOverride.clear();
    }
    m_currAnimTime = m_prevAnimTime = m_rotAnimTime = m_animBlend = 0;
    ClearAnimStack();
    m_armsFrozen = false;
    m_animPaused = false;
    m_animScaler = 1;
    m_collidable = true;
    m_highlightId = 0;
    SetWorldMap(nullptr);
    // Cleared before the refresh; otherwise the rest begun in the former use would go on counting
    // from its old start.
    m_clocksStand = false;
    m_clocksCaughtUp = -1;
    RefreshUpdateHook();
    if (m_events) {
        m_events->justCreatedEvent.Clear();
        m_events->justUsedEvent.Clear();
        m_events->justAteEvent.Clear();
        m_events->aboutToDecayEvent.Clear();
        m_events->aboutToRecycleEvent.Clear();
    }
    m_useListener.reset();
    m_anyUseListener = false;
    if (m_seldom) m_seldom->moreUseListeners.clear();
}

ContainerController* ObjectController::container() const { return GetComponent<ContainerController>(); }

bool ObjectController::visualFlipped() const {
    auto* v = visualRoot();
    return v && v->localScale().x < 0;
}

float ObjectController::lowestWdPosY() const {
    auto* lowest = m_lowestPart.get();
    return (lowest ? lowest->position().y : gameObject().position().y) + m_lowestOffset;
}

// True when the object hangs directly from the map's node, not from a holder or a container.
bool ObjectController::ownedByWorld() const {
    auto* map = m_map.get();
    return map && map->mapNode() && gameObject().parent() == map->mapNode();
}

ControlledObjectController* ObjectController::parentController() const {
    auto* parent = gameObject().parent();
    return parent ? parent->GetComponent<ControlledObjectController>() : nullptr;
}

namespace {
// A role that is empty, or whose part is inactive, has the origin (0, 0).
engine::Vec2 OriginOf(ObjectPartController* p) {
    return (p && p->gameObject().activeInHierarchy()) ? p->originalPos : engine::Vec2{};
}
}  // namespace

engine::Vec2 ObjectController::headOriginPos() const { return OriginOf(BodyPart(&BodyParts::head)); }
engine::Vec2 ObjectController::bodyOriginPos() const { return OriginOf(BodyPart(&BodyParts::body)); }
engine::Vec2 ObjectController::frontFootOriginPos() const { return OriginOf(BodyPart(&BodyParts::frontFoot)); }
engine::Vec2 ObjectController::backFootOriginPos() const { return OriginOf(BodyPart(&BodyParts::backFoot)); }

// For a person the offset is used as it is; for other objects the centre offset is taken off.
engine::Vec2 ObjectController::heldOffset() const {
    return m_data->person ? m_data->heldOffset : m_data->heldOffset - m_data->centerOffset;
}

// The flag is set first, as SetLegTree reads it. The shadows are switched here, and telling the
// same age once more lets the parts react again under the new flag.
void ObjectController::SetHideLegs(bool hide) {
    if (hide == m_hideLegs) return;
    m_hideLegs = hide;
    for (auto* s : m_shadows) SetPartTreeEnabled(s, !hide);
    SetCurrentAge(m_age);
}

// The new age and the told flag are in place before parts are made, so RoleOnWake judges a waking
// part by the new age. Sorting hears only of a real change, but the parts are told the age even
// when it is the same. The event comes last, when the parts have settled.
void ObjectController::SetCurrentAge(float age) {
    const float old = m_age;
    m_age = age;
    // The age sets that this age shows for the first time are made before the parts are told.
    std::vector<engine::GameObject*> made;
    if (WaitingParts* w = waitingParts()) {
        w->told = true;
        MakeAgeParts(age, Making::InRange, &made);
    }
    if (age != old) SortInputsChanged();
    m_partListeners.ForEach([&](ObjectPartController& p) { p.HearAging(old, age); });
    // A new age-offset node moves now, as one made at once does when its aging event is raised.
    for (auto* node : made)
        if (auto* o = node->GetComponent<AgeOffsetController>()) o->Calculate();
    if (m_events) m_events->agingEvent.Raise(old, age);
}

void ObjectController::PlaceNode() {
    // The depth is kept; only x and y belong to the grid position and the slide.
    const float z = gameObject().localPosition().z;
    gameObject().SetLocalPosition({m_gridWdPos.x + m_posOffset.x, m_gridWdPos.y + m_posOffset.y, z});
}

void ObjectController::SetGridPosition(float x, float y) {
    m_gridWdPos = {x, y};
    PlaceNode();
}

// Moves the cell without moving the node: the offset takes up the difference. From (3, 0) to (4,
// 0) the offset becomes (-1, 0), so the node stays at 3 and AdvanceSlide brings it to 4. This
// holds when the old cell is the one set before.
void ObjectController::SetGridPosition(float oldX, float oldY, float newX, float newY) {
    m_posOffset += engine::Vec2{oldX - newX, oldY - newY};
    m_gridWdPos = {newX, newY};
    PlaceNode();
    // A positive offset means the object is heading for smaller x. Heading the other way leaves
    // the flip as it is.
    if (m_posOffset.x > 0) SetVisualFlipped(true);
}

// Slides from where the node stands now to the cell at speed 3, so a distance of 1.5 takes half a
// second. The forced snap lets Update advance it even when the object does not hang from the map's
// node.
void ObjectController::SnapToGridPosition(float x, float y) {
    m_gridWdPos = {x, y};
    const engine::Vec3 p = gameObject().localPosition();
    m_posOffset = engine::Vec2{p.x, p.y} - m_gridWdPos;
    m_moveSpeed = 3;
    // ChangeAnimType ignores the type that is already current, so the detour over moving makes
    // ground start anew.
    SetAnimationType(EAnimType::moving);
    SetAnimationType(EAnimType::ground);
    m_forceSnapOnce = true;
    RefreshUpdateHook();
}

// A speed of zero or less stops the slide where it is: the offset stays.
void ObjectController::SetMoveSpeed(float speed) {
    m_moveSpeed = speed;
    SetAnimationType(speed > 0 ? EAnimType::moving : EAnimType::ground);
    RefreshUpdateHook();
}

// Shortens the offset towards zero, keeping its direction. With offset (-1, 0), speed 4 and steps
// of 0.1 seconds it goes to -0.6, then -0.2, and the third step of 0.4 is longer than what is left
// and ends the slide. False means there was nothing to move.
bool ObjectController::AdvanceSlide(float dt) {
    if (m_moveSpeed <= 0 || m_posOffset.SqrLength() <= kTiny) return false;
    const float step = m_moveSpeed * dt;
    const float len = m_posOffset.Length();
    if (len < step) {
        m_posOffset = {};
        m_moveSpeed = 0;
        SetAnimationType(EAnimType::ground);
        return true;
    }
    m_posOffset -= m_posOffset * (step / len);
    return true;
}

const RootAnimData* ObjectController::GetRootAnimationDataForType(EAnimType type) const {
    if (m_rootAnimations)
        for (auto& r : *m_rootAnimations)
            if (r.type == type) return &r;
    return nullptr;
}

// Starts a type and a blend from the one before, whose time moves to the previous clock. The stack
// is left alone, which lets Update use this for a stacked entry. Listeners are told last, so they
// see the new state.
void ObjectController::ChangeAnimType(EAnimType type) {
    if (type == m_currAnimType) return;
    // Has to precede the change of type, as the moving clock gets its share by the type that was
    // running.
    CatchUpClocks();
    m_prevAnimTime = m_currAnimTime;
    const RootAnimData* root = GetRootAnimationDataForType(type);
    m_currAnimTime = (root && root->randomStartPhase) ? std::uniform_real_distribution<float>(0.f, 100.f)(Rng()) : 0.f;
    m_animBlend = 1;
    if (WaitingParts* w = waitingParts()) w->prevAnimType = m_currAnimType;
    m_currAnimType = type;
    RefreshUpdateHook();
    m_animListeners.ForEach([type](SpriteAnimController& a) { a.HearAnimType(type); });
    if (m_events) m_events->animEvent.Raise(type);
}

// Replaces stacked animations as well. The second refresh is needed because ChangeAnimType decided
// on updates while the stack was still full, or returned early for an equal type.
void ObjectController::SetAnimationType(EAnimType type) {
    ChangeAnimType(type);
    ClearAnimStack();
    RefreshUpdateHook();
}

// The first entry on an empty stack is the current type, kept as the one to return to. Its
// duration of -1 is not used, since the stack is cleared when it alone is left.
void ObjectController::StackAnimation(EAnimType type, float duration) {
    auto& stack = seldom().animStack;
    if (stack.empty()) stack.push_back(std::make_unique<TimedAnim>(TimedAnim{m_currAnimType, -1, -1}));
    stack.push_back(std::make_unique<TimedAnim>(TimedAnim{type, duration, -1}));
    RefreshUpdateHook();
}

// Writes the whole scale each time, so a locked object asked to flip ends up unmirrored. Locked
// are objects with noFlip, and permanent ones that block walking or are drawn behind players.
void ObjectController::SetVisualFlipped(bool flip) {
    auto* v = visualRoot();
    if (!v) return;
    const bool locked = m_data->noFlip ||
                        (m_data->permanent && (m_data->blocksWalking || m_data->behindPlayer || m_anySpriteBehindPlayer));
    engine::Vec3 s = m_visualScale;
    // On the root the scale may be another's too (a view that shows the object smaller): only its sign is ours.
    if (m_visualOnRoot) s = {std::fabs(v->localScale().x), v->localScale().y, v->localScale().z};
    if (!locked && flip) s.x = -s.x;
    v->SetLocalScale(s);
}

// Moves the mirroring of the node over to the visual root. Two mirrorings cancel out, hence the
// comparison: a mirrored root under a mirrored node looks unmirrored and is set so. The state is
// read before the node's scale goes to 1.
void ObjectController::ReconcileFlipState() {
    // On the root the node's mirroring and the visual root's are one.
    const bool mirrored = m_visualOnRoot ? visualFlipped() : visualFlipped() != (gameObject().localScale().x < 0);
    gameObject().SetLocalScale({1, 1, 1});
    SetVisualFlipped(mirrored);
}

// Resets the size but keeps the sign when the visual root is the node itself, where the flip lives
// in this same scale.
void ObjectController::ClearRootScale() {
    const bool mirrored = m_visualOnRoot && visualFlipped();
    gameObject().SetLocalScale({mirrored ? -1.f : 1.f, 1, 1});
}

void ObjectController::SetHighlighted(int id, const std::string& layerOverride) {
    m_highlightId = id;
    // Kept for parts made later, which MakeAgeParts then tells of the same highlight.
    if (WaitingParts* w = waitingParts()) w->layerOverride = layerOverride;
    m_partListeners.ForEach([&](ObjectPartController& p) { p.HearHighlighted(id, layerOverride); });
    if (m_events) m_events->highlightedEvent.Raise(id, layerOverride);
}

void ObjectController::SetArmsFrozen(bool frozen) {
    if (frozen == m_armsFrozen) return;
    m_armsFrozen = frozen;
    m_animListeners.ForEach([frozen](SpriteAnimController& a) { a.HearArmsFrozen(frozen); });
    if (m_events) m_events->armsFrozenEvent.Raise(frozen);
}

// HearCollidable carries no value, so the member is set before the parts are told.
void ObjectController::SetCollidable(bool collidable) {
    m_collidable = collidable;
    m_partListeners.ForEach([](ObjectPartController& p) { p.HearCollidable(); });
    if (m_events) m_events->collidableEvent.Raise(collidable);
}

// Takes over the source's animation type, clocks and blend so both show the same pose. A source
// clock at 2.0 that has stood for 1.5 seconds at scaler 1 arrives as 3.5, with the source
// unchanged. The pause and the scaler are not copied.
void ObjectController::SyncStateFrom(const ObjectController& source) {
    // The clocks as they run now (the source's may stand while it rests); this object's are overwritten.
    const float ran = source.StandingRun();
    m_clocksStand = false;
    m_clocksCaughtUp = -1;
    m_currAnimType = source.m_currAnimType;
    m_currAnimTime = source.m_currAnimTime + ran;
    m_prevAnimTime = source.m_prevAnimTime;
    m_rotAnimTime = source.m_rotAnimTime + (source.m_currAnimType == EAnimType::moving ? ran : 0.f);
    m_animBlend = source.m_animBlend;
    RefreshUpdateHook();
    if (m_events) m_events->animEvent.Raise(m_currAnimType);
}

void ObjectController::StepOnFloor(ObjectController* floor) {
    if (m_events) m_events->stepOnFloorEvent.Raise(floor);
}

void ObjectController::AboutToRecycle() {
    if (m_events) m_events->aboutToRecycleEvent.Raise(this);
}

engine::Vec2Int ObjectController::RoundedCell() const {
    const engine::Vec3 p = gameObject().position();
    return {static_cast<int>(RoundHalfEven(p.x)), static_cast<int>(RoundHalfEven(p.y))};
}

// The first listener is held in the object itself, later ones in the rarely used block. The flag
// stays set when the first is gone, so its place is not filled again. A listener added twice is
// told twice.
void ObjectController::AddUseListener(IObjectUseListener* listener) {
    if (!listener) return;
    if (!m_anyUseListener) {
        m_useListener = engine::Ref<IObjectUseListener>(listener);
        m_anyUseListener = true;
    } else {
        seldom().moreUseListeners.emplace_back(listener);
    }
}

template <typename Fn>
void ObjectController::TellUseListeners(Fn fn) {
    if (!m_anyUseListener) return;
    if (auto* l = m_useListener.get()) fn(*l);
    // Listeners added meanwhile are told too, as they join the end of the list.
    for (size_t i = 0; m_seldom && i < m_seldom->moreUseListeners.size(); ++i)
        if (auto* l = m_seldom->moreUseListeners[i].get()) fn(*l);
}

void ObjectController::JustCreated(engine::Vec2Int cell) {
    if (m_events) m_events->justCreatedEvent.Raise(this, cell);
    TellUseListeners([&](IObjectUseListener& l) { l.OnJustCreated(this, cell); });
}
void ObjectController::JustUsed(engine::Vec2Int cell) {
    if (m_events) m_events->justUsedEvent.Raise(this, cell);
    TellUseListeners([&](IObjectUseListener& l) { l.OnJustUsed(this, cell); });
}
void ObjectController::JustUsed() { JustUsed(RoundedCell()); }
void ObjectController::JustAte(engine::Vec2Int cell) {
    if (m_events) m_events->justAteEvent.Raise(this, cell);
    TellUseListeners([&](IObjectUseListener& l) { l.OnJustAte(this, cell); });
}
void ObjectController::AboutToDecay(engine::Vec2Int cell) {
    if (m_events) m_events->aboutToDecayEvent.Raise(this, cell);
    TellUseListeners([&](IObjectUseListener& l) { l.OnAboutToDecay(this, cell); });
}
void ObjectController::AboutToDecay() { AboutToDecay(RoundedCell()); }

// Premium looks follow the wear state only with m_premiumLook set, otherwise they are told false.
void ObjectController::WearMode(bool wear) {
    if (!m_seldom) return;
    for (auto* s : m_seldom->switchClothingControllers) s->UpdateVisual(wear);
    for (auto* p : m_seldom->switchPremiumControllers) p->UpdateVisual(m_premiumLook && wear);
}

// Makes the shared proxy node at the first call, or again when it is gone, and a new proxy at each
// call, so ask once per part. The renderer comes back without a sprite set.
engine::SpriteRenderer* ObjectController::GetBehindPlayerRenderer(ObjectPartController* part) {
    if (!part) return nullptr;
    auto& behind = seldom().behindPlayer;
    if (!behind || !behind->node) {
        auto* node = engine::GameObject::Create("BehindPlayerProxies", &gameObject());
        node->SetLayer(engine::Layers::NameToLayer("Objects"));
        auto* sort = node->AddComponent<SortingOrderController>();  // their sorting group
        sort->SetBehindPlayer(true);
        if (!behind) behind = std::make_unique<BehindPlayer>();
        behind->node = engine::Ref<engine::GameObject>(node);
        behind->sort = engine::Ref<SortingOrderController>(sort);
        // The proxies follow their parts after the frame's updates, in this object's place among the
        // LateUpdates when the template reserved it (no object controller waits in that walk for them).
        auto* placer = m_proxyPlacerReserved ? node->AddComponentBefore<BehindPlayerPlacer>(*this, true)
                                             : node->AddComponent<BehindPlayerPlacer>();
        placer->owner = engine::Ref<ObjectController>(this);
        // A second sorting order now reads the lowest part's pose, so the watch has to be decided
        // again.
        RefreshLowestPartWatch();
    }
    auto* proxy = engine::GameObject::Create("Proxy_" + part->gameObject().name(), behind->node.get());
    proxy->SetLayer(engine::Layers::NameToLayer("Objects"));
    auto* r = proxy->AddComponent<engine::SpriteRenderer>();
    proxy->SetPosition(part->gameObject().position());
    proxy->SetRotation(part->gameObject().rotation());
    proxy->SetLocalScale(part->gameObject().localScale());
    behind->proxiesToOriginals.emplace_back(engine::Ref<engine::GameObject>(proxy), part);
    return r;
}

// Climbs from the part to the direct child of the visual root above it and switches that whole
// branch: for a foot inside a leg, the leg too. A part outside the visual root is left as it is.
void ObjectController::SetPartTreeEnabled(ObjectPartController* part, bool enable) {
    auto* visual = visualRoot();
    if (!part || !visual) return;
    engine::GameObject* node = &part->gameObject();
    while (node->parent() && node->parent() != visual) node = node->parent();
    if (node->parent() == visual) node->SetActive(enable);
}

void ObjectController::MoveChildren(ObjectPartController* from, ObjectPartController* to) {
    if (!from || !to || from == to || from->destroyed()) return;
    // A copy, because SetParent takes children out of the node's own list during the loop.
    auto kids = from->gameObject().children();
    for (auto& child : kids) {
        // The part's own authored sub-parts stay; what was attached to it (a hat, a held object) moves.
        auto* own = child->GetComponent<ObjectPartController>();
        if (own && own->mainObj() == this) continue;
        child->SetParent(&to->gameObject(), false);
    }
}

void ObjectController::SetLegTree(ObjectPartController* part) { SetPartTreeEnabled(part, !m_hideLegs); }

// The children move while the role still names the old part. Clearing a role that was not set
// creates no block.
void ObjectController::SetBodyPart(BodyPartRole role, ObjectPartController* part, bool moveChildren) {
    if (moveChildren) MoveChildren(BodyPart(role), part);
    if (!m_bodyParts && !part) return;
    bodyParts().*role = engine::Ref<ObjectPartController>(part);
}

void ObjectController::SetCurrentHead(ObjectPartController* part) {
    // Riding leaves the head in view: only feet and shadows follow the hidden legs.
    SetBodyPart(&BodyParts::head, part, true);
}

// Unlike the other roles, a change of body does not take along what was attached to the old one.
void ObjectController::SetCurrentBody(ObjectPartController* part) { SetBodyPart(&BodyParts::body, part, false); }

void ObjectController::SetCurrentFrontFoot(ObjectPartController* part) {
    SetBodyPart(&BodyParts::frontFoot, part, true);
    SetLegTree(part);
}

void ObjectController::SetCurrentBackFoot(ObjectPartController* part) {
    SetBodyPart(&BodyParts::backFoot, part, true);
    SetLegTree(part);
}

void ObjectController::SetCurrentBackHand(ObjectPartController* part) { SetBodyPart(&BodyParts::backHand, part, true); }

void ObjectController::SetCurrentFrontHand(ObjectPartController* part) { SetBodyPart(&BodyParts::frontHand, part, true); }

// Acts on shadows alone; other parts do not depend on the hidden legs.
void ObjectController::SetCurrentOtherPart(ObjectPartController* part) {
    for (auto* s : m_shadows)
        if (s == part) SetPartTreeEnabled(part, !m_hideLegs);
}

// Compares the id and the exact position, not identity: two objects of one id at the same spot are
// equal, and so are two nulls.
bool ObjectController::Equals(const ObjectController* a, const ObjectController* b) {
    if (!a || !b) return a == b;
    return a->id() == b->id() && a->gameObject().position() == b->gameObject().position();
}

ObjectPartController* ObjectController::currentBody() const { return BodyPart(&BodyParts::body); }

ObjectPartController* ObjectController::currentFrontFoot() const { return BodyPart(&BodyParts::frontFoot); }

ObjectPartController* ObjectController::currentBackFoot() const { return BodyPart(&BodyParts::backFoot); }

ObjectPartController* ObjectController::currentBackHand() const { return BodyPart(&BodyParts::backHand); }

ObjectPartController* ObjectController::currentFrontHand() const { return BodyPart(&BodyParts::frontHand); }

int ObjectController::highlightId() const { return m_highlightId; }

engine::GameObject* ObjectController::visualRoot() const {
    if (m_visualIsRoot) return gameObject().destroyed() ? nullptr : &gameObject();
    return m_seldom ? m_seldom->visualNode.get() : nullptr;
}

// The shared empty list lets a reader get a reference without creating the rarely used block.
const std::vector<std::unique_ptr<ObjectController::TimedAnim>>& ObjectController::animStack() const {
    static const std::vector<std::unique_ptr<TimedAnim>> none;
    return m_seldom ? m_seldom->animStack : none;
}

ObjectPartController* ObjectController::currentHead() const { return BodyPart(&BodyParts::head); }
SortingOrderController* ObjectController::sortController() const {
    if (m_sortOnNode) {
        // The node's first sorting group, which the draw order's walk asks for every frame and the node
        // remembers: when it is the object's sorting order, it is its first one too (every sorting order is a
        // sorting group), and no look-up through the components is needed.
        const engine::SortingGroup* group = gameObject().GetComponentMemo<engine::SortingGroup>();
        if (!group) return nullptr;
        if (auto* own = engine::ComponentCast::To<SortingOrderController>(const_cast<engine::SortingGroup*>(group)))
            return own;
        // Reached when the node's first sorting group is of another kind and the sorting order
        // stands behind it.
        return GetComponent<SortingOrderController>();
    }
    return m_seldom ? m_seldom->sortController.get() : nullptr;
}

}  // namespace game
