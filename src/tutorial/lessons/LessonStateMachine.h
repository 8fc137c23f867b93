#pragma once
// A lesson of the local tutorial: a small state machine whose states play guided steps. The machine holds the
// running state, hands it the tutorial's services, calls its enter and exit operations when the lesson moves on
// and forwards the per-frame callback to it.
//
// A guided step shows a hint text and the animated hand, waits for the one gesture it asks for (no time-out;
// a gesture of that kind on the wrong target is ignored and the step keeps waiting), then has the local
// simulation carry the action out, walking the player next to the target first when it stands more than one
// cell away, pauses a moment and resolves. A lesson is one then-chain of such steps, spoken lines and pauses.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/UiTemplate.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "tutorial/engine/GameItem.h"
#include "tutorial/engine/IChangeProducer.h"

namespace game {

class ChangeProducer;
class ICommandHandler;
class CommandEvents;
class GestureEvents;
class LocalTutorialCanvas;
class ObjectController;
class PlayerController;
class ReplayController;
class TouchIndicator;

class LessonState;

class LessonStateMachine : public engine::Component {
public:
    ~LessonStateMachine() override;

    // Keeps the services, takes the gesture and command relays from the processor, and hides the hand and the
    // hint canvas so that neither shows before the first step.
    void Initialize(ChangeProducer* changeProducer, ReplayController* replayController, TouchIndicator* touchIndicator,
                    LocalTutorialCanvas* ui);
    // Begins the lesson; a machine that does not override it shows nothing and never changes state.
    virtual void StartLesson() {}
    // The current state's exit, then the new state's Init and enter.
    void ChangeState(std::shared_ptr<LessonState> lessonState);

    void Update() override;

    LessonState* currentState() const { return m_currentState.get(); }
    ChangeProducer* changeProducer() const { return m_changeProducer; }
    GestureEvents* gestureEvents() const { return m_gestureEvents; }
    CommandEvents* commandEvents() const { return m_commandEvents; }
    TouchIndicator* touchIndicator() const { return m_touchIndicator; }
    LocalTutorialCanvas* ui() const { return m_ui; }
    ReplayController* replayController() const { return m_replayController; }

protected:
    std::shared_ptr<LessonState> m_currentState;
    ChangeProducer* m_changeProducer = nullptr;
    GestureEvents* m_gestureEvents = nullptr;
    TouchIndicator* m_touchIndicator = nullptr;
    LocalTutorialCanvas* m_ui = nullptr;
    CommandEvents* m_commandEvents = nullptr;
    ReplayController* m_replayController = nullptr;
};

class LessonState {
public:
    virtual ~LessonState();
    LessonState(const LessonState&) = delete;
    LessonState& operator=(const LessonState&) = delete;

    void Init(IChangeProducer* changeProducer, GestureEvents* gestureEvents, TouchIndicator* touchIndicator,
              LessonStateMachine* lessonFSM, LocalTutorialCanvas* ui, CommandEvents* commandsEvents,
              ReplayController* replayController);

    virtual void OnStateEnter() {}
    virtual void OnStateUpdate() {}
    virtual void OnStateExit() {}

    // ---- the guided steps: pause lengths (seconds of frame time)
    static constexpr float kShortPause = 0.33f;
    static constexpr float kHalfPause = 0.5f;
    static constexpr float kLongPause = 1.0f;
    // The clothing slot of the backpack.
    static constexpr int kBackpackSlot = 5;

protected:
    LessonState();

