/*
 * Turns the claimed pointer's down, drag and up events into gestures on the world. A press records
 * its start point, time and a possible object to lift; drags update the reach and the highlight;
 * the lift asks the gesture handler what was meant and lets it issue the command. Update handles
 * what depends on time alone: steering while the finger is held, the information shown on a long
 * press, and automatic travel along roads. Before any of this works, the input must be wired and
 * the viewer, gesture handler and command handler set. The interface's text commands bypass the
 * gestures and go to the command handler.
 */
#include "players/InteractionManager.h"

#include <algorithm>
#include <cmath>

#include "core/BadWordFilter.h"
#include "core/CultureManager.h"
#include "core/GlobalSettingsManager.h"
#include "engine/Base64.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "players/IGestureHandler.h"
#include "players/InputController.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "world/ControlledObjectController.h"
#include "world/HighlightController.h"
#include "world/ObjectController.h"
#include "world/ObjectRawData.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

namespace game {

namespace {

constexpr float kShowSeconds = 0.5f;
// Passed as the duration while the finger is still down; the highlights set on a lift use
// kShowSeconds.
constexpr float kNoLimit = -1;

// Cells are centred on whole numbers, so a point goes to the nearest one: (2.6, -0.7) lies in cell
// (3, -1). A plain cast would cut towards zero and give (2, 0).
engine::Vec2Int CellOf(engine::Vec2 p) {
    return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))};
}

PlayerController* Self() {
    auto* players = PlayerManager::singleton();
    return players ? players->selfPlayer() : nullptr;
}

bool NormalPlayer() {
    auto* players = PlayerManager::singleton();
    return players && players->isNormalPlayer();
}

// The player whose own person object this is.
PlayerController* PlayerOf(ObjectController* obj) {
    if (!obj) return nullptr;
    auto* p = obj->gameObject().GetComponentInParent<PlayerController>();
    // An object that sits below a player in the hierarchy without being its own person object
    // gives null, so it is treated as a thing and not as the player.
    return p && p->ownObject() == obj ? p : nullptr;
}

// ICommandHandler takes players' words as base64. Callers of this class pass plain text; text
// encoded beforehand would be encoded twice.
std::string Encode(const std::string& text) { return engine::Base64Encode(text); }

}  // namespace

// ---- set-up

void InteractionManager::Start() { StartRoutine(WireInput()); }

engine::Routine InteractionManager::WireInput() {
    // The input component is looked up only at the end of the frame, so presses before that do not
    // reach this class.
    co_await engine::EndOfFrame();
    auto* input = GetComponent<InputController>();
    if (!input) {
        engine::LogError("InteractionManager: no InputController on " + gameObject().name());
        co_return;
    }
    m_inputController = engine::Ref<InputController>(input);
    m_inputSubs.push_back(input->onButtonDownCB.Subscribe([this](engine::Vec3 p) { OnButtonDown(p); }));
    m_inputSubs.push_back(input->onButtonDragCB.Subscribe(
        [this](engine::Vec3 p, engine::Vec3 q, float dt) { OnButtonDrag(p, q, dt); }));
    m_inputSubs.push_back(input->onButtonUpCB.Subscribe([this](engine::Vec3 p) { OnButtonUp(p); }));
}

void InteractionManager::OnDestroy() {
    // The callbacks capture this, so the subscriptions must not outlive the object.
    m_inputSubs.clear();
}

void InteractionManager::SetViewer(WorldViewer* viewer) {
    m_viewer = engine::Ref<WorldViewer>(viewer);
    // The map is read from the viewer once, here; if the viewer gets another map, this has to be
    // called again.
    m_map = engine::Ref<WorldMap>(viewer ? viewer->map() : nullptr);
}

void InteractionManager::SetHighlightContoller(HighlightController* controller) {
    m_highlightController = engine::Ref<HighlightController>(controller);
}

// ---- lengths, times and flags

double InteractionManager::Now() const { return engine::Engine::Current().time().time(); }

float InteractionManager::dragThreshold() const {
    // The base length is scaled with the camera's size, as are the three below, because they are
    // compared with distances in world units.
    return kDragThreshold * GlobalSettingsManager::instance().cameraSizeWdScaler();
}
float InteractionManager::liftThreshold() const {
    return kLiftThreshold * GlobalSettingsManager::instance().cameraSizeWdScaler();
}
float InteractionManager::downRangeMin() const {
    return kDownRangeMin * GlobalSettingsManager::instance().cameraSizeWdScaler();
}
float InteractionManager::downRangeMax() const {
    return kDownRangeMax * GlobalSettingsManager::instance().cameraSizeWdScaler();
}

