// Draw order with sorting groups, sprite masks as clips, visibility callbacks and the outline pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class GraphicsTest : public testsupport::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        NewScene();
        auto* camObj = GameObject::Create("cam");
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 1.8f;  // 100 pixels per unit on 360 pixels
        cam->backgroundColor = Color::Black();
    }
    // A named 10x10 texture of one colour (100 pixels per unit: 0.1 units wide).
    Sprite Solid(const std::string& name, Color c, int size = 10) {
        Image img;
        img.width = img.height = size;
        img.rgba.resize(static_cast<size_t>(size) * size * 4);
        for (int i = 0; i < size * size; ++i) {
            img.rgba[i * 4] = c.R8();
            img.rgba[i * 4 + 1] = c.G8();
            img.rgba[i * 4 + 2] = c.B8();
            img.rgba[i * 4 + 3] = c.A8();
        }
        Sprite s;
        s.texture = eng().renderer()->CreateTexture(img, name);
        s.rect = Rect(0, 0, static_cast<float>(size), static_cast<float>(size));
        s.name = name;
        return s;
    }
    SpriteRenderer* Add(const std::string& name, GameObject* parent, const std::string& layer, int order,
                        Vec3 pos = {}) {
        auto* o = GameObject::Create(name, parent);
        o->SetLocalPosition(pos);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Solid(name, Color::White());
        r->sortingLayer = layer;
        r->sortingOrder = order;
        return r;
    }
    std::vector<std::string> DrawnNames(int target = 0) {
        std::vector<std::string> out;
        for (auto& d : eng().renderer()->lastFrameDraws())
            if (d.what != "rect" && d.target == target) out.push_back(d.what);
        return out;
    }
    Camera* cam = nullptr;
};

TEST_F(GraphicsTest, SortingGroupsKeepTheirPartsTogetherAndNest) {
    SortingLayers::Set({"Default", "Floor", "Objects"});
    // Two objects with groups; their parts carry orders that would interleave without the groups.
    auto* a = GameObject::Create("A");
    auto* ga = a->AddComponent<SortingGroup>();
    ga->sortingLayer = "Objects";
    ga->sortingOrder = 5;
    auto* b = GameObject::Create("B");
    auto* gb = b->AddComponent<SortingGroup>();
    gb->sortingLayer = "Objects";
    gb->sortingOrder = 2;
    Add("a-high", a, "Objects", 100);
    Add("a-low", a, "Objects", -100);
    Add("b-high", b, "Objects", 50);
    Add("b-low", b, "Objects", 1);
    // A nested group inside A sorts as a unit among A's parts.
    auto* inner = GameObject::Create("inner", a);
    auto* gi = inner->AddComponent<SortingGroup>();
    gi->sortingLayer = "Objects";
    gi->sortingOrder = 0;
    Add("in-2", inner, "Objects", 999);
    Add("in-1", inner, "Default", 0);
    Add("floor", nullptr, "Floor", 1000);
    Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"floor", "b-low", "b-high", "a-low", "in-1", "in-2", "a-high"}));
    // Moving B's group above A moves all of B's parts.
    gb->sortingOrder = 9;
    Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"floor", "a-low", "in-1", "in-2", "a-high", "b-low", "b-high"}));
}

TEST_F(GraphicsTest, OrderLayerThenOrderThenDepthThenAdding) {
    SortingLayers::Set({"Default", "Top"});
    Add("top", nullptr, "Top", -5);
    Add("near", nullptr, "Default", 0, {0, 0, -1});
    Add("far", nullptr, "Default", 0, {0, 0, 3});
    Add("first", nullptr, "Default", 1);
    Add("second", nullptr, "Default", 1);
    Step();
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"far", "near", "first", "second", "top"}));
}

TEST_F(GraphicsTest, MaskInteractionClipsInsideAndOutside) {
    auto big = Solid("big", Color::Red(), 100);  // 1x1 unit: 100x100 pixels centred on the screen
    auto* inside = GameObject::Create("inside");
    auto* ri = inside->AddComponent<SpriteRenderer>();
    ri->sprite = big;
    ri->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto* maskObj = GameObject::Create("mask");
    maskObj->SetPosition({0.25f, 0, 0});
    auto* mask = maskObj->AddComponent<SpriteMask>();
    mask->size = {0.5f, 0.5f};  // pixels 320..370 x 155..205
    Step();
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    EXPECT_EQ(img.PixelAt(340, 180), Color::Red());   // inside the mask
    EXPECT_EQ(img.PixelAt(300, 180), Color::Black());  // in the sprite, outside the mask
    ri->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    Step();
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    EXPECT_EQ(img.PixelAt(340, 180), Color::Black());
    EXPECT_EQ(img.PixelAt(300, 180), Color::Red());
    EXPECT_EQ(img.PixelAt(340, 140), Color::Red());  // above the mask
    ri->maskInteraction = SpriteMaskInteraction::None;
    Step();
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    EXPECT_EQ(img.PixelAt(340, 180), Color::Red());
    EXPECT_EQ(img.PixelAt(300, 180), Color::Red());
}

struct VisibilityProbe : Component {
    std::vector<std::string>* log = nullptr;
    void OnBecameVisible() override { log->push_back("visible"); }
    void OnBecameInvisible() override { log->push_back("invisible"); }
};

TEST_F(GraphicsTest, VisibilityCallbacksFollowCamerasLayersAndEnabling) {
    std::vector<std::string> log;
    auto* r = Add("thing", nullptr, "Default", 0);
    r->gameObject().AddComponent<VisibilityProbe>()->log = &log;
    int events = 0;
    auto sub = r->becameVisibleEvent().Subscribe([&] { ++events; });
    Step();
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"visible"}));
    Step(2);  // no repeats while it stays in view
    EXPECT_EQ(log.size(), 1u);
    r->gameObject().SetPosition({10, 0, 0});  // far outside the view
    Step();
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible"}));
    r->gameObject().SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(events, 2);
    // A camera mask that leaves the object's layer out hides it; switching the renderer off does too.
    r->gameObject().SetLayer(Layers::NameToLayer("Hidden"));
    cam->cullingMask = ~Layers::Mask({"Hidden"});
    Step();
    EXPECT_FALSE(r->isVisible());
    cam->cullingMask = 0xffffffffu;
    Step();
    EXPECT_TRUE(r->isVisible());
    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(log.back(), "invisible");
}

