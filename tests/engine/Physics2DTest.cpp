// Box overlap queries: layers, enable flags, renderer bounds and a stable order of hits.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Physics2D.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Physics2DTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NewScene();
    }
    // Makes an object centred at pos with one collider. The collider is returned so that a test
    // can change it or reach its object.
    Collider2D* Box(const std::string& name, Vec2 pos, Vec2 size, const std::string& layer = "Objects") {
        auto* o = GameObject::Create(name);
        o->SetPosition(Vec3(pos, 0));
        o->SetLayer(Layers::NameToLayer(layer));
        auto* c = o->AddComponent<Collider2D>();
        c->size = size;
        return c;
    }
    // Keeps the order of the hits, so comparing the names checks the order too.
    static std::vector<std::string> Names(const std::vector<Collider2D*>& hits) {
        std::vector<std::string> out;
        for (auto* h : hits) out.push_back(h->gameObject().name());
        return out;
    }
};

TEST_F(Physics2DTest, OverlapBoxReturnsEveryHitInAddingOrder) {
    Box("c", {0.1f, 0}, {1, 1});
    Box("a", {0, 0}, {1, 1});
    Box("far", {5, 5}, {1, 1});
    // The query spans -0.125 to 0.125, and this box starts at 0.625 - 0.5 = 0.125. These values
    // are exact in binary, so the touch does not hang on rounding.
    Box("edge", {0.625f, 0}, {1, 1});  // its left edge touches the query's right edge
    // This box and the next two lie right over the query, so only the enable flag, the active flag
    // and the layer can keep them out.
    auto* off = Box("off", {0, 0}, {1, 1});
    off->SetEnabled(false);
    auto* inactive = Box("inactive", {0, 0}, {1, 1});
    inactive->gameObject().SetActive(false);
    Box("other-layer", {0, 0}, {1, 1}, "UI");
    Box("highlighted", {0, 0.2f}, {1, 1}, "Highlighted");
    const uint32_t mask = Layers::Mask({"Objects", "Highlighted"});
    // "c" comes before "a" although "a" is nearer the centre: hits are sorted neither by distance
    // nor by name, and repeated queries must agree.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(Names(Physics2D::OverlapBoxAll({0, 0}, {0.25f, 0.25f}, mask)),
                  (std::vector<std::string>{"c", "a", "edge", "highlighted"}));
    EXPECT_EQ(Names(Physics2D::OverlapBoxAll({5, 5}, {0.25f, 0.25f}, mask)), (std::vector<std::string>{"far"}));
    EXPECT_TRUE(Physics2D::OverlapBoxAll({20, 0}, {0.25f, 0.25f}, mask).empty());
}

TEST_F(Physics2DTest, ZeroSizeTakesTheRendererBoundsAndScaleApplies) {
    auto* o = GameObject::Create("sprite");
    auto* r = o->AddComponent<SpriteRenderer>();
    Sprite s;
    s.rect = Rect(0, 0, 200, 100);
    s.pivot = {0.5f, 0};
    r->sprite = s;
    auto* c = o->AddComponent<Collider2D>();
    // The collider's size was never set. The 200 x 100 pixel sprite is 2 x 1 units, and its pivot
    // at the middle of the bottom edge puts the left side at -1 and the bottom at 0.
    EXPECT_EQ(c->WorldBounds(), Rect(-1, 0, 2, 1));
    auto* boxed = Box("scaled", {1, 1}, {1, 2});
    boxed->offset = {1, 0};
    boxed->gameObject().SetLocalScale({2, 2, 1});
    // The scale applies to the offset as well as the size: the centre is 1 + 1 * 2 = 3 across and
    // 1 up, the size 2 x 4, so the corner is at 2, -1.
    EXPECT_EQ(boxed->WorldBounds(), Rect(2, -1, 2, 4));
    auto merged = Physics2D::MergedBounds(*o);
    ASSERT_TRUE(merged);
    // Only the object passed in counts; the scaled box beside it adds nothing.
    EXPECT_EQ(*merged, Rect(-1, 0, 2, 1));
    // An object with nothing to measure gives no value rather than an empty rectangle.
    EXPECT_FALSE(Physics2D::MergedBounds(*GameObject::Create("empty")));
}

}  // namespace
