/*
 * Turns the nodes of loaded UI templates into working browser parts. Registration ties a component
 * name to a binder function; a binder receives the node and its named references, adds layout and
 * scroll components, then adds the controller and fills in its fields. Browser, group and row
 * nest, so the heights set on rows and tier descriptions feed the columns above them and finally
 * the length of the scrolled content.
 */
#include "lobby/ServerBrowserTemplates.h"

#include "core/ui/UiTemplate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/GameServerBrowserUIController.h"
#include "lobby/GameServerInfoRowController.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

// A column whose children take its width and their preferred heights.
void StackChildren(GameObject* o, float spacing) {
    if (!o) return;
    auto* g = o->GetComponent<ui::VerticalLayoutGroup>();
    // An existing layout group is reused, so a node that already has one does not get a second.
    if (!g) g = o->AddComponent<ui::VerticalLayoutGroup>();
    g->spacing = spacing;
    // The column sets the children's sizes itself, which is why rows and tier descriptions need a
    // preferred height of their own.
    g->childControlWidth = g->childControlHeight = true;
    g->childForceExpandWidth = true;
    g->childForceExpandHeight = false;
}

void BindBrowser(GameObject& node, const UiRefs& r) {
    // The list: a clipping viewport whose content grows with its groups; dragged or wheeled vertically.
    if (auto* list = r.Object("scrollView")) {
        auto* viewport = r.Object("scrollViewport");
        auto* content = r.Object("listRoot");
        // Scrolling needs the list, the viewport and the content. If one is absent this part is
        // skipped, but the controller below is still added.
        if (viewport && content) {
            viewport->AddComponent<ui::RectMask2D>();
            StackChildren(content, 6);
            // Makes the content as tall as its stacked children, which gives the scroll view its
            // range.
            content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::Fit::PreferredSize;
            auto* sr = list->AddComponent<ui::ScrollRect>();
            sr->content = Ref<ui::RectTransform>(content->GetComponent<ui::RectTransform>());
            sr->viewport = Ref<ui::RectTransform>(viewport->GetComponent<ui::RectTransform>());
            sr->horizontal = false;
            sr->movementType = ui::ScrollRect::MovementType::Clamped;
            // 40 applies when the template gives no sensitivity.
            sr->scrollSensitivity = r.Number("scrollSensitivity", 40);
        }
    }
    node.AddComponent<ui::ToggleGroup>();
    auto* c = node.AddComponent<GameServerBrowserUIController>();
    // Rows and groups are named here as template strings, not referenced as objects.
    c->gameServerRowPrefab = r.String("gameServerRowPrefab");
    c->gameServerGroupPrefab = r.String("gameServerGroupPrefab");
    c->playButton = r.RefOf<ui::Button>("playButton");
    c->cancelButton = r.RefOf<ui::Button>("cancelButton");
    c->rebirthButton = r.RefOf<ui::Button>("rebirthButton");
    c->observeButton = r.RefOf<ui::Button>("observeButton");
    // The same object as the scroll content above, so whatever is placed under listRoot scrolls
    // with it.
    c->listRoot = Ref<GameObject>(r.Object("listRoot"));
}

// Nests two columns: the group node stacks its own parts, and childrenRoot stacks what is put into
// it. A template without childrenRoot is accepted, since StackChildren ignores null.
void BindGroup(GameObject& node, const UiRefs& r) {
    StackChildren(&node, 2);
    StackChildren(r.Object("childrenRoot"), 2);
    auto* c = node.AddComponent<GameServerGroupUIController>();
    c->tierDescriptionText = r.RefOf<ui::Text>("tierDescriptionText");
    c->tierDescriptionGO = Ref<GameObject>(r.Object("tierDescriptionGO"));
    c->childrenRoot = Ref<GameObject>(r.Object("childrenRoot"));
    // Keeps the height drawn in the template: a sizeDelta.y of 30 becomes a preferred height of
    // 30, which the group's column then uses.
    if (auto* d = r.Object("tierDescriptionGO"))
        d->AddComponent<ui::LayoutElement>()->preferredHeight = d->GetComponent<ui::RectTransform>()->sizeDelta.y;
}

void BindRow(GameObject& node, const UiRefs& r) {
    // As for the tier description, the row's template height becomes its preferred height, so the
    // column it is placed in keeps it.
    node.AddComponent<ui::LayoutElement>()->preferredHeight = node.GetComponent<ui::RectTransform>()->sizeDelta.y;
    auto* c = node.AddComponent<GameServerInfoRowController>();
    c->serverIdText = r.RefOf<ui::Text>("serverIdText");
    c->serverVersionText = r.RefOf<ui::Text>("serverVersionText");
    c->serverStateText = r.RefOf<ui::Text>("serverStateText");
    c->serverLoadText = r.RefOf<ui::Text>("serverLoadText");
    c->pingTimeText = r.RefOf<ui::Text>("pingTimeText");
    c->descriptionText = r.RefOf<ui::Text>("descriptionText");
    c->descriptionBackground = r.RefOf<ui::Image>("descriptionBackground");
    c->descriptionButton = r.RefOf<ui::Button>("descriptionButton");
    c->selectToggle = r.RefOf<ui::Toggle>("selectToggle");
}

}  // namespace

void RegisterServerBrowserTemplates() {
    // The names are the keys by which a template's component finds its binder, so they have to
    // match the template data exactly.
    RegisterUiComponent("GameServerBrowserUIController", BindBrowser);
    RegisterUiComponent("GameServerGroupUIController", BindGroup);
    RegisterUiComponent("GameServerInfoRowController", BindRow);
    for (const char* t : {"UI/ServerBrowser", "UI/ServerRow", "UI/ServerGroup"}) RegisterUiTemplate(t);
}

}  // namespace game
