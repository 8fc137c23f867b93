/*
 * Receives the server's messages and hands them to the member rooms, which do the work. Four
 * records take a longer way: monument calls, grave moves, apocalypses and location speech are
 * committed to the controller's own change stream, whose records call back the Execute overload
 * for their type, and that one calls Apply on the players' or the notices' room. Frame completions
 * and animation definitions concern no room and go to shared helpers instead.
 */
#include "session/GameController.h"

#include "core/FrameCounter.h"
#include "core/IAnimationClipStore.h"
#include "engine/Base64.h"
#include "session/NoticeTypes.h"

namespace game {

// The rooms are built in the order the class declares them. The map room has to stay first and the
// life last, because the other rooms take a reference to the map room, and the life takes
// references to the map and notice rooms.
GameController::GameController() = default;
GameController::~GameController() = default;

void GameController::AwakeInstance() { RegisterNoticeTypes(); }

void GameController::Start() { m_life.Start(); }

void GameController::Update() { m_life.Update(); }

void GameController::OnDestroy() { m_life.Destroy(); }

// Each session record calls the session's overload for its own type.
void ApocalypseUpdate::Execute(GameController& target) { target.Execute(*this); }
// Inside each of these bodies *this has the record's own type, which is what picks the right
// overload. A new session record needs both its Execute here and a matching overload in the
// controller.
void MonumentCallUpdate::Execute(GameController& target) { target.Execute(*this); }
void GraveMoveUpdate::Execute(GameController& target) { target.Execute(*this); }
void LocationSpeechUpdate::Execute(GameController& target) { target.Execute(*this); }

// ---- the session's life

void GameController::RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int, int,
                                        int sequenceNumber, int) {
    // Only the two ids and the sequence number are passed on; the player counts and the required
    // version are not used here.
    m_life.OnSequenceNumber(serverId, lineageId, sequenceNumber);
}
void GameController::RecvLoginResponse(bool accepted, ERejectionReason reason) { m_life.OnLoginResponse(accepted, reason); }
// A forced shutdown is a matter for the session's life, whereas the soft one further down only
// raises a notice.
void GameController::RecvServerForceShutdown() { m_life.OnServerForceShutdown(); }
void GameController::RecvTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) {
    // Refusals are passed on as well, so the life has to look at success before it relies on the
    // new id.
    m_life.OnTargetPlayerUpdate(success, oldPlayerId, newPlayerId);
}
void GameController::RecvFrameComplete() { FrameCounter::Tick(); }

// Data that isn't valid base64 is dropped without a message, and so is a clip that arrives while
// no store is current. Any compress value other than 0 counts as compressed, so 2 is treated like
// 1.
void GameController::RecvAnimationDefinition(const std::string& animGuid, int compress, const std::string& data64) {
    auto bytes = engine::Base64Decode(data64);
    if (!bytes) return;
    if (auto* store = IAnimationClipStore::current())
        store->SetCompressedAnimationData(animGuid, compress != 0, *bytes, false);
}

// ---- map records

void GameController::RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> u) {
    // The life is told before the chunk is routed and whether or not a map is bound, although the
    // map room drops the chunk when there is none.
    m_life.OnMapChunk();
    m_map.Route(std::move(u));
}
void GameController::RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> u) { m_map.Route(std::move(u)); }
void GameController::RecvMapOriginUpdate(std::shared_ptr<MapOriginUpdate> u) { m_map.Route(std::move(u)); }

// ---- player records

