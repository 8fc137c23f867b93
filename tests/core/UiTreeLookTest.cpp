#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/UiTreeLook.h"
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Runs what it is given when its object is switched off.
class OnDisableHook : public Component {
public:
    std::function<void()> onDisable;
    void OnDisable() override {
        if (onDisable) onDisable();
    }
};

class UiTreeLookTest : public testsupport::EngineTest {};

// A tree: root > panel (text "kept") > label, root > button.
struct Tree {
    GameObject* root;
    GameObject* panel;
    GameObject* label;
    GameObject* button;
    ui::Text* text;
};

Tree MakeTree(Scene& scene) {
    Tree t{};
    t.root = GameObject::CreateInScene("root", scene);
    t.panel = GameObject::Create("panel", t.root);
    t.label = GameObject::Create("label", t.panel);
    t.button = GameObject::Create("button", t.root);
    t.text = t.panel->AddComponent<ui::Text>();
    t.text->text = "kept";
    t.panel->SetLocalPositionAndRotation(Vec3{1, 2, 0}, 0);
    return t;
}

// What goes within a restore, or went before it, is passed over; everything else is put back as recorded.
TEST_F(UiTreeLookTest, ARestorePassesWhatWentBeforeOrDuringIt) {
    struct Case {
        const char* name;
        // The tree's part that goes: the label, or the button.
        bool buttonGoes;
        // Before the tree is recorded (the panel is recorded switched off).
        std::function<void(Tree&)> prepare;
        // After it was recorded, before the restore.
        std::function<void(Engine&, Tree&)> change;
    };
    const Case cases[] = {
        {"a recorded object moved under an object made since goes with it", false, nullptr,
         [](Engine&, Tree& t) {
             auto* added = GameObject::Create("added", t.root);
             t.label->SetParent(added);
         }},
        {"a recorded object destroyed before the restore", false, nullptr,
         [](Engine& eng, Tree& t) {
             GameObject::Destroy(t.label);
             eng.RunDeferredDestroys();
         }},
        {"a recorded object destroyed at once when the restore switches an earlier one off", true,
         [](Tree& t) { t.panel->AddComponent<OnDisableHook>(); },
         [](Engine&, Tree& t) {
             t.panel->SetActive(true);
             GameObject* button = t.button;
             t.panel->GetComponent<OnDisableHook>()->onDisable = [button] { GameObject::DestroyImmediate(button); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& scene = NewScene(c.name);
        Tree t = MakeTree(scene);
        if (c.prepare) c.prepare(t);
        t.panel->SetActive(false);
        game::UiTreeLook look;
        look.Record(*t.root);
        t.text->text = "changed";
        t.panel->SetLocalPositionAndRotation(Vec3{5, 5, 0}, 0);
        Ref<GameObject> label(t.label), button(t.button);
        c.change(eng(), t);
        look.Restore();
        eng().RunDeferredDestroys();
        EXPECT_EQ(bool(label), c.buttonGoes);
        EXPECT_EQ(bool(button), !c.buttonGoes);
        EXPECT_EQ(t.text->text, "kept");
        EXPECT_EQ(t.panel->localPosition().x, 1);
        EXPECT_FALSE(t.panel->activeSelf());
        ASSERT_EQ(t.root->children().size(), c.buttonGoes ? 1u : 2u);
        EXPECT_EQ(t.root->children()[0].get(), t.panel);
        if (!c.buttonGoes) {
            EXPECT_EQ(t.root->children()[1].get(), t.button);
        }
        ASSERT_EQ(t.panel->children().size(), c.buttonGoes ? 1u : 0u);
        if (c.buttonGoes) {
            EXPECT_EQ(t.panel->children()[0].get(), t.label);
        }
        // A second restore finds the tree as it left it.
        const std::string after = game::UiTreeLook::Fingerprint(*t.root);
        look.Restore();
        EXPECT_EQ(game::UiTreeLook::Fingerprint(*t.root), after);
        GameObject::DestroyImmediate(t.root);
        eng().RunDeferredDestroys();
    }
}

// A tree's fingerprint key changes with anything its fingerprint tells, as the text does; the change undone,
// both are as before. Texts are taken across the edges of the key's words (shorter, longer, the same length),
// and objects more, less, moved a level and reordered, so that the tree's shape is in the key as in the text.
TEST_F(UiTreeLookTest, TheKeyChangesWithTheFingerprint) {
    auto& scene = NewScene("key");
    Tree t = MakeTree(scene);
    t.text->text = "sixteen letters!";  // two whole words
    const std::string text = game::UiTreeLook::Fingerprint(*t.root);
    const game::FingerprintKey::Value key = game::UiTreeLook::FingerprintKeyOf(*t.root);
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    GameObject* extra = nullptr;
    const Case cases[] = {
        {"a position a little off", [&] { t.button->SetLocalPosition(Vec3{0.001f, 0, 0}); },
         [&] { t.button->SetLocalPosition(Vec3{}); }},
        {"an object switched off", [&] { t.button->SetActive(false); }, [&] { t.button->SetActive(true); }},
        {"a text of the same length", [&] { t.text->text = "sixteen letters?"; }, [&] { t.text->text = "sixteen letters!"; }},
        {"a text's first byte", [&] { t.text->text = "Sixteen letters!"; }, [&] { t.text->text = "sixteen letters!"; }},
        {"a text a letter longer", [&] { t.text->text = "sixteen letters!!"; }, [&] { t.text->text = "sixteen letters!"; }},
        {"a text a word shorter", [&] { t.text->text = "sixteen "; }, [&] { t.text->text = "sixteen letters!"; }},
        {"an object's name", [&] { t.label->SetName("lab"); }, [&] { t.label->SetName("label"); }},
        {"an object more", [&] { extra = GameObject::Create("extra", t.button); },
         [&] { GameObject::DestroyImmediate(extra); }},
        {"the last object less", [&] { t.button->SetParent(nullptr); }, [&] { t.button->SetParent(t.root); }},
        // Its place in the walk the same, only its depth another.
        {"an object a level up", [&] {
             t.label->SetParent(t.root, false);
             t.label->SetSiblingIndex(1);
         },
         [&] { t.label->SetParent(t.panel, false); }},
        {"two objects in another order", [&] { t.button->SetSiblingIndex(0); }, [&] { t.button->SetSiblingIndex(1); }},
        {"a component more", [&] { t.button->AddComponent<OnDisableHook>(); },
         [&] {
             GameObject::DestroyComponent(t.button->GetComponent<OnDisableHook>());
             eng().RunDeferredDestroys();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_NE(game::UiTreeLook::Fingerprint(*t.root), text);
        EXPECT_FALSE(game::UiTreeLook::FingerprintKeyOf(*t.root) == key);
        c.undo();
        ASSERT_EQ(game::UiTreeLook::Fingerprint(*t.root), text);
        EXPECT_TRUE(game::UiTreeLook::FingerprintKeyOf(*t.root) == key);
    }
    GameObject::DestroyImmediate(t.root);
}

// Every value the fingerprint reads of each kind of component is in the key: each number of a rectangle, a
// colour and a tint, each flag, a text's size, an image's fill and sprite, the listeners of a button and a
// toggle, a canvas group's values, a component's enabled flag. Each changed alone changes the text and the key;
// put back, both are as before.
TEST_F(UiTreeLookTest, TheKeyTellsEachValueOfEveryKindOfComponent) {
    auto& scene = NewScene("kinds");
    auto* root = GameObject::CreateInScene("root", scene);
    auto* widget = GameObject::Create("widget", root);
    auto* rect = ui::RectOf(widget);
    rect->anchorMin = {0.1f, 0.2f};
    rect->anchorMax = {0.3f, 0.4f};
    rect->pivot = {0.5f, 0.6f};
    rect->anchoredPosition = {7, 8};
    rect->sizeDelta = {9, 10};
    auto* image = widget->AddComponent<ui::Image>();
    image->color = {0.1f, 0.2f, 0.3f, 0.4f};
    image->tint = {0.5f, 0.6f, 0.7f, 0.8f};
    engine::Sprite sprite;
    sprite.name = engine::InternedName("widget sprite");
    image->sprite = sprite;
    image->fillAmount = 0.5f;
    auto* button = widget->AddComponent<ui::Button>();
    auto* label = GameObject::Create("label", widget);
    auto* text = label->AddComponent<ui::Text>();
    text->text = "label";
    text->fontSize = 12;
    auto* switcher = GameObject::Create("switch", root);
    auto* toggle = switcher->AddComponent<ui::Toggle>();
    auto* group = switcher->AddComponent<ui::CanvasGroup>();
    group->alpha = 0.5f;

    const std::string fingerprint = game::UiTreeLook::Fingerprint(*root);
    const game::FingerprintKey::Value key = game::UiTreeLook::FingerprintKeyOf(*root);
    struct Case {
        std::string name;
        std::function<void()> change, undo;
    };
    std::vector<Case> cases;
    auto set = [&cases](std::string name, auto& field, auto value) {
        using T = std::remove_reference_t<decltype(field)>;
        auto* at = &field;
        const T was = field;
        cases.push_back({std::move(name), [at, value] { *at = value; }, [at, was] { *at = was; }});
    };
    const char* xy[] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
        set(std::string("anchorMin.") + xy[i], (i ? rect->anchorMin.y : rect->anchorMin.x), 0.9f);
        set(std::string("anchorMax.") + xy[i], (i ? rect->anchorMax.y : rect->anchorMax.x), 0.9f);
        set(std::string("pivot.") + xy[i], (i ? rect->pivot.y : rect->pivot.x), 0.9f);
        set(std::string("anchoredPosition.") + xy[i], (i ? rect->anchoredPosition.y : rect->anchoredPosition.x), 0.9f);
        set(std::string("sizeDelta.") + xy[i], (i ? rect->sizeDelta.y : rect->sizeDelta.x), 0.9f);
    }
    const char* rgba[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        float* color[] = {&image->color.r, &image->color.g, &image->color.b, &image->color.a};
        float* tint[] = {&image->tint.r, &image->tint.g, &image->tint.b, &image->tint.a};
        set(std::string("color.") + rgba[i], *color[i], 0.95f);
        set(std::string("tint.") + rgba[i], *tint[i], 0.95f);
    }
    set("raycastTarget", image->raycastTarget, false);
    set("fillAmount", image->fillAmount, 0.25f);
    engine::Sprite other = sprite;
    other.name = engine::InternedName("other sprite");
    set("another sprite", image->sprite, std::optional<engine::Sprite>(other));
    set("no sprite", image->sprite, std::optional<engine::Sprite>());
    set("a button not interactable", button->interactable, false);
    set("text", text->text, std::string("lapel"));
    set("fontSize", text->fontSize, 13);
    set("alpha", group->alpha, 0.75f);
    set("a group not interactable", group->interactable, false);
    set("blocksRaycasts", group->blocksRaycasts, false);
    cases.push_back({"a toggle on", [toggle] { toggle->SetIsOn(true, false); }, [toggle] { toggle->SetIsOn(false, false); }});
    cases.push_back({"a component off", [text] { text->SetEnabled(false); }, [text] { text->SetEnabled(true); }});
    engine::Subscription listener;
    cases.push_back({"a click listener more", [&] { listener = button->onClick().Subscribe([] {}); },
                     [&] { listener = {}; }});
    cases.push_back({"a change listener more", [&] { listener = toggle->onValueChanged().Subscribe([](bool) {}); },
                     [&] { listener = {}; }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_NE(game::UiTreeLook::Fingerprint(*root), fingerprint);
        EXPECT_FALSE(game::UiTreeLook::FingerprintKeyOf(*root) == key);
        c.undo();
        ASSERT_EQ(game::UiTreeLook::Fingerprint(*root), fingerprint);
        EXPECT_TRUE(game::UiTreeLook::FingerprintKeyOf(*root) == key);
    }
    GameObject::DestroyImmediate(root);
}

}  // namespace
