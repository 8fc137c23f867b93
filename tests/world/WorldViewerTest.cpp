// The world camera: its size, following and free movement with inertia, and the ground tiles of the view.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/GlobalSettingsManager.h"
#include "world/MapRecords.h"
#include "engine/Graphics.h"
#include "support/GameFixture.h"
#include "world/BiomeTextureInfo.h"
#include "world/GroundTile.h"
#include "world/WorldMap.h"
#include "world/WorldViewer.h"

using namespace game;
using engine::Vec2;
using engine::Vec3;

namespace {

template <int W, int H>
class ViewerTestOf : public testsupport::GameTest {
protected:
    engine::EngineConfig Config() override {
        auto c = engine::EngineConfig::Test();
        c.width = W;
        c.height = H;
        return c;
    }
    void SetUp() override {
        GameTest::SetUp();
        NewScene();
        auto* camObj = engine::GameObject::Create("Main Camera");
        cam = camObj->AddComponent<engine::Camera>();
        viewer = camObj->AddComponent<WorldViewer>();
        target = engine::GameObject::Create("Target");
        Step();
    }
    engine::Camera* cam = nullptr;
    WorldViewer* viewer = nullptr;
    engine::GameObject* target = nullptr;
};

using PortraitViewerTest = ViewerTestOf<1080, 1920>;
using LandscapeViewerTest = ViewerTestOf<1920, 1080>;

TEST_F(PortraitViewerTest, HalfSizeAlongTheLongerAxisIsTheOrthographicSize) {
    EXPECT_FALSE(viewer->isScreenLandScape());
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.3f);
    const std::pair<int, float> levels[] = {{-1, 4.24f}, {1, 7.049f}, {0, 5.3f}};
    for (auto [level, size] : levels) {
        GlobalSettingsManager::instance().SetCameraSizeLevel(level);
        Step();
        EXPECT_FLOAT_EQ(cam->orthographicSize, size) << "level " << level << " applies in the next frame";
    }
}

TEST_F(LandscapeViewerTest, HalfSizeAlongTheLongerAxisIsTheHalfWidth) {
    EXPECT_TRUE(viewer->isScreenLandScape());
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.3f / 1920.f * 1080.f);
    EXPECT_NEAR(viewer->wdSize().x, 10.6f, 1e-4f);
}

TEST_F(PortraitViewerTest, FollowsTheTargetHalfAUnitAboveIt) {
    viewer->SetTrackTarget(target, false);
    target->SetPosition({4, -2, 0});
    viewer->SetWdTrackOffset({1, 1});
    viewer->AfterFrame(1.f / 60);
    EXPECT_EQ(viewer->gameObject().position(), (Vec3{5, -0.5f, 0}));
    viewer->SetWdTrackOffset({0, 0});
    Step();
    EXPECT_EQ(viewer->gameObject().position(), (Vec3{4, -1.5f, 0}));
}

TEST_F(PortraitViewerTest, FreeMoveKeepsTheTargetInsideAQuarterBox) {
    cam->orthographicSize = 10;  // wdSize (10 * 1080 / 1920 * 2, 20)
    const float halfBoxX = viewer->wdSize().x / 4;
    struct Case {
        float right;
        float expectMove;
    } cases[] = {{halfBoxX + 0.5f, 0.5f}, {halfBoxX - 0.5f, 0}, {-(halfBoxX + 1), -1}};
    for (auto c : cases) {
        viewer->gameObject().SetPosition({0, 0, -10});
        target->SetPosition({c.right, -0.5f, 0});
        viewer->SetTrackTarget(target, true);
        viewer->AfterFrame(1.f / 60);
        EXPECT_NEAR(viewer->gameObject().position().x, c.expectMove, 1e-4f) << c.right;
        EXPECT_EQ(viewer->gameObject().position().z, -10) << "z stays";
    }
}