TEST_F(GraphicsTest, VisibilityRunsWithoutARenderer) {
    eng().SetRenderer(nullptr);
    auto* o = GameObject::Create("plain");
    auto* r = o->AddComponent<SpriteRenderer>();
    Sprite s;
    s.rect = Rect(0, 0, 10, 10);
    r->sprite = s;
    Step();
    EXPECT_TRUE(r->isVisible());
    o->SetPosition({-50, 0, 0});
    Step();
    EXPECT_FALSE(r->isVisible());
}

TEST_F(GraphicsTest, OutlinePassDrawsARingInItsColourOffScreenThenOverTheFrame) {
    const int highlighted = Layers::NameToLayer("Highlighted");
    auto* pass = cam->gameObject().AddComponent<OutlinePass>();
    pass->layer = highlighted;
    pass->thickness = 3;
    auto* o = GameObject::Create("obj");
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Solid("obj", Color(0, 0, 1), 40);  // 40x40 pixels at 300..340 x 160..200
    Step();
    EXPECT_EQ(DrawnNames(1).size(), 0u);  // nothing on the layer: no pass
    o->SetLayer(highlighted);
    Step();
    ASSERT_TRUE(pass->target());
    EXPECT_EQ(DrawnNames(pass->target()->id()), (std::vector<std::string>{"obj"}));
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    EXPECT_EQ(img.PixelAt(320, 180), Color(0, 0, 1));  // the sprite stays on top
    EXPECT_EQ(img.PixelAt(298, 180), Color::Green());  // the ring just outside
    EXPECT_EQ(img.PixelAt(320, 202), Color::Green());
    EXPECT_EQ(img.PixelAt(290, 180), Color::Black());  // beyond the ring
    pass->color = Color::Red();
    Step();
    ASSERT_TRUE(eng().renderer()->ReadPixels(img));
    EXPECT_EQ(img.PixelAt(298, 180), Color::Red());
}

TEST_F(GraphicsTest, CameraWithATargetDrawsOffScreenWithReplacementColours) {
    auto* second = GameObject::Create("second")->AddComponent<Camera>();
    second->orthographicSize = cam->orthographicSize;
    second->targetTexture = eng().renderer()->CreateTarget();
    second->replacement = [](const Renderable& r) -> std::optional<Color> {
        if (!r.properties().HasFloat("_HighlightId")) return std::nullopt;
        return Color(r.properties().GetFloat("_HighlightId") / 255.f, 0, 0);
    };
    auto* a = Add("with-id", nullptr, "Default", 0);
    a->editProperties().SetFloat("_HighlightId", 7);
    Add("without", nullptr, "Default", 0, {1, 0, 0});
    Step();
    EXPECT_EQ(DrawnNames(second->targetTexture->id()), (std::vector<std::string>{"with-id"}));
    Image img;
    ASSERT_TRUE(eng().renderer()->ReadTarget(second->targetTexture, img));
    EXPECT_EQ(img.PixelAt(320, 180).R8(), 7);
    EXPECT_EQ(img.PixelAt(420, 180).a, 0.f);
}

TEST_F(GraphicsTest, ScreenAndWorldRoundTripWithAViewport) {
    cam->viewport = Rect(0.5f, 0, 0.5f, 1);
    cam->gameObject().SetPosition({2, 1, -10});
    const Vec2Int screen{640, 360};
    struct Case { Vec2 world; Vec2 screen; };
    for (auto c : {Case{{2, 1}, {480, 180}}, Case{{3, 1}, {580, 180}}, Case{{2, 2}, {480, 80}}}) {
        Vec2 s = cam->WorldToScreen(c.world, screen);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        Vec2 w = cam->ScreenToWorld(c.screen, screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
    }
}

}  // namespace

namespace {

// How far two colours are apart in bytes, the most of the channels.
int ByteDistance(Color a, Color b) {
    return std::max({std::abs(a.R8() - b.R8()), std::abs(a.G8() - b.G8()), std::abs(a.B8() - b.B8()),
                     std::abs(a.A8() - b.A8())});
}

TEST_F(GraphicsTest, ScaledTintedMirroredSpritesShowTheirPixels) {
    // 4 x 2 texels: the left half red, the right half blue; drawn ten times its size, 40 x 20 pixels about the
    // centre of the screen (300..340 x 170..190).
    const Color kBlue(0, 0, 1, 1);
    Image img;
    img.width = 4;
    img.height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const Color c = x < 2 ? Color::Red() : kBlue;
            img.rgba.insert(img.rgba.end(), {c.R8(), c.G8(), c.B8(), 255});
        }
    Sprite halves;
    halves.texture = eng().renderer()->CreateTexture(img, "halves");
    halves.rect = Rect(0, 0, 4, 2);
    auto* o = GameObject::Create("halves");
    o->SetLocalScale({10, 10, 1});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = halves;
    struct Case {
        const char* what;
        bool flip;
        Color tint;
        float scale;
        Color left, right;  // at a quarter and three quarters of the drawn width
    };
    const Color dimRed(0.5f, 0, 0, 1), dimBlue(0, 0, 0.5f, 1);
    const std::vector<Case> cases = {
        {"plain", false, Color::White(), 10, Color::Red(), kBlue},
        {"mirrored", true, Color::White(), 10, kBlue, Color::Red()},
        {"tinted and mirrored", true, Color(0.5f, 0.5f, 0.5f, 1), 10, dimBlue, dimRed},
        {"plain again", false, Color::White(), 10, Color::Red(), kBlue},
        {"larger", false, Color::White(), 20, Color::Red(), kBlue},
        {"half see-through over black", false, Color(1, 1, 1, 0.5f), 10, dimRed, dimBlue},
    };
    for (const auto& c : cases) {
        r->flipX = c.flip;
        r->SetColor(c.tint);
        o->SetLocalScale({c.scale, c.scale, 1});
        Step();
        Image shot;
        ASSERT_TRUE(eng().renderer()->ReadPixels(shot));
        const float half = 2 * c.scale;  // half the drawn width in pixels
        const int y = 180;
        EXPECT_LE(ByteDistance(shot.PixelAt(static_cast<int>(320 - half / 2), y), c.left), 2) << c.what;
        EXPECT_LE(ByteDistance(shot.PixelAt(static_cast<int>(320 + half / 2), y), c.right), 2) << c.what;
        EXPECT_EQ(shot.PixelAt(static_cast<int>(320 - half) - 2, y), Color::Black()) << c.what << ": left of it";
        EXPECT_EQ(shot.PixelAt(static_cast<int>(320 + half) + 2, y), Color::Black()) << c.what << ": right of it";
        EXPECT_EQ(shot.PixelAt(320, static_cast<int>(180 - c.scale) - 2), Color::Black()) << c.what << ": above";
    }
}

}  // namespace

