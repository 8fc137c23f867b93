#pragma once
// The world part of a scene that shows a world map: the pre-update event, the object catalogue and transition
// rules, the object sounds, the world map and the main camera with its world viewer. The game session's scene
// and tools build it the same way.
namespace game {

class WorldMap;
class WorldViewer;

struct WorldSceneObjects {
    WorldMap* map = nullptr;
    WorldViewer* viewer = nullptr;
};

// Adds what the active scene lacks of the above (and the world's sorting layers); the viewer shows the map.
WorldSceneObjects BuildWorldScene();

}  // namespace game
