#pragma once
// The root component of every object instance: ties it to its definition and world map, keeps its cell and the
// slide toward it, its age, its animation type and clocks, mirroring, highlight and collidable state, the
// body-part roles of its parts and the draw proxies of parts drawn behind players, and raises the object events.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Graphics.h"
#include "engine/ListenerPointers.h"
#include "engine/Object.h"
#include "engine/SmallPointerList.h"
#include "world/IObjectMap.h"
#include "world/IObjectUseListener.h"
#include "world/IResetable.h"
#include "world/ObjectEnums.h"
#include "world/ObjectRawData.h"
#include "world/SpriteAnimData.h"

namespace game {

class IObjectMap;
class ObjectPartController;
class SortingOrderController;
class ContainerController;
class ControlledObjectController;
class ObjectSwitchClothingController;
class PremiumVisualController;
class SpriteAnimController;
class ObjectTemplate;
struct PartDesc;

class ObjectController : public engine::Component, public IResetable {
public:
    struct TimedAnim {
        EAnimType type = EAnimType::ground;
        float duration = -1;    // -1: only remembers the type to return to
        double startTime = -1;  // game time; -1 until it starts
    };

    // ---- events (made with the first listener or look: most objects never get one)
    struct Events {
        engine::Event<float, float> agingEvent;                      // old age, new age
        engine::Event<EAnimType> animEvent;
        engine::Event<bool> armsFrozenEvent;
        engine::Event<int, const std::string&> highlightedEvent;     // highlight id, layer override
        engine::Event<bool> collidableEvent;
        engine::Event<ObjectController*> stepOnFloorEvent;           // the floor stepped on
        engine::Event<ObjectController*, engine::Vec2Int> justCreatedEvent;
        engine::Event<ObjectController*, engine::Vec2Int> justUsedEvent;
        engine::Event<ObjectController*, engine::Vec2Int> justAteEvent;
        engine::Event<ObjectController*, engine::Vec2Int> aboutToDecayEvent;
        engine::Event<ObjectController*> aboutToRecycleEvent;
    };
    engine::Event<float, float>& agingEvent() { return events().agingEvent; }
    engine::Event<EAnimType>& animEvent() { return events().animEvent; }
    engine::Event<bool>& armsFrozenEvent() { return events().armsFrozenEvent; }
    engine::Event<int, const std::string&>& highlightedEvent() { return events().highlightedEvent; }
    engine::Event<bool>& collidableEvent() { return events().collidableEvent; }
    engine::Event<ObjectController*>& stepOnFloorEvent() { return events().stepOnFloorEvent; }
    engine::Event<ObjectController*, engine::Vec2Int>& justCreatedEvent() { return events().justCreatedEvent; }
    engine::Event<ObjectController*, engine::Vec2Int>& justUsedEvent() { return events().justUsedEvent; }
    engine::Event<ObjectController*, engine::Vec2Int>& justAteEvent() { return events().justAteEvent; }
    engine::Event<ObjectController*, engine::Vec2Int>& aboutToDecayEvent() { return events().aboutToDecayEvent; }
    engine::Event<ObjectController*>& aboutToRecycleEvent() { return events().aboutToRecycleEvent; }
    // Raises aboutToRecycleEvent (the object manager, before it gives the object back to its pool).
    void AboutToRecycle();

    ObjectController() = default;
    ~ObjectController() override;

    // Given by the template before the instance wakes.
    // The root entries are the template's, shared by its instances (none: no entries).
    void SetDefinition(std::shared_ptr<const ObjectRawData> data, std::shared_ptr<const std::vector<RootAnimData>> rootAnims);
    // The part tree hangs on this object's own node, which is then its visual root (no "Parts" node): the
    // mirroring is this node's, kept through ClearRootScale and ReconcileFlipState.
    void SetVisualOnRoot(bool onRoot) { m_visualOnRoot = onRoot; }
    // The engine's serial just before this component's was reserved (Engine::ReserveSerial) for the
    // component that places the behind-player proxies, made with the first proxy: it then runs its LateUpdate
    // where this object's own would have run.
    void SetProxyPlacerReserved() { m_proxyPlacerReserved = true; }
    // After the frame's updates: the draw proxies of the parts drawn behind players follow their parts
    // (the proxies' node carries the component that calls it).
    void PlaceBehindPlayerProxies();
    bool visualOnRoot() const { return m_visualOnRoot; }

