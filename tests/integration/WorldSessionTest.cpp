// The world of a session against the local game peer: the peer greets with "SN", the client logs in, the peer
// accepts and sends zlib map chunks around a point, tile changes and frame marks; the map applies them and the
// viewer draws the ground and the objects. A screenshot of the drawn world is kept for a look.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/FrameCounter.h"
#include "core/PreUpdateManager.h"
#include "net/RemoteIOController.h"
#include "net/ServerMessageParser.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"
#include "support/GameFixture.h"
#include "support/PeerProcess.h"
#include "support/RecordingProcessor.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"

using namespace game;
using engine::Vec2Int;

namespace {

// The session's part of the road for the map: answers the greeting with a login, commits the map records to
// the world map, and ticks the frame counter at each frame mark.
class MapSessionProcessor : public testsupport::RecordingProcessor {
public:
    IRemoteIOHandle* handle = nullptr;
    WorldMap* map = nullptr;
    int frames = 0;
    bool accepted = false;
    void RecvSequenceNumber(const std::string& serverId, const std::string& lineageId, int a, int b, int seq,
                            int version) override {
        RecordingProcessor::RecvSequenceNumber(serverId, lineageId, a, b, seq, version);
        if (handle) handle->OutputString("LOGIN tester@example.org " + std::to_string(seq) + " hash 1");
    }
    void RecvLoginResponse(bool ok, ERejectionReason reason) override {
        RecordingProcessor::RecvLoginResponse(ok, reason);
        accepted = ok;
    }
    void RecvMapChunkUpdate(std::shared_ptr<MapChunkUpdate> update) override { map->Commit(update); }
    void RecvMapTileUpdate(std::shared_ptr<MapTileUpdate> update) override { map->Commit(update); }
    void RecvFrameComplete() override {
        FrameCounter::Tick();
        ++frames;
    }
};

class WorldSessionTest : public testsupport::GameTest {
protected:
    engine::EngineConfig Config() override { return testsupport::RenderConfig(); }
    void SetUp() override {
        GameTest::SetUp();
        FrameCounter::Reset();
        NewScene("game");
        world = BuildWorldScene();
        io = engine::GameObject::Create("Session")->AddComponent<RemoteIOController>();
        processor.map = world.map;
        parser = std::make_unique<ServerMessageParser>(processor);
        Step();
    }
    std::string Script(const nlohmann::json& script) {
        const auto path = dir.File("script.json");
        std::ofstream(path) << script.dump();
        return path;
    }
    void Connect(int port) {
        io->InitClient(
            [this](bool ok, std::exception_ptr, std::shared_ptr<IRemoteIOHandle> h) {
                if (!ok) return;
                handle = h;
                processor.handle = h.get();
                h->SetInputCB([this](IRemoteIOHandle& hh, const std::string& text, const std::string& bytes) {
                    parser->Parse(&hh, text, bytes);
                });
            },
            "127.0.0.1", port);
    }
    int IdAt(int x, int y) {
        ObjectController* o = world.map->GetObject(x, y);
        return o ? o->id() : 0;
    }

    testsupport::TempDir dir;
    WorldSceneObjects world;
    RemoteIOController* io = nullptr;
    MapSessionProcessor processor;
    std::unique_ptr<ServerMessageParser> parser;
    std::shared_ptr<IRemoteIOHandle> handle;
};

TEST_F(WorldSessionTest, ChunksAroundAFarPointTileChangesAndFrameMarksAreDrawn) {
    // A 32 x 32 window around the absolute cell (20016, -9984), sent as four 16 x 16 chunks; the first
    // chunk's corner is beyond 16383 cells, so it becomes the anchor.
    constexpr int X = 20000, Y = -10000;
    nlohmann::json steps = nlohmann::json::array();
    steps.push_back({{"expect", "LOGIN"}});
    steps.push_back({{"send", "ACCEPTED\n"}});
    const char* biomes[4] = {"0", "2", "5", "0"};
    for (int q = 0; q < 4; ++q) {
        const int cx = X + (q % 2) * 16, cy = Y + (q / 2) * 16;
        nlohmann::json set = nlohmann::json::object();
        for (int i = 0; i < 16; i += 3) set[std::to_string(i) + "," + std::to_string((i * 7) % 16)] = std::string(biomes[q]) + ":0:33";
        set["4,4"] = std::string(biomes[q]) + ":0:30";
        set["9,2"] = std::string(biomes[q]) + ":0:292,31,31";
        steps.push_back({{"mc", {{"x", cx}, {"y", cy}, {"w", 16}, {"h", 16}, {"fill", std::string(biomes[q]) + ":0:0"}, {"set", set}}}});
    }
    // The last chunk re-centres the window on the middle of the four.
    steps.push_back({{"mc", {{"x", X + 8}, {"y", Y + 8}, {"w", 16}, {"h", 16}, {"fill", "0:0:0"},
                             {"set", {{"8,8", "0:0:30"}}}}}});
    // Tile changes: a stone appears beside the middle, one decays; then the frame mark lets them apply.
    steps.push_back({{"send", "MX\n" + std::to_string(X + 17) + " " + std::to_string(Y + 16) +
                                  " 0 33 7 2 0 33\n" + std::to_string(X) + " " + std::to_string(Y) + " 0 0 -1 0 0 0\n"}});
    steps.push_back({{"fm", true}});
    steps.push_back({{"expect", "NEVER"}, {"timeout", 30}});
    testsupport::PeerProcess peer("game_peer.py", {"--script", Script({{"steps", steps}})});
    ASSERT_TRUE(peer.running());
    Connect(peer.port());
    ASSERT_TRUE(PumpUntil([&] { return processor.frames >= 1; }));
    Step(2);

    EXPECT_TRUE(processor.accepted);
    WorldMap& map = *world.map;
    EXPECT_EQ(map.anchor(), (Vec2Int{X, Y}));
    EXPECT_EQ(map.center(), (Vec2Int{16, 16}));
    // Server cell minus anchor is the client cell.
    EXPECT_EQ(map.GetBiome(0, 0), -1 + 1) << "biome 0 at the first chunk's corner";
    EXPECT_EQ(map.GetBiome(17, 1), 2);
    EXPECT_EQ(map.GetBiome(1, 17), 5);
    EXPECT_EQ(IdAt(16, 16), 30) << "the last chunk's middle";
    EXPECT_EQ(IdAt(4, 4), 30);
    EXPECT_EQ(IdAt(25, 2), 292);
    EXPECT_EQ(IdAt(17, 16), 33) << "the tile change applied after the frame mark";
    EXPECT_EQ(IdAt(0, 0), 0) << "the stone at the corner decayed";
    ASSERT_NE(map.GetTileChange(17, 16), nullptr);
    EXPECT_EQ(map.GetTileChange(17, 16)->playerId, 7);

    // The viewer looks at the middle and draws its ground and objects.
    world.viewer->gameObject().SetPosition({16, 16, -10});
    Step(2);
    auto* r = eng().renderer();
    ASSERT_NE(r, nullptr);
    int ground = 0, objects = 0;
    for (const auto& d : r->lastFrameDraws()) {
        if (d.what.rfind("Biomes/", 0) == 0) ++ground;
        else if (d.what.rfind("ObjectSprites/", 0) == 0) ++objects;
    }
    EXPECT_GT(ground, 60) << "ground tiles fill the view";
    EXPECT_GT(objects, 3) << "objects stand on it";
    // Kept for a look at what was drawn.
    const std::string shot = testsupport::TestOutputFile("session", "world-session.png");
    EXPECT_TRUE(r->SaveScreenshot(shot));
}

}  // namespace
