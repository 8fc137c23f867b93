// An object whose part tree hangs on its root draws exactly as the same object built with a "Parts" node:
// the same draws in the same order and the same pixels, beside neighbours it overlaps, sorted parts,
// switched looks, containers holding things, animations, mirroring and floors alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "world/ContainerController.h"
#include "world/ObjectTemplate.h"
#include "world/ObjectsFixture.h"
#include "world/SortingOrderController.h"

using namespace game;

namespace {

struct Drawn {
    std::vector<engine::DrawRecord> draws;
    engine::Image pixels;
};

struct Case {
    const char* what;
    int id;
    bool onRoot;  // the kind's instances hang their parts on the root
    std::function<void(ObjectController&, ObjectManager&, ObjectBoard&)> dress;
};

class PartsOnRootTest : public testsupport::ObjectsRenderScene {
protected:
    void SetUp() override {
        testsupport::ObjectsRenderScene::SetUp();
        // Neighbours behind, in front of, beside and under the object, each overlapping it (none animates,
        // so that they draw the same at every frame).
        for (auto [id, x, y] : {std::tuple{198, 0, 1}, {33, 0, -1}, {2142, 1, 0}, {610, 0, 0}}) board->Place(id, {x, y});
        Step(2);
    }

    Drawn Draw(const Case& c, bool keepNode) {
        auto tmpl = manager->GetTemplate(c.id);
        EXPECT_TRUE(tmpl) << c.what;
        if (!tmpl) return {};
        tmpl->keepVisualNode = keepNode;
        EXPECT_EQ(tmpl->PartsOnRoot(), c.onRoot && !keepNode) << c.what;
        ObjectController* obj = manager->CreateNewObject(c.id, board, false);
        tmpl->keepVisualNode = false;
        EXPECT_NE(obj, nullptr) << c.what;
        if (!obj) return {};
        EXPECT_EQ(obj->gameObject().FindChild("Parts") == nullptr, c.onRoot && !keepNode) << c.what;
        EXPECT_EQ(obj->visualRoot() == &obj->gameObject(), c.onRoot && !keepNode) << c.what;
        EXPECT_NE(obj->sortController(), nullptr) << c.what;
        board->Put(obj, {0, 0});
        if (c.dress) c.dress(*obj, *manager, *board);
        Step(4);
        Drawn out;
        out.draws = eng().renderer()->lastFrameDraws();
        EXPECT_TRUE(eng().renderer()->ReadPixels(out.pixels));
        EXPECT_FALSE(obj->parts().empty()) << c.what;
        board->Remove(obj);
        engine::GameObject::Destroy(&obj->gameObject());
        Step(2);
        return out;
    }
};

void Fill(ObjectController& o, ObjectManager& m, ObjectBoard& b, std::initializer_list<int> ids) {
    auto* c = o.container();
    ASSERT_NE(c, nullptr);
    for (int id : ids) ASSERT_TRUE(c->PushBack(m.CreateNewObject(id, &b, false)));
}

TEST_F(PartsOnRootTest, DrawsAsWithAPartsNode) {
    const std::vector<Case> cases = {
        {"a bush of sorted parts, animated", 30, true, nullptr},
        {"a ditch of switched looks", 630, true, nullptr},
        {"a basket holding things", 292, true, [](auto& o, auto& m, auto& b) { Fill(o, m, b, {31, 33, 40}); }},
        {"a backpack of parts holding one thing", 198, true, [](auto& o, auto& m, auto& b) { Fill(o, m, b, {31}); }},
        {"a mirrored cart with a turning wheel", 651, true,
         [](auto& o, auto&, auto&) {
             o.SetVisualFlipped(true);
             o.SetMoveSpeed(1);
         }},
        {"a tree that does not mirror", 2142, true, [](auto& o, auto&, auto&) { o.SetVisualFlipped(true); }},
        {"a mirrored stone set back to scale one", 33, true,
         [](auto& o, auto&, auto&) {
             o.SetVisualFlipped(true);
             o.ReconcileFlipState();
         }},
        {"a floor", 611, true, nullptr},
        {"a mirrored pie, highlighted", 680, true,
         [](auto& o, auto&, auto&) {
             o.SetVisualFlipped(true);
             o.SetHighlighted(3);
         }},
        {"a fence drawn behind players", 622, false, nullptr},
        {"a person", 19, false, nullptr},
    };
    for (const Case& c : cases) {
        const Drawn node = Draw(c, true);
        const Drawn root = Draw(c, false);
        ASSERT_FALSE(node.draws.empty()) << c.what;
        ASSERT_EQ(node.draws.size(), root.draws.size()) << c.what;
        for (size_t i = 0; i < node.draws.size(); ++i) {
            const auto &a = node.draws[i], &b = root.draws[i];
            EXPECT_EQ(a.what, b.what) << c.what << ", draw " << i;
            EXPECT_EQ(a.screen, b.screen) << c.what << ", draw " << i << " of " << a.what;
            EXPECT_EQ(a.color, b.color) << c.what << ", draw " << i << " of " << a.what;
        }
        EXPECT_TRUE(node.pixels.rgba == root.pixels.rgba) << c.what;
    }
}

TEST_F(PartsOnRootTest, MirroringOnTheRootSurvivesTheScaleOfOthers) {
    // The root's mirroring is the visual root's: put back to scale one, moved under a creature or into a
    // slot, the object stays mirrored as it would with a "Parts" node.
    ObjectController* cart = board->Place(651, {3, 3});
    ASSERT_NE(cart, nullptr);
    ASSERT_TRUE(cart->visualOnRoot());
    cart->SetVisualFlipped(true);
    EXPECT_TRUE(cart->visualFlipped());
    cart->ClearRootScale();
    EXPECT_TRUE(cart->visualFlipped());
    EXPECT_EQ(cart->gameObject().localScale(), (engine::Vec3{-1, 1, 1}));
    cart->gameObject().SetLocalScale({0.5f, 0.5f, 1});  // a view showing it smaller
    cart->SetVisualFlipped(true);
    EXPECT_EQ(cart->gameObject().localScale(), (engine::Vec3{-0.5f, 0.5f, 1}));
    cart->SetVisualFlipped(false);
    EXPECT_EQ(cart->gameObject().localScale(), (engine::Vec3{0.5f, 0.5f, 1}));
    cart->ReconcileFlipState();
    EXPECT_FALSE(cart->visualFlipped());
    EXPECT_EQ(cart->gameObject().localScale(), (engine::Vec3{1, 1, 1}));
}

}  // namespace
