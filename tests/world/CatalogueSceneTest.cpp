/*
 * Builds the catalogue scene with a real renderer and checks it in two ways: by what stands on the
 * board and by what was drawn. The fixture registers and loads the scene, then runs three frames,
 * so each test starts with a finished frame to read. One test compares the board's children with
 * the template ids and looks at the pixels for variety. The other uses positions in the last
 * frame's draw list as the drawing order, where a later draw covers an earlier one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/Graphics.h"
#include "world/CatalogueScene.h"
#include "world/ClothingController.h"
#include "world/ObjectBoard.h"
#include "world/ObjectController.h"
#include "world/ObjectManager.h"
#include "support/EngineFixture.h"

using namespace game;

namespace {

class CatalogueTest : public testsupport::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        eng().scenes().Register("catalogue", BuildCatalogueScene);
        eng().scenes().LoadSceneNow("catalogue");
        Step(3);
    }
    // Where in the last frame's draw list the first draw of a sprite is, or -1.
    static int DrawIndex(const std::vector<engine::DrawRecord>& draws, const std::string& sprite) {
        // With a sprite drawn several times, its earliest draw stands for it.
        for (size_t i = 0; i < draws.size(); ++i)
            if (draws[i].what == sprite) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(CatalogueTest, EveryKindIsLaidOutAndAScreenshotShowsIt) {
    auto* board = engine::Engine::Current().FindObjectOfType<ObjectBoard>();
    ASSERT_NE(board, nullptr);
    const auto ids = ListTemplateIds();
    EXPECT_GE(ids.size(), 60u);
    // Only direct children of the board that carry an ObjectController count. The ids go into a
    // set, so repeated kinds do no harm and a missing one is reported by its id.
    std::set<int> shown;
    for (auto& child : board->gameObject().children())
        if (auto* o = child->GetComponent<ObjectController>()) shown.insert(o->rawData().id);
    for (int id : ids) EXPECT_TRUE(shown.count(id)) << id;

    testsupport::TempDir dir;
    const std::string shot = dir.File("catalogue.png");
    ASSERT_TRUE(eng().renderer()->SaveScreenshot(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    engine::Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    std::set<uint32_t> colours;
    // Every seventh pixel in both directions is enough to judge variety. Red, green and blue are
    // packed into one number, so (1, 2, 3) becomes 0x010203, and alpha plays no part.
    for (int y = 0; y < img.height; y += 7)
        for (int x = 0; x < img.width; x += 7) {
            auto c = img.PixelAt(x, y);
            colours.insert((c.R8() << 16) | (c.G8() << 8) | c.B8());
        }
    EXPECT_GT(colours.size(), 40u);
}

TEST_F(CatalogueTest, PartsAreDrawnInTheirOrder) {
    const auto& draws = eng().renderer()->lastFrameDraws();
    ASSERT_FALSE(draws.empty());
    // The shadow under the feet, the body under the head, the berries over the bush.
    const int shadow = DrawIndex(draws, "ObjectSprites/shadow");
    const int body = DrawIndex(draws, "ObjectSprites/person_medium_m_body_baby");
    const int head = DrawIndex(draws, "ObjectSprites/person_medium_m_head_baby");
    const int foot = DrawIndex(draws, "ObjectSprites/person_medium_m_foot_baby");
    // A missing sprite gives -1, which is less than any found index, so the left side of a
    // comparison has to be checked first. The right side then needs no check of its own: with the
    // shadow at 0 or later, a missing foot at -1 fails the test.
    ASSERT_GE(shadow, 0);
    ASSERT_GE(body, 0);
    EXPECT_LT(shadow, foot);
    EXPECT_LT(body, head);
    EXPECT_LT(DrawIndex(draws, "ObjectSprites/gooseberry_bush"), DrawIndex(draws, "ObjectSprites/gooseberry_cluster"));
    // A dressed person: the hat over the head, the coat over the body, and floors under every object.
    const int hat = DrawIndex(draws, "ObjectSprites/wool_hat");
    const int coat = DrawIndex(draws, "ObjectSprites/sealskin_coat_worn");
    EXPECT_GT(hat, DrawIndex(draws, "ObjectSprites/person_medium_m_head_adult"));
    EXPECT_GT(coat, DrawIndex(draws, "ObjectSprites/person_medium_m_body_adult"));
    const int floor = DrawIndex(draws, "ObjectSprites/wooden_floor");
    ASSERT_GE(floor, 0);
    EXPECT_LT(floor, DrawIndex(draws, "ObjectSprites/stone"));
}

}  // namespace
