#pragma once
// The tutorial's world as its scene holds it: the world scene's managers, map and viewer, the player registry,
// the message processor initialised with the local simulation, the overlay and the touch indicator (hidden).
// The lesson that drives it is made on top of this.
#include <memory>

namespace game {

class ChangeProducer;
class LocalTutorialCanvas;
class PlayerManager;
class ReplayController;
class TouchIndicator;
class WorldMap;
class WorldViewer;

struct TutorialWorld {
    WorldMap* map = nullptr;
    WorldViewer* viewer = nullptr;
    PlayerManager* players = nullptr;
    ReplayController* processor = nullptr;
    LocalTutorialCanvas* canvas = nullptr;
    TouchIndicator* indicator = nullptr;
};

// Builds it in the current scene; the simulation is given to the processor and initialised with it.
TutorialWorld BuildTutorialWorld(ChangeProducer& producer);

}  // namespace game