TEST_F(PortraitViewerTest, DragReleaseGlidesAndSlowsDown) {
    cam->orthographicSize = 20;  // a box wide enough that the target stays in it
    target->SetPosition({0, -0.5f, 0});
    viewer->SetTrackTarget(target, true);
    viewer->AddFreeMovement({1, 0}, 0.02f);
    viewer->FreeMovementDone();
    EXPECT_FLOAT_EQ(viewer->glideSpeed(), 50);
    viewer->AfterFrame(0.01f);
    // The drag step (1) and the glide (50 * 0.01) move the view the other way.
    EXPECT_NEAR(viewer->gameObject().position().x, -1.5f, 1e-4f);
    EXPECT_NEAR(viewer->glideSpeed(), 50 - 250 * 0.01f, 1e-4f);
    for (int i = 0; i < 200 && viewer->glideSpeed() > 0; ++i) viewer->AfterFrame(0.01f);
    EXPECT_EQ(viewer->glideSpeed(), 0) << "the glide stops";

    // A drag step without frame time moves the view but keeps the drag velocity.
    viewer->AddFreeMovement({2, 0}, 0.1f);
    viewer->AddFreeMovement({0.5f, 0}, 0);
    viewer->FreeMovementDone();
    EXPECT_FLOAT_EQ(viewer->glideSpeed(), 20);
}

TEST_F(PortraitViewerTest, NoTargetNoMovement) {
    viewer->SetTrackTarget(target, true);
    viewer->AddFreeMovement({1, 0}, 0.02f);
    viewer->FreeMovementDone();
    viewer->SetTrackTarget(nullptr, true);
    viewer->gameObject().SetPosition({3, 3, 0});
    viewer->AfterFrame(0.1f);
    EXPECT_EQ(viewer->gameObject().position(), (Vec3{3, 3, 0}));
    EXPECT_EQ(viewer->glideSpeed(), 0) << "setting a target clears the glide";
}

TEST(WorldViewerTable, VariationPatternAndKeys) {
    int ones = 0;
    for (int v : WorldViewer::kMapVariation) ones += v;
    EXPECT_EQ(ones, 293);
    EXPECT_EQ(WorldViewer::kMapVariation[14 * 31 + 1], 1) << "cell (-1, 45): row 14, column 1";
    EXPECT_EQ(WorldViewer::ToKey(-1, 2), 0xffffffff00000002ull);
    EXPECT_EQ(WorldViewer::ToKey(3, -1), 0x00000003ffffffffull);
}

// ---- ground tiles, from biome records written for the test

class GroundTilesTest : public ViewerTestOf<640, 360> {
protected:
    void SetUp() override {
        ViewerTestOf::SetUp();
        const std::string root = dir.path();
        std::filesystem::create_directories(root + "/Index");
        std::filesystem::create_directories(root + "/Tiles");
        // Biome 1: 2 x 2 tiles with a variation set; biome 200: one tile, never varied; 99999: unknown ground.
        WriteBiome(1, 1, 2, 2, true);
        WriteBiome(200, 200, 1, 1, true);
        WriteBiome(99999, 99999, 1, 1, false);
        eng().resources().SetRoot(root);
        map = engine::GameObject::Create("WorldMap")->AddComponent<WorldMap>();
        viewer->SetWorldMap(map);
        Step();
    }
    void WriteBiome(int id, int recordId, int nx, int ny, bool withB) {
        nlohmann::json rec{{"textureDir", "Tiles"}, {"biomeId", recordId}, {"numTilesX", nx}, {"numTilesY", ny}};
        for (const char* set : {"A", "B"}) {
            if (*set == 'B' && !withB) continue;
            nlohmann::json list = nlohmann::json::array();
            for (int i = 0; i < nx * ny; ++i) {
                const std::string name = "b" + std::to_string(id) + set + std::to_string(i);
                engine::Image img;
                img.width = img.height = 4;
                img.rgba.assign(64, 200);
                ASSERT_TRUE(engine::WritePng(img, dir.path() + "/Tiles/" + name + ".png"));
                list.push_back(name);
            }
            rec[std::string("tileSprites_") + set] = list;
        }
        std::ofstream(dir.path() + "/Index/BiomeTextureInfo_" + std::to_string(id) + ".json") << rec.dump();
    }
    void Chunk(int x, int y, int w, int h, const std::string& token) {
        auto c = std::make_shared<MapChunkUpdate>();
        c->wdPosX = x;
        c->wdPosY = y;
        c->chunkWidth = w;
        c->chunkHeight = h;
        for (int i = 0; i < w * h; ++i) c->chunkData += (i ? " " : "") + token;
        map->Commit(c);
    }
    std::string SpriteAt(int gx, int gy) {
        GroundTile* t = viewer->groundTileAt(gx, gy);
        if (!t || !t->biomeRenderer() || !t->biomeRenderer()->sprite) return "";
        return t->biomeRenderer()->sprite->name;
    }
    testsupport::TempDir dir;
    WorldMap* map = nullptr;
};

