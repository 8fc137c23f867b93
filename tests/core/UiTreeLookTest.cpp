#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/ui/UiTreeLook.h"
#include "engine/Engine.h"
#include "engine/ui/Text.h"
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

}  // namespace
