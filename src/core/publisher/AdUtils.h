#pragma once
// Hands out the one advertisement manager.
#include "core/publisher/IAdManager.h"

namespace game {

class AdUtils {
public:
    // A ChinaAdManager, made on first use.
    static IAdManager& GetManager();
};

}  // namespace game
