#include "players/PlayerManager.h"

#include "players/PlayerController.h"

namespace game {

void PlayerManager::Awake() {
    IPlayerLookup::SetFinder([]() -> IPlayerLookup* { return singleton(); });
    if (!s_instance) s_instance = engine::Ref<PlayerManager>(this);
}

void PlayerManager::InitSession(bool isObserver, bool enableBanish) {
    m_isObserver = isObserver;
    m_enableBanish = enableBanish;
}

void PlayerManager::AddPlayer(PlayerController* player) {
    if (!player) return;
    const int id = player->playerId();
    m_placeholders.erase(id);
    m_deadIds.erase(id);
    m_players[id] = engine::Ref<PlayerController>(player);
    if (!m_selfPlayer) m_selfPlayer = engine::Ref<PlayerController>(player);
}

void PlayerManager::AddPlaceholder(int id, std::shared_ptr<IPlayerObject> placeholder) {
    m_players.erase(id);
    m_placeholders[id] = std::move(placeholder);
}

void PlayerManager::MarkDead(int id) { m_deadIds.insert(id); }

PlayerController* PlayerManager::GetRealPlayer(int id) const {
    auto it = m_players.find(NormaliseId(id));
    return it == m_players.end() ? nullptr : it->second.get();
}

IMapPlayer* PlayerManager::FindMapPlayer(int id) const { return GetRealPlayer(id); }

IPlayerObject* PlayerManager::FindIPlayer(int id) const {
    if (auto* p = GetRealPlayer(id)) return p;
    auto it = m_placeholders.find(NormaliseId(id));
    return it == m_placeholders.end() ? nullptr : it->second.get();
}

bool PlayerManager::IsPlayerDead(int id) const { return m_deadIds.count(NormaliseId(id)) != 0; }

PlayerController* PlayerManager::FindHoldingParent(const PlayerController& player) const {
    for (auto* o = player.gameObject().parent(); o; o = o->parent())
        if (auto* p = o->GetComponent<PlayerController>()) return p;
    return nullptr;
}

}  // namespace game
