#pragma once
// A headless game frame with a crowd: a full 64 x 64 world window of chunks, the player registry and a number
// of players standing in view, each dressed (hat, coat, shoes) and with something in its hands, walking to and
// fro along short paths. The frame speed benchmarks build their scenes with it.
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace game {
class PlayerController;
class PlayerManager;
class WorldMap;
class WorldViewer;
}  // namespace game

namespace bench {

class PlayerCrowd {
public:
    // renderer: with the headless SDL renderer (a real draw per frame).
    PlayerCrowd(int players, bool renderer, int width = 640, int height = 360);
    ~PlayerCrowd();

    // Gives a new path to every player whose walk has ended, then runs one frame.
    void Frame();
    // Only the world (no players): the same window of chunks.
    static std::unique_ptr<PlayerCrowd> WorldOnly(bool renderer);
    // More players, placed after those there (the same rows across the view), ready to walk.
    void AddPlayers(int count);

    engine::Engine& eng() { return *m_eng; }
    game::WorldMap* map() const { return m_map; }
    game::WorldViewer* viewer() const { return m_viewer; }
    game::PlayerManager* players() const { return m_players; }
    const std::vector<game::PlayerController*>& walkers() const { return m_walkers; }
    int walking() const;

private:
    void FullWindow();
    void Turn(game::PlayerController& p, int index);

    std::unique_ptr<engine::Engine> m_eng;
    game::WorldMap* m_map = nullptr;
    game::WorldViewer* m_viewer = nullptr;
    game::PlayerManager* m_players = nullptr;
    std::vector<game::PlayerController*> m_walkers;
    std::vector<bool> m_outward;
};

}  // namespace bench
