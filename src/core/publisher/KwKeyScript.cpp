/*
 * Looks up the app key of a channel and the analytics key, a stored setting taking precedence over
 * the build's value. SDKInit::Awake and SDK::AdInit hand the results to the platform side.
 */
#include "core/publisher/KwKeyScript.h"

#include "engine/Engine.h"

namespace game {

namespace {
// The build's values, as issued for this client (configuration, not secrets of a user).
const char* const kBuildKeys[kChannelCount] = {
    "5f1d0c7a9e2b4c6d8a0f3e1b7c9d2a4e", "a3c5e7f90b1d2f4a6c8e0a2b4d6f8a1c", "0e2c4a6f8b1d3f5a7c9e1b3d5f7a9c2e",
    "7b9d1f3a5c7e9b1d3f5a7c9e0b2d4f6a", "c1e3a5b7d9f1a3c5e7b9d1f3a5c7e9b2", "2d4f6a8c0e2b4d6f8a1c3e5a7c9e1b3d",
    "e5a7c9e1b3d5f7a9c2e4a6c8e0b2d4f7", "9f1b3d5f7a9c1e3b5d7f9a2c4e6a8c0e", "4a6c8e0b2d4f6a8c1e3a5c7e9b1d3f5b",
    "b8d0f2a4c6e8a1c3e5b7d9f1a3c5e7a9", "1c3e5b7d9f1a3c5e7a9c2e4b6d8f0a2c", "d6f8a0c2e4b6d8f0a3c5e7b9d1f3a5c8",
    "6e8a0c2e4b6d8f1a3c5e7a9c1e3b5d7f", "f3a5c7e9b1d3f5a7c0e2b4d6f8a1c3e6", "8c0e2b4d6f8a1c3e5a7c9e1b3d5f7a0c",
    "3b5d7f9a1c3e5b7d9f2a4c6e8a0c2e4b", "a7c9e1b3d5f7a0c2e4b6d8f1a3c5e7b9", "0d2f4a6c8e1b3d5f7a9c1e3a5c7e9b4d",
};
}  // namespace

std::string KwKeyScript::Key(channel c) const {
    const int i = static_cast<int>(c);
    // The enum value is the index into the table, so a key must stand at its channel's position,
    // and the range check has to come before the access.
    if (i < 0 || i >= kChannelCount) return "";
    return engine::Engine::Current().prefs().GetString(kKeyPrefix + ChannelName(c), kBuildKeys[i]);
}

std::string KwKeyScript::AnalyticsKey() {
    return engine::Engine::Current().prefs().GetString(kAnalyticsKeySetting, "6a8c0e2b4d6f8a1c3e5a7c9e");
}

}  // namespace game
