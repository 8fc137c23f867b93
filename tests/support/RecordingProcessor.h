/*
 * Stands in for the receiving end of the server messages and turns each callback into one line of
 * text, so that a test can compare what arrived and in which order. Plain arguments are written
 * into the text. A record goes into the text as the bare word "record", while its pointer is kept
 * in a second list, from which the test fetches it by type to check its fields. Both lists grow in
 * arrival order, but the second grows only on callbacks that carry a record, so their indices
 * drift apart.
 */
#pragma once
// A message processor that writes down every call, with the fields of the records it receives, in order.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/IServerMessageProcessor.h"

namespace testsupport {

using namespace game;

// Nothing here locks or empties the lists: callbacks must not run at the same time as each other
// or as a test's reads, and indices count from construction unless the test clears both lists
// itself.
class RecordingProcessor : public game::IServerMessageProcessor {
public:
    // One entry a callback, as name(arg,arg) with no spaces added. Tests may compare these strings
    // whole, so a change to the format touches their expectations.
    std::vector<std::string> calls;
    // Holds shared ownership, so a record outlives the message that brought it. The type is erased
    // to void, yet the last owner still destroys the record properly, because a shared_ptr
    // remembers its deleter.
    std::vector<std::shared_ptr<void>> records;

    // Counts records, not calls: after RecvFrameComplete and then RecvMapChunkUpdate, the chunk is
    // calls[1] but Record<MapChunkUpdate>(0). An index past the end throws std::out_of_range.
    template <typename T>
    std::shared_ptr<T> Record(size_t i) const {
        // The cast from void is unchecked, so T must be the very type the callback received. Even
        // a base class of it is wrong here, since the pointer would not be adjusted.
        return std::static_pointer_cast<T>(records.at(i));
    }

