#pragma once
// The process-wide records of how the last game ended: the death record (read by the death screen) and the
// rejection record (read by the rejection screen). Made on first use; each end of a game overwrites the fields
// the session sets.
#include <optional>
#include <string>

#include "core/EDeathReason.h"
#include "core/ERejectionReason.h"

namespace game {

class PlayerDeathInfoManager {
public:
    static PlayerDeathInfoManager& instance();
    static void ResetInstance();

    float deathAge = 0;
    EDeathReason deathReason = EDeathReason::Unknown;
    std::optional<std::string> killerRawDescription;
    float sessionTime = 0;
    bool tutorialMode = false;
    bool observerMode = false;
};

class PlayerRejectionInfoManager {
public:
    static PlayerRejectionInfoManager& instance();
    static void ResetInstance();

    ERejectionReason rejectionReason = ERejectionReason::None;
    int exceptionCode = 0;
    bool observerMode = false;
};

}  // namespace game
