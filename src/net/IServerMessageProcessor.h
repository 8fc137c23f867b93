/*
 * Defines the boundary between message parsing and game state as a set of typed calls. Each
 * operation returns nothing, so a receiver can report a failure to its caller only by throwing.
 * Records arrive as shared pointers passed by value, so a receiver may keep one after the call,
 * but a change to it is seen by other holders. Strings arrive by const reference and must be
 * copied to outlive the call. The interface holds no state, so anything that spans several calls
 * is kept by the implementer.
 */
#pragma once
// The receiver of parsed game-server messages. The parser calls one operation per message (or per body line)
// with the record it built; the online session implements it, the local tutorial derives from the
// do-nothing BasicServerMessageProcessor.
#include <memory>
#include <string>

#include "core/ERejectionReason.h"
#include "net/SessionRecords.h"
#include "players/PlayerRecords.h"
#include "world/MapRecords.h"
#include "world/ObjectChanges.h"

namespace game {

// The operations are pure virtual: a class that implements this directly cannot be instantiated
// until it defines each of them, so a new operation here breaks such classes at compile time.
class IServerMessageProcessor {
public:
    // Virtual so that deleting a receiver through this interface runs its own destructor.
    virtual ~IServerMessageProcessor() = default;

    // The four adjacent ints convert to one another silently, so a swapped argument still
    // compiles; keep the order in callers and overrides.
    virtual void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int currPlayer,
                                    int maxPlayers, int sequenceNumber, int requiredVersion) = 0;
    virtual void RecvLoginResponse(bool accepted, ERejectionReason reason) = 0;
    virtual void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) = 0;
    virtual void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) = 0;
    virtual void RecvMapOriginUpdate(std::shared_ptr<MapOriginUpdate> update) = 0;
    // The player id travels beside the record, so a receiver can find the player before it reads
    // the update.
    virtual void RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) = 0;
    virtual void RecvPlayerDeathUpdate(int playerId, std::shared_ptr<PlayerDeathUpdate> update) = 0;
    virtual void RecvPlayerDyingUpdate(int playerId, std::shared_ptr<PlayerDyingUpdate> update) = 0;
    virtual void RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) = 0;
    virtual void RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) = 0;
    // Unlike the status or move updates, this one passes no player id as an argument; the life
    // score and heat updates do the same.
    virtual void RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) = 0;
    virtual void RecvPlayerLineageUpdate(int playerId, std::shared_ptr<PlayerLineageUpdate> update) = 0;
    virtual void RecvPlayerNameUpdate(int playerId, std::shared_ptr<PlayerNameUpdate> update) = 0;
    virtual void RecvPlayerAnimationUpdate(int playerId, std::shared_ptr<PlayerAnimationUpdate> update) = 0;
    virtual void RecvPlayerLifeScoreUpdate(std::shared_ptr<PlayerLifeScoreUpdate> update) = 0;
    virtual void RecvServerForceShutdown() = 0;
    virtual void RecvServerSoftShutdown(int forceShutdownInSeconds) = 0;
    virtual void RecvMonumentCall(std::shared_ptr<MonumentCallUpdate> update) = 0;
    virtual void RecvGraveCreated(int playerId, std::shared_ptr<GraveCreationUpdate> update) = 0;
    virtual void RecvGraveMoved(std::shared_ptr<GraveMoveUpdate> update) = 0;
    virtual void RecvFamilyLanguage(const std::string& familyLanguage) = 0;
    // Two adjacent bools follow the position, so exchanging type and remove compiles without a
    // warning.
    virtual void RecvHomeMarker(int x, int y, bool type, bool remove) = 0;
    virtual void RecvApocalypseUpdate(std::shared_ptr<ApocalypseUpdate> update) = 0;
    virtual void RecvNotification(const std::string& message, const std::string& language, float minShowSeconds,
                                  float maxShowSeconds, bool isPrivate) = 0;
    virtual void RecvCurseTokenUpdate(int numTokens) = 0;
    virtual void RecvCurseLevelUpdate(int playerId, std::shared_ptr<PlayerCurseLevelUpdate> update) = 0;
    virtual void RecvPlayerOutOfRangeUpdate(int playerId, std::shared_ptr<PlayerOutOfRangeUpdate> update) = 0;
    // Both ids are arguments even when success is false, so test success before acting on the new
    // one.
    virtual void RecvTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) = 0;
    virtual void RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> update) = 0;
    virtual void RecvFrameComplete() = 0;
    virtual void RecvPlayerEmotionUpdate(int playerId, std::shared_ptr<PlayerEmotionUpdate> update) = 0;
    virtual void RecvLocationSpeechUpdate(std::shared_ptr<LocationSpeechUpdate> update) = 0;
    virtual void RecvPowerlessUpdate(bool powerlessOn, int shutdownInSeconds) = 0;
    virtual void RecvControlledObjectUpdate(std::shared_ptr<ObjectUpdate> update) = 0;
    // The overload is chosen at compile time from the pointer's record type. A derived class that
    // declares just some of these overloads hides the others from calls made through that class,
    // unless it adds a using declaration.
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectMoveBegin> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectMoveEnd> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectSpawned> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectDespawned> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectTransition> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectNamed> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectAbilities> change) = 0;
    virtual void RecvControlledObjectChange(std::shared_ptr<ObjectSatiety> change) = 0;
    virtual void RecvAnimationDefinition(const std::string& animGuid, int compress, const std::string& data64) = 0;
};

}  // namespace game