    // Strings go in unquoted and numbers in decimal: ("s", "l", 3, 40, 7, 100) gives
    // "RecvSequenceNumber(s,l,3,40,7,100)".
    void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int currPlayer, int maxPlayers, int sequenceNumber, int requiredVersion) override {
        calls.push_back(std::string("RecvSequenceNumber(") + serverId + "," + lineageId + "," + Num(currPlayer) + "," + Num(maxPlayers) + "," + Num(sequenceNumber) + "," + Num(requiredVersion) + ")");
    }
    // The reason is written as the enum's number, so reordering ERejectionReason changes the
    // expected text.
    void RecvLoginResponse(bool accepted, ERejectionReason reason) override {
        calls.push_back(std::string("RecvLoginResponse(") + std::string(accepted ? "true" : "false") + "," + std::to_string(static_cast<int>(reason)) + ")");
    }
    // The pattern for the callbacks with a record: the text "RecvMapChunkUpdate(record)" and the
    // pointer are added in the same call, so the n-th text holding a record belongs to the n-th
    // entry of records. The update must not be null, because it is dereferenced for Describe.
    void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) override {
        calls.push_back(std::string("RecvMapChunkUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) override {
        calls.push_back(std::string("RecvMapTileUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvMapOriginUpdate(std::shared_ptr<MapOriginUpdate> update) override {
        calls.push_back(std::string("RecvMapOriginUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    // The player id goes into the text alone, as in "RecvPlayerStatusUpdate(7,record)"; a test
    // that needs to know whose record it holds pairs it with its call.
    void RecvPlayerStatusUpdate(int playerId, std::shared_ptr<PlayerStatusUpdate> update) override {
        calls.push_back(std::string("RecvPlayerStatusUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerDeathUpdate(int playerId, std::shared_ptr<PlayerDeathUpdate> update) override {
        calls.push_back(std::string("RecvPlayerDeathUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerDyingUpdate(int playerId, std::shared_ptr<PlayerDyingUpdate> update) override {
        calls.push_back(std::string("RecvPlayerDyingUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerMoveUpdate(int playerId, std::shared_ptr<PlayerMoveUpdate> update) override {
        calls.push_back(std::string("RecvPlayerMoveUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerSpeechUpdate(int playerId, std::shared_ptr<PlayerSpeechUpdate> update) override {
        calls.push_back(std::string("RecvPlayerSpeechUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    // This callback has no player id to write, unlike the status and move updates.
    void RecvPlayerFoodUpdate(std::shared_ptr<PlayerFoodUpdate> update) override {
        calls.push_back(std::string("RecvPlayerFoodUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerLineageUpdate(int playerId, std::shared_ptr<PlayerLineageUpdate> update) override {
        calls.push_back(std::string("RecvPlayerLineageUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerNameUpdate(int playerId, std::shared_ptr<PlayerNameUpdate> update) override {
        calls.push_back(std::string("RecvPlayerNameUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerAnimationUpdate(int playerId, std::shared_ptr<PlayerAnimationUpdate> update) override {
        calls.push_back(std::string("RecvPlayerAnimationUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerLifeScoreUpdate(std::shared_ptr<PlayerLifeScoreUpdate> update) override {
        calls.push_back(std::string("RecvPlayerLifeScoreUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    // With no arguments the text ends in empty brackets: "RecvServerForceShutdown()".
    void RecvServerForceShutdown() override {
        calls.push_back(std::string("RecvServerForceShutdown(") + "" + ")");
    }
    void RecvServerSoftShutdown(int forceShutdownInSeconds) override {
        calls.push_back(std::string("RecvServerSoftShutdown(") + Num(forceShutdownInSeconds) + ")");
    }
    void RecvMonumentCall(std::shared_ptr<MonumentCallUpdate> update) override {
        calls.push_back(std::string("RecvMonumentCall(") + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvGraveCreated(int playerId, std::shared_ptr<GraveCreationUpdate> update) override {
        calls.push_back(std::string("RecvGraveCreated(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvGraveMoved(std::shared_ptr<GraveMoveUpdate> update) override {
        calls.push_back(std::string("RecvGraveMoved(") + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvFamilyLanguage(const std::string& familyLanguage) override {
        calls.push_back(std::string("RecvFamilyLanguage(") + familyLanguage + ")");
    }
    // Flags are spelled out, so (-3, 5, true, false) reads "RecvHomeMarker(-3,5,true,false)".
    void RecvHomeMarker(int x, int y, bool type, bool remove) override {
        calls.push_back(std::string("RecvHomeMarker(") + Num(x) + "," + Num(y) + "," + std::string(type ? "true" : "false") + "," + std::string(remove ? "true" : "false") + ")");
    }
    void RecvApocalypseUpdate(std::shared_ptr<ApocalypseUpdate> update) override {
        calls.push_back(std::string("RecvApocalypseUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    // Commas inside the message are not escaped: "Hi, all" in "en" with 1.5, 4 and false gives
    // "RecvNotification(Hi, all,en,1.5,4,false)". Compare the whole string rather than splitting
    // it at commas.
    void RecvNotification(const std::string& message, const std::string& language, float minShowSeconds, float maxShowSeconds, bool isPrivate) override {
        calls.push_back(std::string("RecvNotification(") + message + "," + language + "," + Num(minShowSeconds) + "," + Num(maxShowSeconds) + "," + std::string(isPrivate ? "true" : "false") + ")");
    }
    void RecvCurseTokenUpdate(int numTokens) override {
        calls.push_back(std::string("RecvCurseTokenUpdate(") + Num(numTokens) + ")");
    }
    void RecvCurseLevelUpdate(int playerId, std::shared_ptr<PlayerCurseLevelUpdate> update) override {
        calls.push_back(std::string("RecvCurseLevelUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPlayerOutOfRangeUpdate(int playerId, std::shared_ptr<PlayerOutOfRangeUpdate> update) override {
        calls.push_back(std::string("RecvPlayerOutOfRangeUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvTargetPlayerUpdate(bool success, int oldPlayerId, int newPlayerId) override {
        calls.push_back(std::string("RecvTargetPlayerUpdate(") + std::string(success ? "true" : "false") + "," + Num(oldPlayerId) + "," + Num(newPlayerId) + ")");
    }
    void RecvPlayerHeatUpdate(std::shared_ptr<PlayerHeatUpdate> update) override {
        calls.push_back(std::string("RecvPlayerHeatUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    // Leaves a marker among the other calls, which lets a test see what came before the end of a
    // frame and what came after.
    void RecvFrameComplete() override {
        calls.push_back(std::string("RecvFrameComplete(") + "" + ")");
    }
    void RecvPlayerEmotionUpdate(int playerId, std::shared_ptr<PlayerEmotionUpdate> update) override {
        calls.push_back(std::string("RecvPlayerEmotionUpdate(") + Num(playerId) + "," + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvLocationSpeechUpdate(std::shared_ptr<LocationSpeechUpdate> update) override {
        calls.push_back(std::string("RecvLocationSpeechUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    void RecvPowerlessUpdate(bool powerlessOn, int shutdownInSeconds) override {
        calls.push_back(std::string("RecvPowerlessUpdate(") + std::string(powerlessOn ? "true" : "false") + "," + Num(shutdownInSeconds) + ")");
    }
    void RecvControlledObjectUpdate(std::shared_ptr<ObjectUpdate> update) override {
        calls.push_back(std::string("RecvControlledObjectUpdate(") + Describe(*update) + ")"); records.push_back(update);
    }
    // All the overloads of this name write the same text, "RecvControlledObjectChange(record)", so
    // the text does not tell a move from a spawn. The test must know from the order it sent them
    // which type to ask Record for.
    void RecvControlledObjectChange(std::shared_ptr<ObjectMoveBegin> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectMoveEnd> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectSpawned> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectDespawned> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectTransition> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectNamed> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectAbilities> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    void RecvControlledObjectChange(std::shared_ptr<ObjectSatiety> change) override {
        calls.push_back(std::string("RecvControlledObjectChange(") + Describe(*change) + ")"); records.push_back(change);
    }
    // The data is written as received, without decoding, and no record is kept, so this text is
    // the one place to check it.
    void RecvAnimationDefinition(const std::string& animGuid, int compress, const std::string& data64) override {
        calls.push_back(std::string("RecvAnimationDefinition(") + animGuid + "," + Num(compress) + "," + data64 + ")");
    }

    // Uses the stream's default six significant digits without trailing zeros: 4.0f gives "4",
    // 1.5f gives "1.5" and 1234567.f gives "1.23457e+06".
    static std::string Num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    // A bool passed here would be promoted to int and come out as 1 or 0, which is why the
    // callbacks turn flags into words themselves.
    static std::string Num(int v) { return std::to_string(v); }
    // The overloads are chosen by the record's base class, that is, by the kind of object the
    // change applies to. A record for another kind of target needs an overload of its own, or its
    // callback will not compile.
    static std::string Describe(const game::DeferrableChange<game::WorldMap>&) { return "record"; }
    static std::string Describe(const game::DeferrableChange<game::PlayerController>&) { return "record"; }
    static std::string Describe(const game::DeferrableChange<game::GameController>&) { return "record"; }
    static std::string Describe(const game::DeferrableChange<game::ControlledObjectController>&) { return "record"; }
};

}  // namespace testsupport
