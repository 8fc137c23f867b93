#pragma once
// The global server-frame tick: advanced by each frame mark from the server (and by the local tutorial),
// reset when an online game starts.
#include <cstdint>

namespace game {

class FrameCounter {
public:
    static int32_t ticks() { return s_ticks; }
    static void Tick() { ++s_ticks; }
    static void Reset() { s_ticks = 0; }

private:
    static inline int32_t s_ticks = 0;
};

}  // namespace game
