// The UI's walks down a canvas work out each element's rectangle and map from its parent's: they must give
// the very bits that an element's own rect() and LocalToCanvas() give, so that the quads drawn and the
// elements hit are those of the sums that go up to the canvas for each element.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(const Rect& a, const Rect& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.width, b.width) && SameBits(a.height, b.height);
}
bool SameBits(const Affine& a, const Affine& b) {
    return SameBits(a.a, b.a) && SameBits(a.b, b.b) && SameBits(a.c, b.c) && SameBits(a.d, b.d) &&
           SameBits(a.tx, b.tx) && SameBits(a.ty, b.ty);
}

// A renderer that keeps the quads it is given, for comparing two ways of drawing.
class QuadKeeper : public IRenderer {
public:
    std::vector<DrawQuad> quads;
    Vec2Int size{640, 360};
    Vec2Int outputSize() const override { return size; }
    std::shared_ptr<Texture> CreateTexture(const engine::Image&, const std::string&) override {
        return std::make_shared<Texture>();
    }
    void BeginFrame(Color) override {}
    void Draw(const DrawQuad& q) override { quads.push_back(q); }
    void FillRect(const Rect&, Color) override {}
    void DrawPolyline(const std::vector<Vec2>&, float, float, Color) override {}
    void SetClip(std::optional<Rect>) override {}
    std::shared_ptr<IRenderTarget> CreateTarget() override { return nullptr; }
    void SetTarget(const std::shared_ptr<IRenderTarget>&) override {}
    void ClearTarget(Color) override {}
    bool ReadTarget(const std::shared_ptr<IRenderTarget>&, engine::Image&) override { return false; }
    void EndFrame() override {}
    bool ReadPixels(engine::Image&) override { return false; }
    bool SaveScreenshot(const std::string&) override { return false; }
    const std::vector<DrawRecord>& lastFrameDraws() const override { return m_records; }
    void Record(DrawRecord) override {}
    void* nativeRenderer() const override { return nullptr; }

private:
    std::vector<DrawRecord> m_records;
};

bool SameQuad(const DrawQuad& a, const DrawQuad& b) {
    return a.texture == b.texture && SameBits(a.src, b.src) && SameBits(a.center.x, b.center.x) &&
           SameBits(a.center.y, b.center.y) && SameBits(a.size.x, b.size.x) && SameBits(a.size.y, b.size.y) &&
           SameBits(a.rotation, b.rotation) && SameBits(a.color.a, b.color.a);
}

// An element of the tree the cases build (parent: an earlier element's index, -1 the canvas).
struct Element {
    const char* what;
    int parent;
    bool rect;  // with a rect transform (and an image); without, a plain object in the chain
    Vec2 anchorMin, anchorMax, pivot, position, size;
    float rotation;
    Vec2 scale;
    bool canvas = false;  // a canvas of its own inside the root canvas
};

const Element kElements[] = {
    {"a panel stretched with insets", -1, true, {0, 0}, {1, 1}, {0.5f, 0.5f}, {3, -2}, {-20, -30}, 0, {1, 1}},
    {"anchored at the top left", 0, true, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 100}, 0, {1, 1}},
    {"turned and scaled unevenly", 1, true, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {7, 3}, {60, 40}, 30, {1.5f, 0.75f}},
    {"mirrored, stretched in part", 2, true, {0.1f, 0.2f}, {0.9f, 0.6f}, {0.2f, 0.8f}, {-1, 2}, {5, -3}, 0, {-1, 1}},
    {"a quarter turn, doubled", 3, true, {0, 0}, {0, 0}, {0, 0}, {4, 4}, {10, 12}, -90, {2, 2}},
    {"a plain object between", 0, false, {}, {}, {}, {30, 40}, {}, 15, {2, 2}},
    {"below the plain object", 5, true, {0.25f, 0.75f}, {0.5f, 1}, {0.5f, 0.5f}, {12, -6}, {40, 20}, 0, {1, 1}},
    {"a canvas inside the canvas", 0, true, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {120, 80}, 5, {1, 1}, true},
    {"below the inner canvas", 7, true, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8}, 0, {1, 1}},
    {"a half turn with a minus zero below it", 0, true, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {90, 30}, 180, {1, 1}},
    {"turned by minus zero", 9, true, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-0.f, -0.f}, {20, 10}, -0.f, {1, -1}},
};

