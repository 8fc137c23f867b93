/*
 * Normalises a reported change on construction and turns it into one line of text on request. The
 * action code selects the pattern and the order in which the two object names fill it.
 */
#include "world/TileChangeLog.h"

#include "world/WorldText.h"

namespace game {

// The id -1 is kept as it is; -5 becomes 5.
TileChangeLog::TileChangeLog(int playerId_, int actionType_, std::string target_, std::string newTarget_, int x_,
                             int y_)
    : playerId(playerId_ < -1 ? -playerId_ : playerId_),
      actionType(actionType_),
      target(std::move(target_)),
      newTarget(std::move(newTarget_)),
      x(x_),
      y(y_) {}

std::string TileChangeLog::getUIString(const std::string& prefix) const {
    const char* pattern = nullptr;
    // Removing and adding name the new object first and the old one second; changing and swapping
    // reverse the two below.
    const std::string* first = &newTarget;
    const std::string* second = &target;
    switch (actionType) {
        case REMOVE:
            pattern = target.empty() ? "(Latest: ID{0:players id} took {1:object desc})"
                                     : "(Latest: ID{0:players id} removed {1:object desc} from {2:object desc})";
            break;
        case ADD:
            pattern = target.empty() ? "(Latest: ID{0:players id} left {1:object desc})"
                                     : "(Latest: ID{0:players id} added {1:object desc} to {2:object desc})";
            break;
        case CHANGE:
            pattern = "(Latest: ID{0:players id} changed {1:object desc} to {2:object desc})";
            first = &target;
            second = &newTarget;
            break;
        case SWAP:
            pattern = "(Latest: ID{0:players id} replaced {1:object desc} with {2:object desc})";
            first = &target;
            second = &newTarget;
            break;
        default:
            // An unknown action gives empty text even when a prefix was passed.
            return {};
    }
    // All three values are passed each time; the patterns for an empty target simply have no {2}.
    std::string line = WorldText::FormatUi(pattern, {std::to_string(playerId), *first, *second});
    return prefix.empty() ? line : prefix + " " + line;
}

}  // namespace game
