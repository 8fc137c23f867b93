/*
 * Keeps the shared manager in a function-local static, so the reference stays valid until program
 * exit.
 */
#include "core/publisher/AdUtils.h"

#include "core/publisher/ChinaAdManager.h"

namespace game {

IAdManager& AdUtils::GetManager() {
    static ChinaAdManager s_instance;
    return s_instance;
}

}  // namespace game
