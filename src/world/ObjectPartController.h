#pragma once
// One sprite part of an object: its age range, its body-part role in a person, its use-state marks, whether it
// draws behind players, and how it follows the object's highlight and collidable state.
#include <memory>

#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "world/IResetable.h"

namespace game {

class ObjectController;

// The authored fields of a sprite part that its controller reads (shared with the part descriptions of
// templates). Every part of every object has a copy: the flags share two bytes.
struct PartFields {
    float ageStart = 0;
    float ageEnd = 0;
    engine::Vec2 originalPos{};
    // Last: a part controller's own flags take the two bytes they leave free.
    bool invisibleWhenHolding : 1 = false;
    bool invisibleWhenWorn : 1 = false;
    bool behindSlots : 1 = false;
    bool isHead : 1 = false;
    bool isBody : 1 = false;
    bool isBackFoot : 1 = false;
    bool isFrontFoot : 1 = false;
    bool isBackHand : 1 = false;
    bool isPartOfArm : 1 = false;
    bool vanishAfterUse : 1 = false;
    bool appearAfterUse : 1 = false;
    bool spriteBehindPlayer : 1 = false;
    bool spriteAdditiveBlend : 1 = false;

    bool ageRanged() const { return ageEnd > 0 && ageEnd > ageStart; }
};

class ObjectPartController : public engine::Component, public IResetable, public PartFields {
public:
    // The blend of a part drawn additively (spriteAdditiveBlend).
    static constexpr engine::BlendMode kAdditiveBlend = engine::BlendMode::Additive;

    ~ObjectPartController() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void ResetInstance() override;

    engine::SpriteRenderer* renderer() const { return m_renderer.get(); }
    // Its collider, made now if it was left waiting (LeaveColliderWaiting): the hit tests make the waiting
    // colliders they could find first (engine::Physics2D::LateColliders), so a collider made late answers
    // every query as one made with the part.
    engine::Collider2D* collider() {
        if (m_colliderWaits) MakeCollider();
        return m_colliderMade ? GetComponent<engine::Collider2D>() : nullptr;
    }
    // Whether it has a collider, made or waiting, and whether that collider is (or would stand) enabled.
    bool hasCollider() const { return m_colliderWaits || m_colliderMade; }
    bool colliderEnabled() const;
    // Made with its object (ObjectTemplate), just after Engine::ReserveSerial took the collider's place: the
    // collider is made there when first needed.
    void LeaveColliderWaiting();
    bool colliderWaiting() const { return m_colliderWaits; }
    void MakeCollider();
    ObjectController* mainObj() const;
    bool hide() const;
    void SetHide(bool hide);
    bool floor() const;
    int originalSortingOrder() const { return m_origSortOrder; }
    int sortingOrderOffset() const;
    void SetSortingOrderOffset(int offset);
    engine::Vec2 localPosOffset() const;
    void SetLocalPosOffset(engine::Vec2 offset);
    // Reports the part's role to its object.
    void SetCurrentBodyPart();
    // The component follows its renderer's visibility (out of view it costs nothing and cannot be hit).
    bool partEnabled() const { return m_partEnabled; }
    // The lowest part of its object, whose pose the object's draw order reads: tells obj of every move (its
    // renderer, which watches the pose already, tells this part).
    void TellPoseTo(ObjectController* obj);
    void OnPoseChanged() override;
    // Its renderer on this object came into a view or left every view.
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    // Told by its object (ObjectController::AddPartListener).
    void HearAging(float oldAge, float newAge) {
        if (m_hearsAging) OnAging(oldAge, newAge);
    }
    void HearHighlighted(int id, const std::string& layerOverride) { OnHighlighted(id, layerOverride); }
    void HearCollidable() { ApplyCollidable(); }
    // Its object goes: from now on the part has none (ObjectController::OnDestroy).
    void ForgetObject() { m_mainObj = nullptr; }

private:
    void OnAging(float oldAge, float newAge);
    void OnHighlighted(int id, const std::string& layerOverride);
    void ApplyCollidable();
    void SetColliderEnabled(bool on);
    void BecameVisible();
    void BecameInvisible();
    void WatchRenderer();
    // Hears its pose through its renderer, or on its own when it has none (TellPoseTo).
    void RoutePoseWatch();
    // Follows what its renderer's visibility changed to (the hooks of this object, or a proxy's events).
    void RendererVisibilityChanged();
    void SetLayerOnRenderers(int layer);
    // On the objects' layer with its first properties and no mask (r: its renderer, if any).
    void Unhighlight(engine::SpriteRenderer* r);

    // What few parts have: first properties on the renderer, a drawing proxy's visibility events. Kept beside
    // the parts in a table by address (m_hasSeldom says whether this part has one).
    struct Seldom {
        engine::MaterialProperties initialMPB;
        engine::SubscriptionSet rendererSubs;
    };
    Seldom& seldom();
    Seldom* seldomIfAny() const;
    const engine::MaterialProperties& initialMPB() const;

    // Most parts of every object have one (with its shared count, in the allocator's 144-byte class). The
    // flags share the two bytes that the authored fields leave free at their end.
    bool m_hide : 1 = false;
    bool m_partEnabled : 1 = true;
    bool m_hearsAging : 1 = false;     // age-ranged when it woke: told of its object's age
    bool m_watchesOwnRenderer : 1 = false;  // its renderer is on this object: the visibility hooks tell it
    // Its layers, its renderer's properties or mask may stand otherwise than unhighlighted (only this class
    // changes them on a part): a reset then unhighlights it, else it has nothing to undo there.
    bool m_marked : 1 = true;
    bool m_colliderWaits : 1 = false;  // its collider is made on first need (in its reserved place)
    bool m_colliderOn : 1 = true;      // meanwhile, the state the collider would stand in
    bool m_colliderMade : 1 = false;   // its node has its collider (found there when needed)
    bool m_tellsPose : 1 = false;      // the lowest part of its object: tells it of every move (TellPoseTo)
    bool m_hasSeldom : 1 = false;      // the table holds its Seldom record
    int m_origSortOrder = 0;
    engine::Ref<engine::SpriteRenderer> m_renderer;
    // Its object, found when it wakes (or told by it, TellPoseTo) and forgotten as the object goes
    // (ForgetObject): a part lives below its object, which is destroyed before the parts below it.
    ObjectController* m_mainObj = nullptr;
    engine::Vec2 m_origLocalPos{};

    static void CheckLayout() { static_assert(sizeof(PartFields) == 20 && sizeof(ObjectPartController) == 120); }
};

}  // namespace game
