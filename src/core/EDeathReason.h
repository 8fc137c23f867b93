#pragma once
// Why a life or a game ended.

namespace game {

enum class EDeathReason {
    Unknown = 0,
    NursingHunger = 1,
    Hunger = 2,
    OldAge = 3,
    Disconnected = 4,
    Killed = 5,
    ServerShutdown = 6,
    Apocalypse = 7,
    NobodyAvailable = 8,
    TargetUnavailable = 9,
    ManuallyQuit = 10,
    BabySuicide = 11,
    Succumbed = 12,
    CursedGlobal = 13,
    CursedLocal = 14,
};

}  // namespace game
