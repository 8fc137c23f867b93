/*
 * Ties the interface templates of both panels to their controllers. RegisterPlatformTemplates
 * enters one bind function per component name, then the template names. A bind function adds its
 * controller to the node it is given and fills the public fields from the template's named
 * references, so the names here must match those in the template data.
 */
#include "platform/PlatformTemplates.h"

#include "core/ui/UiTemplate.h"
#include "platform/ExtraPlayBenefitsUIController.h"
#include "platform/FeatureUIController.h"
#include "platform/SingleFeatureRowController.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;
namespace ui = engine::ui;

void BindFeatureMenu(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<FeatureUIController>();
    c->CloseButton = r.RefOf<ui::Button>("CloseButton");
    c->SingleFeatureRoot = Ref<GameObject>(r.Object("SingleFeatureRoot"));
    // Kept as a name, not an object: the panel instantiates one row from it for each perk it
    // lists.
    c->singleRowPrefab = r.String("singleRowPrefab");
}

void BindFeatureRow(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<SingleFeatureRowController>();
    c->headerText = r.RefOf<ui::Text>("headerText");
    c->descriptionText = r.RefOf<ui::Text>("descriptionText");
    c->gaugeImage = r.RefOf<ui::Image>("gaugeImage");
    c->frameObject = Ref<GameObject>(r.Object("frameObject"));
    c->gaugeText = r.RefOf<ui::Text>("gaugeText");
    c->watchAdButton = r.RefOf<ui::Button>("watchAdButton");
    c->buttonText = r.RefOf<ui::Text>("buttonText");
    // These sprites are not shown by nodes of their own; the row swaps them into the gauge and its
    // frame as the perk's state changes.
    c->fullGaugeImage = r.Sprite("fullGaugeImage");
    c->normalGaugeImage = r.Sprite("normalGaugeImage");
    c->inactiveGaugeImage = r.Sprite("inactiveGaugeImage");
    c->gaugeBackground = r.Sprite("gaugeBackground");
    c->inactiveGaugeBackground = r.Sprite("inactiveGaugeBackground");
}

void BindExtraPlayBenefits(GameObject& node, const UiRefs& r) {
    auto* c = node.AddComponent<ExtraPlayBenefitsUIController>();
    c->titleText = r.RefOf<ui::Text>("titleText");
    c->descriptionText = r.RefOf<ui::Text>("descriptionText");
    c->buttonDescriptionText = r.RefOf<ui::Text>("buttonDescriptionText");
    c->playAdsButton = r.RefOf<ui::Button>("playAdsButton");
    c->proceedButton = r.RefOf<ui::Button>("proceedButton");
    // Only the parent is bound, since the slot buttons are its children, taken in child order.
    c->iconRoot = Ref<GameObject>(r.Object("iconRoot"));
}

}  // namespace

void RegisterPlatformTemplates() {
    // Each string is the key that leads to its bind function, so renaming a class does not change
    // it by itself.
    RegisterUiComponent("FeatureUIController", BindFeatureMenu);
    RegisterUiComponent("SingleFeatureRowController", BindFeatureRow);
    RegisterUiComponent("ExtraPlayBenefitsUIController", BindExtraPlayBenefits);
    for (const char* t : {"UI/FeatureMenu", "UI/SingleFeatureRow", "UI/ExtraPlayBenefits"}) RegisterUiTemplate(t);
}

}  // namespace game
