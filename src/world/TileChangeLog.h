#pragma once
// The last change of one map cell as the server reported it: who did what to which objects.
#include <string>

namespace game {

class TileChangeLog {
public:
    enum ActionType { NOTHING = 0, REMOVE = 1, ADD = 2, CHANGE = 3, SWAP = 4 };

    TileChangeLog() = default;
    // An id below -1 (a held player's id, negated) is stored as the positive id.
    TileChangeLog(int playerId, int actionType, std::string target, std::string newTarget, int x, int y);

    int playerId = 0;
    int actionType = NOTHING;
    std::string target;     // translated name of the object before (empty: none)
    std::string newTarget;  // translated name of the object after (empty: none)
    int x = 0, y = 0;       // grid cell

    // The line shown under a tapped cell's description: the prefix (and one blank when it is not empty),
    // then the translated pattern of the action; empty text for an action without a pattern.
    std::string getUIString(const std::string& prefix = {}) const;
};

}  // namespace game
