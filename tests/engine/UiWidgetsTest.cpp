// The toolkit's widgets driven by injected pointer and key events, checked by what they report and draw.
#include <gtest/gtest.h>

#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "support/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class UiWidgetsTest : public testsupport::UiTest {};

TEST_F(UiWidgetsTest, ButtonClicksOnlyWhenReleasedOverItAndWhileInteractable) {
    Button* b = CreateButton("OK", root, "OK");
    b->rectTransform()->anchoredPosition = {0, 0};  // the screen's centre: 240..400 x 160..200
    int clicks = 0;
    auto sub = b->onClick().Subscribe([&] { ++clicks; });
    Step();
    EXPECT_TRUE(Drew("OK"));
    Click(b->gameObjectPtr());
    EXPECT_EQ(clicks, 1);
    // Pressed over it, released elsewhere: no click, and the pressed look goes.
    Press({320, 180});
    EXPECT_EQ(b->currentState(), Selectable::State::Pressed);
    EXPECT_EQ(b->targetGraphic->tint, b->colors.pressed);
    Release({20, 20});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->currentState(), Selectable::State::Normal);
    // Hovering highlights.
    MoveTo({330, 185});
    EXPECT_EQ(b->currentState(), Selectable::State::Highlighted);
    // Not interactable: disabled look, no clicks; a canvas group does the same.
    b->interactable = false;
    Click(b->gameObjectPtr());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->currentState(), Selectable::State::Disabled);
    EXPECT_EQ(b->targetGraphic->tint, b->colors.disabled);
    b->interactable = true;
    auto* group = root->AddComponent<CanvasGroup>();
    group->interactable = false;
    Click(b->gameObjectPtr());
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    group->blocksRaycasts = false;
    Click(b->gameObjectPtr());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input().IsPointerOverUI({320, 180}));
    group->blocksRaycasts = true;
    EXPECT_TRUE(input().IsPointerOverUI({320, 180}));
    EXPECT_FALSE(input().IsPointerOverUI({10, 10}));
    Click(b->gameObjectPtr());
    EXPECT_EQ(clicks, 2);
}

// The mouse hovers once the platform has reported it: before, its position (the screen's corner) is no
// pointer's, and an element under it is not highlighted.
TEST_F(UiWidgetsTest, TheMouseHoversOnlyOnceReported) {
    Button* b = CreateButton("Everywhere", root, "Everywhere");
    b->rectTransform()->Stretch();
    Step(3);
    EXPECT_EQ(b->currentState(), Selectable::State::Normal);
    EXPECT_EQ(UiSystem::Get().HoveredBy(0), nullptr);
    MoveTo({0, 0});
    EXPECT_EQ(b->currentState(), Selectable::State::Highlighted);
    EXPECT_NE(UiSystem::Get().HoveredBy(0), nullptr);
}

TEST_F(UiWidgetsTest, SpriteSwapShowsPressedAndDisabledSprites) {
    Button* b = CreateButton("Swap", root, "Swap");
    auto* img = dynamic_cast<ui::Image*>(b->targetGraphic.get());
    Sprite normal, pressed, disabled;
    normal.name = "normal";
    pressed.name = "pressed";
    disabled.name = "disabled";
    img->sprite = normal;
    b->transition = Selectable::Transition::SpriteSwap;
    b->spriteState.pressed = pressed;
    b->spriteState.disabled = disabled;
    Step();
    Press(ScreenOf(b->gameObjectPtr()));
    EXPECT_EQ(img->sprite->name, "pressed");
    Release(ScreenOf(b->gameObjectPtr()));
    EXPECT_EQ(img->sprite->name, "normal");
    b->interactable = false;
    Step();
    EXPECT_EQ(img->sprite->name, "disabled");
}