    // ---- lifecycle
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ResetInstance() override;

    // ---- views
    const ObjectRawData& rawData() const { return *m_data; }
    int id() const { return m_overridenId > 0 ? m_overridenId : m_data->id; }
    bool isUsedOrVarObject() const { return m_overridenId > 0; }
    int overridenId() const { return m_overridenId; }
    void SetOverridenId(int id) { m_overridenId = id; }
    IObjectMap* worldMap() const { return m_map.get(); }
    void SetWorldMap(IObjectMap* map);
    float currentAge() const { return m_age; }
    float moveSpeed() const { return m_moveSpeed; }
    EAnimType currentAnimType() const { return m_currAnimType; }
    float currAnimTime() const { return m_currAnimTime; }
    float prevAnimTime() const { return m_prevAnimTime; }
    float rotAnimTime() const { return m_rotAnimTime; }
    void SetCurrAnimTime(float t) { m_currAnimTime = t; }
    void SetPrevAnimTime(float t) { m_prevAnimTime = t; }
    void SetRotAnimTime(float t) { m_rotAnimTime = t; }
    float animBlend() const { return m_animBlend; }
    bool armsFrozen() const { return m_armsFrozen; }
    bool animPaused() const { return m_animPaused; }
    void SetAnimPaused(bool p);
    float animScaler() const { return m_animScaler; }
    void SetAnimScaler(float s);
    // A part animated from the clocks (SpriteAnimController) belongs to this object: the clocks run on at
    // rest (an object without one advances them only while it moves or blends, and brings them forward
    // when they are read).
    void AddClockReader();
    ObjectPartController* currentHead() const;
    ObjectPartController* currentBody() const;
    ObjectPartController* currentFrontFoot() const;
    ObjectPartController* currentBackFoot() const;
    ObjectPartController* currentBackHand() const;
    ObjectPartController* currentFrontHand() const;
    int highlightId() const;
    bool collidable() const { return m_collidable; }
    bool hideLegs() const { return m_hideLegs; }
    void SetHideLegs(bool hide);
    bool premiumLook() const { return m_premiumLook; }
    void SetPremiumLook(bool p) { m_premiumLook = p; }
    SortingOrderController* sortController() const;
    engine::GameObject* visualRoot() const;
    engine::Vec2 gridWdPos() const { return m_gridWdPos; }
    engine::Vec2 posOffset() const { return m_posOffset; }
    bool forceSnapping() const { return m_forceSnapOnce; }
    bool isContainer() const { return m_data->numSlots > 0; }
    ContainerController* container() const;
    bool isHomeMarker() const { return m_data->homeMarker; }
    bool isFloor() const { return m_data->floor; }
    bool visualFlipped() const;
    float lowestWdPosY() const;
    bool ownedByWorld() const;
    // The companion creature whose body this object is (the controller on the parent node), or none.
    ControlledObjectController* parentController() const;
    engine::Vec2 headOriginPos() const;
    engine::Vec2 bodyOriginPos() const;
    engine::Vec2 frontFootOriginPos() const;
    engine::Vec2 backFootOriginPos() const;
    engine::Vec2 heldOffset() const;
    engine::Vec2 clothingOffset() const { return m_data->clothingOffset; }
    bool debugSnapFlag() const { return false; }
    void SetDebugSnapFlag(bool) {}
    const engine::SmallPointerList<ObjectPartController>& parts() const { return m_parts; }
    const engine::SmallPointerList<ObjectPartController>& shadows() const { return m_shadows; }
    const std::vector<std::unique_ptr<TimedAnim>>& animStack() const;