void InteractionManager::SetAutoNaving(bool on) {
    // The former value is kept before it is overwritten, so two calls with the same value leave
    // both fields equal.
    m_lastAutoNaving = m_currAutoNaving;
    m_currAutoNaving = on;
}

bool InteractionManager::touchAndHold() const {
    // Steering: the press began while the player was walking, as decided in OnButtonDown. The
    // method below covers a hold of the same length that began without that permission, so the two
    // are never true together.
    return m_allowTouchAndHold && pressActive() && pressAge() > kHoldThreshold;
}

bool InteractionManager::touchAndHoldWithoutMove() const {
    return !m_allowTouchAndHold && pressActive() && pressAge() > kHoldThreshold;
}

// ---- world points and what lies there

engine::Vec2 InteractionManager::ScreenToWorld(engine::Vec3 screenPos) const {
    auto* viewer = m_viewer.get();
    auto* cam = viewer ? viewer->camera() : nullptr;
    // Without a camera the screen point is passed through unchanged, in screen units.
    if (!cam) return {screenPos.x, screenPos.y};
    return cam->ScreenToWorld({screenPos.x, screenPos.y}, engine::ui::Canvas::ScreenSize());
}

std::vector<ObjectController*> InteractionManager::FindAllObjectsAroundPoint(engine::Vec2 wdPos) {
    static const uint32_t mask = engine::Layers::Mask({"Objects", "Highlighted"});
    std::vector<ObjectController*> out;
    for (auto* collider : engine::Physics2D::OverlapBoxAll(wdPos, kCastBoxSize, mask)) {
        auto* obj = collider->gameObject().GetComponentInParent<ObjectController>();
        // Several colliders can belong to one object; it is listed once, at the place of its first
        // hit, so the order of the cast is kept for the gesture handler.
        if (obj && std::find(out.begin(), out.end(), obj) == out.end()) out.push_back(obj);
    }
    return out;
}

const TileChangeLog* InteractionManager::TileChangeAt(engine::Vec2Int cell) const {
    auto* map = m_map.get();
    return map ? map->GetTileChange(cell.x, cell.y) : nullptr;
}

void InteractionManager::Highlight(ObjectController* obj, float duration) {
    if (auto* h = m_highlightController.get()) h->MarkSingleHighlight(obj, duration);
}

void InteractionManager::Highlight(engine::Vec2Int cell, float duration) {
    if (auto* h = m_highlightController.get()) h->MarkSingleHighlight(cell, duration);
}

float InteractionManager::CalculateExtendDir(engine::Vec2 wdPos) {
    auto* self = Self();
    if (!self) return 0;
    const engine::Vec2 d = wdPos - self->position();
    const float distance = d.Length();
    // Very close to the player the direction would be unstable or a division by zero, so the
    // former direction is kept. With the player at (2, 1) and the point at (5, 5), the distance is
    // 5 and the direction (0.6, 0.8).
    if (distance > 0.01f) m_extendDir = d / distance;
    return distance;
}

// ---- the press

void InteractionManager::OnButtonDown(engine::Vec3 screenPos) {
    worldMapClickedEvent.Raise();
    // Reference point for the reach of the drag. It stays at the press during an ordinary drag and
    // moves along only while steering.
    m_lastScrPos = screenPos;
    const engine::Vec2 start = ScreenToWorld(screenPos);
    m_startWdPos = {start, 0};
    m_dragUpCand = engine::Ref<ObjectController>(
        m_gestureHandler ? m_gestureHandler->FilterDragUpCandidates(start, FindAllObjectsAroundPoint(start)) : nullptr);
    // Below any real distance, so a press without a drag event counts as a tap.
    m_dragMag = -1;
    m_straight = true;
    m_downTime = Now();
    m_objInfoDisplayState = EObjectInfoDisplay::NotYetDisplayed;
    SetAutoNaving(false);
    auto* self = Self();
    // Steering needs a player already walking and a press more than one unit away from it. The
    // distance is tested last because that call also sets the steering direction, which stays
    // untouched when an earlier condition fails.
    m_allowTouchAndHold = self && self->isLocalMoving() && NormalPlayer() && CalculateExtendDir(start) > 1;
    Highlight(m_dragUpCand.get(), kNoLimit);
}