// The cameras find renderers through an index of world cells that each change of a renderer's bounds inputs
// updates; what they draw and what reads as visible must stay what a test of every renderer gives.
TEST_F(GraphicsTest, CamerasFindRenderersThroughEveryChange) {
    // Every renderer in one layer and order at one depth: each camera draws what it sees in order of adding.
    std::vector<SpriteRenderer*> all;
    auto add = [&](const std::string& name, GameObject* parent, Vec3 pos, int size = 10) {
        auto* o = GameObject::Create(name, parent);
        o->SetLocalPosition(pos);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Solid(name, Color::White(), size);
        all.push_back(r);
        return r;
    };
    // The view is x -3.2..3.2, y -1.8..1.8; cells are a few units wide, so these lie in and around it.
    auto* near = add("near", nullptr, {1, 1, 0});
    auto* far = add("far", nullptr, {30, 0, 0});
    auto* holder = GameObject::Create("holder");
    holder->SetLocalPosition({-20, 5, 0});
    auto* child = add("child", holder, {0.5f, 0, 0});
    auto* edge = add("edge", nullptr, {4.1f, 0, 0}, 100);  // right of the view, mirrored into it below
    auto* grows = add("grows", nullptr, {0, 6, 0});
    auto* huge = add("huge", nullptr, {-40, -40, 0});
    huge->gameObject().SetLocalScale({800, 1, 1});  // 80 units wide: over many cells
    auto* blank = add("blank", nullptr, {0, 0, 0});
    blank->sprite.reset();  // no bounds
    auto* mover = add("mover", nullptr, {2, -1, 0});
    Camera* second = nullptr;
    SpriteRenderer* late = nullptr;
    SpriteRenderer* tall = nullptr;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"as made", [] {}},
        {"into view", [&] { far->gameObject().SetPosition({-2, 0, 0}); }},
        {"out of view", [&] { near->gameObject().SetPosition({9, 9, 0}); }},
        {"a parent moves its child into view", [&] { holder->SetLocalPosition({0, 0, 0}); }},
        {"a parent scales its child out of view", [&] { holder->SetLocalScale({10, 10, 1}); }},
        {"the parent turns back, scale kept", [&] { holder->SetLocalScale({1, 1, 1}); }},
        {"mirrored into view about its pivot",
         [&] {
             Sprite s = *edge->sprite;
             s.pivot = {0, 0.5f};
             edge->sprite = s;
         }},
        {"flipped", [&] { edge->flipX = true; }},
        {"a bigger sprite reaches into view", [&] { grows->sprite = Solid("grows", Color::White(), 900); }},
        {"a smaller one leaves it", [&] { grows->sprite = Solid("grows", Color::White(), 10); }},
        {"a huge one moves over the view", [&] { huge->gameObject().SetPosition({0, 0, 0}); }},
        {"a sprite given to a blank renderer", [&] { blank->sprite = Solid("blank", Color::White()); }},
        {"switched off", [&] { far->SetEnabled(false); }},
        {"its object off", [&] { child->gameObject().SetActive(false); }},
        {"switched on again", [&] { far->SetEnabled(true); }},
        {"its object on again", [&] { child->gameObject().SetActive(true); }},
        // Renderers that are off are not placed again as they move: each must be found where it is once on.
        {"switched off and moved out of view",
         [&] {
             far->SetEnabled(false);
             far->gameObject().SetPosition({-30, 0, 0});
         }},
        {"switched on out of view", [&] { far->SetEnabled(true); }},
        {"switched off and moved back into view",
         [&] {
             far->SetEnabled(false);
             far->gameObject().SetPosition({-2, 0, 0});
         }},
        {"switched on in view", [&] { far->SetEnabled(true); }},
        // One that is off leaves the pose walks at the first move it hears of, and joins them again when on.
        {"switched off and moved twice, out of view and back",
         [&] {
             far->SetEnabled(false);
             far->gameObject().SetPosition({-30, 0, 0});
             EXPECT_FALSE(far->watchingPose());
             far->gameObject().SetPosition({-2.5f, 0, 0});
         }},
        {"switched on, then moved out of view",
         [&] {
             far->SetEnabled(true);
             EXPECT_TRUE(far->watchingPose());
             far->gameObject().SetPosition({40, 0, 0});
         }},
        {"moved back into view", [&] { far->gameObject().SetPosition({-2, 0, 0}); }},
        {"its object off while its parent carries it out of view",
         [&] {
             child->gameObject().SetActive(false);
             holder->SetLocalPosition({25, 0, 0});
         }},
        {"its object on out of view", [&] { child->gameObject().SetActive(true); }},
        {"its object off while carried back into view",
         [&] {
             child->gameObject().SetActive(false);
             holder->SetLocalPosition({0, 0, 0});
         }},
        {"its object on in view", [&] { child->gameObject().SetActive(true); }},
        {"its parent carries it out of view once on again", [&] { holder->SetLocalPosition({0, -30, 0}); }},
        {"its object off while its parent turns and carries it back",
         [&] {
             child->gameObject().SetActive(false);
             holder->SetLocalRotation(90);
             holder->SetLocalPosition({0, 0, 0});
         }},
        {"its object on, then its parent turns back", [&] {
             child->gameObject().SetActive(true);
             holder->SetLocalRotation(0);
         }},
        // A renderer waiting to be placed hears no more of its pose until a look-up places it: each must be
        // found where its last change left it, and told again once placed.
        {"moved out of view and back before a look-up",
         [&] {
             near->gameObject().SetPosition({1, 1, 0});
             EXPECT_TRUE(near->poseNoticesHeld());
             near->gameObject().SetPosition({9, -9, 0});
             near->gameObject().SetPosition({1.5f, 1, 0});
         }},
        {"placed by a look-up within the frame, then moved out of view",
         [&] {
             near->gameObject().SetPosition({1, 1, 0});
             UpdateVisibility(eng().renderer()->outputSize());
             EXPECT_FALSE(near->poseNoticesHeld());
             near->gameObject().SetPosition({9, 9, 0});
         }},
        {"moved back, then carried out of view by a parent that turns",
         [&] {
             child->gameObject().SetLocalPosition({0.5f, 0, 0});
             holder->SetLocalRotation(45);
             holder->SetLocalPosition({0, -30, 0});
         }},
        {"carried back by a turn of its parent and placed, then that parent moves it out of view",
         [&] {
             holder->SetLocalPosition({0, 0, 0});
             holder->SetLocalRotation(180);
             UpdateVisibility(eng().renderer()->outputSize());
             child->gameObject().SetLocalPosition({0.25f, 0, 0});
             UpdateVisibility(eng().renderer()->outputSize());
             holder->SetLocalPosition({0, 30, 0});
         }},
        {"its parent turns back into view, then it is switched off and on again",
         [&] {
             holder->SetLocalPositionAndRotation({0, 0, 0}, 0);
             child->SetEnabled(false);
             holder->SetLocalPosition({0, 0.5f, 0});
             child->SetEnabled(true);
         }},
        {"moved under another parent", [&] { mover->gameObject().SetParent(holder, false); }},
        {"that parent moves it away", [&] { holder->SetLocalPosition({0, 50, 0}); }},
        {"the camera follows it", [&] { cam->gameObject().SetPosition({0, 50, 0}); }},
        {"the camera comes back", [&] { cam->gameObject().SetPosition({0, 0, 0}); }},
        {"a renderer added in view", [&] { late = add("late", nullptr, {0.5f, 0.5f, 0}); }},
        {"a second camera on the right half, elsewhere",
         [&] {
             auto* o = GameObject::Create("cam2");
             o->SetPosition({0, 50, 0});
             second = o->AddComponent<Camera>();
             second->orthographicSize = 1.8f;
             second->clearBackground = false;
             second->depth = 1;
             second->viewport = Rect(0.5f, 0, 0.5f, 1);
         }},
        {"its mask leaves a layer out",
         [&] {
             child->gameObject().SetLayer(Layers::NameToLayer("Hidden"));
             mover->gameObject().SetLayer(Layers::NameToLayer("Hidden"));
             second->cullingMask = ~Layers::Mask({"Hidden"});
         }},
        // The cell x 0..4 reaches past the view's right edge (3.2): moves within it keep the renderer's cells, and
        // its bounds must follow all the same.
        {"moved into the cell that holds the view's edge", [&] { near->gameObject().SetPosition({3.0f, 0.5f, 0}); }},
        {"moved within its cells past the view's edge", [&] { near->gameObject().SetPosition({3.5f, 0.5f, 0}); }},
        {"moved within its cells back into view", [&] { near->gameObject().SetPosition({3.1f, 0.5f, 0}); }},
        // A renderer keeps its cells only while its four edges stay in theirs: a tall one beside the view,
        // in one column and two rows of cells, made wide and low from the same first cell reaches one column
        // further, into the view, and one row less.
        {"a tall renderer beside the view",
         [&] {
             tall = add("tall", nullptr, {-4.3f, 0, 0});
             tall->gameObject().SetLocalScale({1, 10, 1});
         }},
        {"made wide and low from its first cell, into the view",
         [&] {
             tall->gameObject().SetLocalScale({40, 1, 1});
             tall->gameObject().SetLocalPosition({-5, -0.3f, 0});
         }},
        {"destroyed",
         [&] {
             GameObject::Destroy(&late->gameObject());
             all.erase(std::find(all.begin(), all.end(), late));
             Step();  // gone at the end of the frame
         }},
        {"the first camera off", [&] { cam->SetEnabled(false); }},
    };
    const Vec2Int screen = eng().renderer()->outputSize();
    for (const auto& c : changes) {
        c.apply();
        Step();
        // What a test of every renderer gives.
        std::vector<Camera*> cams;
        for (Camera* k : {cam, second})
            if (k && k->isActiveAndEnabled()) cams.push_back(k);
        std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
        std::vector<std::string> drawn;
        for (Camera* k : cams)
            for (SpriteRenderer* r : all) {
                const Rect b = r->WorldBounds();
                if (r->isActiveAndEnabled() && r->sprite && k->Sees(r->gameObject()) &&
                    (b.width <= 0 || b.Overlaps(k->ViewRect(screen))))
                    drawn.push_back(r->gameObject().name());
            }
        EXPECT_EQ(DrawnNames(), drawn) << c.what;
        for (SpriteRenderer* r : all) {
            const Rect b = r->WorldBounds();
            bool seen = false;
            for (Camera* k : cams)
                seen = seen || (r->isActiveAndEnabled() && k->Sees(r->gameObject()) &&
                                !(b.width <= 0 && b.height <= 0) && b.Overlaps(k->ViewRect(screen)));
            EXPECT_EQ(r->isVisible(), seen) << c.what << ": " << r->gameObject().name();
        }
    }
}

