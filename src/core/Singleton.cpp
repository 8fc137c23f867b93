/*
 * Keeps a process-wide list of reset functions and runs them in order of registration; both sides
 * take one non-recursive lock, so a reset function must not register another.
 */
#include "core/Singleton.h"

#include <vector>

namespace game {

namespace {
std::mutex& ResetsLock() {
    static std::mutex m;
    return m;
}
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void RegisterSingletonReset(void (*reset)()) {
    std::lock_guard<std::mutex> lock(ResetsLock());
    Resets().push_back(reset);
}

void ResetSingletons() {
    std::lock_guard<std::mutex> lock(ResetsLock());
    for (auto* reset : Resets()) reset();
}

}  // namespace game