void InteractionManager::OnButtonDrag(engine::Vec3 screenPos, engine::Vec3 lastScreenPos, float deltaTime) {
    const engine::Vec2 w = ScreenToWorld(screenPos);
    // Both points are converted with the camera as it is now, so a camera that moves along with
    // the player does not count as finger movement.
    const float moved = (w - ScreenToWorld(m_lastScrPos)).Length();
    m_dragMag = std::max(m_dragMag, moved);
    engine::Vec2 r = w - m_startWdPos.xy();
    // 0.04 is 0.2 squared: shorter drags have no reliable direction. Beyond that, a sideways share
    // above 0.5, about 30 degrees off the vertical, clears m_straight until the next press. A drag
    // of (0.6, 0.8) clears it, one of (0.3, 0.9) does not.
    if (r.SqrLength() > 0.04f) {
        r = r.Normalized();
        if (std::fabs(r.x) > 0.5f) m_straight = false;
    }
    auto* viewer = m_viewer.get();
    if (viewer && viewer->isFreeMoveEnabled()) viewer->AddFreeMovement(w - ScreenToWorld(lastScreenPos), deltaTime);
    if (m_allowTouchAndHold && pressAge() > kHoldThreshold) {
        // The direction is renewed only after the finger has moved more than one unit from the
        // reference point, which then moves to the finger. Small tremors thus cause no new move
        // commands.
        if (moved > 1) {
            m_lastScrPos = screenPos;
            CalculateExtendDir(w);
            MovePlayerToFarGrid();
        }
        return;
    }
    if (m_dragMag <= dragThreshold() || !m_gestureHandler) return;
    r = w - m_startWdPos.xy();
    ObjectController* candidate = nullptr;
    // A lift goes to the object noted at the press, whatever lies under the finger now. The
    // conditions here mirror those in OnButtonUp, so the highlight previews what the release will
    // act on.
    if (r.y > liftThreshold() && m_dragUpCand) {
        candidate = m_dragUpCand.get();
    } else {
        const bool downward = downRangeMin() < r.y && r.y < downRangeMax();
        candidate = m_gestureHandler->FilterDragToCandidates(w, FindAllObjectsAroundPoint(w), downward && m_straight);
        if (!candidate) {
            Highlight(CellOf(w), kNoLimit);
            return;
        }
    }
    Highlight(candidate, kNoLimit);
}