class UiFramesTest : public testsupport::UiTest {
protected:
    void Build() {
        for (const Element& e : kElements) {
            GameObject* parent = e.parent < 0 ? root : objects.at(static_cast<size_t>(e.parent));
            GameObject* o = GameObject::Create(e.what, parent);
            o->SetLocalRotation(e.rotation);
            o->SetLocalScale({e.scale.x, e.scale.y, 1});
            if (e.rect) {
                auto* rt = RectOf(o);
                rt->anchorMin = e.anchorMin;
                rt->anchorMax = e.anchorMax;
                rt->pivot = e.pivot;
                rt->anchoredPosition = e.position;
                rt->sizeDelta = e.size;
                if (e.canvas) o->AddComponent<Canvas>();
                auto* img = o->AddComponent<engine::ui::Image>();
                img->color = Color(0.2f, 0.4f, 0.6f, 1);
            } else {
                o->SetLocalPosition({e.position.x, e.position.y, 0});
            }
            objects.push_back(o);
        }
    }
    // The canvas at one unit a pixel, or scaled to fit a reference resolution; the tree made on first use.
    void Use(bool scaled) {
        canvas->scaleMode = scaled ? Canvas::ScaleMode::ScaleWithScreenSize : Canvas::ScaleMode::ConstantPixelSize;
        canvas->referenceResolution = {1000, 700};
        if (objects.empty()) Build();
    }
    std::vector<GameObject*> objects;
};

TEST_F(UiFramesTest, AWalksFramesAreTheElementsOwnRectanglesAndMaps) {
    // At one unit a pixel and with a reference resolution the canvas scales to.
    for (const bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "scaled with the screen" : "one unit a pixel");
        Use(scaled);
        // The walk: each frame from its parent's, the canvas's in full.
        std::vector<RectFrame> frames;
        const RectFrame top = RectFrame::Of(*root, nullptr);
        for (size_t i = 0; i < objects.size(); ++i) {
            const int p = kElements[i].parent;
            frames.push_back(RectFrame::Of(*objects[i], p < 0 ? &top : &frames[static_cast<size_t>(p)]));
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            SCOPED_TRACE(kElements[i].what);
            auto* rt = objects[i]->GetComponent<RectTransform>();
            ASSERT_EQ(frames[i].rt, rt);
            if (!rt) continue;
            EXPECT_TRUE(SameBits(frames[i].rect, rt->rect()));
            EXPECT_TRUE(SameBits(frames[i].toCanvas, rt->LocalToCanvas()));
        }
    }
}

TEST_F(UiFramesTest, TheCanvasDrawsAndHitsAsEachElementsOwnSumsPutIt) {
    for (const bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "scaled with the screen" : "one unit a pixel");
        Use(scaled);
        UiSystem& ui = UiSystem::Get();
        Step();
        // The UI's drawing against each image drawn by itself, its rectangle and map worked out up to the canvas.
        QuadKeeper walked, alone;
        ui.Render(walked);
        UiDrawContext ctx;
        ctx.renderer = &alone;
        ctx.canvas = canvas;
        ctx.scale = canvas->scaleFactor();
        const Vec2 o = canvas->CanvasToScreen({0, 0});
        ctx.toScreen = {ctx.scale, 0, 0, -ctx.scale, o.x, o.y};
        for (GameObject* obj : objects)
            if (auto* img = obj->GetComponent<engine::ui::Image>()) img->Draw(ctx);
        ASSERT_EQ(walked.quads.size(), alone.quads.size());
        for (size_t i = 0; i < walked.quads.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(SameQuad(walked.quads[i], alone.quads[i]));
        }
        // The element hit at points over the whole screen: the last in drawing order whose own rectangle holds it.
        int hits = 0;
        for (float y = 0.5f; y < 360; y += 7)
            for (float x = 0.5f; x < 640; x += 7) {
                GameObject* expected = nullptr;
                for (GameObject* obj : objects)
                    if (auto* rt = obj->GetComponent<RectTransform>())
                        if (rt->ContainsCanvasPoint(canvas->ScreenToCanvas({x, y}))) expected = obj;
                GameObject* got = ui.Raycast({x, y});
                if (got) ++hits;
                ASSERT_EQ(got, expected) << x << ", " << y;
            }
        EXPECT_GT(hits, 100);
    }
}

// Counts the times it is told that its rectangle changed size; the first time, it may do something more.
class SizeWatch : public Component, public RectChangeListener {
public:
    int told = 0;
    std::function<void()> onFirst;
    void OnRectTransformDimensionsChange() override {
        ++told;
        if (auto f = std::move(onFirst)) {
            onFirst = nullptr;
            f();
        }
    }
};