struct NamedVisibilityProbe : Component {
    std::vector<std::string>* log = nullptr;
    void OnBecameVisible() override { log->push_back("+" + name()); }
    void OnBecameInvisible() override { log->push_back("-" + name()); }
};

// Renderers leaving and entering the view together are told in the order a walk over every renderer meets them
// (the order of adding), whichever cells they are in and in whatever order they moved.
TEST_F(GraphicsTest, VisibilityCallbacksKeepTheOrderOfAddingAcrossCells) {
    std::vector<std::string> log;
    std::vector<GameObject*> objs;
    const std::vector<Vec3> spots = {{3, 1.5f, 0}, {-3, -1.5f, 0}, {0.1f, 0, 0}, {-3, 1.5f, 0}, {3, -1.5f, 0}};
    for (size_t i = 0; i < spots.size(); ++i) {
        auto* r = Add("r" + std::to_string(i), nullptr, "Default", 0, spots[i]);
        r->gameObject().AddComponent<NamedVisibilityProbe>()->log = &log;
        objs.push_back(&r->gameObject());
        // Loose ones (no bounds) among them in the order of adding: drawn nowhere, never told.
        GameObject::Create("loose" + std::to_string(i))->AddComponent<SpriteRenderer>();
    }
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"+r0", "+r1", "+r2", "+r3", "+r4"}));
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
    const std::vector<int> moves = {4, 1, 3, 0};  // all but r2, in no order
    for (int i : moves) objs[i]->SetPosition(objs[i]->position() + Vec3{40, 40, 0});
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"-r0", "-r1", "-r3", "-r4"}));
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"r2"}));
    // Back, and r2 out: it leaves first, then the others come in.
    for (int i : moves) objs[i]->SetPosition(objs[i]->position() - Vec3{40, 40, 0});
    objs[2]->SetPosition({-40, 0, 0});
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"-r2", "+r0", "+r1", "+r3", "+r4"}));
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"r0", "r1", "r3", "r4"}));
    for (auto* o : objs) GameObject::DestroyImmediate(o);  // told while the log lives
}