void InteractionManager::OnButtonUp(engine::Vec3 screenPos) {
    const engine::Vec2 w = ScreenToWorld(screenPos);
    const engine::Vec2Int cell = CellOf(w);
    // Without both handlers nothing can be issued, but the press must still end, or Update would
    // go on treating it as held.
    if (!m_gestureHandler || !m_commandHandler) {
        m_downTime = -1;
        return;
    }
    auto& gestures = *m_gestureHandler;
    auto& commands = *m_commandHandler;
    // Steering ends where the finger lifts.
    if (m_allowTouchAndHold && pressActive() && pressAge() > kHoldThreshold) {
        m_downTime = -1;
        gestures.TapOn(cell, commands);
        Highlight(cell, kShowSeconds);
        return;
    }
    auto* viewer = m_viewer.get();
    if (viewer && viewer->isFreeMoveEnabled()) viewer->FreeMovementDone();
    m_downTime = -1;
    auto* self = Self();

    // The greatest reach decides, not the final distance: a finger that went out and came back to
    // its start is still a drag and not a tap.
    if (m_dragMag > dragThreshold()) {
        const engine::Vec2 r = w - m_startWdPos.xy();
        if (r.y > liftThreshold() && m_dragUpCand) {
            ObjectController* lifted = m_dragUpCand.get();
            gestures.DragUp(lifted, commands);
            Highlight(lifted, kShowSeconds);
            return;
        }
        const bool downward = downRangeMin() < r.y && r.y < downRangeMax() && m_straight;
        ObjectController* c = gestures.FilterDragToCandidates(w, FindAllObjectsAroundPoint(w), downward);
        // In a straight downward drag a floor counts as ground, so the cell is the target and not
        // the floor object. In other drags a floor is an object like the rest.
        if (!c || (downward && c->isFloor())) {
            if (downward)
                gestures.DragDown(cell, commands);
            else
                gestures.DragTo(cell, commands);
            Highlight(cell, kShowSeconds);
            return;
        }
        // The order matters: a person object is recognised first, then a thing with a parent
        // controller, which is passed along with it, and the plain object comes last.
        auto* player = PlayerOf(c);
        if (player && player == self)
            gestures.DragSelf(commands);
        else if (player)
            gestures.DragTo(player, commands);
        else if (auto* creature = c->parentController())
            gestures.DragTo(c, creature, commands);
        else
            gestures.DragTo(c, commands);
        Highlight(c, kShowSeconds);
        return;
    }

    // Reached by taps only, since drags have returned above. In this mode a tap picks a player
    // near the cell and issues no other gesture.
    if (m_pickObserveTarget) {
        PlayerController* picked = nullptr;
        if (auto* players = PlayerManager::singleton()) {
            // The player being watched is left out, so a tap close to it finds somebody else; -1
            // stands in when there is none.
            const std::vector<int> excluded{self ? self->playerId() : -1};
            picked = players->FindClosestRealPlayer(cell.x, cell.y, 10, &excluded);
        }
        if (picked) {
            Highlight(picked->ownObject(), kShowSeconds);
            SwitchObserveTarget(picked->playerId());
        }
        // Raised with null too, so listeners learn that a tap found nobody. The mode itself is not
        // switched off here.
        observeTargetPickedEvent.Raise(picked);
        return;
    }

    ObjectController* c = gestures.FilterTapOnCandidates(w, FindAllObjectsAroundPoint(w));
    // An empty cell is acted on before the information state is looked at, so a long press on bare
    // ground still ends in a tap on the cell.
    if (!c) {
        gestures.TapOn(cell, commands);
        Highlight(cell, kShowSeconds);
        return;
    }
    // A long press that already showed information must not also act on the object when the finger
    // lifts. A rideable floor has its own state and passes this test, so holding on a road still
    // leads to a tap.
    if (m_objInfoDisplayState == EObjectInfoDisplay::NormalObjectDisplayed ||
        m_objInfoDisplayState == EObjectInfoDisplay::NoObjectFound)
        return;
    auto* player = PlayerOf(c);
    if (player && player == self)
        gestures.TapSelf(commands, w);
    else if (player)
        gestures.TapOn(player, commands);
    else
        gestures.TapOn(c, commands);
    Highlight(c, kShowSeconds);
    // The flag tells listeners that the click came from a lift; the long press in Update raises
    // the same events with false.
    if (player)
        playerClickedEvent.Raise(player, true);
    else
        objectClickedEvent.Raise(c, true, nullptr);
}

// ---- per frame

void InteractionManager::Update() {
    // A hold that does not steer asks for automatic travel. AutoNavigateOnFloor waits for the
    // release, because it does nothing while a press is active.
    if (!m_allowTouchAndHold && pressActive() && pressAge() > kHoldThreshold) SetAutoNaving(true);
    auto* self = Self();
    if (m_allowTouchAndHold && pressActive() && pressAge() > kHoldThreshold) {
        if (self && self->isMoving()) {
            const engine::Vec2Int here = CellOf(self->position());
            const float d = std::hypot(float(m_farGrid.x - here.x), float(m_farGrid.y - here.y));
            // The next stretch is asked for shortly before the target is reached, so the walk need
            // not stop. A diagonal neighbour, 1.41 cells away, is near enough; two cells in a
            // straight line are not.
            if (d <= 1.5f) MovePlayerToFarGrid();
        } else {
            MovePlayerToFarGrid();
        }
    } else if (m_dragMag < dragThreshold() && pressActive() && pressAge() > kInfoThreshold &&
               m_objInfoDisplayState == EObjectInfoDisplay::NotYetDisplayed && m_gestureHandler) {
        // The long press is judged at the point where it began, not where the finger is now. Both
        // branches leave NotYetDisplayed, so the information is raised once per press.
        const engine::Vec2 start = m_startWdPos.xy();
        const engine::Vec2Int startCell = CellOf(start);
        ObjectController* c = m_gestureHandler->FilterTapOnCandidates(start, FindAllObjectsAroundPoint(start));
        if (c) {
            m_objInfoDisplayState = EObjectInfoDisplay::NormalObjectDisplayed;
            Highlight(c, kShowSeconds);
            if (auto* player = PlayerOf(c)) {
                playerClickedEvent.Raise(player, false);
            } else {
                objectClickedEvent.Raise(c, false, TileChangeAt(startCell));
                if (c->rawData().floor && c->rawData().rideable)
                    m_objInfoDisplayState = EObjectInfoDisplay::RidableFloorDisplayed;
            }
        } else {
            m_objInfoDisplayState = EObjectInfoDisplay::NoObjectFound;
            emptyClickedEvent.Raise(TileChangeAt(startCell), false);
        }
    }
    // Read again because the events and commands above may have changed the self player.
    self = Self();
    if (self && self->isMoving() && m_currAutoNaving) AutoNavigateOnFloor();
}

