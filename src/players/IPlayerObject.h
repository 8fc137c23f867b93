#pragma once
// What a shown player and a light placeholder both offer.
#include <memory>
#include <string>
#include <vector>

#include "core/DeferrableChange.h"

namespace game {

class PlayerController;

// What put a player into its dying state.
enum class DyingReason { None = 0, Wound = 1, Sickness = 2, Snowball = 3 };

class IPlayerObject {
public:
    virtual ~IPlayerObject() = default;
    // Years.
    virtual float age() const = 0;
    virtual std::string givenName() const = 0;
    virtual std::string familyName() const = 0;
    virtual std::string displayName() const = 0;
    virtual int playerId() const = 0;
    // Nearest ancestor first; none while the server has sent no lineage.
    virtual const std::vector<int>* ancestorIds() const = 0;
    // The shown player itself, or none for a placeholder.
    virtual PlayerController* real() = 0;
    virtual bool isMaleCharacter() const = 0;
    // The kinship term of this player as seen from the self player.
    virtual std::string relationToSelf() = 0;
    // The definition id of the person object.
    virtual int objectId() const = 0;
    virtual int banishmentSeverity() const = 0;
    virtual void SetDying(bool dying, DyingReason reason) = 0;
    // Hands a player record to the player (its change stream) or to the placeholder (applied at once).
    virtual void Commit(std::shared_ptr<DeferrableChange<PlayerController>> change) = 0;
};

}  // namespace game