struct DestroysInUpdate : Component {
    GameObject* target = nullptr;
    void Update() override {
        GameObject::DestroyImmediate(target);
        target = nullptr;
    }
};

// A renderer switched off or destroyed leaves the list of visible renderers at once (its handle there would
// keep its memory until the next pass), told as ever: once, when it goes; an object destroyed within a frame
// is not drawn in it.
TEST_F(GraphicsTest, ARendererSwitchedOffOrDestroyedLeavesTheVisibleListAtOnce) {
    std::vector<std::string> log;
    std::map<std::string, SpriteRenderer*> r;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        r[name] = Add(name, nullptr, "Default", 0, {0.3f * static_cast<float>(r.size()) - 0.6f, 0, 0});
        r[name]->gameObject().AddComponent<NamedVisibilityProbe>()->log = &log;
    }
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"+a", "+b", "+c", "+d", "+e"}));
    EXPECT_EQ(VisibleListHandles(), 5u);
    log.clear();
    r["a"]->SetEnabled(false);
    EXPECT_EQ(VisibleListHandles(), 4u);
    GameObject::DestroyImmediate(&r["b"]->gameObject());
    EXPECT_EQ(VisibleListHandles(), 3u);
    GameObject::Destroy(&r["c"]->gameObject());
    EXPECT_EQ(VisibleListHandles(), 3u) << "there until destroyed";
    eng().RunDeferredDestroys();
    EXPECT_EQ(VisibleListHandles(), 2u);
    r["d"]->gameObject().SetActive(false);
    EXPECT_EQ(VisibleListHandles(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"-a", "-b", "-c", "-d"}));
    EXPECT_FALSE(r["a"]->isVisible());
    EXPECT_FALSE(r["d"]->isVisible());
    log.clear();
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"e"}));
    // Back on: told and listed at the next pass, as a renderer coming into view.
    r["a"]->SetEnabled(true);
    r["d"]->gameObject().SetActive(true);
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"+a", "+d"}));
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "d", "e"}));
    EXPECT_EQ(VisibleListHandles(), 3u);
    // Off and on again between two passes: told it left, then that it came back.
    log.clear();
    r["a"]->SetEnabled(false);
    r["a"]->SetEnabled(true);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"-a", "+a"}));
    EXPECT_EQ(VisibleListHandles(), 3u);
    // Destroyed within a frame, before the drawing: not drawn, told once.
    log.clear();
    GameObject::Create("destroyer")->AddComponent<DestroysInUpdate>()->target = &r["e"]->gameObject();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"-e"}));
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(VisibleListHandles(), 2u);
    Step();
    EXPECT_EQ(log.size(), 1u);
    GameObject::DestroyImmediate(&r["a"]->gameObject());  // told while the log lives
    GameObject::DestroyImmediate(&r["d"]->gameObject());
    EXPECT_EQ(VisibleListHandles(), 0u);
}

// A renderer switched off, changed or not while off, and switched on again: the next pass finds it where its
// pose and bounds inputs put it, whichever way it was switched and whatever moved it (itself, its parent, a new
// sprite), and a renderer that forwards its pose too.
TEST_F(GraphicsTest, ARendererSwitchedOnAgainIsFoundWhereItsChangesWhileOffPutIt) {
    enum class Switch { Object, Component, Parent };
    enum class Change { None, MovedOut, ParentMovedOut, MovedIn, WideSprite, MovedBackToItsPlace };
    struct Case {
        Switch how;
        Change change;
        bool forwards;
        bool visible;  // after it is on again
    };
    const Case cases[] = {
        {Switch::Object, Change::None, false, true},          {Switch::Component, Change::None, false, true},
        {Switch::Parent, Change::None, false, true},          {Switch::Object, Change::MovedOut, false, false},
        {Switch::Component, Change::MovedOut, false, false},  {Switch::Parent, Change::ParentMovedOut, false, false},
        {Switch::Object, Change::ParentMovedOut, false, false}, {Switch::Object, Change::MovedIn, false, true},
        {Switch::Parent, Change::MovedIn, false, true},       {Switch::Object, Change::WideSprite, false, true},
        {Switch::Object, Change::MovedBackToItsPlace, false, true}, {Switch::Object, Change::MovedOut, true, false},
        {Switch::Parent, Change::ParentMovedOut, true, false}, {Switch::Component, Change::MovedIn, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        const std::string name = "r" + std::to_string(n++);
        auto* parent = GameObject::Create("parent of " + name);
        // In view at (0.5, 0); the moves go 40 units aside, the wide sprite reaches back from there.
        const bool startsOut = c.change == Change::MovedIn || c.change == Change::WideSprite;
        auto* r = Add(name, parent, "Default", 0, {startsOut ? 40.5f : 0.5f, 0, 0});
        if (c.forwards) r->ForwardPose(true);
        Step();
        ASSERT_EQ(r->isVisible(), !startsOut);
        switch (c.how) {
            case Switch::Object: r->gameObject().SetActive(false); break;
            case Switch::Component: r->SetEnabled(false); break;
            case Switch::Parent: parent->SetActive(false); break;
        }
        Step();
        EXPECT_FALSE(r->isVisible());
        switch (c.change) {
            case Change::None: break;
            case Change::MovedOut: r->gameObject().SetLocalPosition({40.5f, 0, 0}); break;
            case Change::ParentMovedOut: parent->SetPosition({40, 0, 0}); break;
            case Change::MovedIn: r->gameObject().SetLocalPosition({0.5f, 0, 0}); break;
            case Change::WideSprite: {  // 80 units wide about its centre: it reaches back into the view
                Image img;
                img.width = 8000;
                img.height = 1;
                img.rgba.assign(static_cast<size_t>(img.width) * 4, 255);
                Sprite wide;
                wide.texture = eng().renderer()->CreateTexture(img, name);
                wide.rect = Rect(0, 0, 8000, 1);
                wide.name = name;
                r->sprite = wide;
                break;
            }
            case Change::MovedBackToItsPlace:
                r->gameObject().SetLocalPosition({40.5f, 0, 0});
                r->gameObject().SetLocalPosition({0.5f, 0, 0});
                break;
        }
        Step();  // a pass while it is off
        switch (c.how) {
            case Switch::Object: r->gameObject().SetActive(true); break;
            case Switch::Component: r->SetEnabled(true); break;
            case Switch::Parent: parent->SetActive(true); break;
        }
        Step();
        EXPECT_EQ(r->isVisible(), c.visible);
        const auto drawn = DrawnNames();
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), r->sprite->name), c.visible ? 1 : 0);
        GameObject::DestroyImmediate(parent);
    }
}

