#pragma once
// The client notice types that the server's generic notices may name (the observe notices).

namespace game {

// Registers them once; later calls do nothing.
void RegisterNoticeTypes();

}  // namespace game
