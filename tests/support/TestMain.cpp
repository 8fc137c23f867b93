// The test entry point: quiet console logging and SDL's dummy drivers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Log.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::SetConsoleLevel(engine::LogLevel::Error);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