TEST_F(GroundTilesTest, NothingBeforeTheFirstChunk) {
    Step(3);
    EXPECT_EQ(viewer->groundTileCount(), 0u);
    EXPECT_EQ(viewer->frameCount(), 0);
}

TEST_F(GroundTilesTest, TilesCoverTheViewWithTheirMargins) {
    Chunk(-32, -32, 64, 64, "1:0:0");
    viewer->gameObject().SetPosition({0, 0, -10});
    viewer->AfterFrame(0);
    // ortho 5.3 * 360 / 640 = 2.98 -> a = 3; aspect * ortho = 5.3 -> b = 6; window index of (0, 0) is (32, 32).
    const int cols = (6 + 2) * 2 + 1, rows = 3 + 3 + 2 + 1;
    EXPECT_EQ(viewer->groundTileCount(), static_cast<size_t>(cols * rows));
    EXPECT_NE(viewer->groundTileAt(-8, -5), nullptr);
    EXPECT_NE(viewer->groundTileAt(8, 3), nullptr);
    EXPECT_EQ(viewer->groundTileAt(9, 0), nullptr);
    EXPECT_EQ(viewer->groundTileAt(0, 4), nullptr) << "no margin above";
    EXPECT_EQ(viewer->groundTileAt(0, -6), nullptr);
    // Higher rows draw first.
    GroundTile* t = viewer->groundTileAt(2, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->biomeRenderer()->sortingOrder, 34 + 64 * (64 - 35));
    EXPECT_EQ(t->gameObject().position(), (Vec3{2, 3, 0}));

    // Moving the view recycles the tiles that left it and keeps the others.
    GroundTile* kept = viewer->groundTileAt(8, 0);
    viewer->gameObject().SetPosition({10, 0, -10});
    viewer->AfterFrame(0);
    EXPECT_EQ(viewer->groundTileCount(), static_cast<size_t>(cols * rows));
    EXPECT_EQ(viewer->groundTileAt(-8, 0), nullptr);
    EXPECT_EQ(viewer->groundTileAt(8, 0), kept);
    EXPECT_EQ(viewer->frameCount(), 2);
}

TEST_F(GroundTilesTest, ReturnedGroundGoesToItsPoolAndIsLaidAgain) {
    Chunk(-32, -32, 64, 64, "1:0:0");
    viewer->gameObject().SetPosition({0, 0, -10});
    viewer->AfterFrame(0);
    const size_t laid = viewer->groundTileCount();
    ASSERT_GT(laid, 0u);
    GroundTile* t = viewer->groundTileAt(2, 3);
    ASSERT_NE(t, nullptr);
    const std::string sprite = SpriteAt(2, 3);

    // Every tile laid, and the cell each lies at, to find them again below.
    std::set<const GroundTile*> tiles;
    std::map<std::pair<int, int>, const GroundTile*> cells;
    for (int y = -40; y <= 40; ++y)
        for (int x = -40; x <= 40; ++x)
            if (const GroundTile* g = viewer->groundTileAt(x, y)) {
                tiles.insert(g);
                cells[{x, y}] = g;
            }
    ASSERT_EQ(tiles.size(), laid);

    viewer->ReturnGround();
    EXPECT_EQ(viewer->groundTileCount(), 0u);
    EXPECT_EQ(viewer->groundTileAt(2, 3), nullptr);
    EXPECT_FALSE(t->gameObject().activeInHierarchy()) << "a returned tile waits, switched off";
    viewer->ReturnGround();
    EXPECT_EQ(viewer->groundTileCount(), 0u);

    // The next pass with a map lays the same ground with the same tiles, none made anew, each at the very cell
    // it left (so it is not moved, and its place in the render index stands).
    viewer->AfterFrame(0);
    EXPECT_EQ(viewer->groundTileCount(), laid);
    std::set<const GroundTile*> again;
    size_t moved = 0;
    for (int y = -40; y <= 40; ++y)
        for (int x = -40; x <= 40; ++x)
            if (const GroundTile* g = viewer->groundTileAt(x, y)) {
                again.insert(g);
                moved += cells[{x, y}] != g;
            }
    EXPECT_EQ(again, tiles);
    EXPECT_EQ(moved, 0u) << "tiles laid again over the same cells at other cells than they left";
    ASSERT_NE(viewer->groundTileAt(2, 3), nullptr);
    EXPECT_TRUE(viewer->groundTileAt(2, 3)->gameObject().activeInHierarchy());
    EXPECT_EQ(SpriteAt(2, 3), sprite);
    EXPECT_EQ(viewer->groundTileAt(2, 3)->gameObject().position(), (Vec3{2, 3, 0}));

    // Returned again and laid about another place: each tile is found at its own cell and sits there.
    viewer->ReturnGround();
    viewer->gameObject().SetPosition({10, 0, -10});
    viewer->AfterFrame(0);
    EXPECT_EQ(viewer->groundTileCount(), laid);
    EXPECT_EQ(viewer->groundTileAt(1, 0), nullptr);
    for (const auto& [x, y] : {std::pair{2, 0}, std::pair{18, 0}, std::pair{10, -5}, std::pair{10, 3}}) {
        GroundTile* at = viewer->groundTileAt(x, y);
        ASSERT_NE(at, nullptr) << x << "," << y;
        EXPECT_EQ(at->gameObject().position(), (Vec3{float(x), float(y), 0})) << x << "," << y;
    }
}

