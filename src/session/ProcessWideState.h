#pragma once
// The process-wide records and stores (made on first use) are tied to the engine they first read. A new engine
// (a test, a tool) drops them all, so that the next use reads the new engine's preferences and resources.
namespace game {

void ResetProcessWideState();

}  // namespace game
