#pragma once
// The scene's registry of the game's players: shown players and placeholders by server player id, the ids
// of players known to be dead, the self player and the observer flag. Lookups by id first replace an id
// below -1 by its negation (a held player's id can arrive negated); -1 is no player.
#include <map>
#include <memory>
#include <set>

#include "engine/Object.h"
#include "players/IPlayerObject.h"
#include "players/PlayerController.h"
#include "world/IPlayerLookup.h"

namespace game {

class PlayerManager : public engine::Component, public IPlayerLookup {
public:
    static PlayerManager* singleton() { return s_instance.get(); }

    void Awake() override;

    void InitSession(bool isObserver, bool enableBanish);
    bool isObserver() const { return m_isObserver; }
    bool isNormalPlayer() const { return !m_isObserver; }
    bool enableBanish() const { return m_enableBanish; }

    PlayerController* selfPlayer() const { return m_selfPlayer.get(); }

    // Registers a shown player under its id; the first one registered is the self player.
    void AddPlayer(PlayerController* player);
    void AddPlaceholder(int id, std::shared_ptr<IPlayerObject> placeholder);
    void MarkDead(int id);

    PlayerController* GetRealPlayer(int id) const;
    IPlayerObject* FindIPlayer(int id) const;
    IMapPlayer* FindMapPlayer(int id) const override;
    bool IsPlayerDead(int id) const;
    // The nearest player on the scene objects above this player's own: the one carrying it.
    PlayerController* FindHoldingParent(const PlayerController& player) const;

    static int NormaliseId(int id) { return id < -1 ? -id : id; }

private:
    static inline engine::Ref<PlayerManager> s_instance;
    std::map<int, engine::Ref<PlayerController>> m_players;
    std::map<int, std::shared_ptr<IPlayerObject>> m_placeholders;
    engine::Ref<PlayerController> m_selfPlayer;
    std::set<int> m_deadIds;
    bool m_isObserver = false;
    bool m_enableBanish = true;
};

}  // namespace game
