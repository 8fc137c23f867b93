#pragma once
// The scene's registry of the game's players: the shown players by server player id, the placeholders of
// players known but not shown, the ids of players known to be dead and the self player (the first player
// created since the registry was made or reset). It also keeps the session's observer and banishment flags,
// the self family's language, the self player's home markers and the graves of players that died while
// known, and re-raises the self player's events as self events.
//
// Lookups by id first replace an id below -1 by its negation (a held player's id can arrive negated); -1 is
// no player. Cells handed to the registry are grid cells.
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/EDeathReason.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "players/HomeMarkerStack.h"
#include "players/IPlayerObject.h"
#include "players/PlayerController.h"
#include "world/IPlayerLookup.h"

namespace game {

class ControlledObjectController;
class ObjectController;
class PlayerController;
class PlayerPlaceholder;
class WorldMap;

// singleton(): the first registry awake, while it lives.
class PlayerManager : public Singleton<PlayerManager, SingletonRule::FirstAwake>, public IPlayerLookup {
public:
    // ---- self events
    engine::Event<int, int, int, const std::string*> selfFoodChangeEvent;  // store, capacity, change, description
    engine::Event<float> selfHeatChangeEvent;
    engine::Event<ObjectController*> selfHeldObjectChangeEvent;
    engine::Event<PlayerController*> selfHeldPlayerChangeEvent;
    engine::Event<bool, DyingReason> selfDyingEvent;
    engine::Event<ControlledObjectController*> selfCompanionChangedEvent;
    // A player leaves the registry (died, out of range, replaced, reset), raised while it still exists.
    engine::Event<PlayerController*> playerGoneEvent;

    // The distance (cells) from the self player from which an unknown player's first status makes a placeholder.
    static constexpr float kPlaceholderDistance = 80;

    void Start() override;
    void OnDestroy() override;

    void InitSession(bool isObserver, bool enableBanish);
    bool isObserver() const { return m_isObserver; }
    bool isNormalPlayer() const { return !m_isObserver; }
    bool enableBanish() const { return m_enableBanish; }

    PlayerController* selfPlayer() const { return m_selfPlayer.get(); }
    const std::string& selfFamilyLanguage() const { return m_selfFamilyLanguage; }
    void SetSelfFamilyLanguage(const std::string& language);
    HomeMarkerStack& homeMarkers() { return m_homeMarkers; }
    const std::vector<GraveInfo>& graveInfos() const { return m_graveInfos; }

    // age: the age of the player's record, which its person is told as soon as it stands (it then makes only
    // the age sets that age shows); none: the person starts at age 0.
    PlayerController* CreatePlayer(int playerId, int objectId, WorldMap* map, std::optional<float> age = std::nullopt);
    PlayerController* GetRealPlayer(int id) const;
    PlayerPlaceholder* GetPlaceholder(int id) const;
    PlayerPlaceholder* GetOrCreatePlaceholder(int id, WorldMap* map);
    IPlayerObject* FindIPlayer(int id) const;
    IMapPlayer* FindMapPlayer(int id) const override;
    bool IsPlayerDead(int id) const;
    std::vector<int> allPlayerIds() const;
    bool GetPlayerName(int id, std::string& givenName, std::string& familyName) const;
    float GetPlayerAge(int id) const;
    int GetPlayerSeverity(int id) const;
    static int GetSeverityTreshhold() { return 1; }
    PlayerController* FindClosestRealPlayer(int x, int y, float distThreshold, const std::vector<int>* excludedIds) const;
    // The nearest player on the scene objects above this player's own: the one carrying it.
    PlayerController* FindHoldingParent(const PlayerController& player) const;
    bool IsPlayerOnGround(const PlayerController& player) const;
    void DropPlayer(PlayerController& player, int x, int y);
    void ReplaceWithPlaceholder(PlayerController& player);
    void KillIPlayer(IPlayerObject* p);
    void RemovePlayer(PlayerController& player, bool dead);
    void Reset();
    // Whether an unknown player whose first status puts it at the grid cell is kept as a placeholder.
    bool IsFarFromSelf(engine::Vec2Int cell) const;

    // ---- graves
    void CreateGraveInfo(int x, int y, IPlayerObject* p);
    const GraveInfo* GetGraveInfo(int x, int y) const;
    const GraveInfo* GetGraveInfo(int playerId) const;
    void MoveGraveInfo(int srcX, int srcY, int dstX, int dstY);

    // ---- home markers
    void SetHomeMarkerPosition(int x, int y, int type);
    void RemoveHomeMarkerPosition(int x, int y);
    void SetAncientHomeMarkerForSelf(int x, int y, int monumentId);

    // ---- relays of the self player's events
    void SelfFoodChanged(PlayerController* player, int foodDelta, int foodId, int responsibleId);
    void SelfHeatChanged(PlayerController* player, float heat);
    void SelfHeldObjectChanged(PlayerController* player, ObjectController* obj);
    void SelfHeldPlayerChanged(PlayerController* player, PlayerController* held);
    void SelfDyingChanged(PlayerController* player, bool dying, DyingReason reason);
    void SelfPlayerDead(PlayerController* player, float ageOverride, EDeathReason reason, int weaponId);
    void SelfCompanionChanged(ControlledObjectController* companion);

    // A held player's id arrives negated; the lowest int has no positive twin and stays as it is (no player has it).
    static int NormaliseId(int id) { return id < -1 && id != std::numeric_limits<int>::min() ? -id : id; }

private:
    void AwakeInstance() override;
    void SubscribeRelays(PlayerController& player);

    std::map<int, engine::Ref<PlayerController>> m_players;
    std::map<int, std::shared_ptr<PlayerPlaceholder>> m_placeholders;
    engine::Ref<PlayerController> m_selfPlayer;
    // A self player was made since the registry was made or reset (it stays set when the avatar is gone).
    bool m_selfAssigned = false;
    std::set<int> m_deadIds;
    HomeMarkerStack m_homeMarkers;
    std::vector<GraveInfo> m_graveInfos;
    bool m_isObserver = false;
    bool m_enableBanish = true;
    std::string m_selfFamilyLanguage = "en";
    engine::SubscriptionSet m_relays;
};

}  // namespace game
