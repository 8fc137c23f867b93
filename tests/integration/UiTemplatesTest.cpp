// Every interface template of the data folder, built twice: the second copy, made after the first was changed
// in every way a screen changes its objects, is made as the first was.
#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "core/ui/UiTemplate.h"
#include "customanim/CustomAnimTemplates.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lineage/LineageTemplates.h"
#include "lobby/LobbyTemplates.h"
#include "lobby/ServerBrowserTemplates.h"
#include "players/hud/HudTemplates.h"
#include "privateservers/PrivateServerTemplates.h"
#include "privateservers/PrivateServerTestController.h"
#include "session/ProcessWideState.h"
#include "session/StartScene.h"
#include "support/UiFixture.h"

namespace {

using engine::GameObject;
namespace ui = engine::ui;

// A null reference is written as "-" and others by object name, never by address, so references in
// two separate copies compare equal when they point at objects of the same name.
std::string NameOf(const engine::Component* c) { return c ? c->gameObject().name() : "-"; }

void Put(std::ostream& o, engine::Vec2 v) { o << "(" << v.x << "," << v.y << ")"; }
void Put(std::ostream& o, engine::Color c) { o << "#" << c.r << "," << c.g << "," << c.b << "," << c.a; }

// Everything the template sets of an object and its subtree, one line an object.
void Describe(const GameObject& go, const std::string& indent, std::ostream& o) {
    // Floats go out at the stream's default six significant digits, so a smaller difference
    // between two copies does not show in the text.
    o << indent << go.name() << (go.activeSelf() ? "" : " inactive") << " rot " << go.localRotation() << " scale "
      << go.localScale().x << "," << go.localScale().y;
    // The component is bound to a reference first so that typeid reports its runtime type. The
    // spelling of that name depends on the compiler, which does no harm because texts are only
    // compared within one run.
    for (const auto& c : go.components()) {
        const engine::Component& component = *c;
        o << " | " << typeid(component).name() << (c->enabled() ? "" : " off");
        // These are separate tests, not an else chain, so a component that matches several of the
        // types adds the fields of each. A new field on a template is compared only once it is
        // written here.
        if (auto* rt = dynamic_cast<const ui::RectTransform*>(c.get())) {
            Put(o, rt->anchorMin), Put(o, rt->anchorMax), Put(o, rt->pivot), Put(o, rt->anchoredPosition);
            Put(o, rt->sizeDelta);
        }
        if (auto* g = dynamic_cast<const ui::Graphic*>(c.get())) Put(o, g->color), o << " ray " << g->raycastTarget;
        if (auto* img = dynamic_cast<const ui::Image*>(c.get()))
            o << " " << (img->sprite ? img->sprite->name.str() : "none") << " " << int(img->type) << " "
              << int(img->fillMethod) << " " << img->fillAmount << " " << img->preserveAspect;
        if (auto* t = dynamic_cast<const ui::Text*>(c.get()))
            o << " '" << t->text << "' " << t->fontSize << " " << int(t->alignment) << " " << t->lineSpacing << " "
              << t->resizeTextForBestFit << " " << t->resizeTextMinSize << "-" << t->resizeTextMaxSize;
        if (auto* s = dynamic_cast<const ui::Selectable*>(c.get()))
            o << " " << s->interactable << " " << int(s->transition) << " target " << NameOf(s->targetGraphic.get())
              << " pressed " << (s->spriteState.pressed ? s->spriteState.pressed->name.str() : "none");
        if (auto* t = dynamic_cast<const ui::Toggle*>(c.get())) o << " on " << t->isOn() << " " << NameOf(t->graphic.get());
        if (auto* s = dynamic_cast<const ui::ScrollRect*>(c.get()))
            o << " " << s->horizontal << s->vertical << " " << NameOf(s->content.get()) << " "
              << NameOf(s->viewport.get());
        if (auto* cv = dynamic_cast<const ui::Canvas*>(c.get()))
            Put(o, cv->referenceResolution), o << " " << cv->matchWidthOrHeight << " " << cv->sortingOrder;
        if (auto* g = dynamic_cast<const ui::CanvasGroup*>(c.get()))
            o << " " << g->alpha << g->interactable << g->blocksRaycasts;
        if (auto* g = dynamic_cast<const ui::GridLayoutGroup*>(c.get()))
            Put(o, g->cellSize), Put(o, g->spacing), o << " " << int(g->constraint) << " " << g->constraintCount;
        if (auto* l = dynamic_cast<const ui::LinearLayoutGroup*>(c.get()))
            o << " " << l->spacing << " " << l->childAlignment << l->childControlWidth << l->childForceExpandWidth;
        if (auto* f = dynamic_cast<const ui::ContentSizeFitter*>(c.get()))
            o << " " << int(f->horizontalFit) << int(f->verticalFit);
        if (auto* a = dynamic_cast<const engine::Animator*>(c.get()))
            o << " " << a->HasState("SlideIn") << a->HasState(game::kBumpState);
    }
    o << "\n";
    // Children are written in their stored order, one space deeper per level, so a changed order
    // or parent changes the text as well.
    for (const auto& child : go.children()) Describe(*child, indent + " ", o);
}

std::string Describe(const GameObject& go) {
    std::ostringstream o;
    Describe(go, "", o);
    return o.str();
}

// Changes an object and its subtree as screens do: places, sizes, colours, sprites, texts, switches.
void Change(GameObject& go) {
    // Rotation and font size are shifted, and switches flipped, relative to their present value,
    // so the result differs whatever the template had set.
    go.SetLocalRotation(go.localRotation() + 7);
    go.SetLocalScale({2, 3, 1});
    for (const auto& c : go.components()) {
        if (auto* rt = dynamic_cast<ui::RectTransform*>(c.get())) {
            rt->anchorMin = rt->anchorMax = rt->pivot = {0.25f, 0.75f};
            rt->anchoredPosition = {31, -17};
            rt->sizeDelta = {5, 9};
        }
        if (auto* g = dynamic_cast<ui::Graphic*>(c.get())) g->color = engine::Color::FromBytes(1, 2, 3, 4);
        if (auto* img = dynamic_cast<ui::Image*>(c.get())) img->sprite.reset(), img->fillAmount = 0.5f;
        if (auto* t = dynamic_cast<ui::Text*>(c.get())) t->text = "changed", t->fontSize += 3;
        if (auto* s = dynamic_cast<ui::Selectable*>(c.get())) s->interactable = !s->interactable;
        if (auto* t = dynamic_cast<ui::Toggle*>(c.get())) t->SetIsOn(!t->isOn(), false);
        if (auto* g = dynamic_cast<ui::CanvasGroup*>(c.get())) g->alpha = 0.5f;
    }
    // The pointers are copied out before anything else because the steps below destroy and add
    // children of this object, which would disturb a loop over its own list. Recursion only alters
    // the lists further down.
    std::vector<GameObject*> children;
    for (const auto& child : go.children()) children.push_back(child.get());
    for (auto* child : children) Change(*child);
    // With three children the first has its active flag flipped, the last is renamed and the
    // middle one is destroyed. With two, the renamed child is also the one destroyed; with one,
    // the same child is both renamed and flipped. Destruction comes last, while the pointers are
    // no longer needed.
    if (!children.empty()) {
        children.back()->SetName("Renamed");
        children.front()->SetActive(!children.front()->activeSelf());
        if (children.size() > 1) GameObject::DestroyImmediate(children[1]);
    }
    // Added after the recursion, so the new object is not itself changed. Even an object with no
    // children or components gains a line in its description this way.
    GameObject::Create("Added", &go);
}

class UiTemplatesTest : public testsupport::UiTest {
protected:
    engine::EngineConfig Config() override { return testsupport::RenderConfig(1280, 720); }
    // The base fixture is set up before the engine is used here, and the process-wide state is
    // reset at both ends so that nothing carries over from or to other tests.
    void SetUp() override {
        UiTest::SetUp();
        game::ResetProcessWideState();
        // Nothing leaves the machine: the configuration server is a closed local port.
        eng().prefs().SetOverride("ConfigServer", "http://127.0.0.1:9");
        eng().prefs().SetOverride("HeadServer1", "https://127.0.0.1:9/");
        eng().prefs().SetOverride("HeadServer2", "https://127.0.0.1:9/");
    }
    void TearDown() override {
        game::ResetProcessWideState();
        UiTest::TearDown();
    }
};

TEST_F(UiTemplatesTest, EveryTemplateIsMadeAsBeforeAfterAnEarlierCopyWasChanged) {
    // The components of every template (the start scene and the private-server test panel register theirs when
    // built).
    game::BuildStartScene(*eng().scenes().activeScene());
    game::BuildPrivateServerTestScene(*eng().scenes().activeScene());
    game::RegisterLobbyTemplates();
    game::RegisterServerBrowserTemplates();
    game::RegisterHudTemplates();
    game::RegisterLineageTemplates();
    game::RegisterCustomAnimTemplates();
    game::RegisterPrivateServerTemplates();
    const auto names = eng().resources().List("UI");
    // Without a lower bound, an empty or misplaced folder would let the loop run zero times and
    // the test pass.
    ASSERT_GE(names.size(), 50u);
    for (const auto& file : names) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(game::RegisterUiTemplate("UI/" + file));
        // Instantiation goes by the name inside the JSON, which need not equal the file name. A
        // missing "name" throws and fails the test.
        const std::string name = eng().resources().LoadJson("UI/" + file)->at("name").get<std::string>();
        auto* first = eng().scenes().Instantiate(name);
        ASSERT_NE(first, nullptr);
        first->SetParent(root, false);
        // Kept as text, so the later changes to the object cannot reach it.
        const std::string made = Describe(*first);
        Change(*first);
        // Proves that the change is visible to the description; otherwise the final comparison
        // would hold without testing anything.
        ASSERT_NE(Describe(*first), made);
        // Made while the changed first copy still exists, so any object or data shared between the
        // template and its copies would show up here.
        auto* second = eng().scenes().Instantiate(name);
        ASSERT_NE(second, nullptr);
        second->SetParent(root, false);
        // A mismatch is recorded without leaving the loop, so both copies are still destroyed and
        // the remaining templates are checked.
        EXPECT_EQ(Describe(*second), made);
        GameObject::DestroyImmediate(first);
        GameObject::DestroyImmediate(second);
    }
}

}  // namespace
