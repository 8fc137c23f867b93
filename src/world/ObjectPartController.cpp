/*
 * Keeps one sprite part in step with the object above it: shown or not by age, collider on or off,
 * highlight, sort order and position. Awake records the starting state, finds the object and signs
 * up with it; Start may then hand the drawing to a proxy renderer and begins to follow visibility.
 * Later news from the object and the renderer meets in m_renderer, m_mainObj and m_partEnabled. A
 * collider can be left waiting and is made on first need, its on/off state held in m_colliderOn
 * until then.
 */
#include "world/ObjectPartController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SideRecords.h"
#include "world/ObjectController.h"

namespace game {

// The side table is keyed by address, so a record left behind would be picked up by a later part
// made in the same place.
ObjectPartController::~ObjectPartController() {
    if (m_hasSeldom) engine::SideRecords<ObjectPartController, Seldom>::Erase(this);
}

ObjectPartController::Seldom& ObjectPartController::seldom() {
    m_hasSeldom = true;
    return engine::SideRecords<ObjectPartController, Seldom>::Of(this);
}

ObjectPartController::Seldom* ObjectPartController::seldomIfAny() const {
    return m_hasSeldom ? engine::SideRecords<ObjectPartController, Seldom>::Find(this) : nullptr;
}

void ObjectPartController::Awake() {
    m_renderer = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    if (auto* r = m_renderer.get()) {
        if (spriteAdditiveBlend) r->blend = kAdditiveBlend;
        // Order, properties and position as they stand now are the base that the offset methods
        // and Unhighlight go back to.
        m_origSortOrder = r->sortingOrder;
        if (!r->properties().empty()) seldom().initialMPB = r->properties();
    }
    m_mainObj = GetComponentInParent<ObjectController>();
    m_colliderMade = GetComponent<engine::Collider2D>() != nullptr;
    const engine::Vec3 lp = gameObject().localPosition();
    m_origLocalPos = {lp.x, lp.y};
    ObjectController* obj = m_mainObj;
    if (!obj) return;
    m_hearsAging = ageRanged();
    // A part without an age range reports its role at once. One with a range, say 3 to 14, leaves
    // that to OnAging; only when ageStart is negative is the object asked through RoleOnWake.
    if (!m_hearsAging || (ageStart < 0 && obj->RoleOnWake(ageStart, ageEnd))) SetCurrentBodyPart();
    obj->AddPartListener(this);
}

// ForgetObject may already have cleared m_mainObj; then no object is called. The proxy
// subscriptions capture this part, so they must be dropped before it goes.
void ObjectPartController::OnDestroy() {
    if (m_tellsPose)
        if (auto* r = GetComponent<engine::SpriteRenderer>()) r->ForwardPose(false);
    if (auto* obj = m_mainObj) obj->RemovePartListener(this);
    if (auto* seldom = seldomIfAny()) seldom->rendererSubs.Clear();
    m_watchesOwnRenderer = false;
    // The object's lowest edge falls back to its own position.
    if (m_tellsPose)
        if (auto* obj = m_mainObj) obj->SortInputsChanged();
}

void ObjectPartController::TellPoseTo(ObjectController* obj) {
    // Only its own object tells it (ObjectController::RefreshLowestPartWatch), possibly while this part is not
    // yet awake: the object is then the one its Awake finds.
    if (obj && !m_mainObj) m_mainObj = obj;
    m_tellsPose = obj != nullptr;
    RoutePoseWatch();
}

void ObjectPartController::RoutePoseWatch() {
    // Its renderer watches this part's pose already: it tells this part of the changes (one watcher on the
    // part's object, not two). A part without one watches on its own.
    static const bool hooked = (engine::Renderable::SetPoseHook([](engine::Renderable& r) {
                                    // One hook serves all renderers, so it looks for a part on the
                                    // renderer's own object; the static makes the registration
                                    // happen once.
                                    if (auto* part = r.GetComponent<ObjectPartController>()) part->OnPoseChanged();
                                }),
                                true);
    (void)hooked;
    // Asks the node for its renderer because m_renderer is unset before Awake and may be a proxy
    // on another object after Start.
    if (auto* r = GetComponent<engine::SpriteRenderer>()) {
        WatchPose(false);
        r->ForwardPose(m_tellsPose);
    } else {
        WatchPose(m_tellsPose);
    }
}

void ObjectPartController::OnPoseChanged() {
    if (m_tellsPose)
        if (auto* obj = m_mainObj) obj->SortInputsChanged();
}

void ObjectPartController::Start() {
    ObjectController* obj = m_mainObj;
    if (obj && !obj->isUsedOrVarObject() && obj->rawData().numUses >= 2 && appearAfterUse) {
        gameObject().SetActive(false);
    }
    // The proxy takes over the drawing, so the look of the part's own renderer is copied out and
    // that renderer is switched off, or the sprite would be drawn twice.
    if (spriteBehindPlayer && obj) {
        if (auto* own = m_renderer.get()) {
            auto mask = own->maskInteraction;
            auto props = own->properties();
            engine::SharedSprite sprite = own->sprite.shared();
            const engine::Color color = own->color();
            const int order = own->sortingOrder;
            const engine::InternedName layer = own->sortingLayer;
            own->SetEnabled(false);
            if (auto* proxy = obj->GetBehindPlayerRenderer(this)) {
                proxy->maskInteraction = mask;
                proxy->SetProperties(props);
                proxy->sprite = sprite;
                proxy->SetColor(color);
                // The same order as before, so m_origSortOrder from Awake stays the right base for
                // offsets on the proxy.
                proxy->sortingOrder = order;
                proxy->sortingLayer = layer;
                proxy->gameObject().SetLayer(gameObject().layer());
                m_renderer = engine::Ref<engine::SpriteRenderer>(proxy);
                m_marked = true;
            }
        }
    }
    WatchRenderer();
    auto* r = m_renderer.get();
    // A part without a renderer counts as visible, so its collider can still be on. This first
    // call also sets m_partEnabled, which later changes are compared with.
    if (!r || r->isVisible()) BecameVisible();
    else BecameInvisible();
}

const engine::MaterialProperties& ObjectPartController::initialMPB() const {
    static const engine::MaterialProperties none;
    const Seldom* seldom = seldomIfAny();
    return seldom ? seldom->initialMPB : none;
}

// Clearing first lets this run again without doubled subscriptions. A renderer on this node is
// heard through the component hooks, one on another node through its events.
void ObjectPartController::WatchRenderer() {
    if (auto* seldom = seldomIfAny()) seldom->rendererSubs.Clear();
    m_watchesOwnRenderer = false;
    auto* r = m_renderer.get();
    if (!r) return;
    if (&r->gameObject() == &gameObject()) {
        m_watchesOwnRenderer = true;
    } else {
        auto& subs = seldom().rendererSubs;
        subs += r->becameVisibleEvent().Subscribe([this] { BecameVisible(); });
        subs += r->becameInvisibleEvent().Subscribe([this] { BecameInvisible(); });
    }
}

void ObjectPartController::OnBecameVisible() { RendererVisibilityChanged(); }
void ObjectPartController::OnBecameInvisible() { RendererVisibilityChanged(); }

void ObjectPartController::RendererVisibilityChanged() {
    if (!m_watchesOwnRenderer) return;
    auto* r = m_renderer.get();
    if (!r) return;
    // Another renderer of this object tells the same hooks: only a change of its own counts (m_partEnabled
    // follows its renderer's visibility from Start on).
    const bool visible = r->isVisible();
    if (visible == m_partEnabled) return;
    if (visible) BecameVisible();
    else BecameInvisible();
}

namespace {

// The waiting colliders of parts, made before each query that could find them.
class WaitingColliders final : public engine::Physics2D::LateColliders {
public:
    // Parts that are inactive, switched off, on a layer outside the mask or out of reach keep
    // waiting. Layer 9 tests bit 9 of the mask. The renderer's bounds stand in for the collider,
    // which does not exist yet.
    void MakeTouching(const engine::Rect& box, uint32_t layerMask) override {
        engine::Engine::Current().ForEachActive<ObjectPartController>([&](ObjectPartController* p) {
            if (!p->colliderWaiting() || !p->colliderEnabled()) return;
            const engine::GameObject& o = p->gameObject();
            if (!((layerMask >> (o.layer() & 31)) & 1u)) return;
            if (engine::Physics2D::Touches(engine::Collider2D::RendererBounds(o), box)) p->MakeCollider();
        });
    }
    void MakeBelow(const engine::GameObject& root, bool includeInactive) override {
        for (auto* p : root.GetComponentsInChildren<ObjectPartController>(includeInactive))
            if (p->colliderWaiting()) p->MakeCollider();
    }
};

}  // namespace

void ObjectPartController::LeaveColliderWaiting() {
    // One handler, registered by the first part that waits, finds the waiting parts itself; it is
    // static because Physics2D is given its address.
    static WaitingColliders waiting;
    static const bool told = (engine::Physics2D::SetLateColliders(&waiting), true);
    (void)told;
    m_colliderWaits = true;
}

void ObjectPartController::MakeCollider() {
    if (!m_colliderWaits || destroyed()) return;
    // Lowered before the add, so a nested call returns at once. The state recorded while waiting
    // becomes the new collider's starting state.
    m_colliderWaits = false;
    gameObject().AddComponentBefore<engine::Collider2D>(*this, m_colliderOn);
    m_colliderMade = true;
}

bool ObjectPartController::colliderEnabled() const {
    if (m_colliderWaits) return m_colliderOn;
    auto* c = m_colliderMade ? GetComponent<engine::Collider2D>() : nullptr;
    return c && c->enabled();
}

void ObjectPartController::SetColliderEnabled(bool on) {
    if (m_colliderWaits) m_colliderOn = on;
    else if (m_colliderMade)
        if (auto* c = GetComponent<engine::Collider2D>()) c->SetEnabled(on);
}

void ObjectPartController::BecameVisible() {
    m_partEnabled = true;
    ApplyCollidable();
    // Replays the object's current highlight. The part's own layer name goes along so that a
    // negative id keeps it on that layer instead of moving it to Preview.
    if (auto* obj = m_mainObj) OnHighlighted(obj->highlightId(), engine::Layers::LayerToName(gameObject().layer()));
}

void ObjectPartController::BecameInvisible() {
    m_partEnabled = false;
    SetColliderEnabled(false);
}

void ObjectPartController::ApplyCollidable() {
    auto* obj = m_mainObj;
    SetColliderEnabled(obj && obj->collidable() && m_partEnabled);
}

void ObjectPartController::ResetInstance() {
    // Unhighlighted, then as its renderer's visibility says (each reference read once: a part of a person is
    // reset 27 times over on every reuse).
    auto* obj = m_mainObj;
    auto* r = m_renderer.get();
    // The mark is down when nothing was changed since the last Unhighlight, so the work can be
    // skipped.
    if (obj && m_marked) Unhighlight(r);
    const bool visible = !r || r->isVisible();
    m_partEnabled = visible;
    SetColliderEnabled(visible && obj && obj->collidable());
    if (visible && obj && obj->highlightId() != 0)
        OnHighlighted(obj->highlightId(), engine::Layers::LayerToName(gameObject().layer()));
}

void ObjectPartController::Unhighlight(engine::SpriteRenderer* r) {
    // Layer numbers never change once a name has one.
    static const int objects = engine::Layers::NameToLayer("Objects");
    gameObject().SetLayer(objects);
    if (r) {
        r->gameObject().SetLayer(objects);
        if (!(r->properties() == initialMPB())) r->SetProperties(initialMPB());
        r->maskInteraction = engine::SpriteMaskInteraction::None;
    }
    m_marked = false;  // (r is its renderer)
}

void ObjectPartController::OnAging(float, float newAge) {
    // The range is half open: with 3 to 14, age 3 shows the part, 13.9 still does and 14 hides it.
    // SetHide(true) blocks only the showing branch.
    if (newAge < ageStart || newAge >= ageEnd) {
        gameObject().SetActive(false);
    } else if (!m_hide) {
        gameObject().SetActive(true);
        SetCurrentBodyPart();
    }
}

void ObjectPartController::SetLayerOnRenderers(int layer) {
    m_marked = true;
    gameObject().SetLayer(layer);
    if (auto* r = m_renderer.get()) r->gameObject().SetLayer(layer);
}

// The sign of id picks the state: 5 gives the Highlighted layer with _HighlightId 5, -1 draws the
// part outside masks, -2 and below inside them, and 0 undoes the highlight.
void ObjectPartController::OnHighlighted(int id, const std::string& layerOverride) {
    auto* r = m_renderer.get();
    if (id > 0) {
        static const int highlighted = engine::Layers::NameToLayer("Highlighted");
        SetLayerOnRenderers(highlighted);
        if (r) {
            r->editProperties().SetFloat("_HighlightId", static_cast<float>(id));
            r->maskInteraction = engine::SpriteMaskInteraction::None;
        }
    } else if (id < 0) {
        SetLayerOnRenderers(engine::Layers::NameToLayer(layerOverride.empty() ? "Preview" : layerOverride));
        if (r) {
            r->SetProperties(initialMPB());  // (SetLayerOnRenderers marked the part)
            r->maskInteraction = id == -1 ? engine::SpriteMaskInteraction::VisibleOutsideMask
                                          : engine::SpriteMaskInteraction::VisibleInsideMask;
        }
    } else {
        Unhighlight(r);
    }
}

void ObjectPartController::SetHide(bool hide) {
    // Kept besides the active flag so that OnAging does not bring a hidden part back.
    m_hide = hide;
    gameObject().SetActive(!hide);
}

bool ObjectPartController::floor() const {
    auto* obj = m_mainObj;
    return obj && obj->rawData().floor;
}

int ObjectPartController::sortingOrderOffset() const {
    auto* r = m_renderer.get();
    return r ? r->sortingOrder - m_origSortOrder : 0;
}

// Counts from the starting order, not the current one, so repeated calls do not add up: start 10
// and offset 3 give 13 each time.
void ObjectPartController::SetSortingOrderOffset(int offset) {
    if (auto* r = m_renderer.get()) r->sortingOrder = m_origSortOrder + offset;
}

engine::Vec2 ObjectPartController::localPosOffset() const {
    const engine::Vec3 lp = gameObject().localPosition();
    return engine::Vec2{lp.x, lp.y} - m_origLocalPos;
}

void ObjectPartController::SetLocalPosOffset(engine::Vec2 offset) {
    const float z = gameObject().localPosition().z;
    gameObject().SetLocalPosition({m_origLocalPos.x + offset.x, m_origLocalPos.y + offset.y, z});
}

// The first matching flag wins, so a part marked both head and body counts as head. An arm part is
// the front hand only when it has no children; otherwise it ends in the last case.
void ObjectPartController::SetCurrentBodyPart() {
    ObjectController* obj = m_mainObj;
    if (!obj) return;
    if (isHead) obj->SetCurrentHead(this);
    else if (isBody) obj->SetCurrentBody(this);
    else if (isFrontFoot) obj->SetCurrentFrontFoot(this);
    else if (isBackFoot) obj->SetCurrentBackFoot(this);
    else if (isBackHand) obj->SetCurrentBackHand(this);
    else if (isPartOfArm && gameObject().childCount() == 0) obj->SetCurrentFrontHand(this);
    else obj->SetCurrentOtherPart(this);
}

bool ObjectPartController::hide() const { return m_hide; }

ObjectController* ObjectPartController::mainObj() const { return m_mainObj; }

}  // namespace game