void InteractionManager::MovePlayerToFarGrid() {
    auto* self = Self();
    const double now = Now();
    // The waiting time limits how often moves are issued, since Update calls this every frame
    // while a standing player is being steered.
    if (self && m_gestureHandler && m_commandHandler && now - m_lastMoveTime > kMoveWaitTime) {
        float factor = 1;
        // A faster held object lengthens the stretch, a slower one never shortens it below 4
        // units. With a factor of 1.5, a player at (10, 5) heading (1, 0) gets the target (16, 5);
        // with 0.8 it gets (14, 5).
        if (auto* held = self->heldObject()) factor = std::max(1.f, held->rawData().speedFactor);
        m_farGrid = CellOf(self->position() + m_extendDir * (4 * factor));
        m_gestureHandler->TapOn(m_farGrid, *m_commandHandler);
        m_lastMoveTime = now;
    }
    // Done even when the move was held back by the waiting time, so no earlier highlight remains
    // while steering.
    if (auto* h = m_highlightController.get()) h->NothingHighlighted(false);
}

bool InteractionManager::IsRoad(engine::Vec2Int cell) const {
    auto* map = m_map.get();
    if (!map) return false;
    auto* floor = map->GetFloor(cell.x, cell.y);
    // A road is a cell whose floor is rideable; a missing map or floor counts as none.
    return floor && floor->rawData().rideable;
}

void InteractionManager::AutoNavigateOnFloor() {
    if (!m_commandHandler || !m_gestureHandler) return;
    auto* self = Self();
    // A new stretch is issued only when the finger is up and no command waits. A player that has
    // stopped walking ends the travel, so it does not resume by itself on the next walk.
    if (!self || !self->isLocalMoving() || pressActive() || !NormalPlayer() || m_commandHandler->commandPending() ||
        !canAutoNavStart()) {
        if (self && !self->isLocalMoving() && m_currAutoNaving) SetAutoNaving(false);
        return;
    }
    const auto& path = self->path2Dest();
    const int n = static_cast<int>(path.size());
    // The direction comes from the last two path cells, so a path needs both, and the player must
    // have got to the last leg: with 5 cells, index 3 or later.
    if (n < 2 || self->currPathI() < n - 2) return;
    const engine::Vec2Int prev = path[size_t(n - 2)], last = path[size_t(n - 1)];
    // Extending too early would replace the path before its end; within half a cell of the last
    // one the next stretch can follow on.
    if ((self->position() - engine::Vec2{float(last.x), float(last.y)}).Length() > 0.5f) return;
    auto* map = m_map.get();
    if (!map || !map->Contains(prev.x, prev.y) || !map->Contains(last.x, last.y)) return;
    if (!IsRoad(prev) || !IsRoad(last)) return;

    // The caller has checked the first cell; up to five more are added while the road goes on.
    // From (10, 4) along (1, 0) the target starts at (11, 4) and reaches (16, 4) at most.
    auto follow = [&](engine::Vec2Int dir) {
        engine::Vec2Int target = last + dir;
        for (int i = 0; i < 5 && IsRoad(target + dir); ++i) target = target + dir;
        return target;
    };
    const engine::Vec2Int d = last - prev;
    engine::Vec2Int target = last;
    // Straight on is preferred, so side roads are tried only where the road ahead ends.
    if (IsRoad(last + d)) {
        target = follow(d);
    } else {
        // Only a level or upright leg has side turns, and the first that is a road wins: after a
        // level leg, (0, 1) is tried before (0, -1). After a diagonal leg the list stays empty.
        // Turning straight back is never tried.
        std::vector<engine::Vec2Int> turns;
        if (d.y == 0 && d.x != 0)
            turns = {{0, 1}, {0, -1}};
        else if (d.x == 0 && d.y != 0)
            turns = {{1, 0}, {-1, 0}};
        for (const auto& t : turns)
            if (IsRoad(last + t)) {
                target = follow(t);
                break;
            }
    }
    // No road leads on, so no command is issued and the player finishes the present path.
    if (target == last) return;
    SetAutoNaving(true);
    // The new stretch goes out as an ordinary tap on a cell, so the gesture handler treats it like
    // one made by hand.
    m_gestureHandler->TapOn(target, *m_commandHandler);
}