// A layout walks down from each parent's rectangle; a listener told of a size change may move an element above
// the one being laid out, and the elements checked after it must be checked at their sizes as their own sums
// give them then: a check of every element right after the layout tells nobody.
TEST_F(UiFramesTest, ALayoutChecksEachSizeAsTheElementsOwnSumsGiveIt) {
    enum Kind { kPlain, kStretched, kPoint, kList, kFitted, kItem };
    struct Row {
        const char* what;
        int parent;
        Kind kind;
        Vec2 size;  // sizeDelta (stretched: the insets)
    };
    const Row rows[] = {
        {"panel", -1, kStretched, {-40, -40}},
        {"column", 0, kStretched, {-10, -10}},
        {"mover, anchored at a point", 1, kPoint, {50, 50}},
        {"stretched after the mover", 1, kStretched, {-6, -8}},
        {"list", 0, kList, {-20, -20}},
        {"first item", 4, kItem, {0, 30}},
        {"second item", 4, kItem, {0, 20}},
        {"stretched in the second item", 6, kStretched, {-4, -4}},
        {"plain object", 0, kPlain, {}},
        {"stretched below the plain object", 8, kStretched, {2, 2}},
        {"fitted box", 0, kFitted, {10, 10}},
        {"item of the fitted box", 10, kItem, {25, 15}},
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<GameObject*>&)> whenTold;  // what the mover does when told
    };
    auto grow = [](GameObject* o, Vec2 by) { o->GetComponent<RectTransform>()->sizeDelta += by; };
    const Case cases[] = {
        {"nothing more", nullptr},
        {"grows its parent", [&](std::vector<GameObject*>& o) { grow(o[1], {10, 6}); }},
        {"grows its grandparent", [&](std::vector<GameObject*>& o) { grow(o[0], {-14, 12}); }},
        {"grows a list not yet laid out", [&](std::vector<GameObject*>& o) { grow(o[4], {8, 0}); }},
        {"shrinks the second item", [&](std::vector<GameObject*>& o) {
             o[6]->GetComponent<LayoutElement>()->preferredHeight = 12;
         }},
        {"moves under the list", [&](std::vector<GameObject*>& o) { o[2]->SetParent(o[4]); }},
        {"takes the column off", [&](std::vector<GameObject*>& o) { o[1]->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> objects;
        std::vector<SizeWatch*> watches;
        for (const Row& r : rows) {
            GameObject* o = GameObject::Create(r.what, r.parent < 0 ? root : objects.at(static_cast<size_t>(r.parent)));
            objects.push_back(o);
            watches.push_back(nullptr);
            if (r.kind == kPlain) continue;
            auto* rt = RectOf(o);
            if (r.kind == kStretched || r.kind == kList) {
                rt->anchorMin = {0, 0};
                rt->anchorMax = {1, 1};
            }
            rt->sizeDelta = r.size;
            if (r.kind == kList) o->AddComponent<VerticalLayoutGroup>()->spacing = 3;
            if (r.kind == kFitted) {
                o->AddComponent<HorizontalLayoutGroup>()->padding = {2, 3, 4, 5};
                auto* f = o->AddComponent<ContentSizeFitter>();
                f->horizontalFit = f->verticalFit = ContentSizeFitter::Fit::PreferredSize;
            }
            if (r.kind == kItem) {
                auto* le = o->AddComponent<LayoutElement>();
                le->preferredWidth = r.size.x;
                le->preferredHeight = r.size.y;
            }
            watches.back() = o->AddComponent<SizeWatch>();
        }
        Step();
        // The mover changes size, so that the next layout tells it, and it does what the case says.
        if (c.whenTold) watches[2]->onFirst = [&] { c.whenTold(objects); };
        objects[2]->GetComponent<RectTransform>()->sizeDelta = {60, 44};
        LayoutTree(root);
        EXPECT_GE(watches[2]->told, 1);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!watches[i] || !objects[i]->activeInHierarchy()) continue;
            SCOPED_TRACE(rows[i].what);
            const int before = watches[i]->told;
            objects[i]->GetComponent<RectTransform>()->CheckSizeChange();
            EXPECT_EQ(watches[i]->told, before) << "checked at another size than its own sums give";
        }
        GameObject::DestroyImmediate(objects[0]);
    }
}

