/*
 * Builds guided tutorial steps as promises: a typical step puts up a hint, listens for one gesture
 * or naming command, and on a match hides the hint, walks the player closer if needed, has the
 * change producer do the work and resolves after a pause. The state machine holds the shared
 * collaborators and passes them to a state before entering it. Waiting steps share the same event
 * objects and a single hint, and an accepted gesture clears its whole event, so steps must run one
 * after another. Characters and objects are held as refs and checked again after a delay, because
 * they can vanish while the player walks. When that check fails the promise stays pending, which
 * holds a chain that waits on it.
 */
#include "tutorial/lessons/LessonStateMachine.h"

#include <cmath>

#include "core/GridMath.h"
#include "core/ui/UiTemplate.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "players/PlayerController.h"
#include "players/hud/GameUIController.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/GestureEvents.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/ReplayController.h"
#include "tutorial/engine/TouchIndicator.h"
#include "world/ClothingController.h"
#include "world/ObjectController.h"

namespace game {

using engine::Vec2;
using engine::Vec2Int;
using engine::Vec3;

namespace {

// Depth is dropped here, so the distances and cell matches below work in the x-y plane alone.
Vec2 Flat(Vec3 p) { return {p.x, p.y}; }
Vec2 PositionOf(const ObjectController& o) { return Flat(o.gameObject().position()); }
Vec2 PositionOf(const PlayerController& p) { return Flat(p.gameObject().position()); }
// A cell's world position is its own integer pair with no half-cell shift: cell (3, -2) becomes
// (3.0, -2.0). The exact comparisons of tapped cells with targets below depend on this.
Vec2 AsWorld(Vec2Int c) { return {float(c.x), float(c.y)}; }
// Straight-line distance, so a diagonal neighbour is about 1.41 away and counts as further than
// one tile.
float Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Null when the replay controller, its HUD or the eat button is missing, and callers must test for
// that. The button is looked up on each call instead of being kept, so a HUD that has gone in the
// meantime gives null and not a stale pointer.
engine::Animator* EatButtonAnimator(ReplayController* replay) {
    GameUIController* hud = replay ? replay->gameUI() : nullptr;
    engine::ui::Button* button = hud ? hud->objectInfo().eatButton.get() : nullptr;
    if (!button) return nullptr;
    return AddBumpAnimator(button->gameObject());
}

}  // namespace

// ---------------------------------------------------------------- the machine

LessonStateMachine::~LessonStateMachine() = default;

// Must run before the first ChangeState, which copies these pointers into the new state; calling
// it again later does not reach a state already entered. The machine keeps plain pointers and
// deletes none of them. A null replay controller leaves both event sources null, and the steps
// that listen for gestures or commands need them.
void LessonStateMachine::Initialize(ChangeProducer* changeProducer, ReplayController* replayController,
                                    TouchIndicator* touchIndicator, LocalTutorialCanvas* ui) {
    m_changeProducer = changeProducer;
    m_replayController = replayController;
    m_touchIndicator = touchIndicator;
    m_ui = ui;
    m_gestureEvents = replayController ? replayController->gestureEvents() : nullptr;
    m_commandEvents = replayController ? replayController->commandEvents() : nullptr;
    if (m_touchIndicator) m_touchIndicator->gameObject().SetActive(false);
    if (m_ui) m_ui->gameObject().SetActive(false);
}

// A null state is ignored and the current one stays. Otherwise the order matters: the old state
// exits while it is still current, and the new one gets its collaborators through Init before
// OnStateEnter, because steps started on entry use them at once.
void LessonStateMachine::ChangeState(std::shared_ptr<LessonState> lessonState) {
    if (!lessonState) return;
    if (m_currentState) m_currentState->OnStateExit();
    // This drops the machine's hold on the old state. If nobody else owns it, it is destroyed
    // here, and listeners it left behind that check m_alive do nothing from then on.
    m_currentState = std::move(lessonState);
    m_currentState->Init(m_changeProducer, m_gestureEvents, m_touchIndicator, this, m_ui, m_commandEvents,
                         m_replayController);
    m_currentState->OnStateEnter();
}

// Does nothing until a first state has been set.
void LessonStateMachine::Update() {
    if (m_currentState) m_currentState->OnStateUpdate();
}

// ---------------------------------------------------------------- the state

LessonState::LessonState() = default;
LessonState::~LessonState() = default;

// Only stores borrowed pointers, which must outlive the state. The steps use the change producer,
// the events, the touch indicator and the text canvas without a test, while the replay controller
// may be null: the two places that use it check first.
void LessonState::Init(IChangeProducer* changeProducer, GestureEvents* gestureEvents, TouchIndicator* touchIndicator,
                       LessonStateMachine* lessonFSM, LocalTutorialCanvas* ui, CommandEvents* commandsEvents,
                       ReplayController* replayController) {
    m_changeProducer = changeProducer;
    m_gestureEvents = gestureEvents;
    m_touchIndicator = touchIndicator;
    m_lessonFSM = lessonFSM;
    m_ui = ui;
    m_commandsEvents = commandsEvents;
    m_replayController = replayController;
}

// With `indicatorToo` false the touch indicator keeps whatever state it has. The two naming steps
// call it that way, since they show text and never point at anything.
void LessonState::HideHint(bool indicatorToo) {
    if (m_ui) m_ui->gameObject().SetActive(false);
    if (indicatorToo && m_touchIndicator) m_touchIndicator->gameObject().SetActive(false);
}

// Gives the tile directly left or right of the target, on the side the player is already on, so
// the walk does not go round the target. For a target at (3, 2), a player at x = 5 gets (4, 2) and
// one at x = 1 gets (2, 2). A player at exactly x = 3 gets the left side, (2, 2).
Vec2 LessonState::SideTowards(const PlayerController& player, Vec2 target) {
    const float side = PositionOf(player).x > target.x ? 1.f : -1.f;
    return {target.x + side, target.y};
}

// Runs `act` at once with false when the player is near enough, otherwise after the walk with
// true. Distance is measured to the target and not to the walk point, so a player already beside
// the target stays put even on another side. For a target at (3, 2), a player at (2, 2) acts in
// place, while one at (2, 1) is 1.41 away and walks. With a null player `act` never runs.
// Callbacks must check their refs again, since the walk takes time.
void LessonState::WalkFirst(PlayerController* player, Vec2 target, Vec2 walkPoint, bool facingOverride,
                            std::function<void(bool walked)> act) {
    if (!player) return;
    if (Distance(PositionOf(*player), target) <= 1.f) {
        act(false);
        return;
    }
    m_changeProducer->MoveToTileAsync(player, walkPoint, facingOverride)->Then(Guard([act] { act(true); }));
}

// Steps resolve their promise from `done`, so the next element of a chain starts only after the
// pause and the player has a moment to see the result.
void LessonState::PauseThen(float seconds, std::function<void()> done) {
    Utilities::Timer::In(seconds)->Then(Guard(std::move(done)));
}

// The common path of steps that wait for a gesture on one object and report an object back.
// `walkPoint` is evaluated when the gesture arrives, from the positions at that moment. The
// promise resolves with the operation's result after `pause`. The event is captured by reference,
// so it must outlive the listener.
ObjectPromise LessonState::AwaitObjectThen(ObjectEvent& event, PlayerController* playerController,
                                           ObjectController* target, WalkPoint walkPoint, bool facingOverride,
                                           float pause, ObjectOperation operation) {
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<ObjectController> expected(target);
    event.AddListener(Guard([this, &event, promise, player, expected, walkPoint, facingOverride, pause,
                             operation](ObjectController* o, ICommandHandler*) {
        // A gesture on another object is ignored and leaves both hint and listener in place, so
        // the player can try again. The null test comes first because a vanished target also reads
        // as null and would otherwise equal a null argument.
        if (!o || o != expected.get()) return;
        HideHint();
        // Cleared before the walk begins, so that a second tap on the way does not start the
        // operation twice. This removes the event's other listeners as well.
        event.Clear();
        if (!player) return;
        const Vec2 at = PositionOf(*o);
        WalkFirst(player.get(), at, walkPoint(*player, at), facingOverride,
                  [this, promise, player, expected, pause, operation](bool) {
                      // Either one may have gone during the walk. Returning here leaves the
                      // promise unresolved, so the lesson does not move on as if the step had been
                      // done.
                      if (!player || !expected) return;
                      operation(player.get(), expected.get())
                          ->Then(Guard([this, promise, pause](const engine::Ref<ObjectController>& result) {
                              PauseThen(pause, [promise, result] { promise->Resolve(result); });
                          }));
                  });
    }));
    return promise;
}

// A fixed place relative to the target, whichever side the player comes from: with {0, 1} a target
// at (3, 2) is approached at (3, 3).
LessonState::WalkPoint LessonState::Offset(Vec2 offset) {
    return [offset](const PlayerController&, Vec2 at) { return at + offset; };
}

// The side is picked when the gesture comes in, not when the step is set up, because the player
// may have moved between the two.
LessonState::WalkPoint LessonState::PlayersSide() {
    return [](const PlayerController& player, Vec2 at) { return SideTowards(player, at); };
}

// For gestures on the player's own figure: no target to match and no walk, so the first event
// completes the step. The listener takes any arguments and ignores them, which lets it fit events
// with different signatures. `act` is not awaited; the pause starts as soon as it returns. The
// body lives in this source, so other sources cannot instantiate it.
template <typename EventT>
VoidPromise LessonState::AwaitThenAct(EventT& event, PlayerController* playerController, float pause,
                                      std::function<void(PlayerController&)> act, std::function<void()> first) {
    auto promise = Promise::Make();
    engine::Ref<PlayerController> player(playerController);
    event.AddListener(Guard([this, &event, promise, player, pause, act, first](auto&&...) {
        // Runs before the player is checked, so clean-up such as stopping an animation happens
        // even when the player has gone and the step will not resolve.
        if (first) first();
        HideHint();
        event.Clear();
        PlayerController* p = player.get();
        if (!p) return;
        act(*p);
        PauseThen(pause, [promise] { promise->Resolve(); });
    }));
    return promise;
}

// ---- steps that act at once

VoidPromise LessonState::GiveItem(PlayerController* playerController, GameItem gameItem) {
    // No hint, gesture or added pause: the caller gets the producer's own promise and goes on when
    // that resolves. The two steps after this one work the same way.
    return m_changeProducer->SpawnObjectInHandAsync(playerController, gameItem);
}

VoidPromise LessonState::GiveClothing(PlayerController* playerController, GameItem gameItem) {
    return m_changeProducer->SpawnClothesOnPlayerAsync(playerController, gameItem);
}

VoidPromise LessonState::FlipPlayer(PlayerController* playerController) {
    return m_changeProducer->FlipPlayerAsync(playerController);
}

// ---- carrying, dropping and containers

VoidPromise LessonState::PickupObject(PlayerController* playerController, ObjectController* objectToPickup,
                                      const std::string& uiString, bool facingOverride) {
    // The pickup can be accepted in two ways, by a tap on the object itself or on the grid cell it
    // stands on, so a tap that just misses the object still counts. Both listeners lead to the
    // same `accept`.
    auto promise = Promise::Make();
    m_touchIndicator->IndicateTap(objectToPickup);
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<ObjectController> target(objectToPickup);
    auto accept = [this, promise, player, target, facingOverride] {
        HideHint();
        // Both events are cleared whichever one fired; otherwise the listener left over could
        // accept the same pickup again, or react to taps meant for a later step.
        m_gestureEvents->OnTapObject.Clear();
        m_gestureEvents->OnTapGrid.Clear();
        ObjectController* o = target.get();
        if (!o || !player) return;
        WalkFirst(player.get(), PositionOf(*o), SideTowards(*player, PositionOf(*o)), facingOverride,
                  [this, promise, player, target](bool walked) {
                      if (!player || !target) return;
                      m_changeProducer->PickUpObject(player.get(), target.get(), false);
                      // The pickup is not awaited, so the pause starts right after the request. It
                      // is the long one when the player was already in reach and the short one
                      // after a walk.
                      PauseThen(walked ? kShortPause : kLongPause, [promise] { promise->Resolve(); });
                  });
    };
    m_gestureEvents->OnTapObject.AddListener(Guard([accept, target](ObjectController* o, ICommandHandler*) {
        if (o && o == target.get()) accept();
    }));
    m_gestureEvents->OnTapGrid.AddListener([alive = std::weak_ptr<int>(m_alive), accept, target](Vec2Int c,
                                                                                                  ICommandHandler*) {
        const ObjectController* o = target.get();
        // The match is exact, without tolerance: an object whose grid position is (4, 7) is
        // accepted by a tap on cell (4, 7) and no other. The lifetime check is done by hand here
        // because this listener is not wrapped in Guard.
        if (alive.lock() && o && AsWorld(c) == o->gridWdPos()) accept();
    });
    return promise;
}

// A tap takes an item out of the container, whereas lifting the container itself needs an upward
// swipe, as in PickupGroundContainer. The promise resolves with the object the producer reports.
ObjectPromise LessonState::GetItemFromContainer(PlayerController* playerController, ObjectController* container,
                                                const std::string& uiString, bool facingOverride) {
    m_touchIndicator->IndicateTap(container);
    m_ui->SetText(uiString);
    return AwaitObjectThen(m_gestureEvents->OnTapObject, playerController, container, PlayersSide(), facingOverride,
                           kShortPause, [this](PlayerController* p, ObjectController* c) {
                               return m_changeProducer->PickUpObjectFromContainer(p, c);
                           });
}

// The target needs whole-number coordinates, since it is compared exactly with the tapped cell; a
// target of (2.5, 1) would never match. Taps on other cells are ignored and the hint stays.
VoidPromise LessonState::MoveToTile(PlayerController* playerController, Vec2 targetTile, const std::string& uiString) {
    auto promise = Promise::Make();
    m_touchIndicator->IndicateTap(targetTile);
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    m_gestureEvents->OnTapGrid.AddListener(
        [alive = std::weak_ptr<int>(m_alive), this, promise, player, targetTile](Vec2Int c, ICommandHandler*) {
            if (!alive.lock() || AsWorld(c) != targetTile) return;
            HideHint();
            m_gestureEvents->OnTapGrid.Clear();
            if (!player) return;
            // Standing next to the tile is not enough here, unlike in WalkFirst: a player at (3,
            // 1) still walks to (3, 2). One who is already exactly there gets no walk, and the
            // promise resolves at once. Neither branch adds a pause.
            if (Distance(PositionOf(*player), targetTile) > 0.f)
                m_changeProducer->MoveToTileAsync(player.get(), targetTile, false)
                    ->Then(Guard([promise] { promise->Resolve(); }));
            else
                promise->Resolve();
        });
    return promise;
}

// A player more than one tile away walks to the cell above the item before the swap; one nearer
// swaps from where they stand. The result is the object the producer reports for the swap.
ObjectPromise LessonState::SwapItem(PlayerController* playerController, ObjectController* itemOnGround,
                                    const std::string& uiString) {
    m_touchIndicator->IndicateTap(itemOnGround);
    m_ui->SetText(uiString);
    return AwaitObjectThen(m_gestureEvents->OnTapObject, playerController, itemOnGround, Offset({0, 1}), false,
                           kLongPause, [this](PlayerController* p, ObjectController* o) {
                               return m_changeProducer->SwapItemAsync(p, o);
                           });
}

// Same flow as SwapItem, including the approach from above, but the tapped object is a container
// and the exchange is with an item inside it.
ObjectPromise LessonState::SwapHeldItemWithItemInContainerOnGround(PlayerController* playerController,
                                                                   ObjectController* containerOnGround,
                                                                   const std::string& uiString) {
    m_touchIndicator->IndicateTap(containerOnGround);
    m_ui->SetText(uiString);
    return AwaitObjectThen(m_gestureEvents->OnTapObject, playerController, containerOnGround, Offset({0, 1}), false,
                           kLongPause, [this](PlayerController* p, ObjectController* c) {
                               return m_changeProducer->SwapHeldItemWithItemInContainerAsync(p, c);
                           });
}

// The right-hand offset is used just when a walk is needed; a player within one tile acts in
// place.
ObjectPromise LessonState::PutHeldItemInContainerOnGround(PlayerController* playerController,
                                                          ObjectController* containerOnGround,
                                                          const std::string& uiString) {
    m_touchIndicator->IndicateSwipeToThing(containerOnGround);
    m_ui->SetText(uiString);
    // Always from the container's right-hand side.
    return AwaitObjectThen(m_gestureEvents->OnDragToObject, playerController, containerOnGround, Offset({1, 0}),
                           false, kLongPause, [this](PlayerController* p, ObjectController* c) {
                               // The held object is read after the gesture and the walk, so
                               // whatever is in the hand at that moment goes in, not what was held
                               // when the step began.
                               return m_changeProducer->PutObjectInContainerAsync(p, p->heldObject(), c);
                           });
}

// Listens for an upward drag because a tap on a container already means taking something out of
// it. The walk, if any, ends on the container's left. The pickup is not awaited, so the promise
// resolves a long pause after the request.
VoidPromise LessonState::PickupGroundContainer(PlayerController* playerController, ObjectController* objectToPickup,
                                               const std::string& uiString) {
    auto promise = Promise::Make();
    m_touchIndicator->IndicateSwipeUpFromThing(objectToPickup);
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<ObjectController> target(objectToPickup);
    m_gestureEvents->OnDragUp.AddListener(
        Guard([this, promise, player, target](ObjectController* o, ICommandHandler*) {
            if (!o || o != target.get()) return;
            HideHint();
            m_gestureEvents->OnDragUp.Clear();
            const Vec2 at = PositionOf(*o);
            WalkFirst(player.get(), at, {at.x - 1, at.y}, false, [this, promise, player, target](bool) {
                if (!player || !target) return;
                m_changeProducer->PickUpObject(player.get(), target.get(), false);
                PauseThen(kLongPause, [promise] { promise->Resolve(); });
            });
        }));
    return promise;
}

// The request's outcome is not awaited; the step resolves a long pause after the tap.
VoidPromise LessonState::GetItemFromWornContainer(PlayerController* playerController, const std::string& uiString) {
    m_touchIndicator->IndicateTap(playerController);
    m_ui->SetText(uiString);
    // Wherever on the avatar the tap lands; never a walk.
    return AwaitThenAct(m_gestureEvents->OnTapSelf, playerController, kLongPause,
                        [this](PlayerController& p) { m_changeProducer->GetObjectFromWornContainer(&p); });
}

// Held object and backpack are both looked up when the tap arrives, so either may change while the
// step waits. With no clothing controller or an empty backpack slot, a null backpack is passed on.
VoidPromise LessonState::PutHeldItemInWornContainer(PlayerController* playerController, const std::string& uiString) {
    m_touchIndicator->IndicateTap(playerController);
    m_ui->SetText(uiString);
    return AwaitThenAct(m_gestureEvents->OnTapSelf, playerController, kLongPause, [this](PlayerController& p) {
        ClothingController* clothing = p.clothing();
        ObjectController* backpack = clothing ? clothing->GetWearable(kBackpackSlot) : nullptr;
        m_changeProducer->PutObjectInWornContainer(&p, p.heldObject(), backpack);
    });
}

// Converts the position to a grid cell, ignoring depth, and leaves the rest to the overload that
// takes a cell.
ObjectPromise LessonState::DropObject(PlayerController* playerController, Vec3 dropTarget,
                                      const std::string& uiString) {
    return DropObject(playerController, Utilities::Vector::FromFloatToInt({dropTarget.x, dropTarget.y}), uiString);
}

// The player walks to the cell above the target if further than one tile away, and the drop then
// goes to `dropTarget` itself, not to the cell where the swipe ended.
ObjectPromise LessonState::DropObject(PlayerController* playerController, Vec2Int dropTarget,
                                      const std::string& uiString) {
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    m_touchIndicator->IndicateSwipeDown({float(dropTarget.x), dropTarget.y + 0.25f});
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    m_gestureEvents->OnDragDown.AddListener([alive = std::weak_ptr<int>(m_alive), this, promise, player, dropTarget](
                                                Vec2Int c, ICommandHandler*) {
        if (!alive.lock()) return;
        const int dx = c.x - dropTarget.x, dy = c.y - dropTarget.y;
        // A downward swipe is hard to end precisely, so a block of nine cells is accepted: one
        // column to either side and up to two rows below the target. For a target of (5, 5) that
        // is x from 4 to 6 and y from 3 to 5; (5, 6) is refused and the step keeps waiting.
        if (dx < -1 || dx > 1 || dy < -2 || dy > 0) return;
        HideHint();
        m_gestureEvents->OnDragDown.Clear();
        const Vec2 at = AsWorld(dropTarget);
        WalkFirst(player.get(), at, {at.x, at.y + 1}, false, [this, promise, player, dropTarget](bool) {
            PlayerController* p = player.get();
            if (!p) return;
            m_changeProducer->DropObjectAsync(p, p->heldObject(), dropTarget)
                ->Then(Guard([this, promise](const auto& result) {
                    PauseThen(kLongPause, [promise, result] { promise->Resolve(result); });
                }));
        });
    });
    return promise;
}

// Stricter than DropObject: the swipe has to end on the target cell itself. The promise resolves
// with what the producer reports. If nothing is held, or the held object is no known full
// container, the error is logged and the promise stays pending.
ObjectPromise LessonState::EmptyHeldContainer(PlayerController* playerController, Vec2Int dropTarget,
                                              const std::string& uiString) {
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    m_touchIndicator->IndicateSwipeDown(AsWorld(dropTarget));
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    m_gestureEvents->OnDragDown.AddListener([alive = std::weak_ptr<int>(m_alive), this, promise, player, dropTarget](
                                                Vec2Int c, ICommandHandler*) {
        if (!alive.lock() || c != dropTarget) return;
        HideHint();
        m_gestureEvents->OnDragDown.Clear();
        const Vec2 at = AsWorld(dropTarget);
        WalkFirst(player.get(), at, {at.x, at.y + 1}, false, [this, promise, player, dropTarget](bool) {
            PlayerController* p = player.get();
            ObjectController* held = p ? p->heldObject() : nullptr;
            if (!held) {
                engine::LogError("tutorial: nothing held to empty");
                return;
            }
            // Both kinds are derived from the held object's id: the container once emptied, and
            // what comes out of it. The two lookups are finished before the producer is called, so
            // a missing entry in either table leaves the world unchanged.
            GameItem empty{}, content{};
            try {
                empty = GameItemHelpers::GetEmptyContainer(ToItem(held->id()));
                content = GameItemHelpers::GetContentFromFullContainer(ToItem(held->id()));
            } catch (const KeyNotFound&) {
                // Not a full container the tables know: the step stands still, as a failed operation does.
                engine::LogError("tutorial: the held object " + std::to_string(held->id()) +
                                 " is no full container to empty");
                return;
            }
            m_changeProducer->EmptyCarriedContainerAsync(p, held, empty, content, dropTarget, false)
                ->Then(Guard([this, promise](const auto& result) {
                    PauseThen(kLongPause, [promise, result] { promise->Resolve(result); });
                }));
        });
    });
    return promise;
}

// The target is the object on the ground, which goes into the container in the player's hand. A
// player who is too far away walks to its left side first.
VoidPromise LessonState::PutInHeldContainer(PlayerController* playerController, ObjectController* heldContainer,
                                            ObjectController* objectOnGround, const std::string& uiString) {
    auto promise = Promise::Make();
    m_touchIndicator->IndicateSwipeToThing(objectOnGround);
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<ObjectController> container(heldContainer);
    engine::Ref<ObjectController> target(objectOnGround);
    m_gestureEvents->OnDragToObject.AddListener(
        Guard([this, promise, player, container, target](ObjectController* o, ICommandHandler*) {
            if (!o || o != target.get()) return;
            HideHint();
            m_gestureEvents->OnDragToObject.Clear();
            const Vec2 at = PositionOf(*o);
            WalkFirst(player.get(), at, {at.x - 1, at.y}, false, [this, promise, player, container, target](bool) {
                if (!player || !target) return;
                GameItem full{};
                try {
                    // The kind of the filled container follows from the object being put in, not
                    // from the container held, so the filling must be in the table. If it is not,
                    // the error is logged and the step does not resolve.
                    full = GameItemHelpers::GetFullContainerFromFillingGameItem(ToItem(target->id()));
                } catch (const KeyNotFound&) {
                    engine::LogError("tutorial: " + std::to_string(target->id()) + " fills no container");
                    return;
                }
                m_changeProducer->UseOnResource(player.get(), container.get(), target.get(), full, GameItem::Empty,
                                                false);
                // The use is not awaited; the half pause is counted from the request.
                PauseThen(kHalfPause, [promise] { promise->Resolve(); });
            });
        }));
    return promise;
}

// `heldObject` is fixed when the step is set up, unlike in the steps that read the hand at gesture
// time, so the caller must pass the object that is to be combined. `gameItem` goes to the
// producer's crafting call, and the promise resolves with the object it reports.
ObjectPromise LessonState::CombineObjects(PlayerController* playerController, ObjectController* heldObject,
                                          ObjectController* objectOnGround, GameItem gameItem,
                                          const std::string& uiString) {
    m_touchIndicator->IndicateSwipeToThing(objectOnGround);
    m_ui->SetText(uiString);
    engine::Ref<ObjectController> held(heldObject);
    return AwaitObjectThen(m_gestureEvents->OnDragToObject, playerController, objectOnGround, Offset({-1, 0}), false,
                           kHalfPause, [this, held, gameItem](PlayerController* p, ObjectController* o) {
                               return m_changeProducer->CraftObjectAsync(p, held.get(), o, gameItem);
                           });
}

// ---- eating, tools, plants, clothing, babies and names

ObjectPromise LessonState::PickPlant(PlayerController* playerController, ObjectController* objectController,
                                     const std::string& uiString) {
    // Accepts a tap on the plant or on its cell, as PickupObject does, but waits for the picking
    // to finish and resolves with the object it reports. The pause is the same with or without a
    // walk.
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    m_ui->SetText(uiString);
    m_touchIndicator->IndicateTap(objectController);
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<ObjectController> plant(objectController);
    auto accept = [this, promise, player, plant] {
        HideHint();
        // Both listeners have to go together, or the one that did not fire would stay active into
        // the following steps.
        m_gestureEvents->OnTapObject.Clear();
        m_gestureEvents->OnTapGrid.Clear();
        ObjectController* o = plant.get();
        if (!o || !player) return;
        WalkFirst(player.get(), PositionOf(*o), SideTowards(*player, PositionOf(*o)), false,
                  [this, promise, player, plant](bool) {
                      if (!player || !plant) return;
                      m_changeProducer->PickPlantAsync(player.get(), plant.get())
                          ->Then(Guard([this, promise](const auto& result) {
                              PauseThen(kShortPause, [promise, result] { promise->Resolve(result); });
                          }));
                  });
    };
    m_gestureEvents->OnTapObject.AddListener(Guard([accept, plant](ObjectController* o, ICommandHandler*) {
        if (o && o == plant.get()) accept();
    }));
    m_gestureEvents->OnTapGrid.AddListener(
        [alive = std::weak_ptr<int>(m_alive), accept, plant](Vec2Int c, ICommandHandler*) {
            const ObjectController* o = plant.get();
            if (alive.lock() && o && AsWorld(c) == o->gridWdPos()) accept();
        });
    return promise;
}

// The tool itself is not passed in: the producer gets only the player and the target. The player
// therefore has to hold the right tool before this step starts.
ObjectPromise LessonState::UseTool(PlayerController* playerController, ObjectController* toolTarget,
                                   const std::string& uiString) {
    auto promise = ValuePromise<engine::Ref<ObjectController>>::Make();
    m_ui->SetText(uiString);
    m_touchIndicator->IndicateSwipeToThing(toolTarget);
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<ObjectController> target(toolTarget);
    m_gestureEvents->OnDragToObject.AddListener(
        Guard([this, promise, player, target](ObjectController* o, ICommandHandler*) {
            if (!o || o != target.get()) return;
            HideHint();
            m_gestureEvents->OnDragToObject.Clear();
            if (!player) return;
            // Named because it is called from two places, directly or after the extra pause. It
            // checks both refs itself, since a walk and a pause may lie between the gesture and
            // the use.
            auto use = [this, promise, player, target] {
                if (!player || !target) return;
                m_changeProducer->UseToolOnAsync(player.get(), target.get())
                    ->Then(Guard([this, promise](const auto& result) {
                        PauseThen(kShortPause, [promise, result] { promise->Resolve(result); });
                    }));
            };
            WalkFirst(player.get(), PositionOf(*o), SideTowards(*player, PositionOf(*o)), false,
                      [this, use](bool walked) {
                          // After a walk a short breath before the use.
                          if (walked)
                              PauseThen(kShortPause, use);
                          else
                              use();
                      });
        }));
    return promise;
}

// The first naming command completes the step. The name is not examined here: whatever the command
// carries goes to the producer together with the spoken text.
VoidPromise LessonState::NameBaby(PlayerController* playerController, const std::string& uiString) {
    auto promise = Promise::Make();
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    m_commandsEvents->OnNameChild.AddListener(
        [alive = std::weak_ptr<int>(m_alive), this, promise, player](const std::string& givenName,
                                                                      const std::string& speech) {
            if (!alive.lock()) return;
            HideHint(false);
            m_commandsEvents->OnNameChild.Clear();
            if (!player) return;
            m_changeProducer->NameChild(player.get(), givenName, speech);
            PauseThen(kLongPause, [promise] { promise->Resolve(); });
        });
    return promise;
}

// Without a replay controller or HUD the unblocking is skipped and the step still waits for the
// command. Given and family name arrive in the same command and are passed on together.
VoidPromise LessonState::NameYourself(PlayerController* playerController, const std::string& uiString) {
    auto promise = Promise::Make();
    m_ui->SetText(uiString);
    // The HUD's own check of the player's name goes on from here.
    if (GameUIController* hud = m_replayController ? m_replayController->gameUI() : nullptr)
        hud->naming().UnblockNameSelfButton(playerController);
    engine::Ref<PlayerController> player(playerController);
    m_commandsEvents->OnNameSelf.AddListener(
        [alive = std::weak_ptr<int>(m_alive), this, promise, player](
            const std::string& givenName, const std::string& familyName, const std::string& speech) {
            if (!alive.lock()) return;
            HideHint(false);
            m_commandsEvents->OnNameSelf.Clear();
            if (!player) return;
            m_changeProducer->NameSelf(player.get(), givenName, familyName, speech);
            PauseThen(kLongPause, [promise] { promise->Resolve(); });
        });
    return promise;
}

// The baby is a player figure, not an object, so this listens to OnTapPlayer. It walks to
// whichever side of the baby the player is on.
VoidPromise LessonState::PickupBaby(PlayerController* playerController, PlayerController* babyController,
                                    const std::string& uiString) {
    auto promise = Promise::Make();
    m_touchIndicator->IndicateTap(babyController);
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    engine::Ref<PlayerController> baby(babyController);
    m_gestureEvents->OnTapPlayer.AddListener([alive = std::weak_ptr<int>(m_alive), this, promise, player, baby](
                                                 PlayerController* tapped, ICommandHandler*) {
        // Taps on other figures, the mother for example, are ignored. A null tap is refused before
        // the comparison because a vanished baby also reads as null.
        if (!alive.lock() || !tapped || tapped != baby.get()) return;
        HideHint();
        m_gestureEvents->OnTapPlayer.Clear();
        if (!player) return;
        const Vec2 at = PositionOf(*tapped);
        WalkFirst(player.get(), at, SideTowards(*player, at), false, [this, promise, player, baby](bool) {
            if (!player || !baby) return;
            m_changeProducer->PickUpBaby(player.get(), baby.get());
            PauseThen(kLongPause, [promise] { promise->Resolve(); });
        });
    });
    return promise;
}

// The swipe is matched by kind and not by instance: lifting any object with the id of `gameItem`
// is accepted, and the piece to remove is then looked up among what the player wears.
VoidPromise LessonState::RemoveClothes(PlayerController* playerController, GameItem gameItem,
                                       const std::string& uiString) {
    auto promise = Promise::Make();
    m_touchIndicator->IndicateSwipeUpFromThing(playerController);
    m_ui->SetText(uiString);
    engine::Ref<PlayerController> player(playerController);
    m_gestureEvents->OnDragUp.AddListener([alive = std::weak_ptr<int>(m_alive), this, promise, player, gameItem](
                                              ObjectController* lifted, ICommandHandler*) {
        if (!alive.lock() || !lifted || lifted->id() != ToId(gameItem)) return;
        HideHint();
        m_gestureEvents->OnDragUp.Clear();
        PlayerController* p = player.get();
        if (!p) return;
        // The worn piece of that kind; the last such slot wins.
        ObjectController* piece = nullptr;
        if (ClothingController* clothing = p->clothing())
            for (int i = 0; i < ClothingController::maxNumPieces; ++i)
                if (ObjectController* worn = clothing->GetWearable(i); worn && worn->id() == ToId(gameItem))
                    piece = worn;
        // A kind the player does not wear: nothing to take off; the lesson goes on.
        if (piece)
            m_changeProducer->TakeOffClothing(p, piece);
        else
            engine::LogError("tutorial: the player wears no object " + std::to_string(ToId(gameItem)) + " to take off");
        // Reached whether or not a piece was found, so a missing garment does not hold up the
        // lesson, in contrast to EmptyHeldContainer, where a failed lookup leaves the step
        // pending.
        PauseThen(kLongPause, [promise] { promise->Resolve(); });
    });
    return promise;
}

// Waits on the same OnDragSelf event as the two eating steps. Two of them must not wait at once: a
// single drag would set off both, and the first to finish clears the other's listener.
VoidPromise LessonState::PutOnHeldClothes(PlayerController* playerController, const std::string& uiString) {
    m_touchIndicator->IndicateSwipeToThing(playerController);
    m_ui->SetText(uiString);
    return AwaitThenAct(m_gestureEvents->OnDragSelf, playerController, kLongPause,
                        [this](PlayerController& p) { m_changeProducer->PutOnHeldClothing(&p); });
}

// Shows neither text nor touch indicator; the bumping eat button is the whole hint. The animation
// is switched on before the wait begins and off again by the `first` callback of AwaitThenAct.
VoidPromise LessonState::EatFoodWithButton(PlayerController* playerController) {
    if (auto* bump = EatButtonAnimator(m_replayController)) bump->SetBool(kEatButtonBump, true);
    return AwaitThenAct(
        m_gestureEvents->OnDragSelf, playerController, kShortPause,
        [this](PlayerController& p) { m_changeProducer->EatFood(&p, p.heldObject()); },
        [this] {
            if (auto* bump = EatButtonAnimator(m_replayController)) bump->SetBool(kEatButtonBump, false);
        });
}

// The food is whatever the player holds when the gesture arrives, so it has to be in the hand by
// then, not when the step starts.
VoidPromise LessonState::EatFood(PlayerController* playerController, const std::string& uiString) {
    m_touchIndicator->IndicateSwipeToThing(playerController);
    m_ui->SetText(uiString);
    // A drag onto oneself, or the HUD's eat button, which raises the same event.
    return AwaitThenAct(m_gestureEvents->OnDragSelf, playerController, kShortPause,
                        [this](PlayerController& p) { m_changeProducer->EatFood(&p, p.heldObject()); });
}

}  // namespace game
