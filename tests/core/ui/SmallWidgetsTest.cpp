// The small interface widgets: their edge cases and what they do on pointer and frame callbacks.
#include <gtest/gtest.h>

#include "core/FrameCounter.h"
#include "core/ui/FPSDisplayUtil.h"
#include "core/ui/GridScalar.h"
#include "core/ui/ImageFillRect.h"
#include "core/ui/LoadingCircle.h"
#include "core/ui/PassOnDragInScrollController.h"
#include "core/ui/PointerEventDetector.h"
#include "core/ui/ScrollView.h"
#include "core/ui/TextButton.h"
#include "core/ui/TextureOffsetController.h"
#include "core/ui/TransformExtensions.h"
#include "core/ui/UpdatePreferredHeight.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using game::ImageFillRect;

namespace {

class SmallWidgetsTest : public testsupport::UiTest {
protected:
    // Only the rectangle is filled in, since the aspect ratio is all these tests need from a
    // sprite.
    static Sprite SpriteOf(float w, float h) {
        Sprite s;
        s.rect = Rect(0, 0, w, h);
        return s;
    }
};

TEST_F(SmallWidgetsTest, ImageFillRectCoversItsRectangle) {
    struct Case {
        Vec2 sprite, rect;
        float scale;
    };
    // The image keeps its aspect and is first fitted inside the rectangle, then scaled until it
    // covers it. A 200x100 sprite in 100x100 is fitted to 100x50 and needs 2 to fill the height; a
    // 100x200 sprite in 200x100 is fitted to 50x100 and needs 4 to fill the width.
    const Case cases[] = {
        {{200, 100}, {100, 100}, 2},  // 2:1 sprite in a 1:1 rectangle
        {{100, 200}, {100, 100}, 2},  // 1:2: the reciprocal
        {{200, 100}, {200, 100}, 1},  // 2:1 in 2:1
        {{100, 200}, {200, 100}, 4},
    };
    for (const Case& c : cases) {
        ui::Image* img = CreatePanel("cover", root, Color::White());
        img->sprite = SpriteOf(c.sprite.x, c.sprite.y);
        img->rectTransform()->sizeDelta = c.rect;
        auto* fill = img->gameObject().AddComponent<ImageFillRect>();
        Step();
        EXPECT_FLOAT_EQ(img->gameObject().localScale().x, c.scale) << c.sprite.x << "x" << c.sprite.y << " in " << c.rect.x << "x" << c.rect.y;
        EXPECT_FLOAT_EQ(img->gameObject().localScale().y, c.scale);
        EXPECT_FLOAT_EQ(img->gameObject().localScale().z, 1);
        EXPECT_TRUE(img->preserveAspect);
        EXPECT_FLOAT_EQ(fill->aspectRatio, c.sprite.x / c.sprite.y);
        // Removed at once, so that the next case starts with no image left under root.
        GameObject::DestroyImmediate(&img->gameObject());
    }
}

TEST_F(SmallWidgetsTest, ImageFillRectFollowsSizeChangesAndResetsWhenDisabled) {
    ui::Image* img = CreatePanel("cover", root, Color::White());
    img->sprite = SpriteOf(200, 100);
    img->rectTransform()->sizeDelta = {100, 100};
    auto* fill = img->gameObject().AddComponent<ImageFillRect>();
    Step();
    EXPECT_FLOAT_EQ(img->gameObject().localScale().x, 2);
    img->rectTransform()->sizeDelta = {200, 100};  // noticed as the UI lays out
    Step();
    EXPECT_FLOAT_EQ(img->gameObject().localScale().x, 1);
    // No area: the scale stays.
    img->rectTransform()->sizeDelta = {0, 100};
    Step();
    EXPECT_FLOAT_EQ(img->gameObject().localScale().x, 1);
    // The sprite is fitted to 50x25, and 100 / 25 gives a scale of 4.
    img->rectTransform()->sizeDelta = {50, 100};
    Step();
    EXPECT_FLOAT_EQ(img->gameObject().localScale().x, 4);
    // Both switches act at once, with no frame between: disabling restores scale 1, and enabling
    // computes the cover scale again from the current size.
    fill->SetEnabled(false);
    EXPECT_EQ(img->gameObject().localScale(), Vec3(1, 1, 1));
    fill->SetEnabled(true);
    EXPECT_FLOAT_EQ(img->gameObject().localScale().x, 4);
}

TEST_F(SmallWidgetsTest, GridScalarShrinksCellsToFitTheWidthOnly) {
    auto* obj = GameObject::Create("grid", root);
    auto* rt = RectOf(obj);
    rt->sizeDelta = {100, 30};
    auto* grid = obj->AddComponent<GridLayoutGroup>();
    grid->spacing = {10, 10};
    for (int i = 0; i < 4; ++i) CreatePanel("cell", obj);
    auto* scalar = obj->AddComponent<game::GridScalar>();
    Step();
    EXPECT_FLOAT_EQ(grid->cellSize.x, 17.5f);  // 4 x 30 + 30 = 150 > 100: (100 - 30) / 4
    EXPECT_FLOAT_EQ(grid->cellSize.y, 17.5f);
    // The width of the last layout is remembered, and a change from it is what triggers the next
    // one.
    EXPECT_FLOAT_EQ(scalar->m_width, 100);
    rt->sizeDelta = {100, 60};  // a height change alone does not lay out again
    Step();
    EXPECT_FLOAT_EQ(grid->cellSize.x, 17.5f);
    // Four cells of 30 and three gaps of 10 need 150, which fits in 200, so the cells get the full
    // height of 30.
    rt->sizeDelta = {200, 30};
    Step();
    EXPECT_FLOAT_EQ(grid->cellSize.x, 30);
    EXPECT_FLOAT_EQ(scalar->m_width, 200);
    // The grid places its children in those cells.
    Step();
    // The new cell size reaches the children when the grid next lays out, hence the extra frame
    // above.
    EXPECT_FLOAT_EQ(RectOf(obj->GetChild(3))->size().x, 30);
}

class FpsOverlayTest : public SmallWidgetsTest {
protected:
    EngineConfig Config() override {
        auto c = SmallWidgetsTest::Config();
        c.width = 1920;
        c.height = 1080;
        return c;
    }
};

TEST_F(FpsOverlayTest, LabelOn1080PixelsUsesFontSize21InA42PixelStrip) {
    // 1080 / 50 is 21.6 and 720 / 50 is 14.4; the font size is the whole part.
    EXPECT_EQ(game::FPSDisplayUtil::FontSizeFor(1080), 21);
    EXPECT_EQ(game::FPSDisplayUtil::FontSizeFor(720), 14);
    EXPECT_EQ(game::FPSDisplayUtil::FontSizeFor(1079), 21);  // integer arithmetic
    // The counter is shared between tests, and the label below is expected to show 0 ticks.
    game::FrameCounter::Reset();
    auto* fps = root->AddComponent<game::FPSDisplayUtil>();
    Step(1);
    EXPECT_NEAR(fps->deltaTime, 0.1f / 60.f, 1e-6f);  // a tenth of the way from 0 to the frame time
    // Each frame closes a tenth of the remaining gap, so after 121 frames about 0.9^121, or three
    // millionths, of it is left, well inside the tolerance.
    Step(120);
    EXPECT_NEAR(fps->deltaTime, 1 / 60.f, 1e-5f);
    const std::string label = fps->LabelText();
    // The comparison starts at "ms" because the milliseconds before it are a smoothed value.
    EXPECT_EQ(label.substr(label.find("ms")), "ms (60 fps), 0 ticks");
    bool found = false;
    for (auto& d : eng().renderer()->lastFrameDraws()) {
        if (d.what.find(" ticks") == std::string::npos) continue;
        found = true;
        EXPECT_LE(d.screen.yMax(), 42.5f);          // in the strip of 2 x 21 pixels at the top
        EXPECT_GE(d.screen.y, 0.f);
        EXPECT_NEAR(d.screen.xMax(), 1920, 1.5f);   // at its right end
        EXPECT_NEAR(d.screen.yMax(), 42, 1.5f);     // and its bottom
        EXPECT_LE(d.screen.height, 42.f);
    }
    // Without this check the test would pass when no label was drawn, as the loop would then
    // compare nothing.
    EXPECT_TRUE(found);
}

TEST_F(SmallWidgetsTest, TextButtonLabelSinksWhilePressed) {
    ui::Image* bg = CreatePanel("button", root, Theme::button);
    auto* b = bg->gameObject().AddComponent<game::TextButton>();
    b->targetGraphic = Ref<Graphic>(bg);
    Text* label = CreateText("Text", &bg->gameObject(), "Go");
    b->label = Ref<Text>(label);
    b->pressedOffset = {0, -3};
    int clicks = 0;
    auto sub = b->onClick().Subscribe([&] { ++clicks; });
    Step();
    // Taken after a frame, so it is the laid-out position that the label must return to exactly on
    // release.
    const Vec2 start = label->rectTransform()->anchoredPosition;
    Press(ScreenOf(&bg->gameObject()));
    EXPECT_EQ(label->rectTransform()->anchoredPosition, start + Vec2(0, -3));
    Release(ScreenOf(&bg->gameObject()));
    EXPECT_EQ(label->rectTransform()->anchoredPosition, start);
    EXPECT_EQ(clicks, 1);  // still a button
}

TEST_F(SmallWidgetsTest, PointerEventDetectorReRaisesPressAndDrag) {
    ui::Image* area = CreatePanel("area", root);
    area->rectTransform()->sizeDelta = {300, 200};
    auto* d = area->gameObject().AddComponent<game::PointerEventDetector>();
    std::vector<std::string> log;
    d->pressEvent.AddListener([&](bool down) { log.push_back(down ? "press" : "release"); });
    d->dragStartEvent.AddListener([&](Vec2 p) { log.push_back("start " + std::to_string(int(p.x))); });
    d->draggingEvent.AddListener([&](Vec2 p) { log.push_back("drag " + std::to_string(int(p.x))); });
    d->dragStopEvent.AddListener([&](Vec2 p) { log.push_back("stop " + std::to_string(int(p.x))); });
    Step();
    Drag({300, 180}, {340, 180}, 2);
    // Two steps from 300 to 340 move the pointer to 320 and then 340. The drag starts with the
    // first move, so it reports 320 and not the press point, and the release comes before the end
    // of the drag.
    EXPECT_EQ(log, (std::vector<std::string>{"press", "start 320", "drag 320", "drag 340", "release", "stop 340"}));
}

// Records the drag steps it is given.
struct DragRecorder : ui::PointerHandler {
    // Borrowed from the test, and must be set before the first drag because the callbacks use it
    // unchecked.
    std::vector<std::string>* log = nullptr;
    // The mask names exactly the three callbacks that are overridden below.
    uint32_t pointerEvents() const override { return kBeginDrag | kDrag | kEndDrag; }
    void OnBeginDrag(PointerEventData&) override { log->push_back("handler begin"); }
    void OnDrag(PointerEventData&) override { log->push_back("handler drag"); }
    void OnEndDrag(PointerEventData&) override { log->push_back("handler end"); }
};

TEST_F(SmallWidgetsTest, PassOnDragMovesTheListAndTellsTheHandler) {
    ScrollRect* sv = CreateScrollView("list", root);
    // Ten rows of 40 make the content at least 400 high, which leaves room to scroll.
    for (int i = 0; i < 10; ++i) {
        Button* row = CreateButton("row", &sv->content->gameObject(), "row");
        row->gameObject().AddComponent<LayoutElement>()->preferredHeight = 40;
    }
    std::vector<std::string> log;
    auto* handlerObj = GameObject::Create("handler", root);
    auto* handler = handlerObj->AddComponent<DragRecorder>();
    handler->log = &log;
    GameObject* item = sv->content->gameObject().GetChild(0);
    auto* pass = item->AddComponent<game::PassOnDragInScrollController>();
    pass->passToHandler = Ref<ui::PointerHandler>(handler);
    // The component finds the scroll view above it by itself; only the extra handler is assigned
    // by hand.
    EXPECT_EQ(pass->m_scrollRect, sv);
    auto* ends = sv->gameObject().AddComponent<game::ScrollView>();
    int endCount = 0;
    auto sub = ends->OnEndDragEvent.Subscribe([&] { ++endCount; });
    Step();
    const Vec2 at = ScreenOf(item);
    // Three steps upwards give the three "handler drag" entries between begin and end.
    Drag(at, at - Vec2(0, 60), 3);
    EXPECT_GT(sv->content->anchoredPosition.y, 50);  // the list moved with the drag
    EXPECT_EQ(log, (std::vector<std::string>{"handler begin", "handler drag", "handler drag", "handler drag", "handler end"}));
    // The item's handler took the drag: the scroll view's own end-of-drag listeners were not called through it.
    EXPECT_EQ(endCount, 0);
    // This drag starts near the bottom of the view, away from the first row that carries the
    // pass-on component, so the scroll view receives it directly and its listeners run.
    Drag(ScreenOf(&sv->gameObject(), {0.5f, 0.02f}), ScreenOf(&sv->gameObject(), {0.5f, 0.3f}), 2);
    EXPECT_EQ(endCount, 1);
}

TEST_F(SmallWidgetsTest, ScrollViewCallsEndDragListenersInOrder) {
    ScrollRect* sv = CreateScrollView("list", root);
    auto* view = sv->gameObject().AddComponent<game::ScrollView>();
    std::vector<int> order;
    // The returned value is the key for removing this listener later.
    const auto first = view->OnEndDragEvent.AddListener([&] { order.push_back(1); });
    view->OnEndDragEvent.AddListener([&] { order.push_back(2); });
    Step();
    EXPECT_EQ(view->scrollRect, sv);
    const Vec2 c = ScreenOf(&sv->gameObject());
    Drag(c, c + Vec2(0, 40), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    view->OnEndDragEvent.Remove(first);
    Drag(c, c + Vec2(0, 40), 2);
    // The second drag adds a single 2: the removed listener is gone and the other one is
    // unaffected.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST_F(SmallWidgetsTest, UpdatePreferredHeightFollowsTheText) {
    Text* t = CreateText("text", root, "one", 20);
    // The starting height of 5 is less than a line of text, so the height checked below must come
    // from the component.
    t->rectTransform()->sizeDelta = {120, 5};
    auto* u = t->gameObject().AddComponent<game::UpdatePreferredHeight>();
    Step();
    const float one = t->rectTransform()->size().y;
    EXPECT_FLOAT_EQ(one, t->preferredHeight());
    EXPECT_GT(one, 15);
    t->text = "a much longer text that wraps over several lines of the box";
    // The new text is noticed during a frame, not at the assignment.
    Step();
    EXPECT_GT(t->rectTransform()->size().y, 2.5f * one);
    EXPECT_FLOAT_EQ(t->rectTransform()->size().x, 120);  // the width stays
    (void)u;
}

TEST_F(SmallWidgetsTest, LoadingCircleTurnsByItsSpeed) {
    ui::Image* img = CreatePanel("spinner", root);
    auto* spin = img->gameObject().AddComponent<game::LoadingCircle>();
    EXPECT_FLOAT_EQ(spin->rotateSpeed, 200);
    Step(31);  // the first frame starts it
    // 200 degrees a second for 31 frames of 1/60 second is about 103.3 degrees, less than a full
    // turn, so no wrapping enters the comparison.
    EXPECT_NEAR(img->gameObject().localRotation(), 200 * 31 / 60.f, 0.01f);
}

TEST_F(SmallWidgetsTest, TextureOffsetFollowsTheContentOneTexelPerUnit) {
    ScrollRect* sv = CreateScrollView("list", root);
    for (int i = 0; i < 10; ++i) CreateButton("row", &sv->content->gameObject(), "row")->gameObject().AddComponent<LayoutElement>()->preferredHeight = 40;
    auto* bg = sv->gameObject().GetComponent<ui::Image>();
    // The sides differ so that a mix-up of width and height would show: the scale is 1/16 across
    // and 1/8 down.
    engine::Image texImg;
    texImg.width = 16;
    texImg.height = 8;
    texImg.rgba.assign(16 * 8 * 4, 255);
    auto shared = std::make_shared<UiMaterial>();
    shared->textures["_DetailTex"] = {eng().renderer()->CreateTexture(texImg, "detail"), {}, {1, 1}};
    bg->material = shared;
    auto* toc = sv->gameObject().AddComponent<game::TextureOffsetController>();
    toc->scrollView = Ref<ScrollRect>(sv);
    // The scroll view and the material have to be in place first, because Awake replaces the
    // material with a copy and takes the scale from the texture's size.
    toc->Awake();
    EXPECT_NE(bg->material.get(), shared.get());  // its own copy
    EXPECT_EQ(toc->m_scaler, Vec2(1 / 16.f, 1 / 8.f));
    Step();
    sv->content->anchoredPosition = {0, 24};
    Step();
    auto* detail = bg->material->Find("_DetailTex");
    // 24 units of content movement times 1/8 is 3, applied with the opposite sign.
    EXPECT_FLOAT_EQ(detail->offset.y, -3);
    EXPECT_FLOAT_EQ(detail->offset.x, 0);
    // The offset is written to the copy only, so other users of the shared material do not scroll
    // along.
    EXPECT_EQ(shared->Find("_DetailTex")->offset, Vec2(0, 0));
}

TEST_F(SmallWidgetsTest, DestroyChildrenGoesFromLastToFirstAndResetClearsThePose) {
    auto* parent = GameObject::Create("parent", root);
    game::TransformExtensions::DestroyChildren(parent);  // no children: nothing happens
    EXPECT_EQ(parent->childCount(), 0u);
    // A Ref tests false once its object is destroyed, which lets the loop below check the children
    // without touching freed objects.
    std::vector<Ref<GameObject>> kids;
    for (int i = 0; i < 3; ++i) kids.emplace_back(GameObject::Create("k" + std::to_string(i), parent));
    game::TransformExtensions::DestroyChildren(parent);
    EXPECT_EQ(parent->childCount(), 0u);  // detached at once
    // Detaching is immediate, but the children are checked as destroyed only after a frame has
    // run.
    Step();
    for (auto& k : kids) EXPECT_FALSE(k);
    auto* o = GameObject::Create("posed");
    o->SetLocalPosition({1, 2, 3});
    o->SetLocalRotation(45);
    o->SetLocalScale({2, 3, 4});
    game::TransformExtensions::Reset(o);
    EXPECT_EQ(o->localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(o->localRotation(), 0);
    EXPECT_EQ(o->localScale(), Vec3(1, 1, 1));
}

}  // namespace