TEST_F(GroundTilesTest, ACellWhoseTileWasDestroyedTakesTheNextTileLaid) {
    Chunk(-32, -32, 64, 64, "1:0:0");
    viewer->gameObject().SetPosition({0, 0, -10});
    viewer->AfterFrame(0);
    const size_t laid = viewer->groundTileCount();
    // A step aside gives some entries back (to be reused), then a tile still in view is destroyed.
    viewer->gameObject().SetPosition({3, 0, -10});
    viewer->AfterFrame(0);
    GroundTile* gone = viewer->groundTileAt(2, 3);
    ASSERT_NE(gone, nullptr);
    engine::GameObject::DestroyImmediate(&gone->gameObject());
    EXPECT_EQ(viewer->groundTileAt(2, 3), nullptr);

    // The next pass lays a tile at that cell and keeps it there; no tile is laid twice.
    for (int pass = 0; pass < 2; ++pass) {
        viewer->AfterFrame(0);
        GroundTile* at = viewer->groundTileAt(2, 3);
        ASSERT_NE(at, nullptr) << "pass " << pass;
        EXPECT_EQ(at->gameObject().position(), (Vec3{2, 3, 0}));
        EXPECT_TRUE(at->gameObject().activeInHierarchy());
    }
    GroundTile* kept = viewer->groundTileAt(2, 3);
    viewer->AfterFrame(0);
    EXPECT_EQ(viewer->groundTileAt(2, 3), kept) << "the cell keeps the tile laid in it";
    viewer->gameObject().SetPosition({0, 0, -10});
    viewer->AfterFrame(0);
    EXPECT_EQ(viewer->groundTileCount(), laid);
}

TEST_F(GroundTilesTest, SpriteChoiceFollowsThePatternAndTheVariation) {
    Chunk(-4, 40, 8, 8, "1:0:0");
    Chunk(-4, 40, 1, 1, "-1:0:0");
    Chunk(3, 40, 1, 1, "200:0:0");
    Chunk(2, 40, 1, 1, "77:0:0");  // no record: drawn as unknown ground
    viewer->gameObject().SetPosition({0, 44, -10});
    viewer->AfterFrame(0);
    // (-1, 45): variation row 14, column 1 is 1 -> the B set; tx = -1 mod 2 = 1, ty = 45 mod 2 = 1.
    EXPECT_EQ(SpriteAt(-1, 45), "Tiles/b1B3");
    // (0, 44): row 44 mod 31 = 13, column 0 is 0 -> the A set; tx 0, ty 0.
    EXPECT_EQ(SpriteAt(0, 44), "Tiles/b1A0");
    EXPECT_EQ(SpriteAt(1, 44), "Tiles/b1A1");
    EXPECT_EQ(SpriteAt(-4, 40), "Tiles/b99999A0") << "biome -1 uses the unknown ground";
    EXPECT_EQ(SpriteAt(2, 40), "Tiles/b99999A0");
    EXPECT_EQ(SpriteAt(3, 40), "Tiles/b200A0") << "a biome of 100 or more is never varied";
    EXPECT_EQ(viewer->groundTileAt(0, 44)->biomeId, 1);
    // A changed biome changes the sprite.
    Chunk(0, 44, 1, 1, "200:0:0");
    viewer->AfterFrame(0);
    EXPECT_EQ(SpriteAt(0, 44), "Tiles/b200A0");
}