// A listener told of a size change in a layout may change the tree under the walk: destroy what is still to
// be walked and let it go at once, move it, add to it. Each level walks its children as it found them (one
// destroyed is passed over, one moved is laid out where it is now), every element still shown is told of its
// new size once, a check right after the layout tells nobody, and the next layout tells nothing more.
TEST_F(UiFramesTest, ALayoutWalksEachLevelsChildrenAsItFoundThemWhateverAListenerDoes) {
    // 0 the panel, 1 the mover (first under the panel), 2 and 3 its later siblings, 4 and 5 below them, 6 below
    // the mover.
    const int kParents[] = {-1, 0, 0, 0, 2, 3, 1};
    struct Case {
        const char* name;
        std::function<void(std::vector<GameObject*>&)> whenTold;
        std::vector<int> gone;  // destroyed by the listener
    };
    auto letGo = [this] { eng().RunDeferredDestroys(); };
    const Case cases[] = {
        {"nothing more", nullptr, {}},
        {"destroys its later siblings and lets them go", [&](std::vector<GameObject*>& o) {
             GameObject::DestroyImmediate(o[2]);
             GameObject::DestroyImmediate(o[3]);
             letGo();
         }, {2, 3, 4, 5}},
        {"destroys its parent and lets it go", [&](std::vector<GameObject*>& o) {
             GameObject::DestroyImmediate(o[0]);
             letGo();
         }, {0, 1, 2, 3, 4, 5, 6}},
        {"destroys what is below a later sibling", [&](std::vector<GameObject*>& o) {
             GameObject::DestroyImmediate(o[5]);
             letGo();
         }, {5}},
        {"moves the last sibling under the next", [&](std::vector<GameObject*>& o) { o[3]->SetParent(o[2]); }, {}},
        {"adds children to the panel and the next sibling", [&](std::vector<GameObject*>& o) {
             for (GameObject* parent : {o[0], o[2]}) {
                 auto* rt = RectOf(GameObject::Create("added", parent));
                 rt->sizeDelta = {7, 7};
                 rt->gameObject().AddComponent<SizeWatch>();
             }
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> objects;
        std::vector<SizeWatch*> watches;
        for (const int parent : kParents) {
            GameObject* o = GameObject::Create("element", parent < 0 ? root : objects.at(static_cast<size_t>(parent)));
            auto* rt = RectOf(o);
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {-4, -4};
            objects.push_back(o);
            watches.push_back(o->AddComponent<SizeWatch>());
        }
        Step();
        for (SizeWatch* w : watches) w->told = 0;
        if (c.whenTold) watches[1]->onFirst = [&] { c.whenTold(objects); };
        // Every element changes size: the panel's insets grow, and with them everything stretched below.
        objects[0]->GetComponent<RectTransform>()->sizeDelta = {-30, -24};
        LayoutTree(root);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (std::find(c.gone.begin(), c.gone.end(), static_cast<int>(i)) != c.gone.end()) continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(watches[i]->told, 1) << "not told once of its new size";
            const int before = watches[i]->told;
            objects[i]->GetComponent<RectTransform>()->CheckSizeChange();
            EXPECT_EQ(watches[i]->told, before) << "checked at another size than its own";
        }
        LayoutTree(root);
        for (size_t i = 0; i < objects.size(); ++i) {
            if (std::find(c.gone.begin(), c.gone.end(), static_cast<int>(i)) == c.gone.end()) {
                EXPECT_EQ(watches[i]->told, 1);
            }
        }
        if (std::find(c.gone.begin(), c.gone.end(), 0) == c.gone.end()) GameObject::DestroyImmediate(objects[0]);
        letGo();
    }
}

TEST(UiAffineTest, TurnsAndTheirAnglesAreTheSinesCosinesAndArcTangentsBitForBit) {
    const float kDegrees[] = {0, -0.f, 30, -90, 180, 1e-30f, -1e-30f, 359.5f};
    const Vec2 kScales[] = {{1, 1}, {-1, 1}, {2, -0.5f}, {0, 3}, {-0.f, 1}};
    for (const float deg : kDegrees)
        for (const Vec2 s : kScales) {
            SCOPED_TRACE(testing::Message() << deg << " degrees, scale " << s.x << ", " << s.y);
            const float r = deg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
            const Affine want{cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
            const Affine got = Affine::RotateScale(deg, s);
            EXPECT_TRUE(SameBits(got, want));
            EXPECT_TRUE(SameBits(got.rotationDegrees(), std::atan2(got.b, got.a) * kRad2Deg));
        }
    // Angles of maps with a zero b over every sign of a.
    for (const float a : {1.f, -1.f, 0.f, -0.f, 1e-30f})
        for (const float b : {0.f, -0.f}) {
            const Affine m{a, b, 0, 1, 0, 0};
            EXPECT_TRUE(SameBits(m.rotationDegrees(), std::atan2(b, a) * kRad2Deg)) << a << ", " << b;
        }
}

}  // namespace
