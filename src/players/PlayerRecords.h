#pragma once
// The player records of the game server's messages (and of the local tutorial's simulation). The parser (or
// the tutorial) makes each record with no arguments and fills its fields; the session commits it to the change
// stream of its player.
//
// Readiness: every player record is frame-bound and applies only once the server frame tick has moved past the
// tick in which it was made; the player status and food records also wait for the players they depend on.
#include <string>
#include <utility>
#include <vector>

#include "core/DeferrableChange.h"
#include "core/EDeathReason.h"
#include "engine/Object.h"
#include "world/ContainedInfo.h"

namespace game {

class PlayerController;

// A player record that is ready once its frame has passed.
class PlayerFrameChange : public FrameChange<PlayerController> {
public:
    bool IsReadyInFrame(PlayerController&, bool) override { return true; }
};

class PlayerStatusUpdate : public FrameChange<PlayerController> {
public:
    void Execute(PlayerController& target) override;
    bool IsReadyInFrame(PlayerController& target, bool first) override;

    // Readiness state (only used for records committed in a later tick than the one they were made in).
    engine::Ref<PlayerController> dependantPlayer;
    int dependancyCommitId = 0;

    int id = 0;
    int displayId = 0;
    int facingOverride = 0;
    bool actionAttempt = false;
    int actionTargetX = 0, actionTargetY = 0;
    int holdingID = 0;  // object id, 0 nothing, below -1 the negated id of a held player
    ContainedInfo cInfo;
    bool heldOriginValid = false;
    int heldOriginX = 0, heldOriginY = 0;
    int heldTransitionSourceID = 0;
    int companionID = 0;
    float heat = 0;
    bool doneMoving = false;
    bool forced = false;
    int destX = 0, destY = 0;
    float age = 0;
    float invAgeRate = 0;
    float lastSpeed = 0;
    std::vector<ContainedInfo> clothings;
    bool justAte = false;
    int justAteId = 0;
    int responsibleId = -1;
    bool heldYum = false;
    bool showPremiumLook = false;
    int banishmentSeverity = 0;
};

class PlayerFoodUpdate : public FrameChange<PlayerController> {
public:
    void Execute(PlayerController& target) override;
    bool IsReadyInFrame(PlayerController& target, bool first) override;

    int dependancyCommitId = 0;
    int foodStore = 0, foodCapacity = 0;
    int lastAteId = 0;
    int lastAteFillMax = 0;
    int responsibleId = -1;
    float lastSpeed = -1;  // negative: speed unchanged
    int yumBonus = 0, yumMultiplier = 0;
};

class PlayerMoveUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    float moveTotalTime = 0, moveTimeLeft = 0;
    bool truncated = false;
    // The start cell, then the path points as offsets from it.
    std::vector<std::pair<int, int>> pathToDest;
    bool demo = false;
};

class PlayerSpeechUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    std::string text;
    bool isCurse = false;
};

class PlayerNameUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    std::string name;
};

class PlayerLineageUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    std::vector<int> ancestorIds;
};

class PlayerCurseLevelUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    int curseLevel = 0;
};

class PlayerHeatUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    float heat = 0;
};

class PlayerDyingUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    bool dying = false;
    bool sick = false;
};

class PlayerDeathUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    float ageOverride = -1;
    EDeathReason reason = EDeathReason::Unknown;
    int weaponId = 0;
};

class PlayerEmotionUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    int emotIndex = 0;
    int duration = 0;
};

class PlayerAnimationUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    std::string animGuid;
};

class PlayerOutOfRangeUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;
};

class GraveCreationUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    int posX = 0, posY = 0;
};

// Never committed: the session reads its fields at once.
class PlayerLifeScoreUpdate : public PlayerFrameChange {
public:
    void Execute(PlayerController& target) override;

    int sessionScore = 0, accumulatedScore = 0;
};

// True when the player registry knows a player or placeholder with this id (a negated held-player id
// included) or lists it among the dead.
bool IsPlayerJoined(int id);

}  // namespace game