void GameController::RecvPlayerStatusUpdate(int id, std::shared_ptr<PlayerStatusUpdate> u) { m_players.RouteStatus(id, std::move(u)); }
// Records that come with a player id go to that player through ToPlayer; the status update is the
// exception, with a route of its own.
void GameController::RecvPlayerDeathUpdate(int id, std::shared_ptr<PlayerDeathUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerDyingUpdate(int id, std::shared_ptr<PlayerDyingUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerMoveUpdate(int id, std::shared_ptr<PlayerMoveUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerSpeechUpdate(int id, std::shared_ptr<PlayerSpeechUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
// Food carries no player id, and neither does heat below: both are about the self player.
void GameController::RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> u) { m_players.ToSelf(std::move(u)); }
void GameController::RecvPlayerLineageUpdate(int id, std::shared_ptr<PlayerLineageUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerNameUpdate(int id, std::shared_ptr<PlayerNameUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerAnimationUpdate(int id, std::shared_ptr<PlayerAnimationUpdate> u) {
    m_players.ToPlayer(id, std::move(u));
}
// A new grave belongs to the player named by the id, so it goes to that player, while a moved
// grave comes without an id and takes the session's stream.
void GameController::RecvGraveCreated(int id, std::shared_ptr<GraveCreationUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvCurseLevelUpdate(int id, std::shared_ptr<PlayerCurseLevelUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerOutOfRangeUpdate(int id, std::shared_ptr<PlayerOutOfRangeUpdate> u) {
    m_players.ToPlayer(id, std::move(u));
}
void GameController::RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> u) { m_players.ToSelf(std::move(u)); }
void GameController::RecvPlayerEmotionUpdate(int id, std::shared_ptr<PlayerEmotionUpdate> u) { m_players.ToPlayer(id, std::move(u)); }
void GameController::RecvPlayerLifeScoreUpdate(std::shared_ptr<PlayerLifeScoreUpdate> u) { m_players.RouteLifeScore(std::move(u)); }
void GameController::RecvFamilyLanguage(const std::string& familyLanguage) { m_players.SetFamilyLanguage(familyLanguage); }
void GameController::RecvHomeMarker(int x, int y, bool type, bool remove) { m_players.SetHomeMarker(x, y, type, remove); }
// Monuments and grave moves go through the session's own stream (they come with the world view and the HUD).
void GameController::RecvMonumentCall(std::shared_ptr<MonumentCallUpdate> update) { Commit(std::move(update)); }
// Ends in PlayerRecordRouter::Apply once the stream executes the record, not while the message is
// being received.
void GameController::RecvGraveMoved(std::shared_ptr<GraveMoveUpdate> update) { Commit(std::move(update)); }

// ---- companion creatures

void GameController::RecvControlledObjectUpdate(std::shared_ptr<ObjectUpdate> u) { m_creatures.Route(std::move(u)); }
// The overload is chosen by the pointer's type alone, so a new kind of change needs its own
// function both here and in the creature room.
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectMoveBegin> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectMoveEnd> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectSpawned> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectDespawned> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectTransition> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectNamed> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectAbilities> c) { m_creatures.Route(std::move(c)); }
void GameController::RecvControlledObjectChange(std::shared_ptr<ObjectSatiety> c) { m_creatures.Route(std::move(c)); }

// ---- notices

void GameController::RecvNotification(const std::string& message, const std::string& language, float minShowSeconds,
                                      float maxShowSeconds, bool isPrivate) {
    // Passes private messages on too; Notify decides whether they are shown.
    m_notices.Notify(message, language, minShowSeconds, maxShowSeconds, isPrivate);
}
// This and the next two raise their event directly, with no record and no stored state. The HUD
// hears them only through the subscriptions made in NoticeRouter::WireHud.
void GameController::RecvCurseTokenUpdate(int numTokens) { m_notices.curseTokenUpdateEvent().Raise(numTokens); }
void GameController::RecvServerSoftShutdown(int seconds) { m_notices.serverSoftShutdownEvent().Raise(seconds); }
void GameController::RecvPowerlessUpdate(bool on, int seconds) { m_notices.powerlessModeUpdateEvent().Raise(on, seconds); }
// The apocalypse flag is set when the stream executes the record, so apocalypseTriggered() may
// still be false right after this call.
void GameController::RecvApocalypseUpdate(std::shared_ptr<ApocalypseUpdate> update) { Commit(std::move(update)); }
// The cell is converted when the record is applied, and so with the map's anchor of that moment.
void GameController::RecvLocationSpeechUpdate(std::shared_ptr<LocationSpeechUpdate> update) { Commit(std::move(update)); }

}  // namespace game