// ---- the interface's operations

void InteractionManager::NameSelf(const std::string& givenName, const std::string& familyName,
                                  const std::string& speech) {
    if (m_commandHandler) m_commandHandler->PlayerNameSelf(Encode(givenName), Encode(familyName), Encode(speech));
}

void InteractionManager::NameChild(const std::string& givenName, const std::string& speech) {
    if (m_commandHandler) m_commandHandler->PlayerNameChild(Encode(givenName), Encode(speech));
}

void InteractionManager::NameObject(ControlledObjectController* target, const std::string& givenName,
                                    const std::string& speech) {
    engine::LogInfo("Naming companion " + givenName + " [" + speech + "]");
    if (m_commandHandler) m_commandHandler->PlayerNameObject(target, Encode(givenName), Encode(speech));
}

void InteractionManager::TypeText(const std::string& text) {
    std::string said = text;
    // Both filters need readable words, so they run before the encoding. The word list depends on
    // the first language, and the culture's banned words are then applied to the result. With the
    // setting off, the text goes out as typed.
    if (auto& settings = GlobalSettingsManager::instance(); settings.useBWFForSpeeches()) {
        said = BadWordFilter::instance().Filter(said, BadWordFilter::ListsForLanguage(settings.firstLanguage()));
        said = CultureManager::instance().censorBannedWord(said);
    }
    if (m_commandHandler) m_commandHandler->PlayerSay(Encode(said));
}

void InteractionManager::UseCurrentHoldingOnSelf() {
    // The same gesture as a drag that ends on the self player.
    if (m_gestureHandler && m_commandHandler) m_gestureHandler->DragSelf(*m_commandHandler);
}

void InteractionManager::CommandPet(ControlledObjectController* pet, int cmdId, const std::string& speech) {
    if (m_commandHandler) m_commandHandler->PlayerCommandCompanion(pet, cmdId, Encode(speech));
}

void InteractionManager::LockOnObject(ObjectController* target) {
    if (auto* h = m_highlightController.get()) h->MarkLockedOnHighlight(target);
}

void InteractionManager::CursePlayer(int targetPlayerId, const std::string& speech, int x, int y, BanishCause cause,
                                     bool isChildRelated) {
    if (m_commandHandler) m_commandHandler->PlayerCurse(targetPlayerId, Encode(speech), x, y, cause, isChildRelated);
}

void InteractionManager::SwitchObserveTarget(int targetPlayerId) {
    auto* players = PlayerManager::singleton();
    auto* self = Self();
    // Only an observer may switch, and only to another player than the one watched now, who is the
    // self player in this mode. A request that fails this is dropped silently.
    if (!players || !players->isObserver() || !self || self->playerId() == targetPlayerId || !m_commandHandler)
        return;
    m_commandHandler->SwitchTarget(self->playerId(), targetPlayerId, self->GetGridPos(false));
}

void InteractionManager::SetPickObserveTargetMode(bool on) {
    auto* players = PlayerManager::singleton();
    // For anyone but an observer the call leaves the flag as it was.
    if (players && players->isObserver()) m_pickObserveTarget = on;
}

void InteractionManager::PlayCustomAnimation(const std::string& guid) {
    // The guid is an identifier and not a player's words, so it is passed without encoding.
    if (m_commandHandler) m_commandHandler->PlayerPlayCustomAnimation(guid);
}

int InteractionManager::currentTextLengthLimit() const {
    auto* self = Self();
    // The limit depends on the player's age; before there is a self player, the limit for age 0
    // applies.
    return PlayerController::GetSpeechTextLengthLimit(self ? self->age() : 0);
}

}  // namespace game
