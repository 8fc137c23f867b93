/*
 * Gives the server message handlers empty bodies, so that a subclass writes only those it needs
 * and the other messages are dropped without a trace. The class keeps no state, and no handler
 * depends on another having run.
 */
#pragma once
// A message processor that does nothing with any message: the base of processors that need only a few
// operations (the local tutorial's).
#include "net/IServerMessageProcessor.h"
#include "engine/Object.h"

namespace game {

// Being a component as well, a subclass can live on a game object and still be passed wherever an
// IServerMessageProcessor is expected.
class BasicServerMessageProcessor : public engine::Component, public IServerMessageProcessor {
public:
    // The override on these handlers turns a changed signature in the interface into a compile
    // error here, instead of a handler that is silently no longer called.
    void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int currPlayer, int maxPlayers, int sequenceNumber, int requiredVersion) override {}
    void RecvLoginResponse(bool accepted, ERejectionReason reason) override {}
    // Updates come as shared pointers by value, so an override may keep one after the call
    // returns.
    void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) override {}
    void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) override {}
    // Does nothing either, and cannot be overridden.
    void RecvMapOriginUpdate(std::shared_ptr<MapOriginUpdate>) final {}
    void RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) override {}
    void RecvPlayerDeathUpdate(int playerId, std::shared_ptr<PlayerDeathUpdate> update) override {}
    void RecvPlayerDyingUpdate(int playerId, std::shared_ptr<PlayerDyingUpdate> update) override {}
    void RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) override {}
    void RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) override {}
    // No player id comes with this one, unlike the player handlers around it.
    void RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) override {}
    void RecvPlayerLineageUpdate(int playerId, std::shared_ptr<PlayerLineageUpdate> update) override {}
    void RecvPlayerNameUpdate(int playerId, std::shared_ptr<PlayerNameUpdate> update) override {}
    void RecvPlayerAnimationUpdate(int playerId, std::shared_ptr<PlayerAnimationUpdate> update) override {}
    void RecvPlayerLifeScoreUpdate(std::shared_ptr<PlayerLifeScoreUpdate> update) override {}
    void RecvServerForceShutdown() override {}
    void RecvServerSoftShutdown(int forceShutdownInSeconds) override {}
    void RecvMonumentCall(std::shared_ptr<MonumentCallUpdate> update) override {}
    void RecvGraveCreated(int playerId, std::shared_ptr<GraveCreationUpdate> update) override {}
    void RecvGraveMoved(std::shared_ptr<GraveMoveUpdate> update) override {}
    // Strings come by reference, so an override that needs the text later has to copy it.
    void RecvFamilyLanguage(const std::string& familyLanguage) override {}
    void RecvHomeMarker(int x, int y, bool type, bool remove) override {}
    void RecvApocalypseUpdate(std::shared_ptr<ApocalypseUpdate> update) override {}
    void RecvNotification(const std::string& message, const std::string& language, float minShowSeconds, float maxShowSeconds, bool isPrivate) override {}
    void RecvCurseTokenUpdate(int numTokens) override {}
    void RecvCurseLevelUpdate(int playerId, std::shared_ptr<PlayerCurseLevelUpdate> update) override {}
    void RecvPlayerOutOfRangeUpdate(int playerId, std::shared_ptr<PlayerOutOfRangeUpdate> update) override {}
    void RecvTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) override {}
    void RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> update) override {}
    void RecvFrameComplete() override {}
    void RecvPlayerEmotionUpdate(int playerId, std::shared_ptr<PlayerEmotionUpdate> update) override {}
    void RecvLocationSpeechUpdate(std::shared_ptr<LocationSpeechUpdate> update) override {}
    void RecvPowerlessUpdate(bool powerlessOn, int shutdownInSeconds) override {}
    void RecvControlledObjectUpdate(std::shared_ptr<ObjectUpdate> update) override {}
    // These eight overloads differ only in the type of change. A subclass that overrides some of
    // them hides the rest for calls made through its own type, unless it adds a using declaration
    // for the name. Calls through the interface still reach them all.
    void RecvControlledObjectChange(std::shared_ptr<ObjectMoveBegin> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectMoveEnd> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectSpawned> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectDespawned> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectTransition> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectNamed> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectAbilities> change) override {}
    void RecvControlledObjectChange(std::shared_ptr<ObjectSatiety> change) override {}
    // The data stays undecoded here, so an override has to do that work itself.
    void RecvAnimationDefinition(const std::string& animGuid, int compress, const std::string& data64) override {}
};

}  // namespace game