    // A continuation or listener that runs only while this state lives (pauses and walks outlive a left scene,
    // and a listener stays on its event until a gesture is accepted).
    template <typename F>
    auto Guard(F fn) const {
        std::weak_ptr<int> alive = m_alive;
        return [alive, fn = std::move(fn)](auto&&... args) {
            if (alive.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    std::weak_ptr<int> aliveToken() const { return m_alive; }

    // ---- steps that act at once (resolve one frame after the simulation has delivered its records)
    VoidPromise GiveItem(PlayerController* playerController, GameItem gameItem);
    VoidPromise GiveClothing(PlayerController* playerController, GameItem gameItem);
    VoidPromise FlipPlayer(PlayerController* playerController);

    // ---- carrying, dropping and containers
    VoidPromise PickupObject(PlayerController* playerController, ObjectController* objectToPickup,
                             const std::string& uiString, bool facingOverride);
    ObjectPromise GetItemFromContainer(PlayerController* playerController, ObjectController* container,
                                       const std::string& uiString, bool facingOverride);
    VoidPromise MoveToTile(PlayerController* playerController, engine::Vec2 targetTile, const std::string& uiString);
    ObjectPromise SwapItem(PlayerController* playerController, ObjectController* itemOnGround,
                           const std::string& uiString);
    ObjectPromise SwapHeldItemWithItemInContainerOnGround(PlayerController* playerController,
                                                          ObjectController* containerOnGround,
                                                          const std::string& uiString);
    ObjectPromise PutHeldItemInContainerOnGround(PlayerController* playerController,
                                                 ObjectController* containerOnGround, const std::string& uiString);
    VoidPromise PickupGroundContainer(PlayerController* playerController, ObjectController* objectToPickup,
                                      const std::string& uiString);
    VoidPromise GetItemFromWornContainer(PlayerController* playerController, const std::string& uiString);
    VoidPromise PutHeldItemInWornContainer(PlayerController* playerController, const std::string& uiString);
    ObjectPromise DropObject(PlayerController* playerController, engine::Vec3 dropTarget, const std::string& uiString);
    ObjectPromise DropObject(PlayerController* playerController, engine::Vec2Int dropTarget,
                             const std::string& uiString);
    ObjectPromise EmptyHeldContainer(PlayerController* playerController, engine::Vec2Int dropTarget,
                                     const std::string& uiString);
    VoidPromise PutInHeldContainer(PlayerController* playerController, ObjectController* heldContainer,
                                   ObjectController* objectOnGround, const std::string& uiString);
    ObjectPromise CombineObjects(PlayerController* playerController, ObjectController* heldObject,
                                 ObjectController* objectOnGround, GameItem gameItem, const std::string& uiString);

    // ---- eating, tools, plants, clothing, babies and names
    ObjectPromise PickPlant(PlayerController* playerController, ObjectController* objectController,
                            const std::string& uiString);
    ObjectPromise UseTool(PlayerController* playerController, ObjectController* toolTarget,
                          const std::string& uiString);
    VoidPromise NameBaby(PlayerController* playerController, const std::string& uiString);
    VoidPromise NameYourself(PlayerController* playerController, const std::string& uiString);
    VoidPromise PickupBaby(PlayerController* playerController, PlayerController* babyController,
                           const std::string& uiString);
    VoidPromise RemoveClothes(PlayerController* playerController, GameItem gameItem, const std::string& uiString);
    VoidPromise PutOnHeldClothes(PlayerController* playerController, const std::string& uiString);
    VoidPromise EatFoodWithButton(PlayerController* playerController);
    VoidPromise EatFood(PlayerController* playerController, const std::string& uiString);

    IChangeProducer* m_changeProducer = nullptr;
    GestureEvents* m_gestureEvents = nullptr;
    LessonStateMachine* m_lessonFSM = nullptr;
    TouchIndicator* m_touchIndicator = nullptr;
    CommandEvents* m_commandsEvents = nullptr;
    LocalTutorialCanvas* m_ui = nullptr;
    ReplayController* m_replayController = nullptr;

private:
    // Hides the hint and (unless told not to) the hand: what every accepted step does first.
    void HideHint(bool indicatorToo = true);
    // After an optional walk to the walk point (only when the target is more than one cell away), runs `act`.
    // `walked` tells `act` whether the player walked.
    void WalkFirst(PlayerController* player, engine::Vec2 target, engine::Vec2 walkPoint, bool facingOverride,
                   std::function<void(bool walked)> act);
    // The walk point one unit beside the target on the player's side (to the left on a tie).
    static engine::Vec2 SideTowards(const PlayerController& player, engine::Vec2 target);
    using ObjectEvent = engine::Event<ObjectController*, ICommandHandler*>;
    using WalkPoint = std::function<engine::Vec2(const PlayerController& player, engine::Vec2 target)>;
    using ObjectOperation = std::function<ObjectPromise(PlayerController* player, ObjectController* target)>;
    // The common course of a step on one object that resolves with what its operation reports: wait for the
    // event naming that object, hide the hint, walk first when far, run the operation, pause, resolve.
    ObjectPromise AwaitObjectThen(ObjectEvent& event, PlayerController* player, ObjectController* target,
                                  WalkPoint walkPoint, bool facingOverride, float pause, ObjectOperation operation);
    // A step that acts on the player itself once the event comes, whatever its arguments: `first` runs before
    // the hint is hidden, `act` after it, then the pause.
    template <typename EventT>
    VoidPromise AwaitThenAct(EventT& event, PlayerController* player, float pause,
                             std::function<void(PlayerController&)> act, std::function<void()> first = {});
    static WalkPoint Offset(engine::Vec2 offset);
    static WalkPoint PlayersSide();
    // Resolves `done` after a pause.
    void PauseThen(float seconds, std::function<void()> done);

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The eat button's animation parameter that makes it pulse.
inline constexpr const char* kEatButtonBump = kBumpParameter;

}  // namespace game