    // ---- operations
    void SetCurrentAge(float age);
    void SetGridPosition(float x, float y);
    void SetGridPosition(float oldX, float oldY, float newX, float newY);
    void SnapToGridPosition(float x, float y);
    void SetMoveSpeed(float speed);
    void SetAnimationType(EAnimType type);
    void StackAnimation(EAnimType type, float duration);
    void SetVisualFlipped(bool flip);
    void ReconcileFlipState();
    // The object's node at scale one, as it is where its visual root is a child; mirrored as it was.
    void ClearRootScale();
    void SetHighlighted(int id, const std::string& layerOverride = "");
    void SetArmsFrozen(bool frozen);
    void SetCollidable(bool collidable);
    void SyncStateFrom(const ObjectController& source);
    void StepOnFloor(ObjectController* floor);
    void JustCreated(engine::Vec2Int cell);
    void JustUsed(engine::Vec2Int cell);
    void JustUsed();
    void JustAte(engine::Vec2Int cell);
    void AboutToDecay(engine::Vec2Int cell);
    void AboutToDecay();
    // A listener of this use of the object, told after the events above (a component, held weakly); dropped
    // when the object is reset for reuse. One pointer per listener, where a listener on each of the four
    // events would cost a list apiece.
    void AddUseListener(IObjectUseListener* listener);
    // The parts that follow this object's age (when age-ranged), highlight and collidable state: told
    // directly, in the order they joined, before the events of the same change are raised (a part joins when
    // it wakes and leaves when it is destroyed). One pointer per part, where a subscription to each of the
    // three events would cost a list entry and a token apiece.
    void AddPartListener(ObjectPartController* part) { m_partListeners.Add(part); }
    void RemovePartListener(ObjectPartController* part) { m_partListeners.Remove(part); }
    // The parts' animators, told of every change of the animation type and of the arms' freezing before
    // animEvent and armsFrozenEvent are raised (the same way as the parts above).
    void AddAnimListener(SpriteAnimController* anim) { m_animListeners.Add(anim); }
    void RemoveAnimListener(SpriteAnimController* anim) { m_animListeners.Remove(anim); }
    void WearMode(bool wear);
    engine::SpriteRenderer* GetBehindPlayerRenderer(ObjectPartController* part);
    // The single root entry of a type, or none. Authored data carries at most one per type (checked at load).
    const RootAnimData* GetRootAnimationDataForType(EAnimType type) const;
    void SetPartTreeEnabled(ObjectPartController* part, bool enable);
    void SetCurrentHead(ObjectPartController* part);
    void SetCurrentBody(ObjectPartController* part);
    void SetCurrentFrontFoot(ObjectPartController* part);
    void SetCurrentBackFoot(ObjectPartController* part);
    void SetCurrentBackHand(ObjectPartController* part);
    void SetCurrentFrontHand(ObjectPartController* part);
    void SetCurrentOtherPart(ObjectPartController* part);
    static bool Equals(const ObjectController* a, const ObjectController* b);

    // A part of a person's age set that waits to be made until the age first falls within its range (the
    // template it comes from is kept for it; none: the one of the parts waiting already): place is its index
    // among its parent's parts in the template. false: it cannot wait (no template lists it), make it now.
    bool WaitForAge(std::shared_ptr<const ObjectTemplate> from, const PartDesc& part, engine::GameObject* parent,
                    size_t place);
    // Makes every part still waiting, for a look over all of them (the bounds of every age set at once).
    void MakeWaitingParts();
    // Makes the sensitive parts that waited while hidden (NudityController), as they are to be shown.
    void MakeSensitiveParts();
    bool anyPartWaiting() const;
    // Whether a part whose age range [from, to) starts below 0 takes its role as it wakes: as a baby's part
    // made with its object does, before any age was told; once one was (a part made late), only in range.
    bool RoleOnWake(float from, float to) const;

