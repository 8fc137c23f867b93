#pragma once
// The tests' look into the game session's rooms where the scene shows nothing of them (the open connection, the
// quit the HUD's settings list hands to the session): the session's own interface stays what the scene and the
// message parser need.
#include "session/GameController.h"

namespace game {

struct SessionProbe {
    static SessionLife& life(GameController& session) { return session.m_life; }
};

}  // namespace game
