/*
 * Builds a scene of map chunks and a crowd of players who keep walking to and fro. The constructor
 * works in order: engine first, then the managers and world scene, then the chunks, then the
 * players, with engine steps in between. AddPlayers fills m_walkers and m_outward side by side, so
 * one index gives a player and the direction of its next path. Frame sends out again whoever has
 * stopped, then steps the engine.
 */
#include "PlayerCrowd.h"

#include <string>

#include "BenchEngine.h"
#include "core/FrameCounter.h"
#include "core/GameEventManager.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerRecords.h"
#include "world/MapRecords.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"

namespace bench {

namespace {

constexpr int kPersons[] = {19, 347, 351, 354, 1628, 1629};
// Held things: a stone, a berry, a basket, a knife, a fishing pole.
constexpr int kHeld[] = {33, 31, 292, 640, 641};
// Hat, coat, front and back shoe (slots 0 to 3).
const char* kClothes = "601;712;602;602;0;0;0";

std::shared_ptr<game::MapChunkUpdate> Chunk(int x, int y) {
    auto c = std::make_shared<game::MapChunkUpdate>();
    c->wdPosX = x;
    c->wdPosY = y;
    c->chunkWidth = c->chunkHeight = 16;
    static const int objects[] = {0, 0, 0, 33, 0, 0, 31, 0, 0, 30, 0, 0};
    for (int k = 0; k < 256; ++k) {
        if (k) c->chunkData += ' ';
        c->chunkData += "1:0:" + std::to_string(objects[(k * 7 + x + y) % 12]);
    }
    return c;
}

}  // namespace

PlayerCrowd::PlayerCrowd(int players, bool renderer, int width, int height) {
    m_eng = MakeBenchEngine(renderer, width, height);
    // The counter is reached through static calls and outlives a crowd, so each new scene starts
    // it afresh.
    game::FrameCounter::Reset();
    engine::GameObject::Create("GameEventManager")->AddComponent<game::GameEventManager>();
    m_players = engine::GameObject::Create("PlayerManager")->AddComponent<game::PlayerManager>();
    auto world = game::BuildWorldScene();
    m_map = world.map;
    m_viewer = world.viewer;
    m_eng->Step();
    FullWindow();
    m_eng->Step();
    AddPlayers(players);
}

PlayerCrowd::~PlayerCrowd() = default;

// With zero players AddPlayers still runs its tick and step; Frame then finds no walkers to turn.
std::unique_ptr<PlayerCrowd> PlayerCrowd::WorldOnly(bool renderer) { return std::make_unique<PlayerCrowd>(0, renderer); }

void PlayerCrowd::FullWindow() {
    for (int cy = -32; cy < 32; cy += 16)
        for (int cx = -32; cx < 32; cx += 16)
            if (cx != -16 || cy != -16) m_map->Commit(Chunk(cx, cy));
    m_map->Commit(Chunk(-8, -8));
}

void PlayerCrowd::AddPlayers(int count) {
    // In rows across the view (the camera shows about 12 x 7 cells around the centre).
    const size_t first = m_walkers.size();
    for (int k = 0; k < count; ++k) {
        const int i = static_cast<int>(first) + k;
        const int id = 1000 + i;
        // Ten players to a row, eight rows: i = 23 stands at x = -3, y = -2. From i = 80 the rows
        // start over, so player 80 shares the cell of player 0.
        const int x = -6 + (i % 10) * 1;
        const int y = -4 + (i / 10) % 8;
        auto s = std::make_shared<game::PlayerStatusUpdate>();
        s->id = id;
        s->displayId = kPersons[i % 6];
        s->destX = x;
        s->destY = y;
        s->actionTargetX = x;
        s->actionTargetY = y;
        s->age = 20 + float(i % 40);
        // Made as the client makes a player for its first status: its person knows the status's age.
        auto* p = m_players->CreatePlayer(id, kPersons[i % 6], m_map, s->age);
        s->invAgeRate = 60;
        s->lastSpeed = 3;
        s->doneMoving = s->forced = true;
        s->holdingID = kHeld[i % 5];
        s->cInfo = game::ContainedInfo{s->holdingID, {}};
        if (auto cl = game::ContainedInfo::ClothingFromString(kClothes)) s->clothings = cl->contained;
        p->Commit(s);
        m_walkers.push_back(p);
        m_outward.push_back(true);
    }
    game::FrameCounter::Tick();
    m_eng->Step();
    // Starts at first, so players added earlier keep the walk they are on.
    for (size_t i = first; i < m_walkers.size(); ++i) Turn(*m_walkers[i], static_cast<int>(i));
}

// Flips the direction on each call, so two paths make a round trip: outward from (2, 0) ends at
// (5, 1), and the next one from there runs back along y = 1 and ends at (2, 0).
void PlayerCrowd::Turn(game::PlayerController& p, int index) {
    const engine::Vec2Int c = p.GetGridPos(false);
    const int dir = m_outward[index] ? 1 : -1;
    m_outward[index] = !m_outward[index];
    // Three cells along x, then a step in y: a walk with a turn, like the server's paths.
    p.SetPathToDest({c, {c.x + dir, c.y}, {c.x + 2 * dir, c.y}, {c.x + 3 * dir, c.y}, {c.x + 3 * dir, c.y + dir}});
}

void PlayerCrowd::Frame() {
    for (size_t i = 0; i < m_walkers.size(); ++i)
        if (!m_walkers[i]->isLocalMoving()) Turn(*m_walkers[i], static_cast<int>(i));
    m_eng->Step();
}

int PlayerCrowd::walking() const {
    int n = 0;
    for (auto* p : m_walkers) n += p->isLocalMoving();
    return n;
}

}  // namespace bench