    engine::GameObject* behindPlayerProxies() const {
        BehindPlayer* b = behindPlayer();
        return b ? b->node.get() : nullptr;
    }

    // One of the inputs of this object's draw orders changed (its age, its map or the map's window, the pose
    // of its lowest part): its sorting order controllers recompute at the next LateUpdate.
    void SortInputsChanged();
    // The lowest part tells of its moves while one of the draw orders reads it (none is fixed).
    void RefreshLowestPartWatch();
    // The map's window moved or changed its dimension (IObjectMap::WindowChanged).
    void OnMapWindowChanged() { SortInputsChanged(); }

private:
    Events& events() {
        if (!m_events) m_events = std::make_unique<Events>();
        return *m_events;
    }
    template <typename Fn>
    void TellUseListeners(Fn fn);
    void ChangeAnimType(EAnimType type);
    // Update runs only while a slide, a stacked animation, a blend or clocks that something reads need it.
    bool NeedsUpdate() const;
    void RefreshUpdateHook();
    // Brings clocks that stood while the object rested forward by the time passed since (StandingRun).
    void CatchUpClocks();
    float StandingRun() const;
    void LeaveMap();
    bool AdvanceSlide(float dt);
    void PlaceNode();
    void MoveChildren(ObjectPartController* from, ObjectPartController* to);
    void SetLegTree(ObjectPartController* part);
    engine::Vec2Int RoundedCell() const;