TEST_F(UiWidgetsTest, ToggleGroupKeepsExactlyOneOn) {
    auto* list = GameObject::Create("list", root);
    RectOf(list)->sizeDelta = {200, 120};
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->childControlHeight = false;
    auto* group = list->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> log;
    for (const char* name : {"A", "B", "C"}) {
        t.push_back(CreateToggle(name, list, name, group));
        auto sub = t.back()->onValueChanged().AddListener([&log, name](bool on) { log.push_back(std::string(name) + (on ? "+" : "-")); });
        (void)sub;
    }
    Step();
    EXPECT_TRUE(t[0]->isOn());  // a group that cannot be all off starts with its first on
    log.clear();
    Click(t[2]->gameObjectPtr());
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"A-", "C+"}));
    // Clicking the one on leaves it on; the check marks follow.
    Click(t[2]->gameObjectPtr());
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_TRUE(t[2]->graphic->enabled());
    EXPECT_FALSE(t[0]->graphic->enabled());
    EXPECT_TRUE(SameColor(PixelAt(ScreenOf(t[2]->graphic->gameObjectPtr())), Theme::accent));
    EXPECT_TRUE(SameColor(PixelAt(ScreenOf(t[0]->graphic->gameObjectPtr())), Theme::field));
    // With switching off allowed, a second click turns it off.
    group->allowSwitchOff = true;
    Click(t[2]->gameObjectPtr());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiWidgetsTest, DropdownOpensAListAndReportsTheChoice) {
    Dropdown* d = CreateDropdown("Language", root, {"English", "中文", "Deutsch"});
    d->rectTransform()->anchoredPosition = {0, 100};  // near the top: the list opens below
    std::vector<int> chosen;
    auto sub = d->onValueChanged().Subscribe([&](int v) { chosen.push_back(v); });
    Step();
    EXPECT_TRUE(Drew("English"));
    Click(d->gameObjectPtr());
    ASSERT_TRUE(d->isExpanded());
    auto items = d->listItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(Drew("中文"));
    EXPECT_TRUE(Drew("Deutsch"));
    EXPECT_LT(ScreenOf(items[0]).y, ScreenOf(items[1]).y);  // in order, downwards
    EXPECT_GT(ScreenOf(items[0]).y, ScreenOf(d->gameObjectPtr()).y);
    Click(items[1]);
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 1);
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    Step();
    EXPECT_TRUE(Drew("中文"));
    EXPECT_FALSE(Drew("Deutsch"));
    // Pressing beside the open list closes it without a choice.
    Click(d->gameObjectPtr());
    ASSERT_TRUE(d->isExpanded());
    Click(Vec2{20, 340});
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(UiWidgetsTest, SliderFollowsPressAndDragWithinItsLimits) {
    Slider* s = CreateSlider("Volume", root, 0, 10, 0);
    s->wholeNumbers = true;
    std::vector<float> values;
    auto sub = s->onValueChanged().Subscribe([&](float v) { values.push_back(v); });
    Step();
    const Vec2 left = ScreenOf(s->gameObjectPtr(), {0, 0.5f}), right = ScreenOf(s->gameObjectPtr(), {1, 0.5f});
    Click(Vec2::Lerp(left, right, 0.3f));
    EXPECT_EQ(s->value(), 3);
    Drag(Vec2::Lerp(left, right, 0.3f), right + Vec2(50, 0));
    EXPECT_EQ(s->value(), 10);  // clamped beyond the end
    EXPECT_EQ(values.front(), 3);
    EXPECT_EQ(values.back(), 10);
    // The fill reaches the handle.
    Step();
    EXPECT_TRUE(SameColor(PixelAt(Vec2::Lerp(left, right, 0.8f)), Theme::accent));
    Click(Vec2::Lerp(left, right, 0.5f));
    EXPECT_EQ(s->value(), 5);
    EXPECT_TRUE(SameColor(PixelAt(Vec2::Lerp(left, right, 0.75f)), Theme::track));
}

TEST_F(UiWidgetsTest, ScrollViewDragsGlidesAndSpringsBack) {
    ScrollRect* sv = CreateScrollView("List", root);
    sv->rectTransform()->sizeDelta = {240, 200};
    GameObject* content = &sv->content->gameObject();
    std::vector<Button*> rows;
    for (int i = 0; i < 20; ++i) {
        Button* b = CreateButton("Row " + std::to_string(i), content, "Row " + std::to_string(i));
        b->gameObject().AddComponent<LayoutElement>()->preferredHeight = 40;
        rows.push_back(b);
    }
    int clicks = 0;
    auto sub = rows[1]->onClick().Subscribe([&] { ++clicks; });
    int changes = 0;
    auto sub2 = sv->onValueChanged().Subscribe([&](Vec2) { ++changes; });
    Step();
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 1, 1e-3);  // at the top
    EXPECT_TRUE(Drew("Row 0"));
    EXPECT_FALSE(Drew("Row 10"));  // off the view: clipped, hence drawn but not seen
    const Vec2 c = ScreenOf(sv->gameObjectPtr());
    // A drag upward of 150 pixels moves the content with it; the row under the press gets no click.
    Drag(c, c - Vec2(0, 150), 5);
    EXPECT_EQ(clicks, 0);
    const float afterDrag = sv->content->anchoredPosition.y;
    EXPECT_GE(afterDrag, 149.5f);  // under the finger, plus the glide of the release frame
    EXPECT_LT(afterDrag, 180.f);
    EXPECT_GT(sv->velocity.y, 0);
    // It glides on after the release and slows to a stop.
    Step(10);
    const float glided = sv->content->anchoredPosition.y;
    EXPECT_GT(glided, afterDrag);
    Step(240);
    EXPECT_EQ(sv->velocity.y, 0);
    EXPECT_GT(changes, 3);
    // Pulled beyond the top it springs back.
    sv->SetVerticalNormalizedPosition(1);
    Step();
    Drag(c, c + Vec2(0, 100), 4);
    EXPECT_LT(sv->content->anchoredPosition.y, -1);
    Step(120);
    EXPECT_NEAR(sv->content->anchoredPosition.y, 0, 0.5f);
    // A tap on a row still clicks.
    Click(rows[1]->gameObjectPtr());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiWidgetsTest, InputFieldTakesTypedTextUpToItsLimit) {
    InputField* f = CreateInputField("Name", root, "Your name", 18, 5);
    std::vector<std::string> ended;
    auto sub = f->onEndEdit().Subscribe([&](const std::string& t) { ended.push_back(t); });
    Step();
    EXPECT_TRUE(Drew("Your name"));
    Type("ignored");  // not focused yet
    EXPECT_EQ(f->text(), "");
    Click(f->gameObjectPtr());
    EXPECT_TRUE(f->isFocused());
    EXPECT_TRUE(input().textInputActive());
    Type("Ab");
    Type("中文字符");  // cut at five characters
    EXPECT_EQ(f->text(), "Ab中文字");
    EXPECT_TRUE(Drew("Ab中文字"));
    EXPECT_FALSE(Drew("Your name"));
    Key(engine::Key::Backspace);
    EXPECT_EQ(f->text(), "Ab中文");
    Key(engine::Key::Return);
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(input().textInputActive());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ab中文"}));
    // Escape restores the text of before the edit; a press elsewhere ends the edit.
    Click(f->gameObjectPtr());
    Type("x");
    Key(engine::Key::Escape);
    EXPECT_EQ(f->text(), "Ab中文");
    Click(f->gameObjectPtr());
    Key(engine::Key::Backspace);
    Key(engine::Key::Backspace);
    Key(engine::Key::Backspace);
    Key(engine::Key::Backspace);
    Click(Vec2{5, 5});
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(f->text(), "");
    Step();
    EXPECT_TRUE(Drew("Your name"));
}

}  // namespace