// The ground follows a view moved by steps of every kind (none, within the margins, across them, wholly away,
// diagonally, back), and a return between: after each laying every cell of the view holds a tile of its own,
// switched on, at its cell, showing its cell's biome (the columns alternate between two biomes, so that a record
// looked up for the wrong cell shows) and drawn in its row's order; a cell the last view held too keeps its tile;
// no other tile under the ground's group is on.
TEST_F(GroundTilesTest, AMovedViewLaysEachCellOnceAndKeepsTheCellsItStillShows) {
    auto c = std::make_shared<MapChunkUpdate>();
    c->wdPosX = c->wdPosY = -32;
    c->chunkWidth = c->chunkHeight = 64;
    for (int i = 0; i < 64 * 64; ++i) c->chunkData += std::string(i ? " " : "") + (i % 2 ? "200:0:0" : "1:0:0");
    map->Commit(c);
    struct Step {
        int x, y;
        bool returnFirst;
    };
    const Step steps[] = {{0, 0, false},  {0, 0, false},  {1, 0, false},   {3, 2, false},  {-4, -1, false},
                          {20, 15, false}, {19, 14, true}, {-20, -20, false}, {0, 0, true}, {2, -3, false}};
    const int cols = (6 + 2) * 2 + 1, rows = 3 + 3 + 2 + 1;
    std::map<std::pair<int, int>, const GroundTile*> before;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y) + (s.returnFirst ? " after a return" : ""));
        if (s.returnFirst) {
            viewer->ReturnGround();
            before.clear();
        }
        viewer->gameObject().SetPosition({static_cast<float>(s.x), static_cast<float>(s.y), -10});
        viewer->AfterFrame(0);
        EXPECT_EQ(viewer->groundTileCount(), static_cast<size_t>(cols * rows));
        std::map<std::pair<int, int>, const GroundTile*> now;
        std::set<const GroundTile*> tiles;
        const engine::GameObject* group = nullptr;
        for (int y = s.y - 7; y <= s.y + 5; ++y)
            for (int x = s.x - 10; x <= s.x + 10; ++x) {
                GroundTile* t = viewer->groundTileAt(x, y);
                const bool inView = x >= s.x - 8 && x <= s.x + 8 && y >= s.y - 5 && y <= s.y + 3;
                ASSERT_EQ(t != nullptr, inView) << x << "," << y;
                if (!t) continue;
                group = t->gameObject().parent();
                EXPECT_TRUE(t->gameObject().activeInHierarchy()) << x << "," << y;
                EXPECT_EQ(t->gameObject().position(), (Vec3{float(x), float(y), 0})) << x << "," << y;
                const int mx = x + 32, my = y + 32;  // the window's cell (the map is centred on the origin)
                EXPECT_EQ(t->biomeId, mx % 2 ? 200 : 1) << x << "," << y;
                EXPECT_EQ(SpriteAt(x, y).rfind(mx % 2 ? "Tiles/b200" : "Tiles/b1", 0), 0u) << x << "," << y;
                EXPECT_EQ(t->biomeRenderer()->sortingOrder, mx + 64 * (64 - my)) << x << "," << y;
                if (auto it = before.find({x, y}); it != before.end()) {
                    EXPECT_EQ(t, it->second) << "the tile of a cell still in view changed at " << x << "," << y;
                }
                now[{x, y}] = t;
                tiles.insert(t);
            }
        EXPECT_EQ(tiles.size(), static_cast<size_t>(cols * rows)) << "a tile laid at two cells";
        ASSERT_NE(group, nullptr);
        size_t on = 0;
        for (const auto& child : group->children()) on += child->activeSelf();
        EXPECT_EQ(on, static_cast<size_t>(cols * rows)) << "tiles out of view left on";
        before = std::move(now);
    }
    viewer->ReturnGround();
    EXPECT_EQ(viewer->groundTileCount(), 0u);
    for (int y = -7; y <= 5; ++y)
        for (int x = -10; x <= 10; ++x) EXPECT_EQ(viewer->groundTileAt(x, y), nullptr) << x << "," << y;
}

}  // namespace