// Renderers destroyed between two passes, in every part of the list and in several cells, with new ones made
// meanwhile (the allocator hands their memory out again): the next pass finds the others and the new ones in
// the order of adding, draws them in it and tells only the new ones that they came into view.
TEST_F(GraphicsTest, RenderersDestroyedBetweenPassesLeaveTheOthersInTheOrderOfAdding) {
    std::vector<std::string> log;
    std::vector<std::pair<std::string, SpriteRenderer*>> live;  // in the order of adding
    int made = 0;
    auto make = [&](int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i, ++made) {
            const std::string name = "r" + std::to_string(made);
            // Spread over the four cells about the origin the view covers.
            const Vec3 at{(made % 2 ? 1.2f : -1.2f), (made % 4 < 2 ? 0.8f : -0.8f), 0};
            auto* r = Add(name, nullptr, "Default", 0, at);
            r->gameObject().AddComponent<NamedVisibilityProbe>()->log = &log;
            live.emplace_back(name, r);
            names.push_back("+" + name);
        }
        return names;
    };
    make(8);
    Step();
    struct Round {
        std::vector<size_t> destroyed;  // places in the live list, the last first
        int added;
    };
    const Round rounds[] = {{{7}, 0}, {{0}, 0}, {{3, 1}, 2}, {{5, 4, 2, 0}, 4}, {{}, 3}, {{8, 6, 3}, 0}, {{2, 1, 0}, 1}};
    for (const Round& round : rounds) {
        std::string what = "destroyed";
        for (size_t at : round.destroyed) {
            what += " " + live[at].first;
            GameObject::DestroyImmediate(&live[at].second->gameObject());
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        }
        SCOPED_TRACE(what + ", " + std::to_string(round.added) + " made");
        log.clear();
        const std::vector<std::string> told = make(round.added);
        Step();
        EXPECT_EQ(log, told);
        std::vector<std::string> names;
        for (const auto& [name, r] : live) names.push_back(name);
        EXPECT_EQ(DrawnNames(), names);
        EXPECT_EQ(VisibleListHandles(), live.size());
    }
    for (const auto& [name, r] : live) GameObject::DestroyImmediate(&r->gameObject());  // told while the log lives
}

// Runs a visibility pass of its own the first time its renderer comes into view, as a callback may.
class PassOnFirstSight : public Component {
public:
    std::vector<std::string>* log = nullptr;
    bool passDone = false;
    void OnBecameVisible() override {
        log->push_back("+" + name());
        if (passDone) return;
        passDone = true;
        UpdateVisibility(Engine::Current().renderer()->outputSize());
    }
    void OnBecameInvisible() override { log->push_back("-" + name()); }
};

// A visibility pass holds the renderers it tells of only while it runs: once the renderers it told of (come into
// view, gone out of it, with or without a pass run from within a callback) are destroyed, nothing keeps their
// memory, and a renderer made after them is told as a new one.
TEST_F(GraphicsTest, AVisibilityPassHoldsNoRendererItToldOfOnceItEnds) {
    for (const bool within : {false, true}) {
        SCOPED_TRACE(within ? "a pass run from a callback" : "passes one after another");
        std::vector<std::string> log;
        std::vector<SpriteRenderer*> rs;
        for (int i = 0; i < 4; ++i) {
            auto* r = Add("r" + std::to_string(i), nullptr, "Default", 0, {0.3f * static_cast<float>(i), 0, 0});
            auto* probe = r->gameObject().AddComponent<PassOnFirstSight>();
            probe->log = &log;
            probe->passDone = !within || i != 1;
            rs.push_back(r);
        }
        Step();
        EXPECT_EQ(log, (std::vector<std::string>{"+r0", "+r1", "+r2", "+r3"}));
        log.clear();
        // Two go out of view, then one of them comes back.
        rs[0]->gameObject().SetPosition({50, 0, 0});
        rs[2]->gameObject().SetPosition({-50, 0, 0});
        Step();
        EXPECT_EQ(log, (std::vector<std::string>{"-r0", "-r2"}));
        log.clear();
        rs[2]->gameObject().SetPosition({0.6f, 0.2f, 0});
        Step();
        EXPECT_EQ(log, (std::vector<std::string>{"+r2"}));
        EXPECT_EQ(VisibleListHandles(), 3u);
        std::vector<std::weak_ptr<Component>> held;
        for (SpriteRenderer* r : rs) held.push_back(r->SharedSelf());
        for (SpriteRenderer* r : rs) GameObject::DestroyImmediate(&r->gameObject());
        eng().RunDeferredDestroys();
        for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].expired()) << "r" << i << " still held";
        EXPECT_EQ(VisibleListHandles(), 0u);
        log.clear();
        auto* later = Add("later", nullptr, "Default", 0, {});
        later->gameObject().AddComponent<PassOnFirstSight>()->log = &log;
        later->gameObject().GetComponent<PassOnFirstSight>()->passDone = true;
        Step();
        EXPECT_EQ(log, (std::vector<std::string>{"+later"}));
        GameObject::DestroyImmediate(&later->gameObject());
        eng().RunDeferredDestroys();
    }
}

