#pragma once
// Reads the presses on the world and turns them into gestures, commands and click events. A press that ends
// without moving beyond the drag threshold is a tap; beyond it, a drag (up from an object lifts it, down onto
// a cell puts down, onto anything else uses or gives); held still it shows what lies under it; held while the
// self player walks it steers the walk; and a long press arms road following. The gesture handler says what
// each gesture means; the interface listens to the click events. It also carries the interface's text
// commands (naming, speech, pet commands, votes, target switching, custom animations) to the command sender,
// each free text as base64 of its UTF-8 bytes.
//
// Lengths are world units times the camera size scaler of the settings (0.8, 1 or 1.33); times are seconds
// of the game clock.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "players/ICommandHandler.h"

namespace game {

class ControlledObjectController;
class HighlightController;
class IGestureHandler;
class InputController;
class ObjectController;
class PlayerController;
class TileChangeLog;
class WorldMap;
class WorldViewer;

enum class EObjectInfoDisplay { NotYetDisplayed = 0, NormalObjectDisplayed = 1, RidableFloorDisplayed = 2, NoObjectFound = 3 };

// singleton(): the first one awake, while it lives.
class InteractionManager : public Singleton<InteractionManager, SingletonRule::FirstAwake> {
public:
    using ObjectClickedEvent = engine::Event<ObjectController*, bool, const TileChangeLog*>;
    using EmptyClickedEvent = engine::Event<const TileChangeLog*, bool>;
    using PlayerClickedEvent = engine::Event<PlayerController*, bool>;
    using ObserveTargetPickedEvent = engine::Event<PlayerController*>;
    using WorldMapClickedEvent = engine::Event<>;

    static inline const engine::Vec2 kCastBoxSize{0.25f, 0.25f};
    static constexpr float kDragThreshold = 0.25f;
    static constexpr float kLiftThreshold = 0.5f;
    static constexpr float kDownRangeMin = -5.f;
    static constexpr float kDownRangeMax = -0.25f;
    static constexpr float kHoldThreshold = 0.2f;
    static constexpr float kMoveWaitTime = 0.5f;
    static constexpr float kInfoThreshold = 0.3f;

    // The click events; shortClick is true for a completed tap, false for information on a held press.
    ObjectClickedEvent objectClickedEvent;
    EmptyClickedEvent emptyClickedEvent;
    PlayerClickedEvent playerClickedEvent;
    ObserveTargetPickedEvent observeTargetPickedEvent;
    WorldMapClickedEvent worldMapClickedEvent;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- set-up (the session)
    void SetViewer(WorldViewer* viewer);
    void SetHighlightContoller(HighlightController* controller);
    void SetGestureHandler(IGestureHandler* handler) { m_gestureHandler = handler; }
    void SetCommandHandler(ICommandHandler* handler) { m_commandHandler = handler; }
    IGestureHandler* gestureHandler() const { return m_gestureHandler; }
    ICommandHandler* commandHandler() const { return m_commandHandler; }
    HighlightController* highlightController() const { return m_highlightController.get(); }

    // ---- the interface's text and mode operations
    void NameSelf(const std::string& givenName, const std::string& familyName, const std::string& speech);
    void NameChild(const std::string& givenName, const std::string& speech);
    void NameObject(ControlledObjectController* target, const std::string& givenName, const std::string& speech);
    void TypeText(const std::string& text);
    void UseCurrentHoldingOnSelf();
    void CommandPet(ControlledObjectController* pet, int cmdId, const std::string& speech);
    void LockOnObject(ObjectController* target);
    void CursePlayer(int targetPlayerId, const std::string& speech, int x, int y, BanishCause cause,
                     bool isChildRelated);
    void SwitchObserveTarget(int targetPlayerId);
    void SetPickObserveTargetMode(bool on);
    bool pickObserveTargetMode() const { return m_pickObserveTarget; }
    void PlayCustomAnimation(const std::string& guid);
    int currentTextLengthLimit() const;

    // ---- state
    float dragThreshold() const;
    float liftThreshold() const;
    float downRangeMin() const;
    float downRangeMax() const;
    bool autoNaving() const { return m_currAutoNaving; }
    void SetAutoNaving(bool on);
    bool canAutoNavStart() const { return m_currAutoNaving || !m_lastAutoNaving; }
    bool touchAndHold() const;
    bool touchAndHoldWithoutMove() const;
    EObjectInfoDisplay objInfoDisplayState() const { return m_objInfoDisplayState; }
    engine::Vec2Int farGrid() const { return m_farGrid; }

    // ---- the press (the input's callbacks; screen points)
    void OnButtonDown(engine::Vec3 screenPos);
    void OnButtonDrag(engine::Vec3 screenPos, engine::Vec3 lastScreenPos, float deltaTime);
    void OnButtonUp(engine::Vec3 screenPos);

    // The objects whose parts a small box at the point touches, each once, in the order they were hit.
    static std::vector<ObjectController*> FindAllObjectsAroundPoint(engine::Vec2 wdPos);
    engine::Vec2 ScreenToWorld(engine::Vec3 screenPos) const;

private:
    engine::Routine WireInput();
    double Now() const;
    bool pressActive() const { return m_downTime >= 0; }
    double pressAge() const { return Now() - m_downTime; }
    float CalculateExtendDir(engine::Vec2 wdPos);
    void MovePlayerToFarGrid();
    void AutoNavigateOnFloor();
    bool IsRoad(engine::Vec2Int cell) const;
    void Highlight(ObjectController* obj, float duration);
    void Highlight(engine::Vec2Int cell, float duration);
    const TileChangeLog* TileChangeAt(engine::Vec2Int cell) const;

    engine::Ref<WorldViewer> m_viewer;
    engine::Ref<WorldMap> m_map;
    engine::Ref<InputController> m_inputController;
    std::vector<engine::Subscription> m_inputSubs;
    engine::Vec3 m_startWdPos{};
    engine::Vec3 m_lastScrPos{};
    engine::Ref<ObjectController> m_dragUpCand;
    float m_dragMag = -1;
    bool m_straight = true;
    double m_downTime = -1;
    EObjectInfoDisplay m_objInfoDisplayState = EObjectInfoDisplay::NotYetDisplayed;
    bool m_allowTouchAndHold = false;
    engine::Vec2 m_extendDir{1, 0};
    engine::Vec2Int m_farGrid{0, 0};
    double m_lastMoveTime = -1;
    bool m_lastAutoNaving = false, m_currAutoNaving = false;
    engine::Ref<HighlightController> m_highlightController;
    IGestureHandler* m_gestureHandler = nullptr;
    ICommandHandler* m_commandHandler = nullptr;
    bool m_pickObserveTarget = false;
};

}  // namespace game