#include "engine/Log.h"
#include "engine/ui/Templates.h"

namespace {

TEST_F(UiWidgetsTest, TemplatesAreInstantiatedUnderARootInSiblingOrder) {
    eng().scenes().RegisterTemplate("Row", [](GameObject* parent) {
        Button* b = CreateButton("Row", parent, "row");
        b->gameObject().AddComponent<LayoutElement>()->preferredHeight = 30;
        return &b->gameObject();
    });
    auto* list = GameObject::Create("list", root);
    RectOf(list)->sizeDelta = {200, 200};
    list->AddComponent<VerticalLayoutGroup>();
    std::vector<GameObject*> rows;
    for (const char* label : {"first", "second", "third"}) {
        GameObject* row = InstantiateUnder("Row", list);
        ASSERT_TRUE(row);
        row->GetComponentInChildren<Text>()->text = label;
        rows.push_back(row);
    }
    GameObject* top = InstantiateUnder("Row", list, 0);
    top->GetComponentInChildren<Text>()->text = "top";
    Step();
    std::vector<std::string> order;
    for (auto& ch : list->children()) order.push_back(ch->GetComponentInChildren<Text>()->text);
    EXPECT_EQ(order, (std::vector<std::string>{"top", "first", "second", "third"}));
    EXPECT_GT(ScreenOf(top).y, 0);
    EXPECT_LT(ScreenOf(top).y, ScreenOf(rows[0]).y);  // laid out in that order, downwards
    engine::LogCapture log;
    EXPECT_EQ(InstantiateUnder("Missing", list), nullptr);
    EXPECT_TRUE(log.Contains("template not found: Missing"));
}

}  // namespace

#include "engine/Graphics.h"

namespace {

// World sprites inside a panel: a camera draws them off screen and an image shows that texture.
TEST_F(UiWidgetsTest, ACameraTargetShownInAnImage) {
    auto* camObj = GameObject::Create("preview camera");
    camObj->SetPosition({100, 0, -10});  // away from anything else
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 1.8f;
    cam->targetTexture = eng().renderer()->CreateTarget();
    cam->targetClear = Color(0, 0, 0, 1);
    engine::Image px;
    px.width = px.height = 20;
    px.rgba.assign(20 * 20 * 4, 0);
    for (int i = 0; i < 400; ++i) px.rgba[i * 4] = px.rgba[i * 4 + 3] = 255;  // red
    auto* obj = GameObject::Create("previewed");
    obj->SetPosition({100, 0, 0});
    auto* sr = obj->AddComponent<SpriteRenderer>();
    Sprite s;
    s.texture = eng().renderer()->CreateTexture(px, "red");
    s.rect = Rect(0, 0, 20, 20);
    sr->sprite = s;
    // The image shows the middle 40 x 40 pixels of the target, scaled to 200 x 200.
    ui::Image* view = CreatePanel("preview", root, Color::White());
    view->rectTransform()->sizeDelta = {200, 200};
    Sprite shown;
    shown.texture = cam->targetTexture->texture();
    shown.rect = Rect(300, 160, 40, 40);
    view->sprite = shown;
    Step();
    EXPECT_TRUE(SameColor(PixelAt({320, 180}), Color::Red()));   // the sprite, enlarged five times
    EXPECT_TRUE(SameColor(PixelAt({275, 180}), Color::Red()));    // from 270 to 370
    EXPECT_TRUE(SameColor(PixelAt({250, 180}), Color::Black()));  // the target's background round it
}

}  // namespace