    // Laid out without holes (eight-byte fields, then four-byte ones, then flags).
    std::unique_ptr<Events> m_events;
    std::shared_ptr<const ObjectRawData> m_data;
    // The parts in a body-part role (made with the first one: most objects have none).
    // With the parts still to be made with the age (a person's; made with this block).
    struct WaitingParts;
    struct BodyParts {
        BodyParts();
        ~BodyParts();
        engine::Ref<ObjectPartController> head, body, frontFoot, backFoot, backHand, frontHand;
        std::unique_ptr<WaitingParts> waiting;
    };
    BodyParts& bodyParts() {
        if (!m_bodyParts) m_bodyParts = std::make_unique<BodyParts>();
        return *m_bodyParts;
    }
    WaitingParts* waitingParts() const { return m_bodyParts ? m_bodyParts->waiting.get() : nullptr; }
    // Makes the waiting parts whose age ranges hold age (or every one, or the sensitive ones) and tells them
    // what the parts made at once heard meanwhile; the nodes made are added to made (age-offset nodes move
    // after the telling). Below the parts made by age, the sensitive parts wait while hidden.
    enum class Making { InRange, All, Sensitive };
    void MakeAgeParts(float age, Making which, std::vector<engine::GameObject*>* made);
    void TellMadeTheAge(const std::vector<engine::GameObject*>& made);
    using BodyPartRole = engine::Ref<ObjectPartController> BodyParts::*;
    ObjectPartController* BodyPart(BodyPartRole role) const {
        return m_bodyParts ? (m_bodyParts.get()->*role).get() : nullptr;
    }
    // Moves what was attached to the part in the role to the new one (moveChildren) and gives it the role.
    void SetBodyPart(BodyPartRole role, ObjectPartController* part, bool moveChildren);
    std::unique_ptr<BodyParts> m_bodyParts;
    // The drawing proxies of the parts drawn behind players (made with the first one).
    struct BehindPlayer {
        engine::Ref<SortingOrderController> sort;
        engine::Ref<engine::GameObject> node;
        std::vector<std::pair<engine::Ref<engine::GameObject>, ObjectPartController*>> proxiesToOriginals;
    };
    // The visual root when it is not this object's own node (a "Parts" node), the stack of timed animations
    // and the behind-player proxies: made with the first of them (most objects on the map have their parts
    // on their root, never stack an animation and draw nothing behind players).
    // Also the sorting group when it is not on this node, the parts whose looks follow wear and premium
    // state, and the use listeners after the first.
    struct Seldom {
        engine::Ref<engine::GameObject> visualNode;
        std::vector<std::unique_ptr<TimedAnim>> animStack;
        std::unique_ptr<BehindPlayer> behindPlayer;
        engine::Ref<SortingOrderController> sortController;
        engine::SmallPointerList<ObjectSwitchClothingController> switchClothingControllers;
        engine::SmallPointerList<PremiumVisualController> switchPremiumControllers;
        std::vector<engine::Ref<IObjectUseListener>> moreUseListeners;
    };
    BehindPlayer* behindPlayer() const { return m_seldom ? m_seldom->behindPlayer.get() : nullptr; }
    SortingOrderController* behindPlayerSort() const {
        BehindPlayer* b = behindPlayer();
        return b ? b->sort.get() : nullptr;
    }
    Seldom& seldom() {
        if (!m_seldom) m_seldom = std::make_unique<Seldom>();
        return *m_seldom;
    }
    bool animStackEmpty() const { return !m_seldom || m_seldom->animStack.empty(); }
    void ClearAnimStack() {
        if (m_seldom) m_seldom->animStack.clear();
    }
    std::unique_ptr<Seldom> m_seldom;
    engine::Ref<engine::GameObject> m_lowestPart;
    engine::SmallPointerList<ObjectPartController> m_shadows;
    std::shared_ptr<const std::vector<RootAnimData>> m_rootAnimations;
    engine::Ref<IObjectMap> m_map;
    engine::SmallPointerList<ObjectPartController> m_parts;  // most objects have one part: no block
    engine::Ref<IObjectUseListener> m_useListener;  // the first (every object on the map has one)
    engine::ListenerPointers<ObjectPartController> m_partListeners;
    engine::ListenerPointers<SpriteAnimController> m_animListeners;
    double m_clocksSince = 0;
    int64_t m_clocksCaughtUp = -1;  // the frame whose step CatchUpClocks already counted
    engine::Vec3 m_visualScale{1, 1, 1};
    engine::Vec2 m_gridWdPos{};
    engine::Vec2 m_posOffset{};
    float m_lowestOffset = 0;
    float m_age = 0;
    float m_moveSpeed = 0;
    EAnimType m_currAnimType = EAnimType::ground;
    float m_currAnimTime = 0;
    float m_prevAnimTime = 0;
    float m_rotAnimTime = 0;
    float m_animBlend = 0;
    float m_animScaler = 1;
    int m_highlightId = 0;
    int m_overridenId = -1;
    uint32_t m_mapIndex = 0;  // the place in the map's list of its objects (IObjectMap::objects)
    // The flags share two bytes (with its shared count the object fits the allocator's 352-byte class).
    bool m_hideLegs : 1 = false;
    bool m_premiumLook : 1 = false;
    bool m_forceSnapOnce : 1 = false;
    bool m_armsFrozen : 1 = false;
    bool m_animPaused : 1 = false;
    bool m_collidable : 1 = true;
    bool m_anySpriteBehindPlayer : 1 = false;
    bool m_clockReaders : 1 = false;
    bool m_clocksStand : 1 = false;     // Update off its walk with clocks standing since m_clocksSince
    bool m_visualOnRoot : 1 = false;
    bool m_visualIsRoot : 1 = false;    // the visual root found when waking is this object's own node
    bool m_lowestIsPart : 1 = false;    // m_lowestPart carries one of the parts (its ObjectPartController)
    bool m_proxyPlacerReserved : 1 = false;
    bool m_sortOnNode : 1 = false;      // its sorting group is on this node (found there when needed)
    bool m_anyUseListener : 1 = false;  // m_useListener was given (it may have gone since)

    static void CheckLayout() { static_assert(sizeof(ObjectController) == 328); }
};

}  // namespace game
