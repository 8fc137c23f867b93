#pragma once
// What a shown player and a light placeholder both offer.
#include <memory>

#include "core/DeferrableChange.h"

namespace game {

class PlayerController;

class IPlayerObject {
public:
    virtual ~IPlayerObject() = default;
    virtual int playerId() const = 0;
    // The shown player itself, or none for a placeholder.
    virtual PlayerController* real() = 0;
    // Hands a player record to the player (its change stream) or to the placeholder (applied at once).
    virtual void Commit(std::shared_ptr<DeferrableChange<PlayerController>> change) = 0;
};

}  // namespace game