// The draw order of random nests of sorting groups (some switched off, some sharing layer and order, at
// depths) is the order of the renderers' keys: a step for each enclosing active group, outermost first, then
// the renderer's own, compared step by step (layer, order, depth farther first, then the place of the first
// renderer found in the group, or the renderer's own).
TEST_F(GraphicsTest, DrawOrderOfRandomNestsIsTheOrderOfTheirKeys) {
    SortingLayers::Set({"Default", "Floor", "Objects"});
    const std::vector<std::string> layers = {"Default", "Floor", "Objects"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Depths and orders of every sign and size, -0 beside +0 (the same depth), many of them alike.
    const float depths[] = {-1, 0, 1, -1, 0, 1, -0.0f, 2.5f, -1e-3f, 1e6f};
    const int orders[] = {0, 1, 2, 0, 1, 2, -1, -40000, 70000, std::numeric_limits<int>::min()};
    for (int nest = 0; nest < 40; ++nest) {
        auto* root = GameObject::Create("root" + std::to_string(nest));
        if (nest % 4 == 1) {
            // At a depth of -0: so are the objects below it whose own depths are -0 all the way up.
            root->SetLocalPosition({0, 0, 1});
            root->SetLocalPosition({0, 0, -0.0f});
        }
        std::vector<GameObject*> objs{root};
        // Every other nest keeps to the first few values (more ties).
        const uint32_t spread = nest % 2 == 0 ? 3 : 10;
        for (int i = 0; i < 60; ++i) {
            auto* o = GameObject::Create("o" + std::to_string(i), objs[next(static_cast<uint32_t>(objs.size()))]);
            o->SetLocalPosition({0, 0, depths[next(spread)]});
            objs.push_back(o);
            if (next(3) == 0) {
                auto* g = o->AddComponent<SortingGroup>();
                g->sortingLayer = layers[next(3)];
                g->sortingOrder = orders[next(spread)];
                if (next(5) == 0) g->SetEnabled(false);
            }
            if (next(3) != 0) {
                auto* r = o->AddComponent<SpriteRenderer>();
                r->sortingLayer = layers[next(3)];
                r->sortingOrder = orders[next(spread)];
            }
        }
        // The keys, and their order.
        struct Step {
            int layer, order;
            float z;
            size_t tie;
        };
        std::vector<Renderable*> walk;
        for (Renderable* r : root->GetComponentsInChildren<Renderable>())
            if (r->enabled()) walk.push_back(r);
        std::map<const SortingGroup*, size_t> firstFound;
        std::vector<std::pair<std::vector<Step>, Renderable*>> keyed;
        for (size_t i = 0; i < walk.size(); ++i) {
            std::vector<Step> key;
            for (GameObject* o = walk[i]->gameObjectPtr(); o; o = o->parent()) {
                auto* g = o->GetComponent<SortingGroup>();
                if (!g || !g->isActiveAndEnabled()) continue;
                key.insert(key.begin(), {SortingLayers::IndexOf(g->sortingLayer), g->sortingOrder, o->position().z,
                                         firstFound.try_emplace(g, i).first->second});
            }
            key.push_back({SortingLayers::IndexOf(walk[i]->sortingLayer), walk[i]->sortingOrder,
                           walk[i]->gameObject().position().z, i});
            keyed.emplace_back(std::move(key), walk[i]);
        }
        auto stepLess = [](const Step& a, const Step& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.z != b.z) return a.z > b.z;
            return a.tie < b.tie;
        };
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                                stepLess);
        });
        std::vector<Renderable*> want;
        for (auto& k : keyed) want.push_back(k.second);
        EXPECT_EQ(SortedRenderersUnder(*root), want) << "nest " << nest;
        GameObject::DestroyImmediate(root);
    }
    // A depth of -0 is the depth 0: the walk's order decides, whichever comes first.
    for (const bool negativeFirst : {true, false}) {
        auto* root = GameObject::Create("zeros");
        root->SetLocalPosition({0, 0, 1});
        root->SetLocalPosition({0, 0, -0.0f});
        std::vector<Renderable*> want;
        for (const float z : {negativeFirst ? -0.0f : 0.0f, negativeFirst ? 0.0f : -0.0f}) {
            auto* o = GameObject::Create("at", root);
            o->SetLocalPosition({0, 0, 1});
            o->SetLocalPosition({0, 0, z});
            want.push_back(o->AddComponent<SpriteRenderer>());
        }
        ASSERT_NE(std::signbit(want[0]->gameObject().position().z), std::signbit(want[1]->gameObject().position().z));
        EXPECT_EQ(SortedRenderersUnder(*root), want);
        GameObject::DestroyImmediate(root);
    }
}

// Renderers that draw one sprite share its description: a change to one of them (another sprite, a sprite of
// another size or pivot, none, its colour or flips) is that renderer's alone; the others keep the sprite, the
// bounds and the pictures they had, and the description stays what it was.
TEST_F(GraphicsTest, RenderersSharingASpriteKeepItWhenOneOfThemChanges) {
    const SharedSprite shared(Solid("shared", Color::Red()));
    const Sprite original = *shared;
    struct Case {
        const char* what;
        std::function<void(SpriteRenderer&)> change;
        bool keepsShare;  // the changed renderer still holds the shared description
    };
    const std::vector<Case> cases = {
        {"another sprite", [&](SpriteRenderer& r) { r.sprite = Solid("other", Color(0, 0, 1, 1), 20); }, false},
        {"a sprite of another size",
         [](SpriteRenderer& r) {
             Sprite s = *r.sprite;
             s.rect = Rect(0, 0, 5, 10);
             r.sprite = s;
         },
         false},
        {"another pivot and scale",
         [](SpriteRenderer& r) {
             Sprite s = *r.sprite;
             s.pivot = {0, 1};
             s.pixelsPerUnit = 50;
             r.sprite = s;
         },
         false},
        {"the same sprite as a value", [&](SpriteRenderer& r) { r.sprite = original; }, false},
        {"none", [](SpriteRenderer& r) { r.sprite.reset(); }, false},
        {"colour", [](SpriteRenderer& r) { r.SetColor(Color::Green()); }, true},
        {"flipped both ways",
         [](SpriteRenderer& r) {
             r.flipX = true;
             r.flipY = true;
         },
         true},
        {"given the share again", [&](SpriteRenderer& r) { r.sprite = shared; }, true},
    };
    for (const auto& c : cases) {
        std::vector<SpriteRenderer*> rs;
        for (int k = 0; k < 3; ++k) {
            auto* o = GameObject::Create("sharer", nullptr);
            o->SetLocalPosition({-1.f + k, 0.5f, 0});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->sprite = shared;
            r->sortingOrder = k;
            rs.push_back(r);
        }
        ASSERT_EQ(shared.holders(), 4u) << c.what;
        Step();
        std::vector<Rect> bounds;
        for (auto* r : rs) bounds.push_back(r->WorldBounds());
        auto drawnOf = [&](const std::string& name) {
            std::vector<Rect> out;
            for (auto& d : eng().renderer()->lastFrameDraws())
                if (d.what == name) out.push_back(d.screen);
            return out;
        };
        const std::vector<Rect> drawnBefore = drawnOf("shared");
        ASSERT_EQ(drawnBefore.size(), 3u) << c.what;

        c.change(*rs[0]);
        Step();
        EXPECT_EQ(rs[0]->sprite.shared().SameAs(shared), c.keepsShare) << c.what;
        EXPECT_EQ(shared.holders(), c.keepsShare ? 4u : 3u) << c.what;
        // The description is unchanged, and so is what the other renderers read and draw.
        EXPECT_EQ(shared->texture, original.texture) << c.what;
        EXPECT_EQ(shared->rect, original.rect) << c.what;
        EXPECT_EQ(shared->pivot, original.pivot) << c.what;
        EXPECT_EQ(shared->pixelsPerUnit, original.pixelsPerUnit) << c.what;
        EXPECT_EQ(shared->name, original.name) << c.what;
        for (size_t k = 1; k < rs.size(); ++k) {
            EXPECT_TRUE(rs[k]->sprite.shared().SameAs(shared)) << c.what << ", renderer " << k;
            EXPECT_EQ(rs[k]->sprite->rect, original.rect) << c.what << ", renderer " << k;
            EXPECT_EQ(rs[k]->WorldBounds(), bounds[k]) << c.what << ", renderer " << k;
            EXPECT_FALSE(rs[k]->flipX || rs[k]->flipY) << c.what << ", renderer " << k;
            EXPECT_EQ(rs[k]->color(), Color::White()) << c.what << ", renderer " << k;
        }
        const std::vector<Rect> drawnAfter = drawnOf("shared");
        for (size_t k = 1; k < drawnBefore.size(); ++k)
            EXPECT_NE(std::find(drawnAfter.begin(), drawnAfter.end(), drawnBefore[k]), drawnAfter.end())
                << c.what << ", renderer " << k << " drawn where it was";
        for (auto* r : rs) GameObject::DestroyImmediate(&r->gameObject());
        Step();
        EXPECT_EQ(shared.holders(), 1u) << c.what << ": the renderers let go of it";
    }
}

