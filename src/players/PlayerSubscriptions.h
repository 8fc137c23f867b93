#pragma once
// Listeners on players' own events, kept per player, so that a listener of a long session drops a player's
// subscriptions when that player goes (the registry's playerGoneEvent) instead of piling them up.
#include <cstddef>
#include <map>

#include "engine/Event.h"

namespace game {

class PlayerController;

class PlayerSubscriptions {
public:
    void Add(const PlayerController* player, engine::Subscription s) { m_byPlayer[player].Add(std::move(s)); }
    // Drops (unsubscribes) everything held for the player.
    void Drop(const PlayerController* player) { m_byPlayer.erase(player); }
    void Clear() { m_byPlayer.clear(); }
    // The players with subscriptions held, and the subscriptions held in all.
    size_t playerCount() const { return m_byPlayer.size(); }
    size_t size() const {
        size_t n = 0;
        for (auto& [_, set] : m_byPlayer) n += set.size();
        return n;
    }

private:
    std::map<const PlayerController*, engine::SubscriptionSet> m_byPlayer;
};

}  // namespace game