// A renderer's colour is white until set; one other than white is kept beside the renderer and dropped when
// white is set again or the renderer goes. What each renderer reads and draws, and the number of colours
// kept, after each change.
TEST_F(GraphicsTest, RendererColoursAreKeptWhileNotWhiteAndDroppedWithTheirRenderer) {
    const size_t keptBefore = RendererColorsKept();
    std::map<std::string, SpriteRenderer*> r;
    for (const char* name : {"a", "b", "c"})
        r[name] = Add(name, nullptr, "Default", 0, {0.3f * static_cast<float>(r.size()) - 0.3f, 0, 0});
    const Color tint(0.5f, 0.25f, 1, 1), faded = Color::White().WithAlpha(0.4f);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::map<std::string, Color> colours;  // of the renderers there after the change
        size_t kept;
    };
    const std::vector<Case> cases = {
        {"all white at first", [] {}, {{"a", Color::White()}, {"b", Color::White()}, {"c", Color::White()}}, 0},
        {"one set white keeps nothing", [&] { r["a"]->SetColor(Color::White()); },
         {{"a", Color::White()}, {"b", Color::White()}, {"c", Color::White()}}, 0},
        {"one tinted", [&] { r["a"]->SetColor(tint); },
         {{"a", tint}, {"b", Color::White()}, {"c", Color::White()}}, 1},
        {"another faded", [&] { r["b"]->SetColor(r["b"]->color().WithAlpha(0.4f)); },
         {{"a", tint}, {"b", faded}, {"c", Color::White()}}, 2},
        {"the tinted one tinted again", [&] { r["a"]->SetColor(Color::Red()); },
         {{"a", Color::Red()}, {"b", faded}, {"c", Color::White()}}, 2},
        {"the faded one opaque again", [&] { r["b"]->SetColor(r["b"]->color().WithAlpha(1)); },
         {{"a", Color::Red()}, {"b", Color::White()}, {"c", Color::White()}}, 1},
        {"one given another's colour", [&] { r["c"]->SetColor(r["a"]->color()); },
         {{"a", Color::Red()}, {"b", Color::White()}, {"c", Color::Red()}}, 2},
        {"the first set white", [&] { r["a"]->SetColor(Color::White()); },
         {{"a", Color::White()}, {"b", Color::White()}, {"c", Color::Red()}}, 1},
        {"a tinted one switched off keeps its colour",
         [&] {
             r["b"]->SetColor(faded);
             r["b"]->SetEnabled(false);
         },
         {{"a", Color::White()}, {"c", Color::Red()}}, 2},
        {"and on again",
         [&] { r["b"]->SetEnabled(true); },
         {{"a", Color::White()}, {"b", faded}, {"c", Color::Red()}}, 2},
        {"a tinted one destroyed at once",
         [&] {
             GameObject::DestroyImmediate(&r["c"]->gameObject());
             r.erase("c");
         },
         {{"a", Color::White()}, {"b", faded}}, 1},
        {"a tinted renderer destroyed on its own at the end of the frame",
         [&] {
             GameObject::DestroyComponent(r["b"]);
             eng().RunDeferredDestroys();
             r.erase("b");
         },
         {{"a", Color::White()}}, 0},
    };
    for (const auto& c : cases) {
        c.change();
        Step();
        EXPECT_EQ(RendererColorsKept(), keptBefore + c.kept) << c.what;
        std::map<std::string, Color> drawn;
        for (auto& d : eng().renderer()->lastFrameDraws())
            if (d.what != "rect") drawn[d.what] = d.color;
        EXPECT_EQ(drawn, c.colours) << c.what;
        for (const auto& [name, colour] : c.colours) EXPECT_EQ(r.at(name)->color(), colour) << c.what << ": " << name;
    }

    // New renderers, one of them likely where a tinted one was: each white, and none keeps a colour.
    auto* gone = Add("gone", nullptr, "Default", 0);
    gone->SetColor(tint);
    EXPECT_EQ(RendererColorsKept(), keptBefore + 1);
    const void* place = gone;
    GameObject::DestroyImmediate(&gone->gameObject());
    Step();  // the frame lets go of what still held the renderer
    EXPECT_EQ(RendererColorsKept(), keptBefore);
    std::vector<GameObject*> hosts;
    for (int k = 0; k < 4; ++k) hosts.push_back(GameObject::Create("host"));
    for (auto* host : hosts) {
        auto* fresh = host->AddComponent<SpriteRenderer>();
        EXPECT_EQ(fresh->color(), Color::White()) << (static_cast<const void*>(fresh) == place ? "at the same place" : "");
    }
    EXPECT_EQ(RendererColorsKept(), keptBefore);
}
